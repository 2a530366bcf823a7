// How a log's lines are laid out, and the taking apart of one line into a record.
//
// The stand-in trace library writes "TIME | THREAD | LEVEL | TAG | FILE:LINE | FUNCTION | TEXT",
// LEVEL being 1, 2, 3 or FATAL. Any other layout is given as a regular expression (ECMAScript)
// with the named groups time, level and text, and optionally tag; (?<name>...) and
// (?P<name>...) both name a group. A level reads as a number, letters before it allowed ("L2"),
// or, in any case, "fatal".
// A format in the shapes CompiledPattern knows is matched by it; any other by std::regex.
// Through --format a line of more than 2048 characters counts as no record.
#pragma once

#include "CompiledPattern.h"
#include "LogRecord.h"

#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace tarn::tracelog {

enum class LineKind {
    Module,  // a record of the module
    Foreign, // a record of another component
    Blank,
    Unreadable,
};

class RecordLayout {
public:
    static RecordLayout standIn();
    // Empty, with the reason in error, when the expression does not compile or lacks a group.
    static std::optional<RecordLayout> fromFormat(const std::string& format, std::string& error);

    // Fills record's time for a record of any component, and its level, function and text
    // for one of the module.
    LineKind read(std::string_view line, LogRecord& record) const;

private:
    RecordLayout() = default;
    LineKind readStandIn(std::string_view line, LogRecord& record) const;
    LineKind readFormat(std::string_view line, LogRecord& record) const;

    bool mStandIn = true;
    std::optional<CompiledPattern> mCompiled;
    std::regex mFormat; // where the format is not compiled
    int mTime = 0;
    int mLevel = 0;
    int mText = 0;
    int mTag = 0; // 0: the layout has no tag, every record is the module's
};

} // namespace tarn::tracelog
