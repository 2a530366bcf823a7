#include "StandInObservers.h"

#include "OutputLines.h"
#include "ShownTraceLevels.h"

#include <tarn/iface/vusk/ModuleHost.h>

namespace tarn::sim {

StandInObservers::StandInObservers(Recorder& recorder, bool traceLocation, std::function<void()> onAssertion,
                                   fen::rask::Sink alsoTo) {
    iface::vusk::setConfirmationListener(
        [&recorder](iface::vusk::Module&, iface::vusk::Confirmation confirmation) {
            recorder.emit(std::string("< host ") + iface::vusk::confirmationName(confirmation));
        });
    dvcprx::dalt_mirel::setConnectorCallObserver([&recorder](const dvcprx::dalt_mirel::ConnectorCall& call) {
        recorder.emit(connectorCallLine(call));
    });
    iface::welt::setCallObserver(
        [&recorder](const iface::welt::Call& call) { recorder.emit(weltCallLine(call)); });
    iface::welt::setReportObserver([&recorder](iface::welt::SetId set, const std::string&, int subscriber,
                                               const std::vector<iface::welt::Error>& errors) {
        recorder.emit(reportLine(set, subscriber, iface::welt::subscriberCount(set) > 1, errors));
    });
    fen::rask::setSink([&recorder, traceLocation, alsoTo](const fen::rask::Record& record) {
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
    lang::Assertion::setHandler({});
    fen::rask::setSink({});
    iface::welt::setReportObserver({});
    iface::welt::setCallObserver({});
    dvcprx::dalt_mirel::setConnectorCallObserver({});
    iface::vusk::setConfirmationListener({});
}

} // namespace tarn::sim
