/*
 * Compiles a regular expression into a flat list of parts and matches whole lines against it by
 * backtracking. The helpers read one element of the expression each, moving a shared position past
 * it, and return nothing or false for what is not supported, upon which compile gives up as a
 * whole. Characters in a row that stand exactly once are gathered into one Fixed part; each other
 * quantifier makes a Repeated part, the only kind that has choices to try. When all parts are
 * known, findNextCharacters notes what can follow each Repeated part, and matchFrom uses this and
 * a table of failed places to cut the search short.
 */
#include "CompiledPattern.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarn::tracelog {

namespace {

using Set = std::bitset<256>;

// The counter is wider than unsigned char on purpose: with last at 255 a counter of that type
// would wrap to 0 and the loop would not end.
Set range(unsigned char first, unsigned char last) {
    Set set;
    for (unsigned c = first; c <= last; ++c) {
        set.set(c);
    }
    return set;
}

Set single(char c) {
    Set set;
    // Where char is signed, a byte from 128 up is negative; without the cast it would become a
    // huge index, for which bitset::set throws.
    set.set(static_cast<unsigned char>(c));
    return set;
}

// The character of a set that holds one.
char only(const Set& set) {
    // The set must not be empty, or the loop runs past the last bit. The callers check count() ==
    // 1 first.
    unsigned c = 0;
    while (!set[c]) {
        ++c;
    }
    return static_cast<char>(c);
}

// The classes of \d, \w and \s as std::regex has them in the "C" locale.
Set digits() {
    return range('0', '9');
}
Set word() {
    return range('0', '9') | range('A', 'Z') | range('a', 'z') | single('_');
}
Set space() {
    // '\t' to '\r' are the codes 9 to 13: tab, newline, vertical tab, form feed and carriage
    // return.
    return single(' ') | range('\t', '\r');
}
Set dot() {
    return ~(single('\n') | single('\r'));
}

// How many characters from text on are neither '\n' nor '\r'.
std::size_t untilLineEnd(const char* text, std::size_t size) {
    // The second search covers only what the first one left, so the nearer line end wins: in
    // "ab\rc\n" the '\n' is found at 4, then the '\r' within the first 4 characters, and the
    // result is 2.
    std::size_t end = size;
    for (const char lineEnd : {'\n', '\r'}) {
        if (const void* found = std::memchr(text, lineEnd, end)) {
            end = static_cast<std::size_t>(static_cast<const char*>(found) - text);
        }
    }
    return end;
}

// The escape after a backslash (at text[position]): its set, where it is one the pattern
// engine knows; position is moved past it.
std::optional<Set> escape(const std::string& text, std::size_t& position) {
    if (position >= text.size()) {
        return std::nullopt;
    }
    const char c = text[position++];
    switch (c) {
    case 'd':
        return digits();
    case 'D':
        return ~digits();
    case 'w':
        return word();
    case 'W':
        return ~word();
    case 's':
        return space();
    case 'S':
        return ~space();
    case 't':
        return single('\t');
    case 'n':
        return single('\n');
    case 'r':
        return single('\r');
    case 'f':
        return single('\f');
    case 'v':
        return single('\v');
    default:
        break;
    }
    // Any other letter or digit means something of its own (\b, \x41, \1, ...).
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        return std::nullopt;
    }
    // Punctuation after a backslash stands for itself, so "\." is a set with just the dot.
    return single(c);
}

