/*
 * Tests the frame loop through a journal: Recorder components and hooks append a string for each
 * callback, and the tests compare the result with the exact order expected. Most tests use
 * EngineTest, which empties the journal and sets a huge fixed step so that fixed updates stay out
 * unless asked for. Others check the clocks, the pacing arithmetic, real-time waiting and the quit
 * path. Replaced global allocation operators count heap use for one test, and the last test builds
 * its own engines to check construction and teardown.
 */
#include "engine/core/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/time.h"
#include "testing/engine_fixture.h"

// Counts heap allocations while a test asks for it. Sanitizer builds keep their own
// allocator, and the test that needs the count is skipped there.
#if defined(__SANITIZE_ADDRESS__)
#define ARCADE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARCADE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ARCADE_COUNT_ALLOCATIONS
// Reached when neither sanitizer check above has set the macro, so the counting operators below
// are compiled in.
#define ARCADE_COUNT_ALLOCATIONS 1
#endif

namespace {
// Both are atomic because the replaced operator new serves every thread of the process, not just
// the one running the test.
std::atomic<bool> countAllocations{false};
std::atomic<int> allocations{0};
}  // namespace

#if ARCADE_COUNT_ALLOCATIONS
// GCC takes the malloc/free pair behind a replaced operator new/delete for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Relaxed order is enough: the counter guards no other data.
    if (countAllocations.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for running out of memory, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Both forms of delete have to be replaced along with new, since the memory comes from malloc and
// must go back through free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Shared by all tests in the file; a test clears it again after its setup when only later
// callbacks matter.
std::vector<std::string> journal;

// Writes every callback into the journal as "<name>.<callback>".
class Recorder : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Recorder)

  public:
    explicit Recorder(std::string label = "r", bool withRoutine = false)
        : label_(std::move(label)), withRoutine_(withRoutine) {}

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    // The routine begins here rather than in awake(), so its first wait falls inside the frame in
    // which start() runs.
    void start() override {
        note("start");
        if (withRoutine_) startRoutine(loop());
    }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }
    void onApplicationFocus(bool focused) override { note(focused ? "focus" : "blur"); }
    void onApplicationQuit() override { note("quit"); }

    void note(const std::string& what) { journal.push_back(label_ + "." + what); }

  private:
    // Never finishes by itself. Each pass waits for the next frame before its first note, so a
    // routine begun in frame 1 writes nothing until frame 2, then leaves one "routine" and one
    // "endOfFrame" entry per frame.
    engine::Routine loop() {
        for (;;) {
            co_await engine::nextFrame();
            note("routine");
            co_await engine::endOfFrame();
            note("endOfFrame");
        }
    }

    std::string label_;
    bool withRoutine_;
};

class EngineTest : public EngineFixture {
  protected:
    // The base fixture is set up first, and the fixed step is changed afterwards so that its setup
    // can't override the value.
    void SetUp() override {
        EngineFixture::SetUp();
        journal.clear();
        engine::Time::setFixedDeltaTime(1000.0);  // no fixed steps unless a test asks for them
    }
};

TEST_F(EngineTest, FrameRunsItsPhasesInOrder) {
    // One fixed step per frame: frame step and fixed step both 0.02 s.
    harness().setStep(0.02);
    engine::Time::setFixedDeltaTime(0.02);
    engine().addHook(engine::FramePhase::Input, [] { journal.push_back("input"); });
    engine().addHook(engine::FramePhase::PhysicsStep, [] { journal.push_back("physics"); });
    engine().addHook(engine::FramePhase::Render, [] { journal.push_back("render"); });
    // awake() and onEnable() run inside addComponent(), before any frame, which is why the journal
    // already holds two entries.
    createObject("a")->addComponent<Recorder>("a", true);
    EXPECT_THAT(journal, ElementsAre("a.awake", "a.onEnable"));

    journal.clear();
    runFrames(1);
    // There is no "routine" entry yet: start() began the loop in this frame and it is waiting for
    // the next one.
    EXPECT_THAT(journal, ElementsAre("input", "a.start", "a.fixedUpdate", "physics", "a.update",
                                     "a.lateUpdate", "render"));
    journal.clear();
    runFrames(1);
    // Now start() is gone, and the routine resumes between update() and lateUpdate(), then once
    // more after the render hook.
    EXPECT_THAT(journal, ElementsAre("input", "a.fixedUpdate", "physics", "a.update", "a.routine",
                                     "a.lateUpdate", "render", "a.endOfFrame"));
}

