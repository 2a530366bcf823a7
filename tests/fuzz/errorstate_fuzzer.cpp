// Drives the error handler's statechart with arbitrary event sequences and checks what must hold
// for every one of them:
//  - setErrorPresent alternates true and false, starting with true;
//  - setErrorPresent(true) is followed at once by notifySystemState(SystemStateSleep), and
//    setErrorPresent(false) by requestEngineReboot, requestSystemState and notifySystemState
//    (on EvStop or when the machine goes, with the stored requested and notified states);
//  - prepareForOff directly follows requestSystemState(SystemStateService);
//  - nothing passes while preparing for off, and only reboot and shutdown while an error is
//    present; softswitchUnconsumed comes only while no error is present or being prepared for,
//    signalSoftswitchToErrorService only while one is present, and ErrorPresent is active
//    exactly while the owner was last told that an error is present;
//  - EvStop (or dropping the machine) is followed by the exit actions of the leaf that was
//    active and by nothing else, and a stopped machine calls its owner no more;
//  - initiate calls no owner operation, no fatal record is written and nothing trips a
//    sanitizer.
//
// Input: the first byte selects the enabled trace levels (bits 0 to 2 for levels 1 to 3); each
// following byte is one step (its value modulo 8): the seven external events, or dropping the
// machine and starting a fresh one. A system state is read from the next byte: below 0xe0 its
// value modulo 16 (the thirteen named states and a few unnamed ones), otherwise the next four
// bytes as a raw signed 32-bit value.
#include "errorstate.h"

#include <errorstate_owner.h>

#include <fen_rask_host.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace tarn::dvcprx::dalt_mirel;
using Kind = OwnerCall::Kind;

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

enum class Leaf { None, NoErrorPresent, PrepareForOff, ErrorPresent, Stopped };

Leaf activeLeaf(const ErrorHandlerStateMachine& machine) {
    if (machine.state_cast<const NoErrorPresent*>()) {
        return Leaf::NoErrorPresent;
    }
    if (machine.state_cast<const PrepareForOff*>()) {
        return Leaf::PrepareForOff;
    }
    if (machine.state_cast<const ErrorPresent*>()) {
        return Leaf::ErrorPresent;
    }
    if (machine.state_cast<const Stopped*>()) {
        return Leaf::Stopped;
    }
    return Leaf::None;
}

bool isCall(const OwnerCall& call, Kind kind) {
    return call.kind == kind;
}
bool isCall(const OwnerCall& call, Kind kind, SystemState state) {
    return call.kind == kind && call.state == state;
}

// One machine after the other on one owner, with what the chart stores mirrored alongside so
// that the exit actions' arguments can be judged.
class Run {
public:
    Run() : mOwner(std::make_shared<ErrorHandler>()) { start(); }

