// A whole run of the module as its host drives it: load, the five lifecycle steps, traffic from
// every side with errors coming and going, and the unload. What the module may leave behind is the
// handler and its state machine, which hold each other by design, and what they keep alive.
//
// Two checkers look at it. Under valgrind (ctest entry leak_check_valgrind, valgrind.supp) the
// library is unloaded for real and the whole heap is checked at exit. LeakSanitizer cannot name
// the code of a library that is gone, so built with it the test checks the heap before the
// unload, after the host's last step, and the library stays mapped after its unload: everything
// that the module no longer refers to must have been freed by then.
#include <IControllerStateClient.h>
#include <IErrorHandler.h>
#include <RecordingClient.h>
#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/hostkit/ModuleLibrary.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TARN_LEAK_CHECKED 1
#endif

namespace {

using namespace tarn::dvcprx::dalt_mirel;
namespace ao = tarn::iface::ao;
namespace welt = tarn::iface::welt;

std::vector<welt::Error> errors(std::initializer_list<int> types) {
    std::vector<welt::Error> list;
    for (const int type : types) {
        welt::Error error;
        error.setType(welt::ErrorType{type});
        error.setMri("/engine");
        error.setCode(std::to_string(list.size()));
        list.push_back(error);
    }
    return list;
}

TEST(LeakCheck, AWholeRunLeavesOnlyTheHandlerAndItsMachine) {
    fen::rask::setLevels("1,2,3");
    fen::rask::setSink([](const fen::rask::Record&) {});
    const auto heard = std::make_shared<std::atomic<int>>(0);
    const auto client =
        std::make_shared<tarn::calls::RecordingClient>([heard](const tarn::calls::Outbound&) { ++*heard; });
    {
        auto library = tarn::hostkit::ModuleLibrary::loadBesideProgram(
            tarn::hostkit::Unloading::KeepsMappedForLeakChecker);
        tarn::iface::vusk::IModule* const module = library->getModule(tarn::dvcprx::dalt_mirel::kModuleName);
        ASSERT_NE(module, nullptr);
        module->initModule();
        module->registerModule();
        module->connectModule();
        ao::waitUntilIdle();
        {
            const std::shared_ptr<IErrorHandler> server = heldErrorHandler();
            const std::shared_ptr<IControllerStateClient> controller = heldControllerStateClient();
            ASSERT_NE(server, nullptr);
            ASSERT_NE(controller, nullptr);
            server->setClient(client);
            server->requestSystemState(SystemStateStandby);
            controller->notifySystemState(SystemStateWarmingUp);
            controller->notifyDeviceState(1, 2);
            for (int round = 0; round < 3; ++round) {
                welt::setErrors(welt::SetId::Primary, errors({2, 3}));
                ao::waitUntilIdle();
                server->preparedForOff();
                server->requestSystemState(SystemStateReboot);
                server->raiseControllerError(42);
                welt::setErrors(welt::SetId::Secondary, errors({2}));
                server->softswitchPressed();
                server->clearControllerError(42);
                welt::setErrors(welt::SetId::Primary, {});
                welt::setErrors(welt::SetId::Secondary, {});
                ao::waitUntilIdle();
            }
            server->softswitchPressed();
            server->setClient(client);
            module->stopModule();
            module->disconnectModule();
            controller->notifyDeviceState(3, 4);
            server->raiseControllerError(7);
            ao::waitUntilIdle();
        }
        // The stand-ins let go of what the library made while its code is still there.
        resetConnector();
        welt::reset();
        ao::waitUntilIdle();
#if defined(TARN_LEAK_CHECKED)
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaked during the run, listed above";
#endif
        library.reset();
    }
    fen::rask::setSink({});
    EXPECT_GT(*heard, 10);
}

} // namespace
