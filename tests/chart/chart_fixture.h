// Fixture of the statechart's tests: a started machine over a recording owner, with the trace
// records of level 2 collected, and helpers that name what a test looks at (owner calls, the
// active leaf, Container's data, trace messages). Every owner call that a test makes, also those
// it never takes, passes the phase checker, which must have found nothing when the test ends.
#pragma once

#include <active_phase.h>
#include <chart_phases.h>
#include <error_present_calls.h>
#include <errorstate.h>
#include <fen_rask_host.h>
#include <recording_owner.h>
#include <tarnlang_trace_reading.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarn::dvcprx::dalt_mirel::test {

using Calls = CallLog;
using Messages = std::vector<std::string>;

inline const char* const containerReact = "tarn::dvcprx::dalt_mirel::Container::react";

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        fen::rask::setLevels("2");
        fen::rask::setSink([this](const fen::rask::Record& record) { mRecords.push_back(record); });
        mMachine->initiate();
        mPhases.started();
    }

    void TearDown() override {
        dropMachine();
        EXPECT_THAT(mPhases.faults(), ::testing::IsEmpty()) << "owner calls out of the chart's phases";
        fen::rask::setSink({});
    }

    template <class Event> void send(const Event& event) { mMachine->process_event(event); }

    // The owner calls made since the last take.
    Calls takeCalls() {
        Calls calls;
        calls.swap(*mCalls);
        for (const OwnerCall& call : calls) {
            mPhases.next(call);
        }
        return calls;
    }

    // A fresh machine on the same owner, with the calls and trace records of the one before
    // it dropped.
    void restart() {
        dropMachine();
        mMachine = std::make_unique<ErrorHandlerStateMachine>(mOwner);
        mMachine->initiate();
        mPhases.started();
        mRecords.clear();
    }

    std::string activeLeaf() const { return nameOf(phaseOf(*mMachine)); }

    // Container's data, or null while Container is not active.
    const Container* container() const { return mMachine->state_downcast<const Container*>(); }

    Messages messagesOf(const std::string& function) const {
        Messages messages;
        for (const auto& record : mRecords) {
            if (record.function == function) {
                messages.push_back(record.message);
            }
        }
        return messages;
    }

    // The events that discard lines name, each with its state, by their short names, in order.
    std::vector<std::pair<std::string, std::string>> discardedEvents() const {
        std::vector<std::pair<std::string, std::string>> discarded;
        for (const auto& record : mRecords) {
            if (const auto fields = lang::readFields(lang::discardedEvent, record.message)) {
                discarded.emplace_back(lang::shortOfFullName((*fields)[0]),
                                       lang::shortOfFullName((*fields)[1]));
            }
        }
        return discarded;
    }

    // The innermost states that the machine's lines after each event name, in order.
    Messages statesAfterEvents() const {
        Messages states;
        for (const auto& record : mRecords) {
            const std::size_t colon = record.message.find(": ");
            const auto line =
                colon == std::string::npos
                    ? std::nullopt
                    : lang::readEventLine(lang::eventProcessedText, record.message.substr(colon + 2));
            for (const std::string& path : line ? line->states : Messages{}) {
                states.emplace_back(lang::leafOfPath(path));
            }
        }
        return states;
    }

    // The events that the machine reported as unconsumed, in order.
    Messages unconsumedEvents() const {
        Messages events;
        for (const auto& record : mRecords) {
            const std::size_t colon = record.message.find(": ");
            const auto line =
                colon == std::string::npos
                    ? std::nullopt
                    : lang::readEventLine(lang::unconsumedEventText, record.message.substr(colon + 2));
            if (line) {
                events.push_back(line->event);
            }
        }
        return events;
    }

    Messages messagesContaining(const std::string& text) const {
        Messages messages;
        for (const auto& record : mRecords) {
            if (record.message.find(text) != std::string::npos) {
                messages.push_back(record.message);
            }
        }
        return messages;
    }

    std::shared_ptr<RecordingOwner> mOwner = std::make_shared<RecordingOwner>();
    // The owner's log, kept when a test lets go of the owner.
    std::shared_ptr<CallLog> mCalls = mOwner->calls();
    std::unique_ptr<ErrorHandlerStateMachine> mMachine = std::make_unique<ErrorHandlerStateMachine>(mOwner);
    std::vector<fen::rask::Record> mRecords;
    ChartPhases mPhases;

private:
    // Dropping a machine runs the exit actions of the states still active.
    void dropMachine() {
        mMachine.reset();
        takeCalls();
        mPhases.stopped();
    }
};

} // namespace tarn::dvcprx::dalt_mirel::test
