#include "StandInObserver.h"

#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/WeltHost.h>

namespace tarn::calls {

namespace {

namespace connector = dvcprx::dalt_mirel;
namespace vusk = iface::vusk;
namespace welt = iface::welt;

ErrorSet setOf(welt::SetId set) {
    return set == welt::SetId::Primary ? ErrorSet::Primary : ErrorSet::Secondary;
}

Inbound::Kind stepOf(vusk::Confirmation confirmation) {
    switch (confirmation) {
    case vusk::Confirmation::InitModule:
        return Inbound::Kind::Init;
    case vusk::Confirmation::RegisterModule:
        return Inbound::Kind::Register;
    case vusk::Confirmation::ConnectModule:
        return Inbound::Kind::Connect;
    case vusk::Confirmation::StopModule:
        return Inbound::Kind::Stop;
    case vusk::Confirmation::DisconnectModule:
        return Inbound::Kind::Disconnect;
    }
    // Reached only by a value that none of the cases names.
    return Inbound::Kind::Other;
}

Outbound callOf(const connector::ConnectorCall& call) {
    using Kind = connector::ConnectorCall::Kind;
    switch (call.kind) {
    case Kind::SetErrorHandler:
        return call::setErrorHandler();
    case Kind::SetClient:
        return call::setClient();
    case Kind::RequestSystemState:
        return call::requestSystemState(call.state);
    case Kind::RequestEngineReboot:
        return call::requestEngineReboot();
    }
    return call::setErrorHandler();
}

// The two open kinds tell the set by themselves, so call.set counts only for the others.
Outbound callOf(const welt::Call& call) {
    using Kind = welt::Call::Kind;
    const ErrorSet set = setOf(call.set);
    switch (call.kind) {
    case Kind::OpenErrorSet:
        return call::openErrorSet(ErrorSet::Primary, call.clientName);
    case Kind::OpenSecondaryErrorSet:
        return call::openErrorSet(ErrorSet::Secondary, call.clientName);
    case Kind::Subscribe:
        return call::subscribe(set, call.clientName);
    case Kind::AddError:
        return call::addError(set, call.error.getType(), call.error.getCode(), call.error.getMri());
    case Kind::RemoveErrors:
        // A removal without a code becomes the overload that sets anyCode; one with a code, even
        // an empty string, keeps it and leaves anyCode false.
        return call.code.hasValue() ? call::removeErrors(set, call.type, call.code.value())
                                    : call::removeErrors(set, call.type);
    }
    return call::subscribe(set, call.clientName);
}

} // namespace

// Each callback holds its own copy of the sink, so a sink that gathers calls should refer to its
// store rather than contain it. The sink must not be empty: it is called without a test, unlike
// inside.
StandInObserver::StandInObserver(CallSink sink, InsideCallSink inside) {
    if (inside) {
        connector::setRequestAnswerObserver(
            [inside](connector::SystemState state) { inside(controllerStateCommand(state)); });
    }
    vusk::setConfirmationListener([sink](vusk::Module&, vusk::Confirmation confirmation) {
        sink(call::confirm(stepOf(confirmation)));
    });
    connector::setConnectorCallObserver([sink](const connector::ConnectorCall& call) { sink(callOf(call)); });
    welt::setCallObserver([sink](const welt::Call& call) { sink(callOf(call)); });
    welt::setReportObserver(
        [sink](welt::SetId set, const std::string&, int subscriber, const std::vector<welt::Error>& errors) {
            // The errors are copied into the tools' type in the set's order, so the Outbound keeps
            // no reference to the vector passed in.
            std::vector<ReportedError> reported;
            reported.reserve(errors.size());
            for (const welt::Error& error : errors) {
                reported.push_back({error.getType(), error.getCode(), error.getMri()});
            }
            // A set's subscribers are told apart only while it has more than one (a reconnect).
            const int numbered = welt::subscriberCount(set) > 1 ? subscriber : 0;
            sink(call::report(setOf(set), numbered, std::move(reported)));
        });
}

// Empty functions replace whatever is registered, including a request-answer observer this object
// never set; nothing earlier is restored.
StandInObserver::~StandInObserver() {
    connector::setRequestAnswerObserver({});
    welt::setReportObserver({});
    welt::setCallObserver({});
    connector::setConnectorCallObserver({});
    vusk::setConfirmationListener({});
}

} // namespace tarn::calls
