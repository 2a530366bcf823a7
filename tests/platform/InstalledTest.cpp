// The stand-ins' slot for an installed object: the built-in one in its absence, the replaced
// one let go without the lock, and readers beside an installing thread.
#include <tarn/iface/standin/Installed.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace tarn::iface::standin {
namespace {

struct Service {
    virtual ~Service() = default;
};

std::shared_ptr<Service> builtIn() {
    static const auto service = std::make_shared<Service>();
    return service;
}

// Its destructor, run by the install that replaces it, reads the slot and installs again: a slot
// that let it go under its mutex would lock that mutex twice.
struct ReentrantService : Service {
    ReentrantService(Installed<Service>& slot, std::shared_ptr<Service>& seen,
                     std::shared_ptr<Service> replacement)
        : mSlot(slot), mSeen(seen), mReplacement(std::move(replacement)) {}
    ~ReentrantService() override {
        mSeen = mSlot.get();
        mSlot.install(mReplacement);
    }

    Installed<Service>& mSlot;
    std::shared_ptr<Service>& mSeen;
    std::shared_ptr<Service> mReplacement;
};

TEST(InstalledTest, GivesTheInstalledObjectOrElseTheBuiltInOne) {
    Installed<Service> slot;
    EXPECT_EQ(slot.get(), nullptr);
    EXPECT_EQ(slot.getOr(builtIn), builtIn());

    const auto installed = std::make_shared<Service>();
    slot.install(installed);
    EXPECT_EQ(slot.get(), installed);
    EXPECT_EQ(slot.getOr(builtIn), installed);

    slot.install(nullptr);
    EXPECT_EQ(slot.getOr(builtIn), builtIn());
    EXPECT_EQ(installed.use_count(), 1);
}

TEST(InstalledTest, TheReplacedObjectIsLetGoWithoutTheLock) {
    Installed<Service> slot;
    std::shared_ptr<Service> seen;
    const auto replacement = std::make_shared<Service>();
    slot.install(std::make_shared<ReentrantService>(slot, seen, replacement));

    const auto next = std::make_shared<Service>();
    slot.install(next);

    // The old object went after the new one was in; its own install, being later, won.
    EXPECT_EQ(seen, next);
    EXPECT_EQ(slot.get(), replacement);
}

TEST(InstalledTest, AnObserverThatReplacesItselfRunsToItsEnd) {
    InstalledObserver<std::function<void(int&)>> slot;
    std::vector<int> heard;
    const std::vector<int> kept = {1, 2, 3};
    slot.install([&slot, &heard, kept](int& value) {
        slot.install({});
        // The captured vector would be gone here if the call held no reference of its own.
        heard = kept;
        value = static_cast<int>(kept.size());
    });

    int value = 0;
    (*slot.get())(value);
    EXPECT_EQ(heard, kept);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(slot.get(), nullptr);
}

TEST(InstalledTest, ReadersBesideAnInstallingThreadSeeOneWholeObject) {
    Installed<Service> slot;
    const std::vector<std::shared_ptr<Service>> objects = {std::make_shared<Service>(),
                                                           std::make_shared<Service>(), nullptr};
    std::atomic<bool> done{false};
    std::atomic<int> strangers{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 4; ++reader) {
        readers.emplace_back([&] {
            while (!done) {
                const auto seen = slot.getOr(builtIn);
                if (seen != objects[0] && seen != objects[1] && seen != builtIn()) {
                    ++strangers;
                }
            }
        });
    }
    for (int round = 0; round < 20000; ++round) {
        slot.install(objects[round % objects.size()]);
    }
    done = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(strangers, 0);
    slot.install(nullptr);
    EXPECT_EQ(objects[0].use_count(), 1);
    EXPECT_EQ(objects[1].use_count(), 1);
}

} // namespace
} // namespace tarn::iface::standin
