#include "TraceEventWriter.h"

#include "TimeStamp.h"
#include <ShownText.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarn::tracelog {

namespace {

// A JSON string of outside text, shown as the reader shows it everywhere (valid UTF-8 then).
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (const char c : calls::shown(text)) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            result += escaped;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// Whole microseconds, the format's unit: finer than any log's times, and a slice's end is the
// next one's start to the last digit.
double micros(double seconds) {
    return std::round(seconds * 1e6);
}

std::string shownMicros(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string field(const char* name, const std::string& json) {
    return std::string(",\"") + name + "\":" + json;
}

bool inError(const std::string& state) {
    return state == "PrepareForOff" || state == "ErrorPresent";
}

} // namespace

TraceEventWriter::TraceEventWriter(std::ostream& out, const Positions& positions)
    : mOut(out), mPositions(positions) {
    writeHeader();
}

void TraceEventWriter::begin() {
    mOut << (mFirst ? "\n" : ",\n");
    mFirst = false;
}

void TraceEventWriter::writeHeader() {
    mOut << "{\"displayTimeUnit\":\"ms\",\"traceEvents\":[";
    begin();
    mOut << R"({"ph":"M","pid":1,"tid":0,"name":"process_name","args":{"name":"DALT_MIREL2 error handler"}})";
    const std::pair<Track, const char*> tracks[] = {
        {Track::States, "States"},         {Track::Episodes, "Error episodes"},
        {Track::Findings, "Findings"},     {Track::Lifecycle, "Lifecycle"},
        {Track::Client, "Client"},         {Track::Controller, "Controller"},
        {Track::ErrorService, "Error service"}, {Track::Chart, "Discarded, unconsumed, fatal"},
    };
    for (const auto& [track, name] : tracks) {
        const std::string tid = std::to_string(static_cast<int>(track));
        begin();
        mOut << R"({"ph":"M","pid":1,"tid":)" << tid << R"(,"name":"thread_name","args":{"name":")" << name
             << "\"}}";
        begin();
        mOut << R"({"ph":"M","pid":1,"tid":)" << tid << R"(,"name":"thread_sort_index","args":{"sort_index":)"
             << tid << "}}";
    }
}

// The line and, when several logs are read, the log; the time as the log writes it.
std::string TraceEventWriter::place(const Where& where, const std::string& timeText) const {
    std::string args = "\"line\":" + std::to_string(where.line);
    const std::vector<std::string>& names = mPositions.names();
    if (names.size() > 1 && where.file < names.size()) {
        args += field("log", quoted(names[where.file]));
    }
    if (!timeText.empty()) {
        args += field("time", quoted(timeText));
    }
    return args;
}

double TraceEventWriter::at(std::optional<double> time) {
    if (time) {
        mLastTime = *time;
    }
    return mLastTime;
}

void TraceEventWriter::instant(Track track, const std::string& name, const char* category, const Where& where,
                               const std::string& timeText, double time, const std::string& args) {
    begin();
    mOut << R"({"ph":"i","s":"t","pid":1,"tid":)" << static_cast<int>(track) << ",\"name\":" << quoted(name)
         << ",\"cat\":\"" << category << "\",\"ts\":" << shownMicros(micros(time)) << ",\"args\":{"
         << place(where, timeText) << args << "}}";
}

void TraceEventWriter::slice(Track track, const Opened& opened, const char* category, double until,
                             const Where& untilWhere, const std::string& args) {
    begin();
    // A clock set back, or logs given out of order, make no slice of negative length.
    const double duration = std::max(0.0, micros(until) - micros(opened.start));
    mOut << R"({"ph":"X","pid":1,"tid":)" << static_cast<int>(track) << ",\"name\":" << quoted(opened.name)
         << ",\"cat\":\"" << category << "\",\"ts\":" << shownMicros(micros(opened.start)) << ",\"dur\":" << shownMicros(duration)
         << ",\"args\":{" << place(opened.where, opened.timeText) << field("until_line", std::to_string(untilWhere.line))
         << (opened.event.empty() ? std::string() : field("event", quoted(opened.event))) << args << "}}";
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
        instant(Track::Lifecycle, step.name, "lifecycle", step.where, step.timeText, time, "");
        return;
    case Step::Kind::Event: {
        std::string args;
        if (step.before) {
            args += field("before", quoted(*step.before));
        }
        if (step.after) {
            args += field("after", quoted(*step.after));
        }
        if (step.nErrors) {
            args += field("nErrors", std::to_string(*step.nErrors));
        }
        if (!step.state.empty()) {
            args += field("state", quoted(step.state));
        }
        instant(sourceOf(step.name), step.name.empty() ? "(event)" : step.name, "event",
                step.where, step.timeText, time, args);
        return;
    }
    case Step::Kind::Request:
        instant(Track::Controller, "requestSystemState", "request", step.where, step.timeText, time,
                field("state", quoted(step.state)));
        return;
    case Step::Kind::EngineReboot:
        instant(Track::Controller, "requestEngineReboot", "request", step.where, step.timeText, time, "");
        return;
    case Step::Kind::Discarded:
    case Step::Kind::Unconsumed: {
        const bool discarded = step.kind == Step::Kind::Discarded;
        instant(Track::Chart, (discarded ? "discarded " : "unconsumed ") + step.name,
                discarded ? "discarded" : "unconsumed", step.where, step.timeText, time,
                field("event", quoted(step.name)) + field("in", quoted(step.inState)));
        return;
    }
    case Step::Kind::Fatal:
        instant(Track::Chart, "fatal \"" + step.name + "\"", "fatal", step.where, step.timeText, time,
                field("text", quoted(step.name)));
        return;
    }
}

void TraceEventWriter::stateChange(const StateChange& change) {
    const double now = at(change.time);
    if (mStay) {
        slice(Track::States, *mStay, "state", now, change.where, "");
    }
    mStay = Opened{change.to, now, change.where, change.timeText, change.event};
    if (mEpisode && (change.to == "NoErrorPresent" || change.to == "Stopped")) {
        slice(Track::Episodes, *mEpisode, "episode", now, change.where,
              field("over", quoted(change.to == "Stopped" ? "stopped" : "last error gone")));
        mEpisode.reset();
    } else if (!mEpisode && inError(change.to)) {
        mEpisode = Opened{"error episode " + std::to_string(++mEpisodes), now, change.where, change.timeText,
                          change.event};
    }
}

void TraceEventWriter::finding(const Finding& finding) {
    const auto stamp = parseTimeStamp(finding.timeText);
    instant(Track::Findings, finding.kind, "finding", finding.where, finding.timeText,
            stamp ? stamp->seconds : mLastTime, field("text", quoted(finding.text)));
}

void TraceEventWriter::end(std::optional<double> lastTime, const std::string& /*lastTimeText*/) {
    const double now = at(lastTime);
    if (mStay) {
        slice(Track::States, *mStay, "state", now, mLastWhere, field("open", "true"));
    }
    if (mEpisode) {
        slice(Track::Episodes, *mEpisode, "episode", now, mLastWhere, field("open", "true"));
    }
    mStay.reset();
    mEpisode.reset();
    mOut << "\n]}\n";
    mOut.flush();
}

} // namespace tarn::tracelog
