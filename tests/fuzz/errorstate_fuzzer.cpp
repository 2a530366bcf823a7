// Drives the error handler's statechart with arbitrary event sequences and checks what must hold
// for every one of them:
//  - every owner call comes where the chart's phases allow it (the chart double's ChartPhases:
//    what passes while no error is present, while preparing for off and while one is present,
//    ErrorPresent's entry and exit actions in full, nothing from a stopped machine, and no
//    machine stopped or dropped with the owner left believing an error is present), and the
//    active leaf is the phase that the owner's calls show;
//  - EvStop (or dropping the machine) is followed by the exit actions of the leaf that was
//    active, with the stored requested and notified states, and by nothing else;
//  - initiate calls no owner operation, no fatal record is written and nothing trips a
//    sanitizer.
//
// Input: the first byte selects the enabled trace levels (bits 0 to 2 for levels 1 to 3); each
// following byte is one step (its value modulo 8): the seven external events, or dropping the
// machine and starting a fresh one. A system state is read from the next byte: below 0xe0 its
// value modulo 16 (the thirteen named states and a few unnamed ones), otherwise the next four
// bytes as a raw signed 32-bit value.
#include <active_phase.h>
#include <chart_phases.h>
#include <error_present_calls.h>
#include <errorstate.h>
#include <fen_rask_host.h>
#include <recording_owner.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace tarn::dvcprx::dalt_mirel;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "chart fuzzer: %s\n", what.c_str());
    std::abort();
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    bool empty() const { return mPos == mSize; }
    std::uint8_t byte() { return empty() ? 0 : mData[mPos++]; }

    SystemState state() {
        const std::uint8_t selector = byte();
        if (selector < 0xe0) {
            return static_cast<SystemState>(selector % 16);
        }
        std::uint32_t raw = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            raw |= static_cast<std::uint32_t>(byte()) << shift;
        }
        std::int32_t value;
        std::memcpy(&value, &raw, sizeof value);
        return static_cast<SystemState>(value);
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

// One machine after the other on one owner, with what the chart stores mirrored alongside so
// that the exit actions' arguments can be judged.
class Run {
public:
    Run() : mOwner(std::make_shared<RecordingOwner>()) { start(); }

    ~Run() {
        leave([this] { mMachine.reset(); }, "dropping the machine");
    }

    void step(Input& input) {
        switch (input.byte() % 8) {
        case 0:
            return event(EvErrorAdded());
        case 1:
            return event(EvErrorRemoved());
        case 2: {
            const SystemState state = input.state();
            remember(mNotified, state);
            return event(EvNotifySystemState(state));
        }
        case 3: {
            const SystemState state = input.state();
            remember(mRequested, state);
            return event(EvRequestSystemState(state));
        }
        case 4:
            return event(EvSoftswitchPressed());
        case 5:
            return event(EvPreparedForOff());
        case 6:
            return leave([this] { mMachine->process_event(EvStop()); }, "EvStop");
        default:
            leave([this] { mMachine.reset(); }, "dropping the machine");
            return start();
        }
    }

private:
    const CallLog& calls() const { return *mOwner->calls(); }

    void start() {
        const std::size_t before = calls().size();
        mMachine = std::make_unique<ErrorHandlerStateMachine>(mOwner);
        mMachine->initiate();
        mRequested = SystemStateSleep;
        mNotified = SystemStateSleep;
        if (calls().size() != before) {
            fail("initiate called the owner");
        }
        mPhases.started();
        checkLeaf();
    }

    void remember(SystemState& stored, SystemState state) const {
        if (phaseOf(*mMachine) != Phase::Stopped) {
            stored = state;
        }
    }

    template <class Event> void event(const Event& event) {
        mMachine->process_event(event);
        judge();
        checkLeaf();
    }

    // EvStop and dropping the machine leave the active leaf: only its exit actions may follow.
    template <class Leave> void leave(Leave&& how, const char* what) {
        const Phase leaf = mMachine ? phaseOf(*mMachine) : Phase::None;
        const std::size_t before = calls().size();
        how();
        const std::size_t made = calls().size() - before;
        if (mMachine && phaseOf(*mMachine) != Phase::Stopped) {
            fail(std::string(what) + " did not reach Stopped");
        }
        if (leaf != Phase::ErrorPresent && made != 0) {
            fail(std::string(what) + " outside ErrorPresent called the owner");
        }
        if (leaf == Phase::ErrorPresent && !madeExitActions(before)) {
            fail(std::string(what) + " in ErrorPresent did not give exactly its exit actions");
        }
        judge();
        mPhases.stopped();
        judge();
    }

    // ErrorPresent's exit actions, with the states stored when it was left, are all the calls
    // since the first.
    bool madeExitActions(std::size_t first) const {
        const CallLog made(calls().begin() + static_cast<std::ptrdiff_t>(first), calls().end());
        return made == errorExit(mRequested, mNotified);
    }

    // The owner's calls since the last judgement go through the phase checker.
    void judge() {
        for (; mJudged < calls().size(); ++mJudged) {
            mPhases.next(calls()[mJudged]);
        }
        if (!mPhases.faults().empty()) {
            fail(mPhases.faults().front());
        }
    }

    void checkLeaf() const {
        const Phase leaf = phaseOf(*mMachine);
        if (leaf != mPhases.phase()) {
            fail(std::string("the active leaf is ") + nameOf(leaf) + ", the owner's calls show " +
                 nameOf(mPhases.phase()));
        }
    }

    std::shared_ptr<RecordingOwner> mOwner;
    std::unique_ptr<ErrorHandlerStateMachine> mMachine;
    SystemState mRequested = SystemStateSleep;
    SystemState mNotified = SystemStateSleep;
    ChartPhases mPhases;
    // How many of the owner's calls the checker has seen.
    std::size_t mJudged = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The chart has no reason to write a fatal record; any one is a finding. Trace lines are
    // formatted (that path is under test) but not kept.
    fen::rask::setSink([](const fen::rask::Record& record) {
        if (record.fatal) {
            fail("fatal record: " + fen::rask::formatRecord(record));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::uint8_t levels = input.byte();
    for (int level = 1; level <= 3; ++level) {
        fen::rask::setLevelEnabled(level, (levels >> (level - 1)) & 1);
    }
    Run run;
    while (!input.empty()) {
        run.step(input);
    }
    return 0;
}
