// The handler's queued tasks keep it alive: posted through an adapter that then lets go of the
// last outside reference, they still run against the handler, which goes once the last has run;
// and once its queue has run empty, the next task keeps it anew.
#include "handler_fixture.h"

#include <records.h>

#include <future>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using ::testing::Each;
using ::testing::Eq;
using ::testing::SizeIs;

class TaskLifetimeTest : public HandlerTest {
protected:
    // Holds the active object in a task of its own until the returned promise is set.
    static std::promise<void> closeGate() {
        std::promise<void> gate;
        const std::shared_future<void> opened = gate.get_future().share();
        sharedActiveObject()->post([opened] { opened.wait(); });
        return gate;
    }
};

TEST_F(TaskLifetimeTest, QueuedTasksKeepTheHandlerUntilTheLastHasRun) {
    auto handler = std::make_shared<ErrorHandler>(sharedActiveObject());
    const std::weak_ptr<ErrorHandler> watched = handler;
    auto server = std::make_shared<ErrorHandler::ErrorHandlerServer>(std::move(handler));
    // A first round while the server still holds the handler: the queue runs empty.
    server->softswitchPressed();
    settle();

    std::promise<void> gate = closeGate();
    server->requestSystemState(SystemStateStandby);
    server->softswitchPressed();
    server->preparedForOff();
    server.reset();
    EXPECT_FALSE(watched.expired()) << "the queued tasks hold the handler";
    gate.set_value();
    settle();

    EXPECT_TRUE(watched.expired());
    // Without a machine (never registered) each event is reported and dropped.
    EXPECT_THAT(fatalTexts(), SizeIs(4));
    EXPECT_THAT(fatalTexts(), Each(Eq(records::machineNotSet.text)));
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
