#include "TraceEventWriter.h"

#include "TimeStamp.h"
#include <ShownText.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <tuple>

namespace tarn::tracelog {

namespace {

// A JSON string of outside text, shown as the reader shows it everywhere: valid UTF-8, no
// control characters.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    // Nearly every text of a log is plain ASCII, shown as it is.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
    });
    const std::string shown = plain ? std::string() : calls::shown(text);
    const std::string_view rest = plain ? text : std::string_view(shown);
    std::size_t run = 0; // where the characters not appended yet begin
    for (std::size_t index = 0; index < rest.size(); ++index) {
        if (rest[index] == '"' || rest[index] == '\\') {
            out.append(rest.substr(run, index - run));
            out += '\\';
            run = index;
        }
    }
    out.append(rest.substr(run));
    out += '"';
}

void appendNumber(std::string& out, long long value) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, end);
}

// Whole microseconds, the format's unit: finer than any log's times, and a slice's end is the
// next one's start to the last digit.
long long micros(double seconds) {
    return std::llround(seconds * 1e6);
}

// ,"name": before a value.
void appendKey(std::string& out, const char* name) {
    out += ",\"";
    out += name;
    out += "\":";
}

void appendString(std::string& out, const char* name, std::string_view value) {
    appendKey(out, name);
    appendQuoted(out, value);
}

bool inError(const std::string& state) {
    return state == "PrepareForOff" || state == "ErrorPresent";
}

} // namespace

TraceEventWriter::TraceEventWriter(std::ostream& out, const Positions& positions)
    : mOut(out), mPositions(positions) {
    writeHeader();
}

// Each event on a line of its own, after the one before and its comma.
void TraceEventWriter::startLine() {
    mLine.assign(mFirst ? "\n" : ",\n");
    mFirst = false;
}

void TraceEventWriter::write() {
    mOut.write(mLine.data(), static_cast<std::streamsize>(mLine.size()));
}

void TraceEventWriter::writeHeader() {
    mOut << "{\"displayTimeUnit\":\"ms\",\"traceEvents\":[";
    startLine();
    mLine +=
        R"({"ph":"M","pid":1,"tid":0,"name":"process_name","args":{"name":"DALT_MIREL2 error handler"}})";
    write();
    const std::pair<Track, const char*> tracks[] = {
        {Track::States, "States"},
        {Track::Episodes, "Error episodes"},
        {Track::Findings, "Findings"},
        {Track::Lifecycle, "Lifecycle"},
        {Track::Client, "Client"},
        {Track::Controller, "Controller"},
        {Track::ErrorService, "Error service"},
        {Track::Chart, "Discarded, unconsumed, fatal"},
    };
    for (const auto& [track, name] : tracks) {
        const std::string tid = std::to_string(static_cast<int>(track));
        for (const bool sortIndex : {false, true}) {
            startLine();
            mLine += R"({"ph":"M","pid":1,"tid":)";
            mLine += tid;
            if (sortIndex) {
                mLine += R"(,"name":"thread_sort_index","args":{"sort_index":)";
                mLine += tid;
            } else {
                mLine += R"(,"name":"thread_name","args":{"name":")";
                mLine += name;
                mLine += '"';
            }
            mLine += "}}";
            write();
        }
    }
}

// An event's line up to its arguments, which are appended to mLine, and then close.
void TraceEventWriter::open(const char* phase, Track track, std::string_view name, const char* category,
                            double time, const Where& where, const std::string& timeText) {
    head(phase, track, name, category, time);
    arguments(where, timeText);
}

void TraceEventWriter::head(const char* phase, Track track, std::string_view name, const char* category,
                            double time) {
    startLine();
    mLine += R"({"ph":")";
    mLine += phase;
    mLine += R"(","pid":1,"tid":)";
    appendNumber(mLine, static_cast<int>(track));
    appendString(mLine, "name", name);
    mLine += R"(,"cat":")";
    mLine += category;
    mLine += R"(","ts":)";
    appendNumber(mLine, micros(time));
    if (phase[0] == 'i') {
        mLine += R"(,"s":"t")";
    }
}

// The line and, when several logs are read, the log; the time as the log writes it.
void TraceEventWriter::arguments(const Where& where, const std::string& timeText) {
    mLine += R"(,"args":{"line":)";
    appendNumber(mLine, where.line);
    const std::vector<std::string>& names = mPositions.names();
    if (names.size() > 1 && where.file < names.size()) {
        appendString(mLine, "log", names[where.file]);
    }
    if (!timeText.empty()) {
        appendString(mLine, "time", timeText);
    }
}

void TraceEventWriter::close() {
    mLine += "}}";
    write();
}

double TraceEventWriter::at(std::optional<double> time) {
    if (time) {
        mLastTime = *time;
    }
    return mLastTime;
}

