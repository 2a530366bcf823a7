// The error-handler library's module: the object that the module host finds and drives.
//
// The library holds exactly one ErrorHandlerModule, a static object built while the library is
// loaded (library.cpp). Its base constructor enters it in the host library's registry under
// "DALT_ErrorHandler Module", which is how GetVuskModule finds it. Each lifecycle operation only
// posts a task to the module's active object "DALT ErrorHandler"; the task checks that the step
// comes in order, runs it on the error handler and then confirms it to the host, on the active
// object's thread.
#pragma once

#include "ModuleEntry.h"

#include <active_object.h>

#include <tarn/iface/ao/IActiveObject.h>
#include <tarn/iface/vusk/Module.h>

#include <memory>
#include <string>

namespace tarn::dvcprx::dalt_mirel {

class ErrorHandler;
struct LifecycleStep;

class ErrorHandlerModule : public tarn::iface::vusk::Module {
public:
    ErrorHandlerModule();
    ~ErrorHandlerModule() override;
    ErrorHandlerModule(const ErrorHandlerModule&) = delete;
    ErrorHandlerModule& operator=(const ErrorHandlerModule&) = delete;

    void initModule() override;
    void registerModule() override;
    void connectModule() override;
    void stopModule() override;
    void disconnectModule() override;

    // The handler that initModule's task created (null before), for a program that hosts a
    // module object of its own and looks into it between steps. On the active object's thread.
    std::shared_ptr<ErrorHandler> errorHandler();

private:
    struct InnerData {
        std::shared_ptr<ErrorHandler> mErrorHandler;
    };

    // Posts the step's task: on the active object it writes the step's trace line, refuses the
    // step with a fatal record when a precondition fails, and otherwise does the work and
    // confirms it.
    void postStep(const LifecycleStep& step);

    const std::shared_ptr<tarn::iface::ao::IActiveObject> mActiveObject;
    tarn::iface::ao::Inner<InnerData> mInner;
};

} // namespace tarn::dvcprx::dalt_mirel
