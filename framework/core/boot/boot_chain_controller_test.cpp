/*
 * Checks on which frame each boot item is called and on which frame the chain ends. Items note the
 * frames of their calls, and the final action from recordFinal notes the frame of the end, so most
 * expectations are offsets from the starting frame n. Tests build their items through the
 * fixture's item(), start a pass on the owner and then run frames by hand. The later tests cover
 * chains that stop early, passes started from a final action, and completions that come twice or
 * too late.
 */
#include "framework/core/boot/boot_chain_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/lifecycle/bootable_behaviour.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::ConsoleCapture;
using engine::GameObject;
using engine::LogType;

std::int64_t currentFrame() {
    return engine::Time::frameCount();
}

// Has no behaviour of its own; it is the component on which the chain schedules its advances.
class Owner : public engine::Behaviour {
    ENGINE_COMPONENT(, Owner)
};

// A boot item that records the frames of its calls. delay < 0: never completes;
// delay 0: completes inside the call; delay n: completes n frames later.
class Item : public BootableBehaviour {
    ENGINE_COMPONENT(, Item)

  public:
    int bootDelay = 0;
    int completeDelay = 0;
    // Lists rather than single values, so that comparing with a one-element list also proves the
    // item was called just once.
    std::vector<std::int64_t> booted;
    std::vector<std::int64_t> completed;

    void bootstrap(Completion completion) override {
        booted.push_back(currentFrame());
        finish(bootDelay, std::move(completion));
    }
    void bootstrapDidComplete(Completion completion) override {
        completed.push_back(currentFrame());
        finish(completeDelay, std::move(completion));
    }

  private:
    void finish(int delay, Completion completion) {
        if (delay == 0) {
            completion();
        } else if (delay > 0) {
            // Scheduled on the item itself, so the delay does not depend on the chain's owner.
            AnimationHelper::playAfterFrames(this, delay, completion);
        }
    }
};

// An item that implements the contract directly and answers the completion pass with a
// constant.
class PlainItem : public IBootable {
  public:
    // Not an engine object, so the chain holds no handle for it and cannot notice its destruction;
    // the tests keep it alive on the stack until the pass is over.
    explicit PlainItem(bool answer) : answer_(answer) {}
    int bootstraps = 0;
    int didCompletes = 0;
    void bootstrap(Completion completion) override {
        ++bootstraps;
        completion();
    }
    void bootstrapDidComplete(Completion completion) override {
        ++didCompletes;
        completion();
    }
    bool shouldCallBootstrapDidComplete() override { return answer_; }

  private:
    bool answer_;
};

class BootChainControllerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        owner = createObject("BootController")->addComponent<Owner>();
        runFrames(1);
        // Lets the chain's log lines through, as several tests count or compare them.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    }

    // Each call appends to items, so the order of the calls is the order of the chain.
    Item* item(int bootDelay = 0, bool needsCompletion = false, int completeDelay = 0) {
        Item* it = createObject("Item" + std::to_string(items.size()))->addComponent<Item>();
        it->bootDelay = bootDelay;
        it->needsCompletion = needsCompletion;
        it->completeDelay = completeDelay;
        items.push_back(it);
        return it;
    }
    BootChainController::Completion recordFinal() {
        return [this] { finished = frame(); };
    }

    Owner* owner = nullptr;
    BootChainController chain;
    std::vector<IBootable*> items;
    // Stays empty until the final action runs, which is how tests tell a stopped chain from a
    // finished one.
    std::optional<std::int64_t> finished;
};

TEST_F(BootChainControllerTest, ItemsThatCompleteAtOnceRunOnePerFrameAndTheChainEndsOneFrameLater) {
    for (int count : {1, 3, 5}) {
        SCOPED_TRACE(count);
        items.clear();
        finished.reset();
        std::vector<Item*> made;
        for (int i = 0; i < count; ++i) made.push_back(item());
        const std::int64_t n = frame();
        chain.startBootChain(owner, items, recordFinal());
        // Checked before a frame has run: the first item is called inside the starting call.
        EXPECT_EQ(made[0]->booted, std::vector<std::int64_t>{n});
        // Runs past the expected end, so a repeated item call would show up as a second entry.
        // With three items the calls fall on n, n + 1 and n + 2, and the end on n + 3.
        runFrames(count + 2);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(made[i]->booted, std::vector<std::int64_t>{n + i});
        EXPECT_EQ(finished, n + count);
        // A bootstrap pass sets the index back to 0 when it ends.
        EXPECT_EQ(chain.bootIndex, 0);
    }
}

