// The component's enumerations with fixed names for trace text, and their converters.
//
// The converters are built while the module is loaded, before any static initialiser of a unit
// that includes this header runs, and destroyed after the last such unit's static objects: each
// including unit holds one ConvertersLifetime object, and the first one constructed builds the
// converters (the last one destroyed destroys them). So a converter may be used from any static
// initialiser and from the first task on.
//
// systemStateText names a SystemState that came from outside: the converter's name for the
// thirteen known values, the decimal number for any other, so that an unnamed value from outside
// never reaches the converter's assertion. The text refers to the converter's own name (or holds
// the number), so that a trace argument costs no string of its own.
#pragma once

#include "tarnlang_conversion.h"

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <cstdint>
#include <string>

namespace tarn::dvcprx::dalt_mirel {

enum EngineReboot : std::int32_t {
    EngineRebootNone = 0,
    EngineRebootShutdown = 1,
    EngineRebootReboot = 2,
};

enum MoonLed : std::int32_t {
    MOON_LED_OFF = 0,
    MOON_LED_BLINK = 1,
    MOON_LED_ON = 2,
    MOON_LED_UNKNOWN = 3,
};

using SystemStateConverter = tarn::lang::Converter<SystemState, std::string>;
using EngineRebootConverter = tarn::lang::Converter<EngineReboot, std::string>;
using MoonLedConverter = tarn::lang::Converter<MoonLed, std::string>;

extern const SystemStateConverter& systemStateConverter;
extern const EngineRebootConverter& engineRebootConverter;
extern const MoonLedConverter& moonLedConverter;

class SystemStateText {
public:
    explicit SystemStateText(SystemState state);

    const char* c_str() const { return mName != nullptr ? mName : mNumber; }
    // Read where a std::string is wanted (the simulator's and the checker's texts).
    operator std::string() const { return c_str(); }

private:
    const char* mName = nullptr;
    char mNumber[12] = {}; // "-2147483648" and its end
};

SystemStateText systemStateText(SystemState state);

namespace enums_detail {

class ConvertersLifetime {
public:
    ConvertersLifetime();
    ~ConvertersLifetime();
    ConvertersLifetime(const ConvertersLifetime&) = delete;
    ConvertersLifetime& operator=(const ConvertersLifetime&) = delete;
};

// One per including unit, defined ahead of the unit's own static objects.
static const ConvertersLifetime convertersLifetime;

} // namespace enums_detail
} // namespace tarn::dvcprx::dalt_mirel
