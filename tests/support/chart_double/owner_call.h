// One call of the statechart on its owner, as a value: what the recording owner keeps, what a
// test expects, and what the phase checker judges. It is the tools' record of a call of the
// module: the owner passes most of the chart's calls on outward as they are.
#pragma once

#include <Outbound.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <vector>

namespace tarn::dvcprx::dalt_mirel {

using OwnerCall = calls::Outbound;
using CallLog = std::vector<OwnerCall>;

// The calls with what they carry: ownerCall::setErrorPresent(true).
namespace ownerCall = calls::call;

} // namespace tarn::dvcprx::dalt_mirel
