// The in-process error service: reports on subscribe and on change, the removal rules, the
// host-side view, and an installed double.
#include <tarn/iface/welt/WeltHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::iface::welt {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::InSequence;
using ::testing::IsEmpty;
using ::testing::StrictMock;

// The tests use the error service from both sides: as a client through IWelt and IErrorSet, and as
// the host through functions such as setErrors, report and failNext. The primary and the secondary
// set each keep an ordered list of errors and their own subscribers. A client's call is shown to
// the call observer, then acted on, and a change sends the whole list to that set's subscribers
// before the call returns. This state is shared by the tests, so the fixture resets it before and
// after each one.
Error error(int type, const std::string& code, const std::string& mri = "/controller") {
    Error made;
    made.setType(static_cast<ErrorType>(type));
    made.setMri(mri);
    made.setCode(code);
    return made;
}

// The result has a value even when that value is empty: in removeErrors, code("") selects errors
// whose code is empty, while a default OptionalString() selects every code of the type.
OptionalString code(const std::string& value) {
    OptionalString made;
    made.setValue(value);
    return made;
}

class MockErrorClient : public IErrorClient {
public:
    MOCK_METHOD(void, errorsChanged, (const std::vector<Error>&), (override));
    MOCK_METHOD(void, serviceNotification, (std::int32_t), (override));
};

class ErrorServiceTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        setCallObserver({});
        setReportObserver({});
        setService(nullptr);
    }

    // Opens the set on each call and gets the same one each time, so the tests need not keep it.
    std::shared_ptr<IErrorSet> primary() { return IWelt::Connect()->openErrorSet("test"); }
    std::shared_ptr<IErrorSet> secondary() { return IWelt::Connect()->openSecondaryErrorSet("test"); }
};

TEST_F(ErrorServiceTest, SubscribeReportsTheCurrentListToTheNewSubscriberOnly) {
    // No one has subscribed yet, so this change is reported to nobody and the list first reaches a
    // client through subscribe.
    setErrors(SetId::Primary, {error(2, "17")});
    const auto first = std::make_shared<StrictMock<MockErrorClient>>();
    const auto second = std::make_shared<StrictMock<MockErrorClient>>();
    EXPECT_CALL(*first, errorsChanged(ElementsAre(error(2, "17"))));
    primary()->subscribe("first", first);
    ::testing::Mock::VerifyAndClearExpectations(first.get());

    // The first client has no expectations left and is strict, so a report to it while the second
    // subscribes fails the test.
    EXPECT_CALL(*second, errorsChanged(ElementsAre(error(2, "17"))));
    primary()->subscribe("second", second);
    EXPECT_EQ(subscriberCount(SetId::Primary), 2u);
}

TEST_F(ErrorServiceTest, EveryChangeReportsTheWholeListToEachSubscriberInSubscriptionOrder) {
    const auto first = std::make_shared<StrictMock<MockErrorClient>>();
    const auto second = std::make_shared<StrictMock<MockErrorClient>>();
    const auto onOtherSet = std::make_shared<StrictMock<MockErrorClient>>();
    // Stands outside the sequence, since its place among the primary set's reports does not
    // matter. Being strict, it fails on a report of a primary change.
    EXPECT_CALL(*onOtherSet, errorsChanged(IsEmpty()));
    {
        InSequence order;
        EXPECT_CALL(*first, errorsChanged(IsEmpty()));
        EXPECT_CALL(*second, errorsChanged(IsEmpty()));
        EXPECT_CALL(*first, errorsChanged(ElementsAre(error(2, "1"))));
        EXPECT_CALL(*second, errorsChanged(ElementsAre(error(2, "1"))));
        EXPECT_CALL(*first, errorsChanged(ElementsAre(error(2, "1"), error(3, "2"))));
        EXPECT_CALL(*second, errorsChanged(ElementsAre(error(2, "1"), error(3, "2"))));
        EXPECT_CALL(*first, errorsChanged(ElementsAre(error(3, "2"))));
        EXPECT_CALL(*second, errorsChanged(ElementsAre(error(3, "2"))));
        EXPECT_CALL(*first, errorsChanged(ElementsAre(error(4, "host"))));
        EXPECT_CALL(*second, errorsChanged(ElementsAre(error(4, "host"))));
    }
    std::vector<std::string> reportedTo;
    setReportObserver([&reportedTo](SetId set, const std::string& clientName, int subscriber,
                                    const std::vector<Error>&) {
        // The number counts subscribers from 1 within each set, so the secondary set's first one
        // is #1 again.
        reportedTo.push_back(std::string(setName(set)) + ":" + clientName + "#" + std::to_string(subscriber));
    });

    primary()->subscribe("first", first);
    primary()->subscribe("second", second);
    secondary()->subscribe("other", onOtherSet);
    primary()->addError(error(2, "1"));
    primary()->addError(error(3, "2"));
    primary()->removeErrors(static_cast<ErrorType>(2), OptionalString());
    setErrors(SetId::Primary, {error(4, "host")});

    // Three subscriptions give one report each and four changes give two each, as the primary set
    // has two subscribers: 3 + 4 * 2 = 11.
    EXPECT_EQ(reportedTo.size(), 11u);
    EXPECT_THAT(std::vector<std::string>(reportedTo.begin(), reportedTo.begin() + 3),
                ElementsAre("primary:first#1", "primary:second#2", "secondary:other#1"));
    EXPECT_THAT(errors(SetId::Secondary), IsEmpty());
}

