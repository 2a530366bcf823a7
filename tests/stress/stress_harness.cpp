/*
 * Takes the module library through one load and unload: start brings the module up and fetches the
 * two interfaces it handed over, and finish lets go of them and unloads once posted work has
 * drained.
 */
#include "stress_harness.h"

#include <ModuleEntry.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/hostkit/KeepUntilExit.h>
#include <tarn/hostkit/Lifecycle.h>

#include <gtest/gtest.h>

#include <utility>

namespace tarn::stress {

using namespace dvcprx::dalt_mirel;

LoadedModule::LoadedModule(hostkit::PostInterceptor interceptor)
    : mActiveObjects(hostkit::ActiveObjectWatch::Keeping::Weakly,
                     hostkit::ActiveObjectWatch::Threads::OnePerObject, std::move(interceptor)) {}

void LoadedModule::start() {
    mLibrary = hostkit::ModuleLibrary::loadBesideProgram();
    mModule = mLibrary->getModule(tarn::dvcprx::dalt_mirel::kModuleName);
    // A failed ASSERT returns from start at once, so a null module is never brought up.
    ASSERT_NE(mModule, nullptr);
    hostkit::bringUp(*mModule);
    mServer = heldErrorHandler();
    mController = heldControllerStateClient();
    ASSERT_NE(mServer, nullptr);
    ASSERT_NE(mController, nullptr);
}

void LoadedModule::finish() {
    hostkit::ActiveObjectWatch::waitUntilIdle();
    hostkit::keepUntilExit(std::move(mServer));
    hostkit::keepUntilExit(std::move(mController));
    resetConnector();
    // Waits again, so that anything posted while the connector was reset has run before the
    // library's code goes away.
    hostkit::ActiveObjectWatch::waitUntilIdle();
    // Cleared first, since the pointer would dangle once the library is gone and loaded() tests
    // it.
    mModule = nullptr;
    mLibrary.reset();
}

} // namespace tarn::stress
