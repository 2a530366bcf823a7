// --trace-json: the module's story in the Trace Event Format that Perfetto's UI and Chrome's
// trace viewer open, written as the log is read, one event a line, nothing kept but the stay
// and the error episode that are open.
//
// One process with a track for each kind of thing: the chart's states and the error episodes
// as duration slices; the findings, the lifecycle steps, the calls of the client, of the
// controller and of the error service, and what the chart discarded or left unconsumed as
// instant events. Every event carries the log's line (and its name, when several logs are read)
// and time as the log writes it in its arguments. A finding's event is named for its kind, so
// any finding has one. A step without a readable time stands at the time of the one before.
#pragma once

#include "Findings.h"
#include "Position.h"
#include "Step.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::tracelog {

class TraceEventWriter : public StepSink {
public:
    TraceEventWriter(std::ostream& out, const Positions& positions);

    void step(const Step& step) override;
    void stateChange(const StateChange& change) override;
    // Closes the open stay and episode at the log's end, and the file's JSON.
    void end(std::optional<double> lastTime, const std::string& lastTimeText) override;
    void finding(const Finding& finding);

private:
    enum class Track { States = 1, Episodes, Findings, Lifecycle, Client, Controller, ErrorService, Chart };
    // Where a slice began.
    struct Opened {
        std::string name;
        double start = 0;
        Where where;
        std::string timeText;
        std::string event;

        // Opened anew where the change happened, in the strings' own room.
        void at(const std::string& opened, double time, const StateChange& change) {
            name = opened;
            start = time;
            where = change.where;
            timeText = change.timeText;
            event = change.event;
        }
    };

    static Track sourceOf(const std::string& event);
    void writeHeader();
    void open(const char* phase, Track track, std::string_view name, const char* category, double time,
              const Where& where, const std::string& timeText);
    void head(const char* phase, Track track, std::string_view name, const char* category, double time);
    void arguments(const Where& where, const std::string& timeText);
    void close();
    void startLine();
    void write();
    void instant(Track track, std::string_view name, const char* category, const Step& step, double time);
    void slice(Track track, const Opened& opened, const char* category, double until,
               const Where& untilWhere);
    double at(std::optional<double> time);

    std::ostream& mOut;
    const Positions& mPositions;
    bool mFirst = true;
    std::string mLine;    // the event being written, reused
    double mLastTime = 0; // of the last step with a time
    Opened mStay;         // while mInStay
    bool mInStay = false;
    Opened mEpisode; // while mInEpisode
    bool mInEpisode = false;
    std::size_t mEpisodes = 0;
    Where mLastWhere;
};

} // namespace tarn::tracelog
