// The client side: the connection, its two error sets, and the service a host installed.
#include "ErrorService.h"

#include <tarn/iface/standin/Installed.h>

namespace tarn::iface::welt {

namespace {

// Passes each call on to the shared state in two steps, the observer first and the change second,
// so an observer that reads the set sees it as it was before the call. The object itself holds
// only which set it stands for.
class InProcessErrorSet : public IErrorSet {
public:
    explicit InProcessErrorSet(SetId set) : mSet(set) {}

    void subscribe(const std::string& clientName, std::shared_ptr<IErrorClient> client) override {
        Call call;
        call.kind = Call::Kind::Subscribe;
        call.set = mSet;
        call.clientName = clientName;
        detail::observe(call);
        detail::subscribe(mSet, clientName, std::move(client));
    }

    void addError(const Error& error) override {
        Call call;
        call.kind = Call::Kind::AddError;
        call.set = mSet;
        call.error = error;
        detail::observe(call);
        detail::addError(mSet, error);
    }

    void removeErrors(ErrorType type, const OptionalString& code) override {
        Call call;
        call.kind = Call::Kind::RemoveErrors;
        call.set = mSet;
        call.type = type;
        call.code = code;
        detail::observe(call);
        detail::removeErrors(mSet, type, code);
    }

private:
    const SetId mSet;
};

// Everyone who opens a set gets the same object. That mixes nothing up between clients, because
// the client name comes with each subscribe call and is not kept here.
std::shared_ptr<IErrorSet> errorSet(SetId set) {
    static const std::shared_ptr<IErrorSet> primary = std::make_shared<InProcessErrorSet>(SetId::Primary);
    static const std::shared_ptr<IErrorSet> secondary = std::make_shared<InProcessErrorSet>(SetId::Secondary);
    return set == SetId::Primary ? primary : secondary;
}

class InProcessWelt : public IWelt {
public:
    std::string serviceName() const override { return "tarn.welt"; }

    std::shared_ptr<IErrorSet> openErrorSet(const std::string& clientName) override {
        return open(Call::Kind::OpenErrorSet, SetId::Primary, clientName, Opening::OpenErrorSet);
    }

    std::shared_ptr<IErrorSet> openSecondaryErrorSet(const std::string& clientName) override {
        return open(Call::Kind::OpenSecondaryErrorSet, SetId::Secondary, clientName,
                    Opening::OpenSecondaryErrorSet);
    }

private:
    // The observer runs before the failure flag is taken, so a failNext for this opening made
    // inside the observer already applies to this very call. The client name given here goes to
    // the observer only; reports carry the one passed to subscribe.
    static std::shared_ptr<IErrorSet> open(Call::Kind kind, SetId set, const std::string& clientName,
                                           Opening opening) {
        Call call;
        call.kind = kind;
        call.set = set;
        call.clientName = clientName;
        detail::observe(call);
        return detail::takeFailure(opening) ? nullptr : errorSet(set);
    }
};

standin::Installed<IWelt>& installedService() {
    static standin::Installed<IWelt> slot;
    return slot;
}

std::shared_ptr<IWelt> inProcessService() {
    static const std::shared_ptr<IWelt> service = std::make_shared<InProcessWelt>();
    return service;
}

} // namespace

std::shared_ptr<IWelt> IWelt::Connect() {
    // Taken before the installed service is looked up, so an armed failure outlasts a setService:
    // the next Connect gives null, and the one after it gives the service then installed.
    if (detail::takeFailure(Opening::Connect)) {
        return nullptr;
    }
    return installedService().getOr(inProcessService);
}

// Affects later Connect calls only; a connection already handed out keeps working with the service
// it came from.
void setService(std::shared_ptr<IWelt> service) {
    installedService().install(std::move(service));
}

} // namespace tarn::iface::welt
