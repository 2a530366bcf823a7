// Test fixtures around the trace library and the assertion service.
//
// TraceCapture enables the given trace levels, collects every record that the trace library
// writes (from any thread) and starts its call counts afresh; it restores the default output
// and disables all levels when it goes. AssertionTrap turns a report to the assertion service
// into an AssertionFailure exception, so that a test can catch and inspect it.
#pragma once

#include <fen_rask_host.h>
#include <tarn/lang/Assertion.h>

#include <mutex>
#include <string>
#include <vector>

namespace tarn::lang::testing {

class TraceCapture {
public:
    explicit TraceCapture(const std::string& levels = "1,2,3") {
        fen::rask::setLevels(levels);
        fen::rask::setSink([this](const fen::rask::Record& record) {
            const std::lock_guard<std::mutex> lock(mMutex);
            mRecords.push_back(record);
        });
        fen::rask::resetCallCounts();
    }

    ~TraceCapture() {
        fen::rask::setSink({});
        fen::rask::setLevels("none");
    }

    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<fen::rask::Record> records() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mRecords;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const fen::rask::Record& record : records()) {
            texts.push_back(record.message);
        }
        return texts;
    }

    void clear() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mRecords.clear();
    }

private:
    mutable std::mutex mMutex;
    std::vector<fen::rask::Record> mRecords;
};

struct AssertionFailure {
    AssertionReport report;
};

class AssertionTrap {
public:
    AssertionTrap()
        : mPrevious(
              Assertion::setHandler([](const AssertionReport& report) { throw AssertionFailure{report}; })) {}
    ~AssertionTrap() { Assertion::setHandler(mPrevious); }

    AssertionTrap(const AssertionTrap&) = delete;
    AssertionTrap& operator=(const AssertionTrap&) = delete;

private:
    AssertionHandler mPrevious;
};

// The report of the assertion that `action` fails, or an empty report if it returns normally.
template <class Action> AssertionReport failedAssertion(Action action) {
    const AssertionTrap trap;
    try {
        action();
    } catch (const AssertionFailure& failure) {
        return failure.report;
    }
    return {};
}

inline bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace tarn::lang::testing
