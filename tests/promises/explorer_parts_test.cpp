// The explorer's parts that hold no module: the store that keeps every reached state's key once,
// and the comparison by which the key check tells two continuations apart.
#include <KeyStore.h>
#include <Outcome.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarn::calls::ErrorSet;
using tarn::calls::Outbound;
using tarn::explorer::comparableCalls;
using tarn::explorer::differenceOf;
using tarn::explorer::KeyStore;
using tarn::explorer::Outcome;
namespace call = tarn::calls::call;

// Enough keys to grow the table many times and long enough to fill several blocks, with keys
// that share their beginnings and differ in one byte.
TEST(KeyStore, KeepsEachKeyOnceUnderItsFirstIdThroughEveryGrowth) {
    KeyStore store;
    // Every key starts with these 400 bytes and then its index in decimal, so a comparison that
    // stops early would take two keys for one.
    const std::string padding(400, 'k');
    const auto keyOf = [&padding](int index) { return padding + std::to_string(index); };
    constexpr int keys = 20000;
    for (int index = 0; index < keys; ++index) {
        const auto [id, isNew] = store.insert(keyOf(index));
        // ASSERT rather than EXPECT ends the test at the first wrong key, so a broken store does
        // not print thousands of failures.
        ASSERT_TRUE(isNew) << index;
        ASSERT_EQ(id, static_cast<KeyStore::Id>(index));
    }
    // The second pass runs once the table has its final size: a key misplaced while growing would
    // come back as new or under another id.
    for (int index = 0; index < keys; ++index) {
        const auto [id, isNew] = store.insert(keyOf(index));
        ASSERT_FALSE(isNew) << index;
        ASSERT_EQ(id, static_cast<KeyStore::Id>(index));
        ASSERT_EQ(store.find(keyOf(index)), id);
    }
    EXPECT_EQ(store.size(), static_cast<std::size_t>(keys));
    EXPECT_FALSE(store.find(keyOf(keys)).has_value());
    // The padding alone is a proper prefix of every stored key but was never inserted, so a match
    // has to take the length into account.
    EXPECT_FALSE(store.find(padding).has_value());
    // A lower bound only: 20000 keys of 400 shared bytes make 8,000,000, and the digits come on
    // top.
    EXPECT_GE(store.bytes(), keys * padding.size());
}

TEST(KeyStore, TellsTheEmptyKeyFromNone) {
    KeyStore store;
    EXPECT_FALSE(store.find("").has_value());
    EXPECT_TRUE(store.insert("").second);
    // The empty key gets id 0 like any first key, so absence has to show as an empty optional and
    // not as a zero id.
    EXPECT_EQ(store.find(""), KeyStore::Id{0});
}

struct CallsCase {
    const char* name;
    std::vector<Outbound> a;
    std::vector<Outbound> b;
    bool alike;
};

// Only the subscriber and the codes vary between reports, so a case that differs does so through
// one of these. The codes are taken by value because the loop moves them out.
Outbound reportOf(int subscriber, std::vector<std::string> codes) {
    std::vector<tarn::calls::ReportedError> errors;
    for (std::string& code : codes) {
        errors.push_back({2, std::move(code), "/controller"});
    }
    return call::report(ErrorSet::Primary, subscriber, std::move(errors));
}

TEST(KeyCheckCalls, AreComparedAsTheKeyTellsStatesApart) {
    const Outbound reboot = call::requestSystemState(9);
    const Outbound standby = call::requestSystemState(5);
    const Outbound heard = call::notifySystemState(9);
    // Repeats fold only when adjacent: reboot, reboot equals reboot, but reboot, standby, reboot
    // does not equal reboot, standby. Order counts within one party's calls and not between the
    // controller's and the client's.
    const std::vector<CallsCase> cases{
        {"a request held twice is the request once", {reboot, reboot}, {reboot}, true},
        {"each party in its own order", {reboot, heard}, {heard, reboot}, true},
        {"a repeat apart from its twin counts", {reboot, standby, reboot}, {reboot, standby}, false},
        {"another value", {reboot}, {standby}, false},
        {"a call more", {reboot}, {reboot, heard}, false},
        {"a report by every subscriber, its errors as a set",
         {reportOf(1, {"42", "42"}), reportOf(2, {"42", "42"})},
         {reportOf(0, {"42"})},
         true},
        {"a report of other errors", {reportOf(0, {"42"})}, {reportOf(0, {"43"})}, false},
    };
    for (const CallsCase& c : cases) {
        // Comparing the equality with the expected flag tests both directions, so folding too much
        // fails as surely as folding too little.
        EXPECT_EQ(comparableCalls(c.a) == comparableCalls(c.b), c.alike) << c.name;
    }
}

TEST(KeyCheckOutcome, NamesTheFirstDifference) {
    const Outcome base{{"< controller requestSystemState(SystemStateReboot)"}, "", "key"};
    // Changes pile up on this copy from the lowest precedence to the highest: key, verdict, calls.
    // Each expectation thus also shows that the newest difference hides the earlier ones.
    Outcome other = base;
    EXPECT_EQ(differenceOf(base, other), "");
    other.key = "another key";
    EXPECT_EQ(differenceOf(base, other), "the next keys differ: key against another key");
    other.verdict = "promise 1 broken";
    EXPECT_EQ(differenceOf(base, other), "the verdicts differ: holds against promise 1 broken");
    other.calls.clear();
    EXPECT_EQ(differenceOf(base, other),
              "the calls differ: < controller requestSystemState(SystemStateReboot) against none");
}

} // namespace