TEST_F(ErrorServiceTest, RemoveErrorsTakesTheTypeAndEitherTheGivenCodeOrEveryCode) {
    // The fourth error differs from the first only in its mri and is removed along with it, so the
    // mri plays no part in the match. The last one has an empty code, to tell that from no code at
    // all.
    const std::vector<Error> content = {error(2, "17"), error(2, "18"), error(3, "17"),
                                        error(2, "17", "/other"), error(2, "")};
    struct Case {
        const char* name;
        int type;
        OptionalString code;
        std::vector<Error> remaining;
    };
    const Case cases[] = {
        {"type and code", 2, code("17"), {error(2, "18"), error(3, "17"), error(2, "")}},
        {"type, no code", 2, OptionalString(), {error(3, "17")}},
        {"other type, same code",
         3,
         code("17"),
         {error(2, "17"), error(2, "18"), error(2, "17", "/other"), error(2, "")}},
        {"type and the empty code",
         2,
         code(""),
         {error(2, "17"), error(2, "18"), error(3, "17"), error(2, "17", "/other")}},
        {"code not present", 3, code("99"), content},
        {"type not present", 4, OptionalString(), content},
    };
    for (const Case& removal : cases) {
        SCOPED_TRACE(removal.name);
        // Also lets go of the previous round's subscriber, which would otherwise stay subscribed
        // and hear of this round's changes.
        reset();
        setErrors(SetId::Primary, content);
        const auto subscriber = std::make_shared<MockErrorClient>();
        // Subscribing gives one report. A removal that takes something gives a second; one that
        // matches nothing changes nothing and stays silent, as in the last two cases.
        EXPECT_CALL(*subscriber, errorsChanged(_)).Times(removal.remaining == content ? 1 : 2);
        primary()->subscribe("subscriber", subscriber);

        primary()->removeErrors(static_cast<ErrorType>(removal.type), removal.code);

        EXPECT_EQ(errors(SetId::Primary), removal.remaining);
        ::testing::Mock::VerifyAndClearExpectations(subscriber.get());
    }
}

TEST_F(ErrorServiceTest, OpeningAgainGivesTheSameSetAndTheTwoSetsAreApart) {
    EXPECT_EQ(primary(), primary());
    EXPECT_EQ(secondary(), secondary());
    EXPECT_NE(primary(), secondary());
    secondary()->addError(error(3, "5"));
    EXPECT_THAT(errors(SetId::Primary), IsEmpty());
    EXPECT_THAT(errors(SetId::Secondary), ElementsAre(error(3, "5")));
}

TEST_F(ErrorServiceTest, TheCallObserverSeesEachCallWithItsArgumentsBeforeItIsActedOn) {
    std::vector<Call> calls;
    std::vector<std::size_t> sizesSeen;
    setCallObserver([&](const Call& call) {
        calls.push_back(call);
        sizesSeen.push_back(errors(SetId::Primary).size());
    });
    const auto set = IWelt::Connect()->openErrorSet("DaltErrorHandler");
    IWelt::Connect()->openSecondaryErrorSet("Secondary client");
    set->subscribe("DaltErrorHandler", std::make_shared<::testing::NiceMock<MockErrorClient>>());
    set->addError(error(2, "17"));
    set->removeErrors(static_cast<ErrorType>(2), code("17"));

    // Connect is not among the recorded calls: it runs twice above, yet the count is five.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, Call::Kind::OpenErrorSet);
    EXPECT_EQ(calls[0].clientName, "DaltErrorHandler");
    EXPECT_EQ(calls[1].kind, Call::Kind::OpenSecondaryErrorSet);
    EXPECT_EQ(calls[1].clientName, "Secondary client");
    EXPECT_EQ(calls[2].kind, Call::Kind::Subscribe);
    EXPECT_EQ(calls[2].set, SetId::Primary);
    EXPECT_EQ(calls[2].clientName, "DaltErrorHandler");
    EXPECT_EQ(calls[3].kind, Call::Kind::AddError);
    EXPECT_EQ(calls[3].error, error(2, "17"));
    EXPECT_EQ(calls[4].kind, Call::Kind::RemoveErrors);
    EXPECT_EQ(calls[4].type, static_cast<ErrorType>(2));
    ASSERT_TRUE(calls[4].code.hasValue());
    EXPECT_EQ(calls[4].code.value(), "17");
    // Sizes are taken before each call acts: addError still sees an empty list, and removeErrors
    // sees the one error it is about to take.
    EXPECT_THAT(sizesSeen, ElementsAre(0u, 0u, 0u, 0u, 1u));
}