TEST_F(EngineTest, StartComesOnceBeforeTheFirstPerFrameCall) {
    runFrames(2);  // some frames have passed
    struct Spawner : engine::Behaviour {
        ENGINE_COMPONENT(Test, Spawner)
      public:
        void update() override {
            if (engine::Time::frameCount() == 3) {
                // Created during update(): start() waits for the next frame's start phase.
                engine::GameObject::create("late")->addComponent<Recorder>("late");
            }
        }
    };
    createObject("spawner")->addComponent<Spawner>();
    // Frame 3 creates the object during its update phase, giving only awake and onEnable. Frame 4
    // then runs its start, update and lateUpdate, so the five entries span two frames.
    runFrames(2);  // frames 3 and 4
    EXPECT_THAT(journal, ElementsAre("late.awake", "late.onEnable", "late.start", "late.update",
                                     "late.lateUpdate"));
    journal.clear();
    runFrames(1);
    EXPECT_THAT(journal, ElementsAre("late.update", "late.lateUpdate"));
}

TEST_F(EngineTest, ComponentEnabledDuringStartPhaseStartsInThatPhase) {
    struct Enabler : engine::Behaviour {
        ENGINE_COMPONENT(Test, Enabler)
      public:
        engine::Ref<Recorder> other;
        void start() override { other->setEnabled(true); }
    };
    auto* o = createObject("o");
    auto* enabler = o->addComponent<Enabler>();
    auto* rec = o->addComponent<Recorder>("rec");
    // Disabled before any frame has run, so its start() is still outstanding when the phase
    // begins.
    rec->setEnabled(false);
    enabler->other = rec;
    journal.clear();
    runFrames(1);
    // The start phase must pick up components that join while it is running. Were it to work from
    // a fixed list, "rec.start" would slip to the next frame.
    EXPECT_THAT(journal, ElementsAre("rec.onEnable", "rec.start", "rec.update", "rec.lateUpdate"));
}

// Covers three ways of leaving and rejoining the per-frame lists: within one gap between frames,
// across a whole frame, and rejoining only to be destroyed. Callback order has to stay a, b, c in
// the first two.
TEST_F(EngineTest, PerFrameCallbacksFollowCreationOrderAcrossReEnabling) {
    auto* o = createObject("o");
    auto* a = o->addComponent<Recorder>("a");
    auto* b = o->addComponent<Recorder>("b");
    auto* c = o->addComponent<Recorder>("c");
    runFrames(1);
    a->setEnabled(false);
    a->setEnabled(true);  // back in its creation place, not at the end
    journal.clear();
    runFrames(1);
    EXPECT_THAT(journal, ElementsAre("a.update", "b.update", "c.update", "a.lateUpdate",
                                     "b.lateUpdate", "c.lateUpdate"));
    // Off for a whole frame (dropped from the lists), then back between frames.
    a->setEnabled(false);
    runFrames(1);
    a->setEnabled(true);
    journal.clear();
    runFrames(1);
    EXPECT_THAT(journal, ElementsAre("a.update", "b.update", "c.update", "a.lateUpdate",
                                     "b.lateUpdate", "c.lateUpdate"));
    // Back, then destroyed before the next frame: it is freed and never called.
    b->setEnabled(false);
    runFrames(1);
    b->setEnabled(true);
    // The component is destroyed while waiting to rejoin the lists. Its own onDisable and
    // onDestroy entries are wiped by the clear below, leaving only what the next frame calls.
    engine::destroyImmediate(b);
    journal.clear();
    runFrames(1);
    EXPECT_THAT(journal, ElementsAre("a.update", "c.update", "a.lateUpdate", "c.lateUpdate"));
    (void)c;
}

