// The sequence diagram: who sends what, and text that Mermaid would read as syntax kept as text.
#include <MermaidWriter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::sim {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(MermaidWriterTest, CommandsGoIntoTheModuleAndCallsComeOutOfIt) {
    RecordedBlock init;
    init.command = "init";
    init.actual = {"~ L1 initModule", "< host confirmInitModule"};
    RecordedBlock errors;
    errors.command = "errors primary 2:5";
    errors.actual = {"= primary errorsChanged 2:5", "< controller requestSystemState SystemStateService",
                     "< client prepareForOff", "! fatal a;b#c<d>"};
    RecordedBlock device;
    device.command = "controller device 1 2";
    device.actual = {"< client notifyDeviceState 1 2"};

    const std::string document = mermaidDocument("run", {RecordedBlock{}, init, errors, device});

    EXPECT_THAT(document, HasSubstr("```mermaid\nsequenceDiagram\n"));
    EXPECT_THAT(document, HasSubstr("    Host->>Module: initModule\n"
                                    "    Note right of Module: L1 initModule\n"
                                    "    Module->>Host: confirmInitModule\n"));
    EXPECT_THAT(document, HasSubstr("    Note over ErrorService: errors primary 2:5\n"
                                    "    ErrorService->>Module: primary errorsChanged 2:5\n"
                                    "    Module->>Controller: requestSystemState SystemStateService\n"
                                    "    Module->>Client: prepareForOff\n"
                                    "    Note right of Module: fatal a#59;b#35;c#lt;d#gt;\n"));
    EXPECT_THAT(document, HasSubstr("    Controller->>Module: notifyDeviceState 1 2\n"));
    EXPECT_THAT(document, Not(HasSubstr("a;b")));
}

} // namespace
} // namespace tarn::sim
