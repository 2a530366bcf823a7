// Host side of the active-object runtime: replacing the factory and waiting for quiet.
#pragma once

#include "IActiveObject.h"

namespace tarn::iface::ao {

// Installs the factory that GetObjectFactory returns from now on; null restores the runtime's.
TARN_AO_API void setObjectFactory(std::shared_ptr<IObjectFactory> factory);

// Blocks until every active object of the runtime's own factory is idle at the same moment:
// its queue is empty and no task is running. Must not be called from an active object's thread.
TARN_AO_API void waitUntilIdle();

} // namespace tarn::iface::ao
