// A line layout's regular expression compiled for the shapes that layouts take, matched many
// times faster than std::regex: literal text, character classes (".", \d \w \s and their
// negations, [...]) each with its quantifier (* + ? {n} {n,} {n,m}, greedy or lazy), groups
// that capture or not but are not themselves repeated, and ^ and $ at the ends. It matches the
// whole line, with the groups that std::regex_match gives for ECMAScript: the same choices are
// tried in the same order, and a choice that failed at a place is not tried there again, so a
// line costs at most its length times the pattern's parts.
//
// Anything else (alternation, a repeated group, back references, look-ahead, \b, \x..., named
// character classes) is left to std::regex: compile gives nothing then.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn::tracelog {

class CompiledPattern {
public:
    // expression: groups numbered already (NamedGroups), so that "(" captures and "(?:" not.
    static std::optional<CompiledPattern> compile(const std::string& expression);

    // Each group's start and end in line, by number from 1 (index 0 unused).
    using Groups = std::vector<std::pair<std::size_t, std::size_t>>;
    bool match(std::string_view line, Groups& groups) const;
    int groupCount() const { return mGroups; }

private:
    using Set = std::bitset<256>;
    // A set as a table to look a character up in at one load.
    using Table = std::array<bool, 256>;
    struct Part {
        enum class Kind { Fixed, Repeated, Open, Close };
        Kind kind = Kind::Fixed;
        std::vector<Table> fixed; // Fixed: one character of each set, in order
        Table set{};              // Repeated: characters of this set
        // Repeated: the characters that the parts after it can start with, all where they can
        // start with none (another repeated part, or the end), so that a place no match can
        // go on from is passed over before it is tried.
        Table next{};
        bool anyButLineEnds = false; // Repeated: ".", whose runs memchr finds the end of
        std::size_t least = 0;
        std::size_t most = 0; // npos: no bound
        bool lazy = false;
        int group = 0; // Open, Close
    };
    struct Run;

    CompiledPattern() = default;
    static Table table(const Set& set);
    void findNextCharacters();
    bool matchFrom(Run& run, std::size_t part, std::size_t position) const;

    std::vector<Part> mParts;
    int mGroups = 0;
};

} // namespace tarn::tracelog
