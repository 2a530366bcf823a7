// The statechart's owner as the chart double compiles it: the recording owner. This folder comes
// first on the include path of the double and of everything that uses it.
#pragma once

namespace tarn::dvcprx::dalt_mirel {

class RecordingOwner;
using ChartOwner = RecordingOwner;

} // namespace tarn::dvcprx::dalt_mirel