// A bracket expression from just after its '['; position is moved past its ']'.
std::optional<Set> bracket(const std::string& text, std::size_t& position) {
    // A '^' negates only as the first character; further on it is an ordinary member of the set.
    const bool negated = position < text.size() && text[position] == '^';
    position += negated ? 1 : 0;
    Set set;
    for (;;) {
        if (position >= text.size()) {
            return std::nullopt;
        }
        char c = text[position];
        if (c == ']') {
            // A ']' closes the bracket even when it comes first: "[]" gives a set that matches no
            // character, "[^]" one that matches every byte.
            ++position;
            return negated ? ~set : set;
        }
        if (c == '[' && position + 1 < text.size() &&
            (text[position + 1] == ':' || text[position + 1] == '=' || text[position + 1] == '.')) {
            return std::nullopt; // [:alpha:] and the like
        }
        ++position;
        if (c == '\\') {
            // Inside brackets \b is a backspace; the engine leaves it to std::regex.
            if (position < text.size() && text[position] == 'b') {
                return std::nullopt;
            }
            const auto escaped = escape(text, position);
            if (!escaped) {
                return std::nullopt;
            }
            if (escaped->count() != 1) {
                set |= *escaped; // \d, \w, \s and their negations: no range from or to them
                continue;
            }
            // An escape for one character, such as \t or \-, goes on as a plain character and may
            // therefore start a range.
            c = only(*escaped);
        }
        // A range "c-d"; a '-' before the closing ']' is itself.
        if (position + 1 < text.size() && text[position] == '-' && text[position + 1] != ']') {
            // In "[a-f]" c is 'a' and position stands on the '-', so last becomes 'f' and after
            // ends on the ']', where the next round goes on. In "[a-]" the test above fails, and
            // 'a' and '-' are added in two rounds.
            std::size_t after = position + 1;
            char last = text[after++];
            if (last == '\\') {
                const auto escaped = escape(text, after);
                if (!escaped || escaped->count() != 1) {
                    return std::nullopt;
                }
                last = only(*escaped);
            } else if (last == '[') {
                return std::nullopt;
            }
            // The bounds are compared as unsigned bytes, the way range counts. A backward range
            // such as "z-a" makes the whole pattern unsupported.
            if (static_cast<unsigned char>(last) < static_cast<unsigned char>(c)) {
                return std::nullopt;
            }
            set |= range(static_cast<unsigned char>(c), static_cast<unsigned char>(last));
            position = after;
            continue;
        }
        set.set(static_cast<unsigned char>(c));
    }
}

bool readNumber(const std::string& text, std::size_t& position, std::size_t& value) {
    const std::size_t start = position;
    value = 0;
    // Reading stops once the value has reached 100000, which rules out overflow. Of "1234567" the
    // first six digits are read and the 7 is left; quantifier then finds neither ',' nor '}' there
    // and calls the expression malformed.
    while (position < text.size() && text[position] >= '0' && text[position] <= '9' && value < 100000) {
        value = value * 10 + static_cast<std::size_t>(text[position++] - '0');
    }
    return position > start;
}

// The quantifier at position, if any: least and most (npos: no bound); false when it is malformed.
bool quantifier(const std::string& text, std::size_t& position, std::size_t& least, std::size_t& most,
                bool& lazy) {
    least = 1;
    most = 1;
    lazy = false;
    if (position >= text.size()) {
        return true;
    }
    const char c = text[position];
    if (c == '*' || c == '+' || c == '?') {
        least = c == '+' ? 1 : 0;
        most = c == '?' ? 1 : std::string::npos;
        ++position;
    } else if (c == '{') {
        ++position;
        if (!readNumber(text, position, least)) {
            return false;
        }
        // "{3}" gives 3 and 3, "{2,}" gives 2 and no bound, "{2,5}" gives 2 and 5. "{5,2}" and a
        // missing '}' are refused below.
        most = least;
        if (position < text.size() && text[position] == ',') {
            ++position;
            most = std::string::npos;
            std::size_t bound = 0;
            if (readNumber(text, position, bound)) {
                most = bound;
            }
        }
        if (position >= text.size() || text[position] != '}' || most < least) {
            return false;
        }
        ++position;
    } else {
        return true;
    }
    if (position < text.size() && text[position] == '?') {
        lazy = true;
        ++position;
    }
    return true;
}

bool isQuantifier(char c) {
    return c == '*' || c == '+' || c == '?' || c == '{';
}

} // namespace

