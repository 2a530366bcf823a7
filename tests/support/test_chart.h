// A small chart on the logged state machine base, with a state for each kind of line:
//
//   Container                  EvStop -> Stopped, EvSplit -> Split
//     Idle (initial)           discardal EvIgnore; EvStay, EvWait, EvThrow in place;
//                              EvPost posts iEvNext; iEvNext -> Busy
//     Busy
//   Stopped                    no enclosing state
//   Split                      two orthogonal regions: Left, Right
//
// Reactions tell the owner (Recorder) what they did, reaching it through getOwner(). EvWait's
// reaction stops at the owner's gate until the test opens it.
#pragma once

#include <tarnlang_statechart.h>
#include <tarnlang_statechart_discardal.h>

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/simple_state.hpp>
#include <boost/statechart/transition.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarn::lang::testing::chart {

namespace sc = boost::statechart;

class Recorder {
public:
    void record(const std::string& what) {
        const std::lock_guard<std::mutex> lock(mMutex);
        mRecorded.push_back(what);
    }

    std::vector<std::string> recorded() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mRecorded;
    }

    void waitAtGate() {
        std::unique_lock<std::mutex> lock(mMutex);
        mAtGate = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mGateOpen; });
    }

    void waitUntilAtGate() {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mAtGate; });
    }

    void openGate() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mGateOpen = true;
        mChanged.notify_all();
    }

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mRecorded;
    bool mAtGate = false;
    bool mGateOpen = false;
};

struct EvStay : sc::event<EvStay> {};
struct EvPost : sc::event<EvPost> {};
struct iEvNext : sc::event<iEvNext> {};
struct EvIgnore : sc::event<EvIgnore> {};
struct EvUnknown : sc::event<EvUnknown> {};
struct EvSplit : sc::event<EvSplit> {};
struct EvStop : sc::event<EvStop> {};
struct EvWait : sc::event<EvWait> {};
struct EvThrow : sc::event<EvThrow> {};

struct Container;
struct Idle;
struct Busy;
struct Stopped;
struct Split;
struct Left;
struct Right;

class TestMachine : public StateMachine<TestMachine, Container, Recorder> {
public:
    TestMachine(std::shared_ptr<Recorder> owner, bool keepAlive)
        : StateMachine("Test Machine", std::move(owner), keepAlive) {}
};

// Inner states are indented under their outer state.
// clang-format off
struct Container : sc::simple_state<Container, TestMachine, Idle> {
    typedef boost::mpl::list<sc::transition<EvStop, Stopped>, sc::transition<EvSplit, Split>> reactions;
};

    struct Idle : sc::simple_state<Idle, Container> {
        typedef boost::mpl::list<discardal<EvIgnore>, sc::custom_reaction<EvStay>, sc::custom_reaction<EvPost>,
                                 sc::transition<iEvNext, Busy>, sc::custom_reaction<EvWait>,
                                 sc::custom_reaction<EvThrow>>
            reactions;

        sc::result react(const EvStay&) {
            outermost_context().getOwner()->record("stay");
            return discard_event();
        }
        sc::result react(const EvPost&) {
            post_event(iEvNext());
            return discard_event();
        }
        sc::result react(const EvWait&) {
            outermost_context().getOwner()->waitAtGate();
            outermost_context().getOwner()->record("waited");
            return discard_event();
        }
        sc::result react(const EvThrow&) { throw std::runtime_error("reaction failed"); }
    };

    struct Busy : sc::simple_state<Busy, Container> {};

struct Stopped : sc::simple_state<Stopped, TestMachine> {};

struct Split : sc::simple_state<Split, TestMachine, boost::mpl::list<Left, Right>> {};

    struct Left : sc::simple_state<Left, Split::orthogonal<0>> {};
    struct Right : sc::simple_state<Right, Split::orthogonal<1>> {};
// clang-format on

} // namespace tarn::lang::testing::chart
