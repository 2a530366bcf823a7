// The project's Markdown files show runs of the module as excerpts of its golden transcripts: a
// fenced block after the line "<!-- transcript: NAME -->" holds lines of tests/transcripts/NAME.txt,
// with "..." where some are left out. Each stretch between two "..." must stand in the transcript
// as it is, in the excerpt's order; the transcript's comments, trace lines and blank lines do not
// count, so an excerpt may leave them out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

Lines readLines(const fs::path& path) {
    std::ifstream in(path);
    Lines lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool startsWith(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
}

// A transcript's lines of calls, commands and reports.
Lines shownLines(const Lines& transcript) {
    Lines shown;
    for (const std::string& line : transcript) {
        if (!line.empty() && !startsWith(line, "#") && !startsWith(line, "~ ")) {
            shown.push_back(line);
        }
    }
    return shown;
}

struct Excerpt {
    std::string where; // file:line of the marker
    std::string transcript;
    std::vector<Lines> stretches;
};

std::vector<Excerpt> excerptsOf(const fs::path& markdown, const std::string& shownName) {
    const std::string marker = "<!-- transcript: ";
    const Lines lines = readLines(markdown);
    std::vector<Excerpt> excerpts;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (!startsWith(lines[at], marker)) {
            continue;
        }
        const std::string& line = lines[at];
        Excerpt excerpt{shownName + ":" + std::to_string(at + 1),
                        line.substr(marker.size(), line.find(" -->") - marker.size()),
                        {{}}};
        at += 2; // the marker, then the fence
        for (; at < lines.size() && !startsWith(lines[at], "```"); ++at) {
            if (lines[at] == "...") {
                excerpt.stretches.emplace_back();
            } else {
                excerpt.stretches.back().push_back(lines[at]);
            }
        }
        excerpts.push_back(excerpt);
    }
    return excerpts;
}

std::vector<Excerpt> projectExcerpts() {
    const fs::path root(TARN_SOURCE_DIR);
    std::vector<Excerpt> excerpts;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator();
         ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory() && (name == "build" || name == "dist" || startsWith(name, "."))) {
            entry.disable_recursion_pending();
        } else if (entry->is_regular_file() && entry->path().extension() == ".md") {
            for (Excerpt& excerpt : excerptsOf(entry->path(), fs::relative(entry->path(), root).string())) {
                excerpts.push_back(std::move(excerpt));
            }
        }
    }
    return excerpts;
}

// Where the stretch stands in shown at or after from, or shown.size() if it does not.
std::size_t find(const Lines& shown, const Lines& stretch, std::size_t from) {
    for (; from + stretch.size() <= shown.size(); ++from) {
        if (std::equal(stretch.begin(), stretch.end(), shown.begin() + static_cast<std::ptrdiff_t>(from))) {
            return from;
        }
    }
    return shown.size();
}

TEST(TranscriptExcerpts, EachStretchStandsInItsTranscriptInTheExcerptsOrder) {
    const std::vector<Excerpt> excerpts = projectExcerpts();
    ASSERT_FALSE(excerpts.empty()) << "no Markdown file shows an excerpt of a transcript";
    for (const Excerpt& excerpt : excerpts) {
        const fs::path path =
            fs::path(TARN_SOURCE_DIR) / "tests" / "transcripts" / (excerpt.transcript + ".txt");
        ASSERT_TRUE(fs::exists(path)) << excerpt.where << ": no transcript " << path;
        const Lines shown = shownLines(readLines(path));
        std::size_t from = 0;
        for (const Lines& stretch : excerpt.stretches) {
            if (stretch.empty()) {
                continue;
            }
            from = find(shown, stretch, from);
            ASSERT_LT(from, shown.size())
                << excerpt.where << ": the transcript " << excerpt.transcript << " has no stretch \""
                << stretch.front() << "\" ... \"" << stretch.back() << "\" after the one before";
            from += stretch.size();
        }
    }
}

} // namespace