TEST_F(BootChainControllerTest, AnEmptyChainLogsItsTagAndEndsInsideTheCall) {
    for (const char* tag : {"[BOOT]", "[SCENEBOOT]"}) {
        chain.bootID = tag;
        finished.reset();
        ConsoleCapture capture;
        const std::int64_t n = frame();
        chain.startBootChain(owner, {}, recordFinal());
        EXPECT_EQ(finished, n);
        chain.completeBootChain(owner, {}, [] {});
        // One line from each of the two passes; no frame was run in between.
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_EQ(capture.lines()[0].text,
                  std::string("<color=#0099c1>") + tag + " chain is empty</color>");
        EXPECT_EQ(capture.lines()[1].text, capture.lines()[0].text);
    }
}

TEST_F(BootChainControllerTest, AnItemThatTakesTwoFramesDelaysEveryLaterItemByTwo) {
    Item* first = item();
    Item* slow = item(2);
    Item* last = item();
    const std::int64_t n = frame();
    chain.startBootChain(owner, items, recordFinal());
    runFrames(8);
    EXPECT_EQ(first->booted, std::vector<std::int64_t>{n});
    EXPECT_EQ(slow->booted, std::vector<std::int64_t>{n + 1});
    // The slow item is called at n + 1, completes two frames later at n + 3, and the advance costs
    // one more frame, giving n + 4.
    EXPECT_EQ(last->booted, std::vector<std::int64_t>{n + 1 + 2 + 1});
    EXPECT_EQ(finished, n + 5);
}

TEST_F(BootChainControllerTest, CompletionPassCallsOnlyItemsThatAskAndSkippedItemsCostAFrame) {
    Item* a = item(0, false, -1);  // would never complete, but is never asked
    Item* b = item(0, true);
    Item* c = item(0, false);
    const std::int64_t n = frame();
    chain.completeBootChain(owner, items, recordFinal());
    runFrames(5);
    EXPECT_TRUE(a->completed.empty());
    // The first item is passed over at n, but moving on still takes a frame. The last one is
    // passed over at n + 2, so the pass ends at n + 3.
    EXPECT_EQ(b->completed, std::vector<std::int64_t>{n + 1});
    EXPECT_TRUE(c->completed.empty());
    EXPECT_EQ(finished, n + 3);
}

TEST_F(BootChainControllerTest, BaseBootItemCompletesBothPassesAtOnce) {
    auto* skipped = createObject("Skipped")->addComponent<BootableBehaviour>();
    auto* asked = createObject("Asked")->addComponent<BootableBehaviour>();
    asked->needsCompletion = true;
    EXPECT_FALSE(skipped->shouldCallBootstrapDidComplete());
    EXPECT_TRUE(asked->shouldCallBootstrapDidComplete());
    PlainItem plainYes(true), plainNo(false);
    // Mixes engine components with plain objects, and items that want the completion call with
    // items that don't.
    const std::vector<IBootable*> list = {skipped, &plainNo, asked, &plainYes};

    std::int64_t n = frame();
    chain.startBootChain(owner, list, recordFinal());
    runFrames(5);
    EXPECT_EQ(finished, n + 4);
    EXPECT_EQ(plainYes.bootstraps + plainNo.bootstraps, 2);

    // Without this, a completion pass that never ended would leave the first pass's frame in
    // place.
    finished.reset();
    n = frame();
    chain.completeBootChain(owner, list, recordFinal());
    runFrames(5);
    // Four frames again, although only two of the four items are called: the skipped ones use up a
    // frame each.
    EXPECT_EQ(finished, n + 4);
    EXPECT_EQ(plainYes.didCompletes, 1);
    EXPECT_EQ(plainNo.didCompletes, 0);
}

