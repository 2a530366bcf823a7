#include "TraceEventWriter.h"

#include "TimeStamp.h"
#include <ShownText.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>

namespace tarn::tracelog {

namespace {

// What a JSON string cannot hold as it is: '"' and '\\' (escaped), and what the reader shows
// otherwise (control characters, bytes beyond ASCII, which calls::shown takes care of).
constexpr std::array<unsigned char, 256> special = [] {
    std::array<unsigned char, 256> kinds{};
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        kinds[c] = c < 0x20 || c >= 0x7f ? 2 : 0;
    }
    kinds['"'] = 1;
    kinds['\\'] = 1;
    return kinds;
}();

// Appends text with '"' and '\\' escaped, up to the first character that the reader shows
// otherwise where unshown is to stop there; returns where that stands, or npos.
std::size_t appendEscaped(std::string& out, std::string_view text, bool stopAtUnshown) {
    std::size_t run = 0; // where the characters not appended yet begin
    for (std::size_t index = 0; index < text.size(); ++index) {
        const unsigned char kind = special[static_cast<unsigned char>(text[index])];
        if (kind == 2 && stopAtUnshown) {
            out.append(text.substr(run, index - run));
            return index;
        }
        if (kind == 1) {
            out.append(text.substr(run, index - run));
            out += '\\';
            run = index;
        }
    }
    out.append(text.substr(run));
    return std::string_view::npos;
}

// A JSON string of outside text, shown as the reader shows it everywhere: valid UTF-8, no
// control characters. Nearly every text of a log is plain ASCII and passed over once.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    const std::size_t unshown = appendEscaped(out, text, true);
    if (unshown != std::string_view::npos) {
        appendEscaped(out, calls::shown(text.substr(unshown)), false);
    }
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

// A value's key, given whole: ,"name":
void appendKey(std::string& out, std::string_view key) {
    out += key;
}

void appendString(std::string& out, std::string_view key, std::string_view value) {
    out += key;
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
    mLine += phase[0] == 'i' ? std::string_view(R"({"ph":"i","pid":1,"tid":)")
                             : std::string_view(R"({"ph":"X","pid":1,"tid":)");
    appendNumber(mLine, static_cast<int>(track));
    appendString(mLine, R"(,"name":)", name);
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
        appendString(mLine, R"(,"log":)", names[where.file]);
    }
    if (!timeText.empty()) {
        appendString(mLine, R"(,"time":)", timeText);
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
    appendKey(mLine, R"(,"dur":)");
    appendNumber(mLine, std::max(0LL, micros(until) - micros(opened.start)));
    arguments(opened.where, opened.timeText);
    appendKey(mLine, R"(,"until_line":)");
    appendNumber(mLine, untilWhere.line);
    if (!opened.event.empty()) {
        appendString(mLine, R"(,"event":)", opened.event);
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
        if (!step.refusal.empty()) {
            appendString(mLine, R"(,"refused":)", step.refusal);
        }
        break;
    case Step::Kind::Event:
        instant(sourceOf(step.name), step.name.empty() ? std::string_view("(event)") : step.name, "event",
                step, time);
        if (step.before) {
            appendString(mLine, R"(,"before":)", *step.before);
        }
        if (step.after) {
            appendString(mLine, R"(,"after":)", *step.after);
        }
        if (step.nErrors) {
            appendKey(mLine, R"(,"nErrors":)");
            appendNumber(mLine, *step.nErrors);
        }
        if (!step.state.empty()) {
            appendString(mLine, R"(,"state":)", step.state);
        }
        break;
    case Step::Kind::Request:
        instant(Track::Controller, "requestSystemState", "request", step, time);
        appendString(mLine, R"(,"state":)", step.state);
        break;
    case Step::Kind::EngineReboot:
        instant(Track::Controller, "requestEngineReboot", "request", step, time);
        break;
    case Step::Kind::Discarded:
    case Step::Kind::Unconsumed: {
        const bool discarded = step.kind == Step::Kind::Discarded;
        instant(Track::Chart, (discarded ? "discarded " : "unconsumed ") + step.name,
                discarded ? "discarded" : "unconsumed", step, time);
        appendString(mLine, R"(,"event":)", step.name);
        appendString(mLine, R"(,"in":)", step.inState);
        break;
    }
    case Step::Kind::Fatal:
        instant(Track::Chart, "fatal \"" + step.name + "\"", "fatal", step, time);
        appendString(mLine, R"(,"text":)", step.name);
        break;
    }
    close();
}

void TraceEventWriter::stateChange(const StateChange& change) {
    const double now = at(change.time);
    if (mInStay) {
        slice(Track::States, mStay, "state", now, change.where);
        close();
    }
    mStay.at(change.to, now, change);
    mInStay = true;
    if (mInEpisode && (change.to == "NoErrorPresent" || change.to == "Stopped")) {
        slice(Track::Episodes, mEpisode, "episode", now, change.where);
        appendString(mLine, R"(,"over":)", change.to == "Stopped" ? "stopped" : "last error gone");
        close();
        mInEpisode = false;
    } else if (!mInEpisode && inError(change.to)) {
        mEpisode.at("error episode " + std::to_string(++mEpisodes), now, change);
        mInEpisode = true;
    }
}

void TraceEventWriter::finding(const Finding& finding) {
    const auto stamp = parseTimeStamp(finding.timeText);
    open("i", Track::Findings, finding.kind, "finding", stamp ? stamp->seconds : mLastTime, finding.where,
         finding.timeText);
    appendString(mLine, R"(,"text":)", finding.text);
    close();
}

void TraceEventWriter::end(std::optional<double> lastTime, const std::string& /*lastTimeText*/) {
    const double now = at(lastTime);
    if (mInStay) {
        slice(Track::States, mStay, "state", now, mLastWhere);
        mLine += R"(,"open":true)";
        close();
        mInStay = false;
    }
    if (mInEpisode) {
        slice(Track::Episodes, mEpisode, "episode", now, mLastWhere);
        mLine += R"(,"open":true)";
        close();
        mInEpisode = false;
    }
    mOut << "\n]}\n";
    mOut.flush();
}

} // namespace tarn::tracelog