// Makes one pass over the expression. A group leaves an Open and a Close part around the parts of
// its content, and open remembers which group the next ')' belongs to.
std::optional<CompiledPattern> CompiledPattern::compile(const std::string& expression) {
    CompiledPattern pattern;
    std::vector<int> open; // groups not closed yet, 0 for one that does not capture
    std::size_t position = 0;
    // match covers the whole line in any case, so a '^' at the start and a '$' at the end add
    // nothing and are skipped. Anywhere else they are refused.
    if (expression.rfind('^', 0) == 0) {
        ++position;
    }
    while (position < expression.size()) {
        const char c = expression[position];
        if (c == '$' && position + 1 == expression.size()) {
            break;
        }
        // A quantifier met here has nothing to repeat, or follows another one as in "a**", since
        // quantifier has already consumed the one that belongs to a character.
        if (c == '|' || c == '$' || c == '^' || c == ')' || c == ']' || c == '}' || isQuantifier(c)) {
            if (c != ')' || open.empty()) {
                return std::nullopt;
            }
            ++position;
            if (position < expression.size() && isQuantifier(expression[position])) {
                return std::nullopt; // a repeated group
            }
            // A group that does not capture leaves no part, so the characters around it stay
            // together: "a(?:b)c" becomes a single Fixed part of three sets.
            if (open.back() != 0) {
                Part close;
                close.kind = Part::Kind::Close;
                close.group = open.back();
                pattern.mParts.push_back(close);
            }
            open.pop_back();
            continue;
        }
        if (c == '(') {
            ++position;
            if (expression.compare(position, 2, "?:") == 0) {
                position += 2;
                open.push_back(0);
                continue;
            }
            if (position < expression.size() && expression[position] == '?') {
                return std::nullopt; // look-ahead and the like
            }
            Part part;
            part.kind = Part::Kind::Open;
            // Groups are numbered by their opening parenthesis, so an outer group has a lower
            // number than those inside it.
            part.group = ++pattern.mGroups;
            pattern.mParts.push_back(part);
            open.push_back(part.group);
            continue;
        }
        std::optional<Set> set;
        ++position;
        if (c == '\\') {
            set = escape(expression, position);
        } else if (c == '[') {
            set = bracket(expression, position);
        } else if (c == '.') {
            set = dot();
        } else {
            set = single(c);
        }
        Part part;
        // The order matters: both calls move position, and the quantifier can only be read once
        // the set before it has been.
        if (!set || !quantifier(expression, position, part.least, part.most, part.lazy)) {
            return std::nullopt;
        }
        // This covers a character without a quantifier and "{1}" alike; with exactly one
        // repetition, lazy makes no difference.
        if (part.least == 1 && part.most == 1) {
            if (pattern.mParts.empty() || pattern.mParts.back().kind != Part::Kind::Fixed) {
                pattern.mParts.emplace_back();
            }
            pattern.mParts.back().fixed.push_back(table(*set));
            continue;
        }
        part.kind = Part::Kind::Repeated;
        part.set = table(*set);
        // Comparing the sets and not the spelling gives "[^\n\r]" the memchr shortcut as well.
        part.anyButLineEnds = *set == dot();
        pattern.mParts.push_back(part);
    }
    if (!open.empty()) {
        return std::nullopt;
    }
    // This has to wait until the list is complete, since it looks at the parts that come after
    // each one.
    pattern.findNextCharacters();
    return pattern;
}

CompiledPattern::Table CompiledPattern::table(const Set& set) {
    Table result{};
    for (std::size_t c = 0; c < result.size(); ++c) {
        result[c] = set[c];
    }
    return result;
}

void CompiledPattern::findNextCharacters() {
    for (std::size_t index = 0; index < mParts.size(); ++index) {
        Part& part = mParts[index];
        if (part.kind != Part::Kind::Repeated) {
            continue;
        }
        part.next.fill(true);
        // Open and Close are passed over because they consume no character. For "(\S+) x" the
        // parts are Open, Repeated, Close and Fixed, and next of the Repeated part ends up holding
        // only the space. If another Repeated part comes first, next stays all true.
        for (std::size_t after = index + 1; after < mParts.size(); ++after) {
            const Part& next = mParts[after];
            if (next.kind == Part::Kind::Fixed) {
                part.next = next.fixed.front();
            }
            if (next.kind == Part::Kind::Fixed || next.kind == Part::Kind::Repeated) {
                break;
            }
        }
    }
}

// One match: the line, its groups, and which repeated part has failed at which place already,
// marked with the match's own number so that nothing needs clearing between lines.
struct CompiledPattern::Run {
    std::string_view line;
    Groups& groups;
    std::vector<std::uint32_t>& failed;
    std::uint32_t number;

    // Each part has a row of line.size() + 1 cells, one more than the characters, because a part
    // can also be tried at the very end of the line. With 10 characters, part 2 at position 3 is
    // cell 2 * 11 + 3 = 25.
    bool failedBefore(std::size_t part, std::size_t position) const {
        return failed[part * (line.size() + 1) + position] == number;
    }
    void fails(std::size_t part, std::size_t position) {
        failed[part * (line.size() + 1) + position] = number;
    }
};