TEST_F(BootChainControllerTest, AnItemThatNeverCompletesStopsTheChainSilently) {
    item();
    item(-1);
    Item* after = item();
    ConsoleCapture capture;
    chain.startBootChain(owner, items, recordFinal());
    runFrames(20);
    EXPECT_TRUE(after->booted.empty());
    EXPECT_FALSE(finished);
    // No warning either, since the chain cannot tell a stuck item from a slow one.
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(BootChainControllerTest, AnInactiveOwnerStopsTheChainWhenAnAdvanceIsDue) {
    item();
    Item* second = item();
    chain.startBootChain(owner, items, recordFinal());
    // The first item has already completed, so its advance is pending on the owner when the owner
    // is switched off.
    owner->gameObject()->setActive(false);
    runFrames(3);
    // Switching the owner back on does not bring the lost advance back.
    owner->gameObject()->setActive(true);
    runFrames(3);
    EXPECT_TRUE(second->booted.empty());
    EXPECT_FALSE(finished);
}

TEST_F(BootChainControllerTest, PassesFollowEachOtherFromTheFinalAction) {
    Item* a = item(0, true);
    Item* b = item(0, true);
    std::optional<std::int64_t> allDone;
    const std::int64_t n = frame();
    // The inner start replaces the stored final action while that action is still running. It also
    // calls the first item at once, so the completion pass begins on n + 2, the frame in which the
    // bootstrap pass ends.
    chain.startBootChain(
        owner, items, [&] { chain.completeBootChain(owner, items, [&] { allDone = frame(); }); });
    runFrames(6);
    EXPECT_EQ(a->booted, std::vector<std::int64_t>{n});
    EXPECT_EQ(b->booted, std::vector<std::int64_t>{n + 1});
    EXPECT_EQ(a->completed, std::vector<std::int64_t>{n + 2});
    EXPECT_EQ(b->completed, std::vector<std::int64_t>{n + 3});
    EXPECT_EQ(allDone, n + 4);
}

// A second call of a completion must not advance the chain twice.
class TwiceItem : public IBootable {
  public:
    // The first call uses up the completion's number and schedules the advance; the second finds
    // the number changed and only logs.
    void bootstrap(Completion completion) override {
        completion();
        completion();
    }
    void bootstrapDidComplete(Completion completion) override { completion(); }
    bool shouldCallBootstrapDidComplete() override { return false; }
};

TEST_F(BootChainControllerTest, ASecondCallOfACompletionIsIgnoredWithAWarning) {
    TwiceItem twice;
    Item* next = item();
    Item* last = item();
    const std::vector<IBootable*> list = {&twice, next, last};
    ConsoleCapture capture;
    const std::int64_t n = frame();
    chain.startBootChain(owner, list, recordFinal());
    runFrames(5);
    // The same frames as for three items that complete once each, so the extra call neither
    // skipped nor repeated an item.
    EXPECT_EQ(next->booted, std::vector<std::int64_t>{n + 1});
    EXPECT_EQ(last->booted, std::vector<std::int64_t>{n + 2});
    EXPECT_EQ(finished, n + 3);
    EXPECT_EQ(capture.count(LogType::Warning), 1u);
}

TEST_F(BootChainControllerTest, ADestroyedItemIsNotCalledAndStopsTheChainWithAWarning) {
    item();
    Item* doomed = item();
    chain.startBootChain(owner, items, recordFinal());
    // The item is destroyed after the start but before its turn on the next frame, while the chain
    // still holds its raw pointer. The warning names it by its position, 1.
    engine::destroyImmediate(doomed->gameObject());
    ConsoleCapture capture;
    runFrames(3);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(
        capture.contains(LogType::Warning, "[BOOT] boot item 1 is missing or was destroyed"));
}

TEST_F(BootChainControllerTest, ACompletionArrivingAfterTheControllerIsGoneDoesNothing) {
    BootChainController::Completion late;
    // Keeps its completion instead of calling it, so the chain is still waiting when the
    // controller is destroyed.
    struct Holder : IBootable {
        Completion* keep;
        explicit Holder(Completion* k) : keep(k) {}
        void bootstrap(Completion c) override { *keep = std::move(c); }
        void bootstrapDidComplete(Completion c) override { c(); }
        bool shouldCallBootstrapDidComplete() override { return false; }
    } holder(&late);
    bool ran = false;
    {
        // Lives only to the end of this block, while the completion it handed out stays in late.
        BootChainController shortLived;
        shortLived.startBootChain(owner, {&holder}, [&] { ran = true; });
    }
    ASSERT_TRUE(late);
    // The weak reference no longer locks, so the callback returns before it uses the controller;
    // the frames run next show that nothing was scheduled.
    late();
    runFrames(2);
    EXPECT_FALSE(ran);
}

}  // namespace
