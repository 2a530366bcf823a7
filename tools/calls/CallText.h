// The text of a call of the module, as the simulator prints it and a transcript holds it, and
// the reading of such a line back into the call. Both go by one table of the calls' words.
//
//   < TARGET CALL ARGUMENTS     a call of the module on an outside component
//   = SET errorsChanged ERROR ...   an error set's report to one subscriber; SET[N] names the
//                               subscriber by its number while the set has more than one
//
// System states are written by name where they have one, errors as TYPE, TYPE:CODE or
// TYPE:CODE:MRI.
#pragma once

#include "Outbound.h"

#include <optional>
#include <string>

namespace tarn::calls {

std::string lineOf(const Outbound& call);

// Whom a call goes to, by the same table: the connector and the controller-state service are the
// controller's, the error sets and their reports the error service's; the statechart's call on
// its owner and an unread line are the module's own.
enum class Party { Host, Controller, ErrorService, Client, Module };
Party partyOf(const Outbound& call);

// The call a line writes. A line that starts as a call or a report ('<' or '=') but is none of
// those known is Unread, with the line as its text; any other line is none.
std::optional<Outbound> readLine(const std::string& line);

} // namespace tarn::calls
