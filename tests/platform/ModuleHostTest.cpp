// The module host library: the registry of modules by name and the confirmations.
#include <tarn/iface/vusk/ModuleHost.h>

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

namespace tarn::iface::vusk {
namespace {

// Each lifecycle step has an empty body, so a test module confirms nothing by itself and a
// confirmation is sent only where a test calls for it.
class TestModule : public Module {
public:
    using Module::Module;
    void initModule() override {}
    void registerModule() override {}
    void connectModule() override {}
    void stopModule() override {}
    void disconnectModule() override {}
};

// The upcast gives the address of the IModule part, which need not equal the address of the whole
// object.
IModule* asModule(TestModule& module) {
    return &module;
}

TEST(ModuleRegistryTest, FindsAModuleByItsNameOnlyWhileItExists) {
    EXPECT_EQ(Module::GetModule("registry module"), nullptr);
    {
        TestModule module("registry module");
        EXPECT_EQ(Module::GetModule("registry module"), asModule(module));
        // A lookup takes the whole name: neither a leading part of it nor an empty string may
        // match.
        EXPECT_EQ(Module::GetModule("registry"), nullptr);
        EXPECT_EQ(Module::GetModule(""), nullptr);
    }
    EXPECT_EQ(Module::GetModule("registry module"), nullptr);
}

TEST(ModuleRegistryTest, AnEarlierModuleOfTheSameNameLeavesTheLatersEntryAlone) {
    // Held by pointer so that it can go first; two plain locals would be destroyed in reverse
    // order.
    auto earlier = std::make_unique<TestModule>("twice");
    TestModule later("twice");
    // The later module took over the entry for "twice". Removing by name alone here would drop
    // that entry, and the lookup would give null.
    earlier.reset();
    EXPECT_EQ(Module::GetModule("twice"), asModule(later));
}

TEST(ModuleConfirmationTest, EachConfirmationReachesTheListenerWithItsModuleOnTheConfirmingThread) {
    struct Case {
        void (Module::*confirm)();
        Confirmation confirmation;
        const char* name;
    };
    const Case cases[] = {
        {&Module::confirmInitModule, Confirmation::InitModule, "confirmInitModule"},
        {&Module::confirmRegisterModule, Confirmation::RegisterModule, "confirmRegisterModule"},
        {&Module::confirmConnectModule, Confirmation::ConnectModule, "confirmConnectModule"},
        {&Module::confirmStopModule, Confirmation::StopModule, "confirmStopModule"},
        {&Module::confirmDisconnectModule, Confirmation::DisconnectModule, "confirmDisconnectModule"},
    };
    TestModule module("confirming module");
    std::vector<std::tuple<Module*, Confirmation, std::thread::id>> heard;
    // The vector needs no lock: the confirming thread fills it, and this thread reads it after the
    // join.
    setConfirmationListener([&heard](Module& confirming, Confirmation confirmation) {
        heard.emplace_back(&confirming, confirmation, std::this_thread::get_id());
    });
    std::thread confirmer([&] {
        for (const Case& step : cases) {
            (module.*step.confirm)();
        }
    });
    // The id is taken before the join, since a joined thread reports the default id.
    const std::thread::id confirmingThread = confirmer.get_id();
    confirmer.join();
    // The listener refers to a local vector, so it is removed before the test ends. The
    // confirmation that follows must add no sixth entry.
    setConfirmationListener({});
    module.confirmInitModule();

    ASSERT_EQ(heard.size(), std::size(cases));
    for (std::size_t index = 0; index < heard.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        EXPECT_EQ(std::get<0>(heard[index]), &module);
        EXPECT_EQ(std::get<1>(heard[index]), cases[index].confirmation);
        EXPECT_EQ(std::get<2>(heard[index]), confirmingThread);
        EXPECT_STREQ(confirmationName(cases[index].confirmation), cases[index].name);
    }
}

} // namespace
} // namespace tarn::iface::vusk