void TraceEventWriter::instant(Track track, std::string_view name, const char* category, const Step& step,
                               double time) {
    open("i", track, name, category, time, step.where, step.timeText);
}

// A slice from where it was opened until the given time and line; its arguments follow.
void TraceEventWriter::slice(Track track, const Opened& opened, const char* category, double until,
                             const Where& untilWhere) {
    head("X", track, opened.name, category, opened.start);
    // A clock set back, or logs given out of order, make no slice of negative length.
    appendKey(mLine, "dur");
    appendNumber(mLine, std::max(0LL, micros(until) - micros(opened.start)));
    arguments(opened.where, opened.timeText);
    appendKey(mLine, "until_line");
    appendNumber(mLine, untilWhere.line);
    if (!opened.event.empty()) {
        appendString(mLine, "event", opened.event);
    }
}

// Who makes the call that gives the event.
TraceEventWriter::Track TraceEventWriter::sourceOf(const std::string& event) {
    if (event == "EvRequestSystemState" || event == "EvPreparedForOff" || event == "EvSoftswitchPressed") {
        return Track::Client;
    }
    if (event == "EvNotifySystemState") {
        return Track::Controller;
    }
    if (event == "EvErrorAdded" || event == "EvErrorRemoved") {
        return Track::ErrorService;
    }
    return event == "EvStop" ? Track::Lifecycle : Track::Chart; // the stop step sends EvStop
}

void TraceEventWriter::step(const Step& step) {
    mLastWhere = step.where;
    const double time = at(step.time);
    switch (step.kind) {
    case Step::Kind::Lifecycle:
        instant(Track::Lifecycle, step.name, "lifecycle", step, time);
        break;
    case Step::Kind::Event:
        instant(sourceOf(step.name), step.name.empty() ? std::string_view("(event)") : step.name, "event",
                step, time);
        if (step.before) {
            appendString(mLine, "before", *step.before);
        }
        if (step.after) {
            appendString(mLine, "after", *step.after);
        }
        if (step.nErrors) {
            appendKey(mLine, "nErrors");
            appendNumber(mLine, *step.nErrors);
        }
        if (!step.state.empty()) {
            appendString(mLine, "state", step.state);
        }
        break;
    case Step::Kind::Request:
        instant(Track::Controller, "requestSystemState", "request", step, time);
        appendString(mLine, "state", step.state);
        break;
    case Step::Kind::EngineReboot:
        instant(Track::Controller, "requestEngineReboot", "request", step, time);
        break;
    case Step::Kind::Discarded:
    case Step::Kind::Unconsumed: {
        const bool discarded = step.kind == Step::Kind::Discarded;
        instant(Track::Chart, (discarded ? "discarded " : "unconsumed ") + step.name,
                discarded ? "discarded" : "unconsumed", step, time);
        appendString(mLine, "event", step.name);
        appendString(mLine, "in", step.inState);
        break;
    }
    case Step::Kind::Fatal:
        instant(Track::Chart, "fatal \"" + step.name + "\"", "fatal", step, time);
        appendString(mLine, "text", step.name);
        break;
    }
    close();
}

void TraceEventWriter::stateChange(const StateChange& change) {
    const double now = at(change.time);
    if (mStay) {
        slice(Track::States, *mStay, "state", now, change.where);
        close();
    }
    mStay = Opened{change.to, now, change.where, change.timeText, change.event};
    if (mEpisode && (change.to == "NoErrorPresent" || change.to == "Stopped")) {
        slice(Track::Episodes, *mEpisode, "episode", now, change.where);
        appendString(mLine, "over", change.to == "Stopped" ? "stopped" : "last error gone");
        close();
        mEpisode.reset();
    } else if (!mEpisode && inError(change.to)) {
        mEpisode = Opened{"error episode " + std::to_string(++mEpisodes), now, change.where, change.timeText,
                          change.event};
    }
}

void TraceEventWriter::finding(const Finding& finding) {
    const auto stamp = parseTimeStamp(finding.timeText);
    open("i", Track::Findings, finding.kind, "finding", stamp ? stamp->seconds : mLastTime, finding.where,
         finding.timeText);
    appendString(mLine, "text", finding.text);
    close();
}

void TraceEventWriter::end(std::optional<double> lastTime, const std::string& /*lastTimeText*/) {
    const double now = at(lastTime);
    for (auto [track, opened, category] : {std::make_tuple(Track::States, &mStay, "state"),
                                           std::make_tuple(Track::Episodes, &mEpisode, "episode")}) {
        if (*opened) {
            slice(track, **opened, category, now, mLastWhere);
            mLine += R"(,"open":true)";
            close();
            opened->reset();
        }
    }
    mOut << "\n]}\n";
    mOut.flush();
}

} // namespace tarn::tracelog
