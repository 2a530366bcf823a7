/*
 * Collects the run as a list of blocks under one mutex. Starting a command appends a block, and
 * whatever arrives afterwards goes into the newest one, so a line belongs to the command begun
 * last before it. Printed lines are echoed while the lock is held, which keeps the stream in the
 * stored order.
 */
#include "Recorder.h"

namespace tarn::sim {

// Starting with one block keeps back() valid before a command begins.
Recorder::Recorder(std::FILE* echo) : mEcho(echo), mBlocks(1) {}

void Recorder::beginCommand(int line, const Command& command) {
    RecordedBlock block;
    block.line = line;
    block.command = command.text;
    block.row = command.row;
    block.arguments = command.arguments;
    begin(std::move(block));
}

void Recorder::beginCommand(int line, const std::string& heading) {
    RecordedBlock block;
    block.line = line;
    block.command = heading;
    begin(std::move(block));
}

void Recorder::begin(RecordedBlock block) {
    const std::lock_guard<std::mutex> lock(mMutex);
    // The echo text is built first because the next line moves the block away.
    const std::string echo = "> " + block.command;
    mBlocks.push_back(std::move(block));
    write(echo);
}

void Recorder::expect(int line, const std::string& text) {
    const std::lock_guard<std::mutex> lock(mMutex);
    mBlocks.back().expected.push_back({line, text});
}

void Recorder::emit(const std::string& line) {
    const std::lock_guard<std::mutex> lock(mMutex);
    mBlocks.back().actual.push_back(line);
    write(line);
}

void Recorder::comment(const std::string& text) {
    emitUnprinted(text.empty() ? "#" : "# " + text);
}

void Recorder::emitUnprinted(const std::string& line) {
    const std::lock_guard<std::mutex> lock(mMutex);
    RecordedBlock& block = mBlocks.back();
    // After two printed lines the position is 2, which places this line before the third.
    block.unprinted.push_back({block.actual.size(), line});
}

std::vector<RecordedBlock> Recorder::blocks() const {
    const std::lock_guard<std::mutex> lock(mMutex);
    return mBlocks;
}

// Callers hold mMutex.
void Recorder::write(const std::string& line) {
    if (mEcho == nullptr) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), mEcho);
    std::fputc('\n', mEcho);
    std::fflush(mEcho);
}

} // namespace tarn::sim
