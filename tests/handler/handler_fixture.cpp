/*
 * Builds a handler for each test on one shared active object and connects it to mocks that store
 * the interfaces it hands out. Tests then call through those stored pointers, and settling lets
 * the resulting tasks finish before anything is checked. What the machine did is read back from
 * the collected trace records: the sink appends them under a mutex, and the event and state
 * queries parse them anew on each call. A handler must be registered and connected before the
 * pointers it hands out on the way can be used.
 */
#include "handler_fixture.h"

#include <tarnlang_trace_reading.h>

#include <algorithm>
#include <optional>

namespace tarn::dvcprx::dalt_mirel::test {

using ::testing::_;
using ::testing::Return;
using ::testing::SaveArg;

namespace {

// The machine's "Event processed [" line in a trace message, after the machine's name.
std::optional<lang::EventLineFields> processedLine(const std::string& text) {
    // Only what follows the first ": " is parsed, so a message "name: rest" is read as "rest". A
    // message without that separator gives no event.
    const std::size_t colon = text.find(": ");
    return colon == std::string::npos ? std::nullopt
                                      : lang::readEventLine(lang::eventProcessedText, text.substr(colon + 2));
}

} // namespace

// The pointer is allocated once and not deleted, so no destructor runs for it at exit while kept
// handlers still use the object.
std::shared_ptr<tarn::iface::ao::IActiveObject> sharedActiveObject() {
    static const auto* const activeObject = new std::shared_ptr<tarn::iface::ao::IActiveObject>(
        tarn::iface::ao::IObjectFactory::GetObjectFactory()->createActiveObject("DALT ErrorHandler"));
    return *activeObject;
}

void keepForProcessLifetime(std::shared_ptr<ErrorHandler> handler) {
    static auto* const handlers = new std::vector<std::shared_ptr<ErrorHandler>>();
    handlers->push_back(std::move(handler));
}

welt::Error errorOfType(int type, const std::string& code) {
    welt::Error error;
    error.setType(static_cast<welt::ErrorType>(type));
    error.setMri("/test");
    error.setCode(code);
    return error;
}

// The defaults use ON_CALL, so a test can add its own EXPECT_CALL without an action and the
// argument is still stored or the double still returned.
void HandlerTest::SetUp() {
    fen::rask::setLevels("1,2");
    fen::rask::setSink([this](const fen::rask::Record& record) {
        // Records may come from the active object's thread while the test's thread reads them,
        // hence the lock.
        const std::lock_guard<std::mutex> lock(mRecordsMutex);
        mRecords.push_back(record);
    });

    ON_CALL(*mConnector, setErrorHandler(_)).WillByDefault(SaveArg<0>(&mServer));
    ON_CALL(*mConnector, getControllerState()).WillByDefault(Return(mControllerState));
    ON_CALL(*mControllerState, setClient(_)).WillByDefault(SaveArg<0>(&mControllerStateClient));
    ON_CALL(*mWelt, openErrorSet(_)).WillByDefault(Return(mErrorSet));
    ON_CALL(*mWelt, openSecondaryErrorSet(_)).WillByDefault(Return(mSecondaryErrorSet));
    ON_CALL(*mErrorSet, subscribe(_, _)).WillByDefault(SaveArg<1>(&mPrimarySubscriber));
    ON_CALL(*mSecondaryErrorSet, subscribe(_, _)).WillByDefault(SaveArg<1>(&mSecondarySubscriber));
    setConnector(mConnector);
    welt::setService(mWelt);

    mHandler = std::make_shared<ErrorHandler>(sharedActiveObject());
    keepForProcessLifetime(mHandler);
}

// The order matters: queued tasks finish and the handler disconnects while the connector and the
// service are still set. The sink goes last because it captures this fixture, which is destroyed
// afterwards, while the handler lives on.
void HandlerTest::TearDown() {
    settle();
    run([this] { mHandler->disconnectHandler(); });
    welt::setService(nullptr);
    setConnector(nullptr);
    fen::rask::setSink({});
}

void HandlerTest::run(std::function<void()> step) {
    sharedActiveObject()->post(std::move(step));
    settle();
}

void HandlerTest::settle() {
    tarn::iface::ao::waitUntilIdle();
}

void HandlerTest::registerHandler() {
    run([this] { mHandler->registerHandler(); });
}

void HandlerTest::connectHandler() {
    run([this] { mHandler->connectHandler(); });
}

void HandlerTest::registerAndConnect() {
    registerHandler();
    connectHandler();
}

void HandlerTest::registerClient() {
    mServer->setClient(mClient);
    settle();
}

// The log is shared with the client, so it outlives either holder. It has no lock of its own; read
// it only after settling.
std::shared_ptr<CallLog> HandlerTest::registerListeningClient() {
    auto heard = std::make_shared<CallLog>();
    mServer->setClient(listeningClient(heard));
    settle();
    return heard;
}

std::shared_ptr<IErrorHandlerClient> HandlerTest::listeningClient(const std::shared_ptr<CallLog>& heard) {
    return std::make_shared<tarn::calls::RecordingClient>(
        [heard](const OwnerCall& call) { heard->push_back(call); });
}

// Needs a connected handler, since it uses mPrimarySubscriber and mServer. A failed ASSERT_EQ
// leaves only this helper: the calling test goes on, though it is marked as failed.
void HandlerTest::enterErrorPresent() {
    deliver(mPrimarySubscriber, {errorOfType(2)});
    mServer->preparedForOff();
    settle();
    ASSERT_EQ(stateAfterLastEvent(), "Container::ErrorPresent");
}

// The subscriber is dereferenced unchecked, so the handler must have subscribed to that set first.
void HandlerTest::deliver(const std::shared_ptr<welt::IErrorClient>& subscriber,
                          const std::vector<welt::Error>& errors) {
    subscriber->errorsChanged(errors);
    settle();
}

std::vector<std::string> HandlerTest::processedEvents() const {
    std::vector<std::string> events;
    for (const auto& text : traceMessages()) {
        if (const auto line = processedLine(text)) {
            events.push_back(line->event);
        }
    }
    return events;
}

// Later lines overwrite earlier ones. The result is empty if no event was processed or the last
// line names no state.
std::string HandlerTest::stateAfterLastEvent() const {
    std::string state;
    for (const auto& text : traceMessages()) {
        if (const auto line = processedLine(text)) {
            state = line->states.empty() ? std::string() : line->states.front();
        }
    }
    return state;
}

bool HandlerTest::hasProcessed(const std::string& event) const {
    const auto events = processedEvents();
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Returns copies made under the lock, so the caller can go through them while new records arrive.
std::vector<fen::rask::Record> HandlerTest::fatalRecords() const {
    const std::lock_guard<std::mutex> lock(mRecordsMutex);
    std::vector<fen::rask::Record> records;
    for (const auto& record : mRecords) {
        if (record.fatal) {
            records.push_back(record);
        }
    }
    return records;
}

// Takes no lock itself: fatalRecords already does, and the mutex is not recursive.
std::vector<std::string> HandlerTest::fatalTexts() const {
    std::vector<std::string> texts;
    for (const auto& record : fatalRecords()) {
        texts.push_back(record.message);
    }
    return texts;
}

std::vector<std::string> HandlerTest::traceMessages() const {
    const std::lock_guard<std::mutex> lock(mRecordsMutex);
    std::vector<std::string> messages;
    for (const auto& record : mRecords) {
        if (!record.fatal) {
            messages.push_back(record.message);
        }
    }
    return messages;
}

// Also resets what processedEvents and stateAfterLastEvent see, as both are derived from these
// records.
void HandlerTest::clearRecords() {
    const std::lock_guard<std::mutex> lock(mRecordsMutex);
    mRecords.clear();
}

} // namespace tarn::dvcprx::dalt_mirel::test