// The killer is created first, so its update() runs ahead of both victims in the same pass. Each
// victim has already started but must get neither update() nor lateUpdate() once it is disabled or
// destroyed.
TEST_F(EngineTest, DisabledOrDestroyedMidFrameIsSkippedSafely) {
    struct Killer : engine::Behaviour {
        ENGINE_COMPONENT(Test, Killer)
      public:
        engine::Ref<Recorder> disableMe;
        engine::Ref<engine::GameObject> destroyMe;
        void update() override {
            journal.push_back("killer.update");
            if (disableMe) disableMe->setEnabled(false);
            if (destroyMe) engine::destroyImmediate(destroyMe.get());
        }
    };
    auto* o = createObject("o");
    auto* killer = o->addComponent<Killer>();
    auto* victim1 = o->addComponent<Recorder>("v1");
    auto* other = createObject("other");
    other->addComponent<Recorder>("v2");
    killer->disableMe = victim1;
    killer->destroyMe = other;
    runFrames(1);
    EXPECT_THAT(journal, ElementsAre("v1.awake", "v1.onEnable", "v2.awake", "v2.onEnable",
                                     "v1.start", "v2.start", "killer.update", "v1.onDisable",
                                     "v2.onDisable", "v2.onDestroy"));
    // The reference tests false after its object is destroyed, though nobody reset it.
    EXPECT_FALSE(killer->destroyMe);
}

TEST_F(EngineTest, ClocksAdvanceByTheScaledStep) {
    harness().setStep(0.1);
    runFrames(1);
    EXPECT_EQ(engine::Time::frameCount(), 1);
    EXPECT_NEAR(engine::Time::timeAsDouble(), 0.1, 1e-12);
    engine::Time::setTimeScale(0.5f);
    runFrames(2);
    EXPECT_NEAR(engine::Time::deltaTimeAsDouble(), 0.05, 1e-9);
    EXPECT_NEAR(engine::Time::unscaledDeltaTime(), 0.1, 1e-6);
    // Scaled time is 0.1 from the first frame plus two steps of 0.05, giving 0.2, while unscaled
    // time counts three full steps of 0.1.
    EXPECT_NEAR(engine::Time::timeAsDouble(), 0.2, 1e-9);
    EXPECT_NEAR(engine::Time::unscaledTimeAsDouble(), 0.3, 1e-9);
    EXPECT_NEAR(engine::Time::realtimeSinceStartupAsDouble(), 0.3, 1e-9);  // fixed-step run
    engine::Time::setTimeScale(-1.0f);                                     // refused
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
}

TEST_F(EngineTest, NoFixedStepsAtTimeScaleZero) {
    harness().setStep(0.02);
    engine::Time::setFixedDeltaTime(0.02);
    int fixedSteps = 0;
    engine().addHook(engine::FramePhase::PhysicsStep, [&] { ++fixedSteps; });
    runFrames(5);
    EXPECT_EQ(fixedSteps, 5);
    engine::Time::setTimeScale(0.0f);
    runFrames(5);
    EXPECT_EQ(fixedSteps, 5);
    engine::Time::setTimeScale(2.0f);
    runFrames(1);
    EXPECT_EQ(fixedSteps, 7);  // two fixed steps fit into one doubled frame
}

TEST_F(EngineTest, FixedStepSeesFixedClock) {
    harness().setStep(0.05);
    engine::Time::setFixedDeltaTime(0.02);
    std::vector<double> seen;
    // Inside a fixed step the clock reports the fixed delta of 0.02 instead of the frame's 0.05,
    // and it must switch back once the phase ends.
    engine().addHook(engine::FramePhase::PhysicsStep, [&] {
        EXPECT_TRUE(engine::Time::inFixedTimeStep());
        EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.02f);
        seen.push_back(engine::Time::timeAsDouble());
    });
    runFrames(1);
    // A 0.05 s frame holds two steps of 0.02; the remaining 0.01 is too short for a third.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(engine::Time::inFixedTimeStep());
    EXPECT_NEAR(engine::Time::deltaTime(), 0.05, 1e-6);
}

