// --mermaid: the run as a Markdown document holding a Mermaid sequence diagram.
//
// Participants are the Host, the Client, the Controller, the ErrorService and the Module.
// Each command is a message into the module from whoever makes that call; each call of the
// module on an outside component is a message out of it; fatal records, assertion reports
// and trace lines are notes on the module. An error set's report to the module is a message
// too; the change of the set that caused it, and a change of trace levels, are notes.
#pragma once

#include "Recorder.h"

#include <string>
#include <vector>

namespace tarn::sim {

std::string mermaidDocument(const std::string& title, const std::vector<RecordedBlock>& blocks);

} // namespace tarn::sim
