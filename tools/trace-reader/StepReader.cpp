/*
 * Puts the module's steps together again from its log lines, one record at a time, and hands them
 * to the sink. An event may be spread over several lines, so it is gathered in mEvent, and what it
 * discarded or left unconsumed in mEventParts, until its processed line or a line that starts
 * something else closes it. A lifecycle step waits in mLifecycle for the next record. mState
 * follows the chart as steps are closed, and end must come last, to hand on what is still open.
 */
#include "StepReader.h"
#include <records.h>

namespace tarn::tracelog {

namespace chart = dvcprx::dalt_mirel;
using chart::records::nameOf;

namespace {

using Kind = ModuleLine::Kind;

} // namespace

Step StepReader::simpleStep(const LogRecord& record, Step::Kind kind) const {
    Step step;
    step.kind = kind;
    step.where = record.where;
    step.timeText = record.timeText;
    step.time = record.time;
    return step;
}

void StepReader::openEvent(const LogRecord& record, const std::string& name) {
    closeEvent();
    mEvent = simpleStep(record, Step::Kind::Event);
    mEvent->name = name;
}

// An event whose "Event processed" line has not come yet, and that is this one or not named yet.
bool StepReader::pendingTakes(const std::string& event) const {
    return mEvent && !mEvent->after && (mEvent->name.empty() || mEvent->name == event);
}

void StepReader::moveTo(const std::string& state, const Step& cause, const std::string& event, bool unseen) {
    if (state == mState) {
        return;
    }
    // Built before mState is overwritten, since it needs the old state. The first state ever
    // learned has nothing before it, so it does not count as unseen.
    StateChange change{
        mState, state, cause.where, cause.time, cause.timeText, event, unseen && !mState.empty()};
    mState = state;
    mSink.stateChange(change);
}

void StepReader::closeEvent() {
    if (!mEvent) {
        return;
    }
    const Step event = std::move(*mEvent);
    mEvent.reset();
    mSink.step(event);
    // If the log left the chart in A and the event shows B before and C after, the sink gets A to
    // B as unseen, then B to C. Where before equals mState, the first move does nothing.
    if (event.before) {
        moveTo(*event.before, event, event.name, true);
    }
    if (event.after) {
        moveTo(*event.after, event, event.name);
    }
    for (const Step& part : mEventParts) {
        mSink.step(part);
    }
    mEventParts.clear();
}

void StepReader::closeLifecycle(const std::string& refusal, const std::string& unanswered) {
    if (!mLifecycle) {
        return;
    }
    Step step = std::move(*mLifecycle);
    mLifecycle.reset();
    step.refusal = refusal;
    step.unanswered = unanswered;
    mSink.step(step);
    // Registering creates and starts a new state machine.
    if (step.name == chart::records::registerModule.format && refusal.empty()) {
        moveTo(std::string(nameOf<chart::NoErrorPresent>), step, std::string());
    }
}

void StepReader::record(const LogRecord& record, const ModuleLine& line) {
    // Comes before the switch, so a record of whatever kind ends the wait, and a fatal record that
    // refuses the step is still handed on afterwards as a step of its own.
    if (mLifecycle) {
        // A step's refusal, and a platform's empty answer that left it undone, are written by its
        // own task, right after its trace line.
        const bool fatal = line.kind == Kind::Fatal;
        closeLifecycle(fatal && refusesStep(mLifecycle->name, line.name) ? line.name : std::string(),
                       fatal && mayLeaveStepUndone(mLifecycle->name, line.name) ? line.name : std::string());
    }
    switch (line.kind) {
    case Kind::Processing:
        openEvent(record, line.name);
        mEvent->before = line.states;
        return;
    case Kind::Reaction:
        if (!pendingTakes(line.name)) {
            openEvent(record, line.name);
        }
        mEvent->name = line.name;
        mEvent->nErrors = line.nErrors;
        mEvent->state = line.state;
        return;
    case Kind::Discarded:
    case Kind::Unconsumed: {
        // Comparing the open event's name with itself always fits, so this only asks whether an
        // event is open. If none is, a nameless one is opened, and a later reaction or processed
        // line gives it its name.
        if (!pendingTakes(mEvent ? mEvent->name : std::string())) {
            openEvent(record, std::string());
        }
        Step part =
            simpleStep(record, line.kind == Kind::Discarded ? Step::Kind::Discarded : Step::Kind::Unconsumed);
        part.name = line.name;
        part.inState = line.states;
        mEventParts.push_back(std::move(part));
        return;
    }
    case Kind::CurrentState:
        return;
    case Kind::Processed:
        // Where the levels leave out the earlier lines, this line alone opens the event and closes
        // it at once.
        if (!pendingTakes(line.name)) {
            openEvent(record, line.name);
        }
        mEvent->name = line.name;
        mEvent->after = line.states;
        closeEvent();
        return;
    case Kind::Lifecycle:
        closeEvent();
        mLifecycle = simpleStep(record, Step::Kind::Lifecycle);
        mLifecycle->name = line.name;
        return;
    case Kind::Request:
    case Kind::EngineReboot: {
        closeEvent();
        Step step =
            simpleStep(record, line.kind == Kind::Request ? Step::Kind::Request : Step::Kind::EngineReboot);
        step.state = line.state;
        mSink.step(step);
        return;
    }
    case Kind::Fatal: {
        closeEvent();
        Step step = simpleStep(record, Step::Kind::Fatal);
        step.name = line.name;
        mSink.step(step);
        return;
    }
    case Kind::Unknown:
        return;
    }
}

void StepReader::end(std::optional<double> lastTime, const std::string& lastTimeText) {
    // At most one of the two is open: a lifecycle line closes the event, and the next record
    // closes the lifecycle step before it can open another event.
    closeEvent();
    closeLifecycle();
    mSink.end(lastTime, lastTimeText);
}

} // namespace tarn::tracelog
