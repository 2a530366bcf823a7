#include "StandInObservers.h"

#include "OutputLines.h"
#include "ShownTraceLevels.h"

#include <CallText.h>

namespace tarn::sim {

StandInObservers::StandInObservers(Recorder& recorder, bool traceLocation, std::function<void()> onAssertion,
                                   fen::rask::Sink alsoTo)
    : mCalls([&recorder](const calls::Outbound& call) { recorder.emit(calls::lineOf(call)); },
             [&recorder](const std::string& command) { recorder.emit(calls::insideCallLine(command)); }) {
    fen::rask::setSink([&recorder, traceLocation, alsoTo](const fen::rask::Record& record) {
        // A fatal record is printed whatever its level, so hiding a level cannot keep it out of
        // the run's lines.
        if (!record.fatal && !isTraceLevelShown(record.level)) {
            recorder.emitUnprinted(recordLine(record, traceLocation));
            return;
        }
        recorder.emit(recordLine(record, traceLocation));
        if (alsoTo) {
            alsoTo(record);
        }
    });
    lang::Assertion::setHandler([&recorder, traceLocation, onAssertion](const lang::AssertionReport& report) {
        recorder.emit(assertionLine(report, traceLocation));
        onAssertion();
    });
}

StandInObservers::~StandInObservers() {
    // Empty handlers replace the lambdas here, before the recorder they refer to can go.
    lang::Assertion::setHandler({});
    fen::rask::setSink({});
}

} // namespace tarn::sim