// Runs through the parts in a loop and calls itself only for what follows a Repeated part, so the
// depth is bounded by the number of parts and not by the line. Groups set during a try that fails
// are not put back: a successful path passes every Open and Close and overwrites them. After a
// failed match their contents mean nothing.
bool CompiledPattern::matchFrom(Run& run, std::size_t index, std::size_t position) const {
    const std::string_view line = run.line;
    for (; index < mParts.size(); ++index) {
        const Part& part = mParts[index];
        switch (part.kind) {
        case Part::Kind::Open:
            run.groups[static_cast<std::size_t>(part.group)].first = position;
            continue;
        case Part::Kind::Close:
            run.groups[static_cast<std::size_t>(part.group)].second = position;
            continue;
        case Part::Kind::Fixed:
            // position never exceeds line.size(), so the subtraction cannot wrap.
            if (line.size() - position < part.fixed.size()) {
                return false;
            }
            for (const Table& set : part.fixed) {
                if (!set[static_cast<unsigned char>(line[position++])]) {
                    return false;
                }
            }
            continue;
        case Part::Kind::Repeated:
            break;
        }
        // Whether the rest matches depends only on the part and the position, not on how they were
        // reached, so a failure noted once holds for the whole match. Without this, several
        // repeated parts in a row would try the same places over and over.
        if (run.failedBefore(index, position)) {
            return false;
        }
        const std::size_t room = std::min(part.most, line.size() - position);
        const auto takes = [&part, line, position](std::size_t count) {
            return part.set[static_cast<unsigned char>(line[position + count])];
        };
        // Where a fixed part follows, only the places where its first character stands.
        const auto worthTrying = [&part, line](std::size_t at) {
            // At the end of the line there is no character to look up, and the remaining parts may
            // need none, so the try has to be made.
            return at == line.size() || part.next[static_cast<unsigned char>(line[at])];
        };
        std::size_t count = 0;
        while (count < room && count < part.least && takes(count)) {
            ++count;
        }
        if (count < part.least) {
            run.fails(index, position);
            return false;
        }
        if (part.lazy) {
            // The fewest first, each one more only as far as the characters go.
            for (;; ++count) {
                if (worthTrying(position + count) && matchFrom(run, index + 1, position + count)) {
                    return true;
                }
                // count == room must be tested first: at the end of the line, takes would read
                // past the last character.
                if (count == room || !takes(count)) {
                    break;
                }
            }
        } else {
            if (part.anyButLineEnds) {
                // Starts again from position and replaces the count so far. The result is not
                // below least, as the characters already taken were no line ends, and the loop
                // after it stops at once.
                count = untilLineEnd(line.data() + position, room);
            }
            while (count < room && takes(count)) {
                ++count;
            }
            // Tries the longest run first. Starting one higher and decrementing within the test
            // lets the unsigned counter reach least even when that is 0: with count 3 and least 0
            // it tries 3, 2, 1, 0.
            for (std::size_t taken = count + 1; taken-- > part.least;) {
                if (worthTrying(position + taken) && matchFrom(run, index + 1, position + taken)) {
                    return true;
                }
            }
        }
        run.fails(index, position);
        return false;
    }
    return position == line.size();
}

bool CompiledPattern::match(std::string_view line, Groups& groups) const {
    // The buffer is shared by all patterns on a thread. This works because each match marks
    // failures with its own number, so marks of earlier lines and of other patterns are not taken
    // for its own.
    thread_local std::vector<std::uint32_t> failed;
    thread_local std::uint32_t matches = 0;
    const std::size_t cells = mParts.size() * (line.size() + 1);
    if (failed.size() < cells) {
        failed.assign(cells, 0);
    }
    // The number 0 stands for "no failure" and is never given to a match. When the counter wraps,
    // old marks could equal new numbers, so the buffer is cleared and counting restarts at 1.
    if (++matches == 0) {
        std::fill(failed.begin(), failed.end(), 0);
        matches = 1;
    }
    groups.assign(static_cast<std::size_t>(mGroups) + 1, {0, 0});
    Run run{line, groups, failed, matches};
    return matchFrom(run, 0, 0);
}

} // namespace tarn::tracelog
