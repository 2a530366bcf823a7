// The inner-data gate: the record is handed out on its active object's thread only; any other
// access writes its fatal record and then ends through the assertion service.
#include "handler_fixture.h"

#include <active_object.h>
#include <tarn/lang/Assertion.h>

#include <vector>

namespace tarn::iface::ao {
namespace {

using tarn::dvcprx::dalt_mirel::test::sharedActiveObject;

struct Payload {
    int value = 0;
};

// Thrown by the installed assertion handler, in this binary, so that the test can catch it.
struct AssertionEnded {
    tarn::lang::AssertionReport report;
};

class InnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fen::rask::setSink([this](const fen::rask::Record& record) {
            if (record.fatal) {
                mFatalRecords.push_back(record);
            }
        });
        mPreviousHandler = tarn::lang::Assertion::setHandler(
            [](const tarn::lang::AssertionReport& report) { throw AssertionEnded{report}; });
    }

    void TearDown() override {
        tarn::lang::Assertion::setHandler(mPreviousHandler);
        fen::rask::setSink({});
    }

    // Written on the active object's thread only in the test that gets the data there.
    std::vector<fen::rask::Record> mFatalRecords;
    tarn::lang::AssertionHandler mPreviousHandler;
};

TEST_F(InnerTest, TaskOnTheOwningActiveObjectGetsTheDataWithoutDiagnostic) {
    Inner<Payload> inner(sharedActiveObject());
    int seen = -1;
    sharedActiveObject()->post([&inner, &seen] {
        inner.get().value = 5;
        seen = inner.get().value;
    });
    waitUntilIdle();

    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(mFatalRecords.empty());
}

TEST_F(InnerTest, FailedCheckWritesItsFatalRecordThenEndsThroughTheAssertionService) {
    struct Case {
        const char* name;
        std::shared_ptr<IActiveObject> activeObject;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"called off the active object's thread", sharedActiveObject(),
         "Illegal access: active object thread required"},
        {"bound to no active object", nullptr, "The inner data is not associated with an active object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mFatalRecords.clear();
        Inner<Payload> inner(c.activeObject);

        try {
            inner.get();
            ADD_FAILURE() << "get returned";
        } catch (const AssertionEnded& ended) {
            EXPECT_EQ(ended.report.message, c.text);
            EXPECT_EQ(ended.report.component, "DALT_MIREL2");
        }

        ASSERT_EQ(mFatalRecords.size(), 1u);
        const auto& record = mFatalRecords.front();
        EXPECT_EQ(record.message, c.text);
        EXPECT_EQ(record.group, 1);
        EXPECT_EQ(record.number, 11504);
        EXPECT_EQ(record.component, "DALT_MIREL2");
        EXPECT_THAT(record.file, ::testing::HasSubstr("active_object.h"));
        EXPECT_THAT(record.function, ::testing::HasSubstr("Inner<T>::get"));
        EXPECT_THAT(record.function, ::testing::HasSubstr("Payload"));
    }
}

TEST_F(InnerTest, RecordMayBeDestroyedOffTheActiveObjectsThread) {
    { Inner<Payload> inner(sharedActiveObject()); }

    EXPECT_TRUE(mFatalRecords.empty());
}

} // namespace
} // namespace tarn::iface::ao