TEST_F(EngineTest, ApplicationEventsArriveBetweenFramesInOrder) {
    auto* a = createObject("a");
    a->addComponent<Recorder>("a");
    auto* hidden = createObject("hidden");
    hidden->addComponent<Recorder>("hidden");
    // An inactive object gets no application events, so no "hidden" entry may appear in the lists
    // below.
    hidden->setActive(false);
    std::vector<bool> appPauses;
    engine::Application::addPauseListener([&](bool p) { appPauses.push_back(p); });
    runFrames(1);
    journal.clear();

    engine().queuePause(true);
    engine().queueFocus(false);
    EXPECT_TRUE(journal.empty());  // queued, not delivered yet
    runFrames(1);
    // Both events precede the frame's own callbacks and keep the order in which they were queued.
    EXPECT_THAT(journal, ElementsAre("a.pause", "a.blur", "a.update", "a.lateUpdate"));
    EXPECT_THAT(appPauses, ElementsAre(true));

    journal.clear();
    engine().queueQuit();
    // The first step() delivers the quit and returns before its frame, so there is no "a.update";
    // the loop's quit check then prevents the other two calls.
    runFrames(3);  // the quit is delivered, then the loop stops
    EXPECT_THAT(journal, ElementsAre("a.quit"));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(EngineTest, RunUntilStopsWhenThePredicateHolds) {
    // The predicate is false at frames 0 to 6 and holds after the seventh step, far below the
    // limit of 100.
    EXPECT_TRUE(runUntil([] { return engine::Time::frameCount() == 7; }, 100));
    EXPECT_EQ(frame(), 7);
    EXPECT_FALSE(runUntil([] { return false; }, 5));
    // A predicate that never holds uses up its whole limit: 7 + 5 = 12.
    EXPECT_EQ(frame(), 12);
}

TEST_F(EngineTest, RunStepsTheFramesAskedForThenTakesTheQuitPath) {
    createObject("a")->addComponent<Recorder>("a");
    EXPECT_EQ(engine().run(4), 4);
    EXPECT_EQ(frame(), 4);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.update"), 4);
    EXPECT_EQ(journal.back(), "a.quit");
    EXPECT_TRUE(engine().quitRequested());
    // The delivered quit is remembered, so a second run() neither steps a frame nor sends the
    // event again.
    EXPECT_EQ(engine().run(4), 0);  // no frame after the quit
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.quit"), 1);
}

TEST_F(EngineTest, RunWithoutALimitEndsAtTheApplicationsQuit) {
    struct Quitter : engine::Behaviour {
        ENGINE_COMPONENT(Test, Quitter)
      public:
        void update() override {
            if (engine::Time::frameCount() == 3) engine::Application::quit();
        }
    };
    createObject("q")->addComponent<Quitter>();
    createObject("a")->addComponent<Recorder>("a");
    // The quit is asked for during frame 3, which still completes and counts; the loop stops
    // before a fourth, and run() delivers the event afterwards.
    EXPECT_EQ(engine().run(0), 3);
    EXPECT_EQ(journal.back(), "a.quit");
}

// Each row sets all four inputs, so no case depends on what the previous one left behind.
TEST_F(EngineTest, FramePeriodFollowsTheTargetFrameRateAndVerticalSync) {
    struct Case {
        double fixedStep;
        int targetFrameRate;
        int vSyncCount;
        bool presentationPaces;
        double period;
    };
    const Case cases[] = {
        {1.0 / 60.0, 30, 0, false, 0.0},  // fixed steps run back to back
        {0.0, -1, 0, false, 1.0 / 60.0},  // real time: 60 frames a second unless set
        {0.0, 30, 0, false, 1.0 / 30.0},
        {0.0, 30, 0, true, 1.0 / 30.0},   // without vertical sync presenting does not wait
        {0.0, 30, 1, false, 1.0 / 60.0},  // vertical sync wins over the frame rate
        {0.0, 60, 2, false, 1.0 / 30.0},
        {0.0, 60, 2, true, 0.0},  // the presentation waits for the display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixedStep << " " << c.targetFrameRate << " "
                                        << c.vSyncCount << " " << c.presentationPaces);
        // A positive fixed step overrides every other setting, and 0 switches to the real-time
        // rules that the remaining rows exercise.
        engine().setFixedUnscaledStep(c.fixedStep);
        engine::Time::setTargetFrameRate(c.targetFrameRate);
        engine::Time::setVSyncCount(c.vSyncCount);
        engine().setPresentationPacesFrames(c.presentationPaces);
        EXPECT_DOUBLE_EQ(engine().framePeriod(), c.period);
    }
}

