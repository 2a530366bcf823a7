// The run as it happens: every output line, grouped by the command that caused it.
//
// Output lines come from the simulator's thread (the commands, the error sets' reports) and
// from the module's active object (everything the module calls); the recorder takes them from
// any thread, keeps them in the order they arrive, and echoes them to a stream when asked to.
// The expected lines of a transcript are kept beside the lines of their command, for --check;
// the scenario's comments and the trace lines of levels the run does not show are kept apart
// from the printed lines, for the sequence diagram only.
#pragma once

#include "Command.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace tarn::sim {

struct ExpectedLine {
    int line = 0; // line number in the scenario
    std::string text;
};

// A line that the diagram draws but the run neither prints nor checks: a comment of the
// scenario ("# TEXT") or a trace line of a level the run does not show ("~ L2 TEXT").
struct UnprintedLine {
    std::size_t position = 0; // how many of the block's printed lines came before it
    std::string text;
};

// One command and what followed it. The first block of a run has no command: it holds what
// happened before the first command (the library's load) and what a scenario expects of it.
struct RecordedBlock {
    int line = 0;                    // line number of the command in the scenario; 0 for the first block
    std::string command;             // the command as echoed, without "> "
    const CommandRow* row = nullptr; // the command's row; null for a block that is no command
    std::string arguments;           // the command's arguments, as in command
    std::vector<ExpectedLine> expected;
    std::vector<std::string> actual;
    std::vector<UnprintedLine> unprinted;
};

class Recorder {
public:
    // echo: where each line is written as it arrives; null writes nowhere.
    explicit Recorder(std::FILE* echo);

    void beginCommand(int line, const Command& command);
    // A block under a heading that is no scenario command.
    void beginCommand(int line, const std::string& heading);
    void expect(int line, const std::string& text);
    void emit(const std::string& line);
    // A comment line of the scenario, text without its '#'.
    void comment(const std::string& text);
    void emitUnprinted(const std::string& line);

    std::vector<RecordedBlock> blocks() const;

private:
    void begin(RecordedBlock block);
    void write(const std::string& line);

    mutable std::mutex mMutex;
    std::FILE* mEcho;
    std::vector<RecordedBlock> mBlocks;
};

} // namespace tarn::sim
