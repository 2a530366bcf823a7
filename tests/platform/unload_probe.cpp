// A library that behaves as a module does on the active-object runtime: its static initialiser
// creates an active object and posts tasks to it, and its static destructor drops the object.
// Each task writes the trace line "probe task ran" at level 1.
#include <tarn/iface/ao/IActiveObject.h>

#include <fen_rask.h>

#include <memory>

namespace {

constexpr int probeTasks = 3;

struct Probe {
    Probe()
        : object(tarn::iface::ao::IObjectFactory::GetObjectFactory()->createActiveObject("unload probe")) {
        for (int task = 0; task < probeTasks; ++task) {
            object->post([] {
                if (trace_enabled(1) != 0) {
                    rask_trc_log(__FILE__, __LINE__, "probe", "probe", rask_trc_msg("probe task ran"));
                }
            });
        }
    }

    std::shared_ptr<tarn::iface::ao::IActiveObject> object;
};

const Probe probe;

} // namespace
