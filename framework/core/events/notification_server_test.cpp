/*
 * Exercises the notification bus through its public calls: observers register an owner, a name and
 * callbacks, a post runs the matching ones, and the tests compare what ran. Callbacks append
 * labels to a list in the fixture, so one comparison covers both who was called and in which
 * order. Several tests change registrations or destroy an owner from inside a running callback,
 * where delivery order and object lifetime meet. Console output is captured where a refusal, a
 * silence or a dump is expected.
 */
#include "framework/core/events/notification_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::ConsoleCapture;
using engine::GameObject;
using engine::LogType;
using engine::Value;

class NotificationServerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // ZDebug starts silent, and some tests count captured console lines, so the level must be
        // opened here or the expected errors would be missing.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    }

    static NotificationServer& bus() { return NotificationServer::instance(); }
    GameObject* object(const std::string& name) { return createObject(name); }

    std::vector<std::string> calls;
};

TEST_F(NotificationServerTest, SecondRegistrationOfOwnerAndNameIsRefusedWhateverTheCase) {
    GameObject* coins = object("Coins");
    ConsoleCapture capture;
    bus().addObserver(coins, "CoinCountChanged", [this] { calls.push_back("first"); });
    bus().addObserver(coins, "coincountchanged", [this] { calls.push_back("second"); });

    // ASSERT stops the test here on a wrong count, because back() on an empty list would be
    // undefined.
    ASSERT_EQ(capture.count(LogType::Error), 1u);
    // The message carries the spelling of the refused call, not that of the existing registration.
    EXPECT_EQ(capture.lines().back().text,
              "[NotificationServer] Notification already exists: Coins coincountchanged");
    EXPECT_TRUE(bus().observerExists(coins, "COINCOUNTCHANGED"));
    bus().postNotification("CoinCountChanged");
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

// One registration can hold both kinds of callback, and each post runs the pair together: 7 gives
// its payload and simple entries before 8 gives any.
TEST_F(NotificationServerTest, PayloadCallbackRunsBeforeTheSimpleOneOncePerPost) {
    GameObject* owner = object("Owner");
    bus().addObserver(
        owner, "Score",
        [this](const Value& v) { calls.push_back("payload " + std::to_string(v.as<int>())); },
        [this] { calls.push_back("simple"); });
    bus().postNotification("score", Value(7));
    bus().postNotification("SCORE", Value(8));
    EXPECT_EQ(calls, (std::vector<std::string>{"payload 7", "simple", "payload 8", "simple"}));
}

TEST_F(NotificationServerTest, PostWithoutPayloadHandsNone) {
    GameObject* owner = object("Owner");
    // Starts false so that a callback that is not called at all fails the test as well.
    bool gotNone = false;
    bus().addObserver(owner, "Ping", [&](const Value& v) { gotNone = v.isNone(); });
    bus().postNotification("Ping");
    EXPECT_TRUE(gotNone);
}

TEST_F(NotificationServerTest, DeliveryWalksACopyOfTheListInRegistrationOrder) {
    GameObject* a = object("A");
    GameObject* b = object("B");
    GameObject* c = object("C");
    GameObject* late = object("Late");
    bus().addObserver(a, "tick", [&] { calls.push_back("A"); });
    bus().addObserver(b, "tick", [&] {
        calls.push_back("B");
        // Removes an observer that the running post has still to reach; on the second post this
        // call matches nothing.
        bus().removeObserver(c, "TICK");
        // B runs on both posts, so without this check the second run would register Late again and
        // be refused as a duplicate.
        if (!bus().observerExists(late, "tick"))
            bus().addObserver(late, "tick", [&] { calls.push_back("Late"); });
    });
    bus().addObserver(c, "tick", [&] { calls.push_back("C"); });

    // C, removed by B during the post, is still called by it; Late, added during it, is not.
    bus().postNotification("tick");
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "C"}));
    calls.clear();
    bus().postNotification("tick");
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "Late"}));
}

// A post made inside a callback runs to its end before that callback returns. If posts were queued
// instead, outer B would come ahead of inner B.
TEST_F(NotificationServerTest, NestedPostCompletesBeforeTheOuterOneContinues) {
    GameObject* a = object("A");
    GameObject* b = object("B");
    GameObject* c = object("C");
    bus().addObserver(a, "outer", [&] {
        calls.push_back("outer A");
        bus().postNotification("inner");
    });
    bus().addObserver(b, "outer", [&] { calls.push_back("outer B"); });
    bus().addObserver(b, "inner", [&] { calls.push_back("inner B"); });
    bus().addObserver(c, "inner", [&] { calls.push_back("inner C"); });
    bus().postNotification("outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer A", "inner B", "inner C", "outer B"}));
}

