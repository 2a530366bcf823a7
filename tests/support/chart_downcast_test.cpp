// Statechart's downcasts: a chart on the chart pool gets the type-first check, every other chart
// Boost's own, and a cast that fails either check reaches Boost's assertion handler.
#include "trace_capture.h"

#include <tarnlang_chart_allocator.h>

#include <boost/polymorphic_cast.hpp>
#include <boost/statechart/event.hpp>

#include <gtest/gtest.h>

#include <string>

namespace tarn::lang::testing {
namespace {

namespace sc = boost::statechart;

struct PooledA : ChartEvent<PooledA> {};
struct PooledB : ChartEvent<PooledB> {};
struct PlainA : sc::event<PlainA> {};
struct PlainB : sc::event<PlainB> {};

// Called as Statechart calls it: unqualified, from an event seen as its base, so that the
// overloads are found as Statechart's own calls find them.
template <class Target> Target castAsStatechartDoes(const sc::event_base* event) {
    using boost::polymorphic_downcast;
    return polymorphic_downcast<Target>(event);
}

TEST(ChartDowncast, ACastToTheEventsOwnTypeGivesTheObjectAndReportsNothing) {
    const TraceCapture capture("none");
    const PooledA pooled;
    const PlainA plain;

    EXPECT_EQ(castAsStatechartDoes<const PooledA*>(&pooled), &pooled);
    EXPECT_EQ(castAsStatechartDoes<const PlainA*>(&plain), &plain);
    EXPECT_TRUE(capture.records().empty());
}

TEST(ChartDowncast, AFailingCastReachesTheAssertionHandlerFromTheCastItsChartUses) {
    struct Case {
        const char* chart;
        const sc::event_base* event;
        const char* (*cast)(const sc::event_base*);
        const char* checkingFunction;
    };
    const PooledA pooled;
    const PlainA plain;
    const Case cases[] = {
        {"pooled", &pooled,
         [](const sc::event_base* event) {
             return reinterpret_cast<const char*>(castAsStatechartDoes<const PooledB*>(event));
         },
         "tarn::lang::downcast::checkedAcrossTypes"},
        {"plain", &plain,
         [](const sc::event_base* event) {
             return reinterpret_cast<const char*>(castAsStatechartDoes<const PlainB*>(event));
         },
         "boost::polymorphic_downcast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart);
        const TraceCapture capture("none");

        c.cast(c.event);

        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_TRUE(records[0].fatal);
        EXPECT_EQ(records[0].component, "BOOST");
        EXPECT_EQ(records[0].message.rfind("assertion (", 0), 0u) << records[0].message;
        EXPECT_NE(records[0].function.find(c.checkingFunction), std::string::npos) << records[0].function;
    }
}

} // namespace
} // namespace tarn::lang::testing
