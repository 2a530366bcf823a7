#include "OutputLines.h"

#include "SystemStateNames.h"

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

std::string errorText(const iface::welt::Error& error) {
    std::string text = std::to_string(static_cast<std::int32_t>(error.getType()));
    if (!error.getMri().empty()) {
        return text + ':' + error.getCode() + ':' + error.getMri();
    }
    if (!error.getCode().empty()) {
        return text + ':' + error.getCode();
    }
    return text;
}

std::string connectorCallLine(const dvcprx::dalt_mirel::ConnectorCall& call) {
    using Kind = dvcprx::dalt_mirel::ConnectorCall::Kind;
    switch (call.kind) {
    case Kind::SetErrorHandler:
        return "< connector setErrorHandler";
    case Kind::SetClient:
        return "< controller setClient";
    case Kind::RequestSystemState:
        return "< controller requestSystemState " + systemStateText(call.state);
    case Kind::RequestEngineReboot:
        return "< controller requestEngineReboot";
    }
    return "< connector ?";
}

std::string weltCallLine(const iface::welt::Call& call) {
    using Kind = iface::welt::Call::Kind;
    const std::string set = iface::welt::setName(call.set);
    switch (call.kind) {
    case Kind::OpenErrorSet:
        return "< welt openErrorSet " + call.clientName;
    case Kind::OpenSecondaryErrorSet:
        return "< welt openSecondaryErrorSet " + call.clientName;
    case Kind::Subscribe:
        return "< " + set + " subscribe " + call.clientName;
    case Kind::AddError:
        return "< " + set +
               " addError type=" + std::to_string(static_cast<std::int32_t>(call.error.getType())) +
               " mri=" + call.error.getMri() + " code=" + call.error.getCode();
    case Kind::RemoveErrors:
        return "< " + set + " removeErrors type=" + std::to_string(static_cast<std::int32_t>(call.type)) +
               " code=" + (call.code.hasValue() ? call.code.value() : std::string("-"));
    }
    return "< welt ?";
}

std::string reportLine(iface::welt::SetId set, int subscriber, bool numbered,
                       const std::vector<iface::welt::Error>& errors) {
    std::string line = std::string("= ") + iface::welt::setName(set);
    if (numbered) {
        line += '[' + std::to_string(subscriber) + ']';
    }
    line += " errorsChanged";
    for (const auto& error : errors) {
        line += ' ' + errorText(error);
    }
    return line;
}

std::string recordLine(const fen::rask::Record& record, bool withLocation) {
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