TEST_F(NotificationServerTest, RemovalsThatMatchNothingChangeNothingAndAnEmptyListIsQuiet) {
    GameObject* a = object("A");
    GameObject* stranger = object("Stranger");
    bus().addObserver(a, "tick", [&] { calls.push_back("A"); });
    // Right owner with an unknown name, then a known name with the wrong owner: both parts must
    // match for a removal.
    bus().removeObserver(a, "never registered");
    bus().removeObserver(stranger, "tick");
    EXPECT_FALSE(bus().observerExists(a, "never registered"));
    bus().postNotification("tick");
    EXPECT_EQ(calls, std::vector<std::string>{"A"});

    bus().removeObserver(a, "Tick");
    ConsoleCapture capture;
    bus().postNotification("tick");
    bus().postNotification("nobody listens");
    EXPECT_EQ(calls, std::vector<std::string>{"A"});
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(bus().observerCount("tick"), 0u);
}

TEST_F(NotificationServerTest, ARegistrationWithNeitherCallbackIsAcceptedAndDoesNothing) {
    GameObject* a = object("A");
    bus().addObserver(a, "quiet", NotificationServer::Action{}, NotificationServer::SimpleAction{});
    EXPECT_TRUE(bus().observerExists(a, "quiet"));
    // No expectation follows: the test passes if the post gets past the two empty callbacks
    // without throwing or crashing.
    bus().postNotification("quiet", Value(1));
}

// A destroyed owner is never called: not by a delivery already under way, not by later
// posts, and its registrations are gone.
TEST_F(NotificationServerTest, DestroyedOwnersAreNeverCalledAndTheirRegistrationsEnd) {
    GameObject* killer = object("Killer");
    GameObject* victim = object("Victim");
    bus().addObserver(killer, "hit", [&] {
        calls.push_back("Killer");
        // The victim is next in the list being delivered, so its liveness has to be checked at its
        // turn and not only when the post starts.
        engine::destroyImmediate(victim);
    });
    bus().addObserver(
        victim, "hit", [&](const Value&) { calls.push_back("Victim payload"); },
        [&] { calls.push_back("Victim simple"); });
    // A second name shows that the victim's registrations end there too, not just under the name
    // being posted.
    bus().addObserver(victim, "other", [&] { calls.push_back("Victim other"); });

    bus().postNotification("hit");
    EXPECT_EQ(calls, std::vector<std::string>{"Killer"});
    bus().postNotification("other");
    EXPECT_EQ(calls, std::vector<std::string>{"Killer"});
    EXPECT_EQ(bus().observerCount("hit"), 1u);
    EXPECT_EQ(bus().observerCount("other"), 0u);
}

// The owner must be checked again between its two callbacks, since the first can destroy it.
TEST_F(NotificationServerTest, AnOwnerDestroyedByItsOwnPayloadCallbackMissesItsSimpleCallback) {
    GameObject* owner = object("Owner");
    bus().addObserver(
        owner, "boom",
        [&](const Value&) {
            calls.push_back("payload");
            engine::destroyImmediate(owner);
        },
        [&] { calls.push_back("simple"); });
    bus().postNotification("boom");
    EXPECT_EQ(calls, std::vector<std::string>{"payload"});
}

TEST_F(NotificationServerTest, OwnerDestroyedAtTheEndOfAFrameCanBeReplacedUnderTheSameName) {
    GameObject* first = object("Panel");
    bus().addObserver(first, "LanguageDidUpdateNotification", [&] { calls.push_back("first"); });
    engine::destroy(first);
    // Destruction by destroy() waits for the end of the frame, so a frame has to run before the
    // name is used again.
    runFrames(1);

    GameObject* second = object("Panel");
    ConsoleCapture capture;
    bus().addObserver(second, "LanguageDidUpdateNotification", [&] { calls.push_back("second"); });
    EXPECT_EQ(capture.count(LogType::Error), 0u);
    bus().postNotification("LanguageDidUpdateNotification");
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

// Clearing removes registrations but not the list already being walked, so B still runs. This
// differs from destroying an owner, which also stops a delivery under way.
TEST_F(NotificationServerTest, ClearingEverythingDuringADeliveryFinishesThatDelivery) {
    GameObject* a = object("A");
    GameObject* b = object("B");
    bus().addObserver(a, "reset", [&] {
        calls.push_back("A");
        bus().clearAllNotifications();
    });
    bus().addObserver(b, "reset", [&] { calls.push_back("B"); });
    bus().postNotification("reset");
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
    calls.clear();
    bus().postNotification("reset");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(bus().observerExists(a, "reset"));
}

TEST_F(NotificationServerTest, RegistrationWithoutAnOwnerIsRefusedWithAnError) {
    ConsoleCapture capture;
    bus().addObserver(nullptr, "tick", [&] { calls.push_back("orphan"); });
    EXPECT_EQ(capture.count(LogType::Error), 1u);
    bus().postNotification("tick");
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationServerTest, DumpLogsOneLinePerRegistrationInPink) {
    bus().addObserver(object("A"), "CoinCountChanged", [] {});
    bus().addObserver(object("B"), "coincountchanged", [] {});
    ConsoleCapture capture;
    // The dump matches names without regard to case and prints the spelling it was asked for; the
    // unknown name adds no line, which leaves two.
    bus().dumpListForNotification("COINCountChanged");
    bus().dumpListForNotification("unknown");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text, "<color=#ff80fb>############### A COINCountChanged</color>");
    EXPECT_EQ(capture.lines()[1].text, "<color=#ff80fb>############### B COINCountChanged</color>");
}

}  // namespace
