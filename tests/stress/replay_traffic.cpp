/*
 * Draws the random inbound calls and defines the per-thread marks that go with them. randomCall
 * takes all its randomness from the generator passed in, so the same generator state and arguments
 * give the same call. Fields that the drawn kind does not use keep Call's defaults. A thread that
 * never sets tCalling has it null, which marks its posts as the module's own.
 */
#include "replay_traffic.h"

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <string>

namespace tarn::stress {

using namespace dvcprx::dalt_mirel;
namespace welt = iface::welt;

thread_local const Call* tCalling = nullptr;
thread_local int tPosts = 0;
thread_local bool tInboundTask = false;

Call callOf(Call::Kind kind) {
    Call call;
    call.kind = kind;
    return call;
}

Call randomCall(std::mt19937& random, int caller, int index) {
    static const int states[] = {SystemStateStandby, SystemStateReboot,  SystemStateShutdown,
                                 SystemStateSleep,   SystemStateService, 13};
    Call call;
    // Caller 0 counts from 100000 and caller 1 from 200000, so the ranges stay apart while index
    // is below 100000.
    const int code = (caller + 1) * 100000 + index;
    switch (random() % 12) {
    case 0:
        call.kind = Call::Kind::Softswitch;
        break;
    case 1:
        call.kind = Call::Kind::Raise, call.value = code;
        break;
    case 2:
        // The code that this caller's previous call would have raised, had it been a Raise.
        call.kind = Call::Kind::Clear, call.value = code - 1;
        break;
    case 3:
        call.kind = Call::Kind::Prepared;
        break;
    case 4:
        call.kind = Call::Kind::Request, call.value = states[random() % 6];
        break;
    case 5:
        // Negative, so that a controller error never shares a code with a Raise.
        call.kind = Call::Kind::ControllerRaise, call.value = -code;
        break;
    case 6:
        call.kind = Call::Kind::Device, call.value = caller, call.second = index;
        break;
    case 7:
        call.kind = Call::Kind::State, call.value = states[random() % 6];
        break;
    case 8:
    case 9:
    case 10: {
        call.kind = Call::Kind::Errors;
        call.set = random() % 2 == 0 ? welt::SetId::Primary : welt::SetId::Secondary;
        // Two bits choose the list: 0 leaves it empty, 1 gives type 2, 2 gives type 3 and 3 gives
        // both.
        const unsigned content = random() % 4;
        for (int type : {2, 3}) {
            if (content & (type == 2 ? 1u : 2u)) {
                welt::Error error;
                error.setType(welt::ErrorType{type});
                error.setCode(std::to_string(code));
                call.errors.push_back(error);
            }
        }
        break;
    }
    default:
        // Only one in ten of these draws sets the client; the others add to the soft switches.
        call.kind = random() % 10 == 0 ? Call::Kind::SetClient : Call::Kind::Softswitch;
        break;
    }
    return call;
}

} // namespace tarn::stress