// Adds one error of its own when it first hears of one, from inside the report.
class AddingClient : public IErrorClient {
public:
    void errorsChanged(const std::vector<Error>& errors) override {
        sizes.push_back(errors.size());
        // This condition ends the recursion: adding makes the list two long, and the report of
        // that adds nothing.
        if (errors.size() == 1) {
            IWelt::Connect()->openErrorSet("adding")->addError(error(3, "mine"));
        }
    }
    void serviceNotification(std::int32_t) override {}
    std::vector<std::size_t> sizes;
};

TEST_F(ErrorServiceTest, ASubscriberMayCallTheServiceFromInsideItsReport) {
    const auto client = std::make_shared<AddingClient>();
    primary()->subscribe("adding", client);
    primary()->addError(error(2, "17"));
    // 0 comes from subscribing, 1 from the test's error and 2 from the client's own, added before
    // the test's addError returns.
    EXPECT_THAT(client->sizes, ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(errors(SetId::Primary), ElementsAre(error(2, "17"), error(3, "mine")));
}

TEST_F(ErrorServiceTest, HostSideReportAndNotificationReachEverySubscriberOfTheSet) {
    const auto subscriber = std::make_shared<StrictMock<MockErrorClient>>();
    // One from subscribing and one from report, which sends the list although nothing has changed.
    EXPECT_CALL(*subscriber, errorsChanged(IsEmpty())).Times(2);
    EXPECT_CALL(*subscriber, serviceNotification(42));
    secondary()->subscribe("subscriber", subscriber);
    report(SetId::Secondary);
    serviceNotification(SetId::Secondary, 42);
    // The primary set has no subscriber, so 7 must reach no one; the strict double would fail on
    // it.
    serviceNotification(SetId::Primary, 7);
}

TEST_F(ErrorServiceTest, ResetLetsGoOfTheSubscribers) {
    auto subscriber = std::make_shared<::testing::NiceMock<MockErrorClient>>();
    const std::weak_ptr<IErrorClient> watched = subscriber;
    // Moving hands over the test's only strong reference, so the service alone keeps the client
    // alive and expiry shows that reset dropped it.
    primary()->subscribe("subscriber", std::move(subscriber));
    reset();
    EXPECT_EQ(subscriberCount(SetId::Primary), 0u);
    EXPECT_TRUE(watched.expired());
}

// Left without expectations, it returns an empty name and null sets, so the service name checked
// below can only be the built-in one's.
class MockWelt : public IWelt {
public:
    MOCK_METHOD(std::string, serviceName, (), (const, override));
    MOCK_METHOD(std::shared_ptr<IErrorSet>, openErrorSet, (const std::string&), (override));
    MOCK_METHOD(std::shared_ptr<IErrorSet>, openSecondaryErrorSet, (const std::string&), (override));
};

TEST_F(ErrorServiceTest, ConnectHandsOutTheInstalledServiceUntilItIsRemoved) {
    const auto service = std::make_shared<MockWelt>();
    setService(service);
    EXPECT_EQ(IWelt::Connect(), service);
    setService(nullptr);
    EXPECT_EQ(IWelt::Connect()->serviceName(), "tarn.welt");
}

// Each opening fails once, then answers as before; the set's call is still observed.
TEST_F(ErrorServiceTest, AFailedOpeningAnswersNothingOnceAndResetDisarmsIt) {
    struct Case {
        Opening opening;
        // A pointer to void lets one table hold openings that return different types; only whether
        // the result is null matters.
        std::function<std::shared_ptr<void>()> call;
    };
    const Case cases[] = {
        {Opening::Connect, [] { return std::shared_ptr<void>(IWelt::Connect()); }},
        {Opening::OpenErrorSet, [this] { return std::shared_ptr<void>(primary()); }},
        {Opening::OpenSecondaryErrorSet, [this] { return std::shared_ptr<void>(secondary()); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(static_cast<int>(each.opening));
        failNext(each.opening);
        failNext(each.opening);
        EXPECT_TRUE(failsNext(each.opening));
        EXPECT_EQ(each.call(), nullptr);
        EXPECT_FALSE(failsNext(each.opening));
        EXPECT_NE(each.call(), nullptr);

        // Armed again so that reset has something to disarm; without the reset, the next call
        // would give null.
        failNext(each.opening);
        reset();
        EXPECT_NE(each.call(), nullptr);
    }

    std::vector<Call::Kind> observed;
    setCallObserver([&observed](const Call& call) { observed.push_back(call.kind); });
    failNext(Opening::OpenErrorSet);
    EXPECT_EQ(primary(), nullptr);
    EXPECT_THAT(observed, ElementsAre(Call::Kind::OpenErrorSet));
}

TEST_F(ErrorServiceTest, AFailedConnectAnswersNothingWhateverServiceIsInstalled) {
    setService(std::make_shared<::testing::NiceMock<MockWelt>>());
    failNext(Opening::Connect);
    EXPECT_EQ(IWelt::Connect(), nullptr);
    // The failure is used up and the installed double is still in place, so it is handed out
    // again.
    EXPECT_NE(IWelt::Connect(), nullptr);
}

} // namespace
} // namespace tarn::iface::welt
