// The simulator's diagrams of whole runs: every golden transcript and a long traced run. Each
// diagram stays within Mermaid's text limit, numbers its messages on from the diagram before,
// closes every band it opens, and shows what the run went through: its sections, its phases
// and, whether the machine's lines are printed or not, each change of state.
#include <MermaidWriter.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarn::sim {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Runs of comment lines with no command or expected line between them: each heads a section.
std::size_t sectionsOf(const std::string& scenario) {
    std::istringstream lines(scenario);
    std::size_t sections = 0;
    bool inComment = false;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            continue;
        }
        const bool comment = line[first] == '#';
        sections += comment && !inComment ? 1 : 0;
        inComment = comment;
    }
    return sections;
}

struct Drawing {
    int status = -1;
    std::string markdown;
    std::vector<std::string> diagrams;
};

// The simulator's diagram of the scenario, written with these further options.
Drawing draw(const fs::path& scenario, const std::string& name, const std::string& options) {
    const fs::path out = fs::path(TARN_WORK_DIR) / (name + ".md");
    const std::string command = std::string("\"") + TARN_SIMULATOR + "\" --module \"" + TARN_MODULE + "\" " +
                                options + " --mermaid \"" + out.string() + "\" \"" + scenario.string() +
                                "\" > /dev/null";
    Drawing drawing;
    drawing.status = std::system(command.c_str());
    drawing.markdown = readFile(out);
    const std::string fence = "```mermaid\n";
    for (std::size_t at = drawing.markdown.find(fence); at != std::string::npos;
         at = drawing.markdown.find(fence, at)) {
        at += fence.size();
        const std::size_t end = drawing.markdown.find("```", at);
        drawing.diagrams.push_back(drawing.markdown.substr(at, end - at));
    }
    return drawing;
}

// What every diagram of a run must be for a viewer to draw it and a reader to name its steps.
void expectDrawable(const Drawing& drawing) {
    ASSERT_EQ(drawing.status, 0);
    ASSERT_FALSE(drawing.diagrams.empty());
    std::size_t numbered = 0;
    for (const std::string& diagram : drawing.diagrams) {
        // Bytes: never fewer than the UTF-16 units that Mermaid counts.
        EXPECT_LE(diagram.size(), kMermaidTextLimit);
        const std::string numbering = numbered == 0 ? "" : ' ' + std::to_string(numbered + 1);
        EXPECT_EQ(diagram.rfind("sequenceDiagram\n    autonumber" + numbering + "\n", 0), 0U)
            << diagram.substr(0, 60);
        EXPECT_EQ(occurrences(diagram, "\n    rect "), occurrences(diagram, "\n    end\n"));
        numbered += occurrences(diagram, "->>");
    }
}

constexpr const char* kPreparing = "rect rgb(255, 236, 196)";
constexpr const char* kPresent = "rect rgb(255, 214, 214)";
constexpr const char* kLifecycle = "rect rgb(228, 233, 242)";

std::vector<fs::path> goldenTranscripts() {
    std::vector<fs::path> transcripts;
    for (const auto& entry : fs::directory_iterator(TARN_TRANSCRIPTS_DIR)) {
        if (entry.path().extension() == ".txt" && entry.path().filename() != "CMakeLists.txt") {
            transcripts.push_back(entry.path());
        }
    }
    return transcripts;
}

class GoldenTranscriptDiagram : public ::testing::TestWithParam<fs::path> {};

TEST_P(GoldenTranscriptDiagram, ShowsItsSectionsAndPhases) {
    const std::string transcript = readFile(GetParam());
    const Drawing drawing = draw(GetParam(), "transcript-" + GetParam().stem().string(), "");

    expectDrawable(drawing);
    EXPECT_EQ(occurrences(drawing.markdown, "Note over Host,Module: "), sectionsOf(transcript));
    EXPECT_EQ(drawing.markdown.find(kLifecycle) != std::string::npos,
              transcript.find("\n> init") != std::string::npos);
    // The module asks for the service state as it starts to prepare for off; a prepareForOff
    // that finds no client is answered by the module itself, so the error state follows.
    const bool preparing =
        transcript.find("< controller requestSystemState SystemStateService") != std::string::npos;
    const bool unanswerable = preparing && transcript.find("< client prepareForOff") == std::string::npos;
    EXPECT_EQ(drawing.markdown.find(kPreparing) != std::string::npos, preparing);
    EXPECT_EQ(drawing.markdown.find(kPresent) != std::string::npos,
              unanswerable || transcript.find("< client setErrorPresent true") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Transcripts, GoldenTranscriptDiagram, ::testing::ValuesIn(goldenTranscripts()),
                         [](const auto& param) {
                             std::string name = param.param.stem().string();
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return name;
                         });

// 300 commands in 50 error episodes, with a section heading every ten.
class LongRunDiagram : public ::testing::Test {
protected:
    static constexpr int kEpisodes = 50;
    const fs::path scenario = TARN_LONG_RUN;
};

TEST_F(LongRunDiagram, TracedIsSplitIntoDiagramsThatEachDraw) {
    const Drawing drawing = draw(scenario, "long-run-traced", "--trace 1,2");

    expectDrawable(drawing);
    ASSERT_GT(drawing.diagrams.size(), 1U);
    for (std::size_t part = 1; part <= drawing.diagrams.size(); ++part) {
        EXPECT_NE(drawing.markdown.find("\n## Part " + std::to_string(part) + " of " +
                                        std::to_string(drawing.diagrams.size()) + ": "),
                  std::string::npos);
    }
    EXPECT_EQ(occurrences(drawing.markdown, "Note over Host,Module: "), sectionsOf(readFile(scenario)));
}

// Untraced, the simulator reads the state from machine lines that it does not print.
TEST_F(LongRunDiagram, EveryStateChangeShowsWhetherTracedOrNot) {
    for (const char* levels : {"none", "1,2"}) {
        const Drawing drawing =
            draw(scenario, std::string("long-run-") + levels, std::string("--trace ") + levels);

        expectDrawable(drawing);
        for (const char* change : {"→ PrepareForOff", "→ ErrorPresent", "→ NoErrorPresent"}) {
            EXPECT_EQ(occurrences(drawing.markdown, change), std::size_t{kEpisodes})
                << levels << ' ' << change;
        }
        EXPECT_GE(occurrences(drawing.markdown, kPreparing), std::size_t{kEpisodes}) << levels;
        EXPECT_GE(occurrences(drawing.markdown, kPresent), std::size_t{kEpisodes}) << levels;
    }
}

} // namespace
} // namespace tarn::sim
