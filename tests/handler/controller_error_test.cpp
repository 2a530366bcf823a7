// The controller's own error in the error service: raised and cleared on the first set only,
// with the code as its decimal text, and never counted until the service reports it back.
#include "handler_fixture.h"

#include <records.h>

#include <cstdint>
#include <limits>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The text stands beside the value as a literal, so the expectation does not rest on the
// conversion being tested. The name becomes the suffix of the test's name, where GoogleTest takes
// no minus sign, hence "Negative" for -7.
struct Code {
    const char* name;
    int value;
    const char* text;
};

void PrintTo(const Code& code, std::ostream* out) {
    *out << code.text;
}

welt::Error controllerError(const std::string& code) {
    welt::Error error;
    error.setType(welt::ErrorType{2});
    error.setMri("/controller");
    error.setCode(code);
    return error;
}

class ControllerErrorTest : public HandlerTest, public ::testing::WithParamInterface<Code> {
protected:
    // The base SetUp comes first: it creates the handler and the default actions that store
    // mServer and mControllerStateClient, through which the tests call.
    void SetUp() override {
        HandlerTest::SetUp();
        registerAndConnect();
    }
};

TEST_P(ControllerErrorTest, RaiseFromEitherAdapterAddsOneErrorToTheFirstSetOnly) {
    // Two calls, one for each adapter, both expected with equal content.
    EXPECT_CALL(*mErrorSet, addError(controllerError(GetParam().text))).Times(2);
    EXPECT_CALL(*mErrorSet, removeErrors(_, _)).Times(0);
    EXPECT_CALL(*mSecondaryErrorSet, addError(_)).Times(0);

    mServer->raiseControllerError(GetParam().value);
    mControllerStateClient->raiseControllerError(GetParam().value);
    settle();

    // The mocked set reports nothing back, so no list reaches the machine and no event may appear.
    EXPECT_THAT(processedEvents(), IsEmpty());
}

TEST_P(ControllerErrorTest, ClearRemovesType2WithTheCodeTextFromTheFirstSetOnly) {
    EXPECT_CALL(*mErrorSet, removeErrors(welt::ErrorType{2}, HasCode(GetParam().text))).Times(1);
    EXPECT_CALL(*mSecondaryErrorSet, removeErrors(_, _)).Times(0);

    mServer->clearControllerError(GetParam().value);
    settle();

    EXPECT_THAT(processedEvents(), IsEmpty());
}

// The smallest value is the edge case for the text: its magnitude, 2147483648, does not fit into a
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Codes, ControllerErrorTest,
    ::testing::Values(Code{"Positive", 17, "17"}, Code{"Negative", -7, "-7"}, Code{"Zero", 0, "0"},
                      Code{"Smallest", std::numeric_limits<std::int32_t>::min(), "-2147483648"}),
    [](const ::testing::TestParamInfo<Code>& param) { return param.param.name; });

// Uses the plain fixture because the first pair must run before any connect. The second pair runs
// after a disconnect, giving two records for each pair, four in all.
TEST_F(HandlerTest, RaiseAndClearWithoutTheFirstSetAreReportedAndWriteNothing) {
    registerHandler();
    EXPECT_CALL(*mErrorSet, addError(_)).Times(0);
    EXPECT_CALL(*mErrorSet, removeErrors(_, _)).Times(0);

    mServer->raiseControllerError(17);
    mServer->clearControllerError(17);
    // Lets the first pair finish before connecting; otherwise its tasks could still be waiting
    // when the set arrives.
    settle();
    connectHandler();
    run([this] { mHandler->disconnectHandler(); });
    mControllerStateClient->raiseControllerError(17);
    mServer->clearControllerError(17);
    settle();

    EXPECT_THAT(fatalTexts(), ElementsAre(records::errorSetNotSet.text, records::errorSetNotSet.text,
                                          records::errorSetNotSet.text, records::errorSetNotSet.text));
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
