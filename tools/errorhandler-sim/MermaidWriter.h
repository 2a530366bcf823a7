// --mermaid: the run as a Markdown document holding a Mermaid sequence diagram.
//
// Participants are the Host, the Client, the Controller, the ErrorService and the Module.
// Each command is drawn as its row of the command table says: mostly a message into the module
// from whoever makes that call; a change of an error set or of the trace levels is a note. Each
// call of the module on an outside component is a message out of it, and an error set's report
// to the module a message into it; fatal records, assertion reports and trace lines are notes on
// the module.
#pragma once

#include "Recorder.h"

#include <string>
#include <vector>

namespace tarn::sim {

std::string mermaidDocument(const std::string& title, const std::vector<RecordedBlock>& blocks);

} // namespace tarn::sim
