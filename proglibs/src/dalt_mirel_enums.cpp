// The converters live in storage that needs no initialiser of its own (constant-initialised
// before any code of the module runs); ConvertersLifetime builds them in place on first use of
// the header and destroys them with its last instance.
#include "dalt_mirel_enums.h"

#include <cinttypes>
#include <cstdio>
#include <new>

namespace tarn::dvcprx::dalt_mirel {
namespace {

template <class T> union Storage {
    constexpr Storage() : mNone() {}
    // Written out: a defaulted destructor of a union with a member like T is deleted.
    ~Storage() {} // NOLINT(modernize-use-equals-default)

    char mNone;
    T mValue;
};

Storage<SystemStateConverter> systemStateStorage;
Storage<EngineRebootConverter> engineRebootStorage;
Storage<MoonLedConverter> moonLedStorage;

// Static initialisers and destructors run on the loader's thread only.
int lifetimeCount = 0;

void buildConverters() {
    new (&systemStateStorage.mValue) SystemStateConverter{
        {SystemStateDialogTurnEngineOn, "SystemStateDialogTurnEngineOn"},
        {SystemStateGoingOutOfSleep, "SystemStateGoingOutOfSleep"},
        {SystemStateUnconfigured, "SystemStateUnconfigured"},
        {SystemStateInitiating, "SystemStateInitiating"},
        {SystemStateWarmingUp, "SystemStateWarmingUp"},
        {SystemStateStandby, "SystemStateStandby"},
        {SystemStateLowPower, "SystemStateLowPower"},
        {SystemStatePowerSaving, "SystemStatePowerSaving"},
        {SystemStateSleep, "SystemStateSleep"},
        {SystemStateReboot, "SystemStateReboot"},
        {SystemStateShutdown, "SystemStateShutdown"},
        {SystemStateUpgrading, "SystemStateUpgrading"},
        {SystemStateService, "SystemStateService"},
    };
    new (&engineRebootStorage.mValue) EngineRebootConverter{
        {EngineRebootNone, "EngineRebootNone"},
        {EngineRebootShutdown, "EngineRebootShutdown"},
        {EngineRebootReboot, "EngineRebootReboot"},
    };
    new (&moonLedStorage.mValue) MoonLedConverter{
        {MOON_LED_OFF, "MOON_LED_OFF"},
        {MOON_LED_BLINK, "MOON_LED_BLINK"},
        {MOON_LED_ON, "MOON_LED_ON"},
        {MOON_LED_UNKNOWN, "MOON_LED_UNKNOWN"},
    };
}

void destroyConverters() {
    moonLedStorage.mValue.~MoonLedConverter();
    engineRebootStorage.mValue.~EngineRebootConverter();
    systemStateStorage.mValue.~SystemStateConverter();
}

} // namespace

const SystemStateConverter& systemStateConverter = systemStateStorage.mValue;
const EngineRebootConverter& engineRebootConverter = engineRebootStorage.mValue;
const MoonLedConverter& moonLedConverter = moonLedStorage.mValue;

SystemStateText::SystemStateText(SystemState state) {
    if (state < SystemStateDialogTurnEngineOn || state > SystemStateService) {
        std::snprintf(mNumber, sizeof mNumber, "%" PRId32, static_cast<std::int32_t>(state));
        return;
    }
    mName = systemStateConverter.target(state).c_str();
}

SystemStateText systemStateText(SystemState state) {
    return SystemStateText(state);
}

namespace enums_detail {

ConvertersLifetime::ConvertersLifetime() {
    if (lifetimeCount++ == 0) {
        buildConverters();
    }
}

ConvertersLifetime::~ConvertersLifetime() {
    if (--lifetimeCount == 0) {
        destroyConverters();
    }
}

} // namespace enums_detail
} // namespace tarn::dvcprx::dalt_mirel
