/*
 * Turns one log line into a LogRecord and tells whose record it is. Blank lines are sorted out
 * first; then a line is either cut at the fixed separators or matched against an expression whose
 * group numbers were worked out once, when the layout was made. Both ways refuse a line without a
 * readable level, then fill in the time, then compare the tag, and set function and text only for
 * a record of the module. So the returned LineKind decides which fields of the record belong to
 * this line.
 */
#include "RecordLayout.h"

#include "NamedGroups.h"
#include "TimeStamp.h"

#include <array>
#include <cctype>

namespace tarn::tracelog {

namespace {

constexpr std::string_view separator = " | ";

// std::regex matches by recursion, one level per character: a longer line could exhaust the
// stack. The module's records are far shorter.
constexpr std::size_t formatLineLimit = 2048;

bool blank(std::string_view line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t') {
            return false;
        }
    }
    return true;
}

// Fills record's level from "1", "2", "3" (any decimal, letters before it allowed) or "FATAL" in
// any case; false otherwise.
bool readLevel(std::string_view text, LogRecord& record) {
    if (text.size() == 5) {
        std::string lower;
        for (const char c : text) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lower == "fatal") {
            // The number 0 also reads as level 0, so the flag, not the level, tells a fatal record
            // from it.
            record.fatal = true;
            record.level = 0;
            return true;
        }
    }
    // Letters before the number, as in "L2", name the level too.
    while (!text.empty() && std::isalpha(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    // A word without a number, such as "INFO", is empty by now and is refused. At most four digits
    // go on, so the level stays within 9999 and cannot overflow.
    if (text.empty() || text.size() > 4) {
        return false;
    }
    int level = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        level = level * 10 + (c - '0');
    }
    record.fatal = false;
    record.level = level;
    return true;
}

// Keeps the time as written even where it does not parse. time is then empty and timeHasDate
// false, so nothing of an earlier line stays behind in a reused record.
void readTime(std::string_view text, LogRecord& record) {
    record.timeText.assign(text);
    const auto stamp = parseTimeStamp(text);
    record.time = stamp ? std::optional<double>(stamp->seconds) : std::nullopt;
    record.timeHasDate = stamp && stamp->hasDate;
}

} // namespace

RecordLayout RecordLayout::standIn() {
    return RecordLayout();
}

std::optional<RecordLayout> RecordLayout::fromFormat(const std::string& format, std::string& error) {
    const auto numbered = numberGroups(format);
    if (!numbered) {
        error = "--format: a group name is not a word closed by '>', or is given twice";
        return std::nullopt;
    }
    RecordLayout layout;
    layout.mStandIn = false;
    for (const char* name : {"time", "level", "text"}) {
        if (numbered->groups.count(name) == 0) {
            error = std::string("--format: the expression has no group named ") + name;
            return std::nullopt;
        }
    }
    // std::regex checks the expression in either case, so that an expression is refused alike.
    try {
        layout.mFormat = std::regex(numbered->expression, std::regex::ECMAScript | std::regex::optimize);
    } catch (const std::regex_error& failure) {
        error = std::string("--format: ") + failure.what();
        return std::nullopt;
    }
    // Both matchers get the same numbered expression, so the group numbers below hold for either.
    // Once this one has taken the expression, the std::regex has done its checking and is emptied.
    layout.mCompiled = CompiledPattern::compile(numbered->expression);
    if (layout.mCompiled) {
        layout.mFormat = std::regex();
    }
    layout.mTime = numbered->groups.at("time");
    layout.mLevel = numbered->groups.at("level");
    layout.mText = numbered->groups.at("text");
    const auto tag = numbered->groups.find("tag");
    // Group 0 of a match is the whole match, so 0 is free to mean that there is no tag group.
    layout.mTag = tag == numbered->groups.end() ? 0 : tag->second;
    return layout;
}

LineKind RecordLayout::read(std::string_view line, LogRecord& record) const {
    if (blank(line)) {
        return LineKind::Blank;
    }
    return mStandIn ? readStandIn(line, record) : readFormat(line, record);
}

// The first six fields end at a separator each; the text is the rest, separators and all.
LineKind RecordLayout::readStandIn(std::string_view line, LogRecord& record) const {
    std::array<std::string_view, 6> fields;
    std::string_view rest = line;
    for (std::string_view& field : fields) {
        // With "5 | t | 2 | g | a.cpp:7 | f | x | y" the sixth round takes "f" and leaves "x | y"
        // as the text. Fewer than six separators make the line unreadable.
        const std::size_t end = rest.find(separator);
        if (end == std::string_view::npos) {
            return LineKind::Unreadable;
        }
        field = rest.substr(0, end);
        rest.remove_prefix(end + separator.size());
    }
    const auto [time, thread, level, tag, location, function] = fields;
    if (!readLevel(level, record) || location.find(':') == std::string_view::npos) {
        return LineKind::Unreadable;
    }
    readTime(time, record);
    if (tag != moduleTag) {
        return LineKind::Foreign;
    }
    record.function.assign(function);
    record.text.assign(rest);
    return LineKind::Module;
}

LineKind RecordLayout::readFormat(std::string_view line, LogRecord& record) const {
    if (line.size() > formatLineLimit) {
        return LineKind::Unreadable;
    }
    // Each group's text, or none where it took no part in the match.
    std::optional<std::string_view> groups[4];
    // The order here must be that of the names bound to groups below. Without a tag group the last
    // number is 0, which fetches the whole match; the test of mTag keeps that from being compared
    // as a tag.
    const int numbers[4] = {mTime, mLevel, mText, mTag};
    if (mCompiled) {
        thread_local CompiledPattern::Groups found;
        if (!mCompiled->match(line, found)) {
            return LineKind::Unreadable;
        }
        for (std::size_t index = 0; index < 4; ++index) {
            const auto [begin, end] = found[static_cast<std::size_t>(numbers[index])];
            groups[index] = line.substr(begin, end - begin);
        }
    } else {
        std::match_results<std::string_view::const_iterator> match;
        if (!std::regex_match(line.begin(), line.end(), match, mFormat)) {
            return LineKind::Unreadable;
        }
        for (std::size_t index = 0; index < 4; ++index) {
            if (match[numbers[index]].matched) {
                groups[index] = line.substr(static_cast<std::size_t>(match.position(numbers[index])),
                                            static_cast<std::size_t>(match.length(numbers[index])));
            }
        }
    }
    const auto& [time, level, text, tag] = groups;
    if (!level || !readLevel(*level, record)) {
        return LineKind::Unreadable;
    }
    // A time group that took no part in the match reads as an empty time and does not cost the
    // record; only the level is required.
    readTime(time.value_or(std::string_view()), record);
    if (mTag != 0 && (!tag || *tag != moduleTag)) {
        return LineKind::Foreign;
    }
    // A format has no group for the function, so a name left from an earlier record must be
    // cleared.
    record.function.clear();
    record.text.assign(text.value_or(std::string_view()));
    return LineKind::Module;
}

} // namespace tarn::tracelog
