// --mermaid: the run as a Markdown document holding Mermaid sequence diagrams.
//
// Participants are the Host, the Client, the Controller, the ErrorService and the Module.
// Each command is drawn as its row of the command table says: mostly a message into the module
// from whoever makes that call; a change of an error set or of the trace levels is a note. Each
// call of the module on an outside component is a message out of it, and an error set's report
// to the module a message into it; messages are numbered. Fatal records, assertion reports and
// trace lines, shortened, are notes on the module; the scenario's comments are notes across all
// participants. Long texts are broken into lines, since they set the diagram's width.
//
// The statechart's state is read from the machine's level-2 lines, printed or not: each change
// is a note over the module, and the stretches while the client prepares for off and while the
// error is present are coloured bands, as are the host's lifecycle steps. A long run is split
// into diagrams of at most a given number of commands, each ending before a section (a comment)
// in its second half where there is one, since Mermaid draws no diagram longer than its text
// limit.
#pragma once

#include "Recorder.h"
#include <DiagramStyle.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tarn::sim {

constexpr std::size_t kMermaidTextLimit = calls::mermaidTextLimit;

// The commands a diagram holds at most by default: a run traced at levels 1 and 2 stays well
// under the text limit, and a diagram stays short enough to read at its natural size.
constexpr int kCommandsPerDiagram = 50;

struct MermaidDocument {
    std::string markdown;
    // Each diagram's length as Mermaid measures it against its limit (UTF-16 code units).
    std::vector<std::size_t> diagramLengths;
};

MermaidDocument mermaidDocument(const std::string& title, const std::vector<RecordedBlock>& blocks,
                                int commandsPerDiagram = kCommandsPerDiagram);

} // namespace tarn::sim
