/*
 * Builds the text of one trace record or assertion report, ending both kinds with the same
 * optional location.
 */
#include "OutputLines.h"

namespace tarn::sim {

namespace {

std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string location(const std::string& component, const std::string& file, int line,
                     const std::string& function) {
    return " @ " + component + ' ' + fileName(file) + ':' + std::to_string(line) + ' ' + function;
}

} // namespace

std::string recordLine(const fen::rask::Record& record, bool withLocation) {
    // A fatal record drops its level: level 2 with text "x" gives "~ L2 x", or "! fatal x" when
    // fatal.
    const std::string line = record.fatal ? "! fatal " + record.message
                                          : "~ L" + std::to_string(record.level) + ' ' + record.message;
    if (!withLocation) {
        return line;
    }
    return line + location(record.component, record.file, record.line, record.function);
}

std::string assertionLine(const lang::AssertionReport& report, bool withLocation) {
    const std::string line = "! assertion " + report.message;
    if (!withLocation) {
        return line;
    }
    return line + location(report.component, report.file, report.line, report.function);
}

} // namespace tarn::sim
