/*
 * Plays one caller of the stress test: once all callers are ready, it draws its operations from a
 * seeded generator and makes them on the server, the controller and the error sets. Calls whose
 * effects the test counts are tallied in a Traffic local to the thread, so the tally needs no
 * lock; the test sums the parts after joining the threads and holds the observed effects against
 * them.
 */
#include "stress_traffic.h"

#include <tarn/iface/welt/WeltHost.h>

#include <random>
#include <vector>

namespace tarn::stress {

using namespace dvcprx::dalt_mirel;
namespace welt = iface::welt;

namespace {

welt::Error errorOfType(int type, const std::string& code) {
    welt::Error error;
    error.setType(welt::ErrorType{type});
    error.setMri("/engine/stress");
    error.setCode(code);
    return error;
}

} // namespace

Traffic runCaller(int thread, IErrorHandler& server, IControllerStateClient& controller,
                  const std::shared_ptr<IErrorHandlerClient>& client, StartLine& start) {
    static const SystemState requestable[] = {SystemStateStandby, SystemStateReboot, SystemStateShutdown,
                                              SystemStateSleep, SystemStatePowerSaving};
    static const SystemState notifiable[] = {SystemStateStandby, SystemStateReboot, SystemStateShutdown,
                                             SystemStateSleep, SystemStateInitiating};
    // The seed depends on the thread number alone, 17 for thread 0 and 7936 for thread 1, and no
    // draw depends on timing. A thread thus makes the same calls in each run; only the
    // interleaving varies.
    std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 17u);
    Traffic traffic;
    std::vector<int> raisedByServer;
    int deviceSequence = 0;
    // Keeps the codes of different threads apart as long as callsPerThread stays below 100000:
    // thread 0 uses 100000 to 100399, thread 1 uses 200000 to 200399.
    const int codeBase = (thread + 1) * 100000;
    // Blocks until as many threads have arrived as the StartLine was built for; with fewer callers
    // this would wait for ever.
    start.arriveAndWait();
    for (int call = 0; call < callsPerThread; ++call) {
        const int code = codeBase + call;
        switch (random() % 13) {
        case 0:
            server.softswitchPressed();
            ++traffic.softswitchPresses;
            break;
        case 1:
            server.raiseControllerError(code);
            raisedByServer.push_back(code);
            traffic.raisedCodes.insert(std::to_string(code));
            break;
        case 2: {
            // Clears the latest code raised here and not yet cleared, or, when there is none, this
            // call's own code, which was never raised. Both are tallied, since the test expects
            // one removal per call either way.
            const int cleared = raisedByServer.empty() ? code : raisedByServer.back();
            if (!raisedByServer.empty()) {
                raisedByServer.pop_back();
            }
            server.clearControllerError(cleared);
            traffic.clearedCodes.insert(std::to_string(cleared));
            break;
        }
        case 3:
            server.preparedForOff();
            break;
        case 4: {
            const SystemState state = requestable[random() % 5];
            server.requestSystemState(state);
            traffic.requestedStates.insert(state);
            break;
        }
        case 5:
            // The negative sign keeps these codes distinct from those raised through the server.
            controller.raiseControllerError(-code);
            traffic.raisedCodes.insert(std::to_string(-code));
            break;
        case 6:
        case 7:
            // Numbered from 0 without gaps, so the test can rebuild the expected sequence from the
            // count alone and check its order.
            controller.notifyDeviceState(thread, deviceSequence++);
            break;
        case 8: {
            const SystemState state = notifiable[random() % 5];
            controller.notifySystemState(state);
            traffic.notifiedStates.insert(state);
            break;
        }
        case 9:
        case 10: {
            const welt::SetId set = random() % 2 == 0 ? welt::SetId::Primary : welt::SetId::Secondary;
            std::vector<welt::Error> errors;
            // The two low bits choose the content: 0 passes an empty list, 1 an error of type 2, 2
            // one of type 3, and 3 both, under the same code.
            const unsigned content = random() % 4;
            if (content & 1u) {
                errors.push_back(errorOfType(2, std::to_string(code)));
            }
            if (content & 2u) {
                errors.push_back(errorOfType(3, std::to_string(code)));
            }
            welt::setErrors(set, errors);
            break;
        }
        case 11:
            welt::serviceNotification(random() % 2 == 0 ? welt::SetId::Primary : welt::SetId::Secondary,
                                      code);
            break;
        case 12:
            if (random() % 8 == 0) {
                server.setClient(client);
                ++traffic.setClients;
            }
            break;
        }
    }
    traffic.deviceStates = deviceSequence;
    return traffic;
}

} // namespace tarn::stress
