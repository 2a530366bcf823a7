// --mermaid FILE: a Markdown file with two Mermaid diagrams of the log. A Gantt chart of the
// chart's states over time, one lane per state (the error states in the error colours of the
// simulator's diagrams), the error episodes in a lane of their own, its ticks spaced to the span
// the log covers; and a state diagram of the moves the log shows, each state coloured by what it
// means and labelled with its share of the time.
//
// The Gantt chart holds as many of the first stays as Mermaid's text limit allows; a log whose
// levels show no state of the chart gets a sentence that says so in place of the diagrams.
#pragma once

#include "LogInput.h"
#include "Summary.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace tarn::tracelog {

struct ChartExtent {
    std::size_t staysDrawn = 0;
    std::size_t staysLeftOut = 0; // kept or not, beyond what the chart holds
};

ChartExtent writeMermaid(std::ostream& out, const std::string& title, const Summary& summary,
                         const InputCounts& counts);

} // namespace tarn::tracelog
