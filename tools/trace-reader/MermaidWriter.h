// --mermaid FILE: a Markdown file with two Mermaid diagrams of the log, a Gantt chart of the
// chart's states over time with the error episodes as a row of their own, and a state diagram
// of the moves the log shows, each state coloured by its share of the time.
#pragma once

#include "Summary.h"

#include <ostream>
#include <string>

namespace tarn::tracelog {

void writeMermaid(std::ostream& out, const std::string& title, const Summary& summary, bool datedTimes);

} // namespace tarn::tracelog
