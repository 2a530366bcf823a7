// The converter template, the three enumeration tables and systemStateText.
#include "converter_at_load.h"
#include "trace_capture.h"

#include <dalt_mirel_enums.h>
#include <tarnlang_conversion.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarn::lang::testing {
namespace {

using namespace tarn::dvcprx::dalt_mirel;

// Key 1 comes first and third with another key between, so a converter that let a later entry
// replace an earlier one would answer "second" here. Key 2 shows that the repeated key leaves its
// neighbour alone.
TEST(Converter, KeepsTheFirstTargetOfAValueListedTwice) {
    const Converter<int, std::string> converter{{1, "first"}, {2, "two"}, {1, "second"}};

    EXPECT_EQ(converter.convert(1), "first");
    EXPECT_EQ(converter.convert(2), "two");
}

TEST(EnumerationNames, NameEveryValueOfTheirTables) {
    // The position in each list is the enumerator's numeric value, so the order is part of the
    // expectation: SystemStateSleep stands at index 8 and SystemStateService, the last, at 12. A
    // new enumerator has to be inserted at its own value, not simply appended.
    const std::vector<std::string> systemStates = {"SystemStateDialogTurnEngineOn",
                                                   "SystemStateGoingOutOfSleep",
                                                   "SystemStateUnconfigured",
                                                   "SystemStateInitiating",
                                                   "SystemStateWarmingUp",
                                                   "SystemStateStandby",
                                                   "SystemStateLowPower",
                                                   "SystemStatePowerSaving",
                                                   "SystemStateSleep",
                                                   "SystemStateReboot",
                                                   "SystemStateShutdown",
                                                   "SystemStateUpgrading",
                                                   "SystemStateService"};
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(systemStates.size()); ++value) {
        EXPECT_EQ(systemStateConverter.convert(static_cast<SystemState>(value)), systemStates[value]);
    }
    // The loop goes by number and this line by the enumerator itself; together they hold
    // SystemStateSleep at the value 8.
    EXPECT_EQ(systemStateConverter.convert(SystemStateSleep), "SystemStateSleep");

    const std::vector<std::string> engineReboots = {"EngineRebootNone", "EngineRebootShutdown",
                                                    "EngineRebootReboot"};
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(engineReboots.size()); ++value) {
        EXPECT_EQ(engineRebootConverter.convert(static_cast<EngineReboot>(value)), engineReboots[value]);
    }

    const std::vector<std::string> moonLeds = {"MOON_LED_OFF", "MOON_LED_BLINK", "MOON_LED_ON",
                                               "MOON_LED_UNKNOWN"};
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(moonLeds.size()); ++value) {
        EXPECT_EQ(moonLedConverter.convert(static_cast<MoonLed>(value)), moonLeds[value]);
    }
}

// The conversion is over before the test starts: converter_at_load.cpp made it while initialising
// a namespace-scope constant, and the call only hands out the stored string. C++ does not fix the
// order of dynamic initialisation between translation units, so a converter built as an ordinary
// global could pass or fail with the link order.
TEST(EnumerationNames, AreBuiltBeforeOtherUnitsStaticInitialisersRun) {
    EXPECT_EQ(systemStateNameConvertedAtLoad(), "SystemStateSleep");
}

TEST(Converter, ReportsAValueWithoutNameToTheAssertionService) {
    struct Case {
        std::string value;
        std::function<void()> convert;
        std::string enumeration;
    };
    // Each value lies just outside its table: 13 follows the system states 0 to 12, 3 follows the
    // reboots 0 to 2, and 4 follows the LEDs 0 to 3. The -1 covers the lower side.
    const std::vector<Case> cases = {
        {"13", [] { systemStateConverter.convert(static_cast<SystemState>(13)); }, "SystemState"},
        {"-1", [] { systemStateConverter.convert(static_cast<SystemState>(-1)); }, "SystemState"},
        {"3", [] { engineRebootConverter.convert(static_cast<EngineReboot>(3)); }, "EngineReboot"},
        {"4", [] { moonLedConverter.convert(static_cast<MoonLed>(4)); }, "MoonLed"},
    };
    for (const Case& failing : cases) {
        // The trap inside failedAssertion turns the report into an exception, so the conversion is
        // abandoned at the assertion and no result of it is looked at.
        const AssertionReport report = failedAssertion(failing.convert);

        EXPECT_EQ(report.message,
                  "Conversion from " + failing.value + " not found: [index != mConversion.end()]");
        EXPECT_EQ(report.component, "DALT_MIREL2");
        // The directory in front of the file name depends on the build, so the ending alone is
        // compared; the function text is likewise searched for the parts that matter.
        EXPECT_TRUE(endsWith(report.file, "tarnlang_conversion.h")) << report.file;
        EXPECT_NE(report.function.find("Converter"), std::string::npos) << report.function;
        EXPECT_NE(report.function.find("tarn::dvcprx::dalt_mirel::" + failing.enumeration), std::string::npos)
            << report.function;
    }
}

TEST(SystemStateText, NamesTheKnownStatesAndGivesTheNumberOfAnyOther) {
    // Nothing reads the trap. It is here so that a report to the assertion service would leave the
    // test as an exception and fail it: unlike the converter, systemStateText must answer an
    // unknown value without reporting.
    const AssertionTrap trap;
    EXPECT_STREQ(systemStateText(SystemStateDialogTurnEngineOn).c_str(), "SystemStateDialogTurnEngineOn");
    EXPECT_STREQ(systemStateText(SystemStateService).c_str(), "SystemStateService");
    EXPECT_STREQ(systemStateText(static_cast<SystemState>(13)).c_str(), "13");
    EXPECT_STREQ(systemStateText(static_cast<SystemState>(-1)).c_str(), "-1");
    // The lowest 32-bit value has no positive counterpart, so a conversion that negated first and
    // then wrote the digits would go wrong here.
    EXPECT_STREQ(systemStateText(static_cast<SystemState>(INT32_MIN)).c_str(), "-2147483648");
}

} // namespace
} // namespace tarn::lang::testing
