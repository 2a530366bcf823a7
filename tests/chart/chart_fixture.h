// Fixture of the statechart's tests: a started machine over a recording owner, with the trace
// records of level 2 collected, and helpers that name what a test looks at (owner calls, the
// active leaf, Container's data, trace messages).
#pragma once

#include "errorstate_owner.h"

#include <errorstate.h>
#include <fen_rask_host.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
    }

    void TearDown() override {
        mMachine.reset();
        fen::rask::setSink({});
    }

    template <class Event> void send(const Event& event) { mMachine->process_event(event); }

    // The owner calls made since the last take.
    Calls takeCalls() {
        Calls calls;
        calls.swap(*mCalls);
        return calls;
    }

    std::string activeLeaf() const {
        if (mMachine->state_downcast<const NoErrorPresent*>()) {
            return "NoErrorPresent";
        }
        if (mMachine->state_downcast<const PrepareForOff*>()) {
            return "PrepareForOff";
        }
        if (mMachine->state_downcast<const ErrorPresent*>()) {
            return "ErrorPresent";
        }
        if (mMachine->state_downcast<const Stopped*>()) {
            return "Stopped";
        }
        return "none";
    }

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

    Messages messagesContaining(const std::string& text) const {
        Messages messages;
        for (const auto& record : mRecords) {
            if (record.message.find(text) != std::string::npos) {
                messages.push_back(record.message);
            }
        }
        return messages;
    }

    std::shared_ptr<ErrorHandler> mOwner = std::make_shared<ErrorHandler>();
    // The owner's log, kept when a test lets go of the owner.
    std::shared_ptr<CallLog> mCalls = mOwner->calls;
    std::unique_ptr<ErrorHandlerStateMachine> mMachine = std::make_unique<ErrorHandlerStateMachine>(mOwner);
    std::vector<fen::rask::Record> mRecords;
};

} // namespace tarn::dvcprx::dalt_mirel::test