    ~Run() {
        leave([this] { mMachine.reset(); }, "dropping the machine");
        checkSequence();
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
    const std::vector<OwnerCall>& calls() const { return mOwner->calls(); }

    void start() {
        const std::size_t before = calls().size();
        mStarts.push_back(before);
        mMachine = std::make_unique<ErrorHandlerStateMachine>(mOwner);
        mMachine->initiate();
        mRequested = SystemStateSleep;
        mNotified = SystemStateSleep;
        if (calls().size() != before) {
            fail("initiate called the owner");
        }
        checkLeaf();
    }

    void remember(SystemState& stored, SystemState state) const {
        if (activeLeaf(*mMachine) != Leaf::Stopped) {
            stored = state;
        }
    }

    template <class Event> void event(const Event& event) {
        const bool stopped = activeLeaf(*mMachine) == Leaf::Stopped;
        const std::size_t before = calls().size();
        mMachine->process_event(event);
        if (stopped && calls().size() != before) {
            fail("a stopped machine called its owner");
        }
        checkLeaf();
    }

    // EvStop and dropping the machine leave the active leaf: only its exit actions may follow.
    template <class Leave> void leave(Leave&& how, const char* what) {
        const Leaf leaf = mMachine ? activeLeaf(*mMachine) : Leaf::None;
        const std::size_t before = calls().size();
        how();
        const std::size_t made = calls().size() - before;
        if (mMachine && activeLeaf(*mMachine) != Leaf::Stopped) {
            fail(std::string(what) + " did not reach Stopped");
        }
        if (leaf != Leaf::ErrorPresent) {
            if (made != 0) {
                fail(std::string(what) + " outside ErrorPresent called the owner");
            }
            return;
        }
        const OwnerCall* exit = calls().data() + before;
        if (made != 4 || !(exit[0].kind == Kind::SetErrorPresent && !exit[0].present) ||
            !isCall(exit[1], Kind::RequestEngineReboot) ||
            !isCall(exit[2], Kind::RequestSystemState, mRequested) ||
            !isCall(exit[3], Kind::NotifySystemState, mNotified)) {
            fail(std::string(what) + " in ErrorPresent did not give exactly its four exit actions");
        }
    }

    // The owner has been told of an error exactly while ErrorPresent is active.
    void checkLeaf() const {
        const bool inErrorPresent = activeLeaf(*mMachine) == Leaf::ErrorPresent;
        if (inErrorPresent != errorToldPresent()) {
            fail("ErrorPresent active and the last setErrorPresent disagree");
        }
    }

    bool errorToldPresent() const {
        for (auto call = calls().rbegin(); call != calls().rend(); ++call) {
            if (call->kind == Kind::SetErrorPresent) {
                return call->present;
            }
        }
        return false;
    }

    // Walks the whole sequence in the phase that the owner's calls put it in: idle, preparing
    // for off (after prepareForOff) or error present (after setErrorPresent(true)). Every machine
    // starts idle.
    void checkSequence() const {
        enum class Phase { Idle, Preparing, Present };
        const std::vector<OwnerCall>& all = calls();
        const auto follows = [&all](std::size_t index, Kind kind) {
            return index < all.size() && all[index].kind == kind;
        };
        Phase phase = Phase::Idle;
        auto nextStart = mStarts.begin();
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (; nextStart != mStarts.end() && *nextStart <= i; ++nextStart) {
                phase = Phase::Idle;
            }
            const OwnerCall& call = all[i];
            const std::string where = " (owner call " + std::to_string(i) + ")";
            switch (call.kind) {
            case Kind::SetErrorPresent:
                if (call.present) {
                    if (phase == Phase::Present) {
                        fail("setErrorPresent(true) twice in a row" + where);
                    }
                    if (!follows(i + 1, Kind::NotifySystemState) || all[i + 1].state != SystemStateSleep) {
                        fail("setErrorPresent(true) not followed by notifySystemState(SystemStateSleep)" +
                             where);
                    }
                    phase = Phase::Present;
                    i += 1;
                } else {
                    if (phase != Phase::Present) {
                        fail("setErrorPresent(false) without setErrorPresent(true) before it" + where);
                    }
                    if (!follows(i + 1, Kind::RequestEngineReboot) ||
                        !follows(i + 2, Kind::RequestSystemState) ||
                        !follows(i + 3, Kind::NotifySystemState)) {
                        fail("setErrorPresent(false) not followed by requestEngineReboot, requestSystemState "
                             "and "
                             "notifySystemState" +
                             where);
                    }
                    phase = Phase::Idle;
                    i += 3;
                }
                break;
            case Kind::PrepareForOff:
                if (phase != Phase::Idle || i == 0 || all[i - 1].kind != Kind::RequestSystemState ||
                    all[i - 1].state != SystemStateService) {
                    fail("prepareForOff not directly after requestSystemState(SystemStateService)" + where);
                }
                phase = Phase::Preparing;
                break;
            case Kind::RequestSystemState:
            case Kind::NotifySystemState:
                if (phase == Phase::Preparing) {
                    fail("a system state passed while preparing for off" + where);
                }
                if (phase == Phase::Present && call.state != SystemStateReboot &&
                    call.state != SystemStateShutdown) {
                    fail("a system state other than reboot or shutdown passed while an error is present" +
                         where);
                }
                break;
            case Kind::RequestEngineReboot:
                fail("requestEngineReboot other than on leaving ErrorPresent" + where);
            case Kind::SoftswitchUnconsumed:
                if (phase != Phase::Idle) {
                    fail("softswitchUnconsumed while an error is present or being prepared for" + where);
                }
                break;
            case Kind::SignalSoftswitchToErrorService:
                if (phase != Phase::Present) {
                    fail("signalSoftswitchToErrorService while no error is present" + where);
                }
                break;
            }
        }
        if (phase == Phase::Present) {
            fail("the owner was left believing an error is present");
        }
    }

    std::shared_ptr<ErrorHandler> mOwner;
    std::unique_ptr<ErrorHandlerStateMachine> mMachine;
    SystemState mRequested = SystemStateSleep;
    SystemState mNotified = SystemStateSleep;
    // Where in the owner's calls each machine started.
    std::vector<std::size_t> mStarts;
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