TEST_F(EngineTest, RealTimeFramesWaitForTheirTurnAndStepByTheRealClock) {
    engine().setFixedUnscaledStep(0.0);
    engine::Time::setTargetFrameRate(25);  // 40 ms a frame
    // This frame sets the starting point of the schedule. Without it the first of the five timed
    // frames would have no predecessor and would not wait.
    runFrames(1);
    const double clockBefore = engine::Time::unscaledTimeAsDouble();
    const auto before = std::chrono::steady_clock::now();
    runFrames(5);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    // Lower bounds only: a loaded machine makes frames later, never earlier.
    EXPECT_GE(elapsed, 5 * 0.040 - 0.002);
    EXPECT_GE(engine::Time::unscaledTimeAsDouble() - clockBefore, 5 * 0.040 - 0.002);
    // A single frame's step may be shorter (the schedule keeps its beat after a late frame).
    EXPECT_GT(engine::Time::unscaledDeltaTime(), 0.0f);
}

TEST_F(EngineTest, SteadyFramesDoNotAllocate) {
    if (!ARCADE_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under the sanitizers";
    struct Busy : engine::Behaviour {
        ENGINE_COMPONENT(Test, Busy)
      public:
        int n = 0;
        void update() override { ++n; }
        void lateUpdate() override { ++n; }
        // Each object keeps a routine alternating between a frame wait and a timed wait, so
        // resuming and rescheduling are part of what is measured.
        void start() override { startRoutine(loop()); }
        engine::Routine loop() {
            for (;;) {
                co_await engine::nextFrame();
                ++n;
                co_await engine::waitSeconds(0.05);
            }
        }
    };
    for (int i = 0; i < 500; ++i) createObject("busy")->addComponent<Busy>();
    // Warm-up frames let start() run and the routines begin, so the one-time allocations of
    // getting going are not counted.
    runFrames(3);
    allocations = 0;
    // Counting is switched on only around the measured frames, which keeps the setup and the
    // assertion's own allocations out of the total.
    countAllocations = true;
    runFrames(30);
    countAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
}

// Works without the fixture because the engine built here has to be the current one, and only one
// can be. Leaving the inner scope destroys the inert engine first, which must not disturb the
// other, and then the real one, whose teardown is checked from outside.
TEST(EngineLifetime, DestroyingTheEngineRunsDisableAndDestroyAndResetsState) {
    journal.clear();
    {
        engine::Engine e;
        EXPECT_EQ(engine::Engine::current(), &e);
        engine::Engine second;  // refused: stays inert
        EXPECT_EQ(engine::Engine::current(), &e);
        e.sceneManager().createScene("s")->createObject("a")->addComponent<Recorder>("a");
        e.runFrames(3);
        EXPECT_EQ(engine::Time::frameCount(), 3);
        journal.clear();
    }
    EXPECT_THAT(journal, ElementsAre("a.onDisable", "a.onDestroy"));
    EXPECT_EQ(engine::Engine::current(), nullptr);
    EXPECT_EQ(engine::Time::frameCount(), 0);
    EXPECT_EQ(engine::Object::liveCount(), 0u);
}

}  // namespace
