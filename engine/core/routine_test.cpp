/*
 * Runs small coroutines on host components and checks the frame in which their steps happen. Test
 * code and routines write a frame number and a label into one shared list, and most tests compare
 * that list with an exact expected order, so a step that comes too early, too late or twice makes
 * them fail. A routine runs its first part inside startRoutine; after that runFrames moves the
 * clock and lets it resume. Frame numbers in the expectations follow from how many frames a test
 * ran before starting its routine. The list is emptied before a test begins, and loops over cases
 * empty it again or count with a local variable.
 */
#include "engine/core/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/console.h"
#include "engine/core/time.h"
#include "testing/engine_fixture.h"

namespace {

using engine::Routine;
using engine::RoutineHandle;
using ::testing::ElementsAre;

// Where in the frame something happened: frame number and phase.
struct Mark {
    std::int64_t frame;
    std::string what;
    // ElementsAre needs this equality; both the frame and the text must match.
    friend bool operator==(const Mark&, const Mark&) = default;
    // Used by the test library when a comparison fails, so a mark reads like 2:r.step.
    friend std::ostream& operator<<(std::ostream& os, const Mark& m) {
        return os << m.frame << ":" << m.what;
    }
};

// Global so that free coroutines and callbacks, which have no access to the fixture, can write to
// it.
std::vector<Mark> marks;
void mark(std::string what) {
    marks.push_back({engine::Time::frameCount(), std::move(what)});
}

// Hosts routines and marks its per-frame callbacks when asked to.
class Host : public engine::Behaviour {
    ENGINE_COMPONENT(Test, Host)
    ENGINE_MESSAGES(Behaviour, ENGINE_MESSAGE(ping))

  public:
    // Off by default, so that expectations in the other tests hold routine marks alone.
    bool markFrames = false;
    std::function<void(Host&)> onUpdate;
    void update() override {
        if (markFrames) mark("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override {
        if (markFrames) mark("lateUpdate");
    }
    // The target of the invoke test, found there by the name listed in ENGINE_MESSAGES.
    void ping() { mark("ping"); }
};

class RoutineTest : public EngineFixture {
  protected:
    void SetUp() override {
        // The base goes first because createObject comes from it.
        EngineFixture::SetUp();
        marks.clear();
        host = createObject("host")->addComponent<Host>();
    }
    // Belongs to its game object; a test that destroys that object must not use this pointer
    // afterwards.
    Host* host = nullptr;
};

// Leaves one begin mark and n step marks. The label is taken by value because a coroutine keeps
// its parameters across waits; a reference to the caller's temporary string would dangle after the
// first one. With n = 0 it ends without waiting at all.
Routine steps(std::string label, int n) {
    mark(label + ".begin");
    for (int i = 0; i < n; ++i) {
        co_await engine::nextFrame();
        mark(label + ".step");
    }
}

TEST_F(RoutineTest, FirstStepRunsInsideStartAndLaterStepsInTheRoutinePhase) {
    // Moves the clock to frame 1 while markFrames is still off, so this frame leaves no marks.
    runFrames(1);
    host->markFrames = true;
    RoutineHandle h = host->startRoutine(steps("r", 2));
    EXPECT_THAT(marks, ElementsAre(Mark{1, "r.begin"}));
    EXPECT_TRUE(h.isRunning());
    runFrames(2);
    // In frames 2 and 3 the step falls between update and lateUpdate. The second step ends the
    // loop, so the routine is over within frame 3 and its host counts none.
    EXPECT_THAT(marks, ElementsAre(Mark{1, "r.begin"}, Mark{2, "update"}, Mark{2, "r.step"},
                                   Mark{2, "lateUpdate"}, Mark{3, "update"}, Mark{3, "r.step"},
                                   Mark{3, "lateUpdate"}));
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(host->routineCount(), 0u);
}

TEST_F(RoutineTest, StartedDuringUpdateResumesNextFrame) {
    host->onUpdate = [](Host& h) {
        // The frame check makes update start one routine, not one in each frame. The start comes
        // before frame 2's routine phase, yet the first resume has to wait for frame 3.
        if (engine::Time::frameCount() == 2) h.startRoutine(steps("u", 1));
    };
    runFrames(3);
    EXPECT_THAT(marks, ElementsAre(Mark{2, "u.begin"}, Mark{3, "u.step"}));
}

TEST_F(RoutineTest, StartedDuringTheRoutineStepResumesNoEarlierThanNextFrame) {
    Host* other = createObject("other")->addComponent<Host>();
    // A coroutine lambda reads its captures from the closure object, not from the coroutine frame,
    // so the closure must outlive the waits. That is why the callable itself goes to makeRoutine
    // instead of being called here.
    host->startRoutine(engine::makeRoutine([other]() -> Routine {
        co_await engine::nextFrame();
        mark("outer");
        other->startRoutine(steps("inner", 2));
    }));
    runFrames(4);
    EXPECT_THAT(marks, ElementsAre(Mark{1, "outer"}, Mark{1, "inner.begin"}, Mark{2, "inner.step"},
                                   Mark{3, "inner.step"}));
}

TEST_F(RoutineTest, ResumesAtMostOncePerFrame) {
    int count = 0;
    host->startRoutine(engine::makeRoutine([&count]() -> Routine {
        for (;;) {
            co_await engine::waitFrames(0);  // does not wait
            co_await engine::waitUntil([] { return true; });
            co_await engine::nextFrame();
            ++count;
        }
    }));
    runFrames(10);
    // Fewer than 10 would mean that one of the two waits already satisfied cost a frame; more than
    // 10 would mean that nextFrame came back within the same frame.
    EXPECT_EQ(count, 10);
}

TEST_F(RoutineTest, WaitsEndOnTheFrameTheyAskFor) {
    struct Case {
        const char* name;
        // A factory, called only when its case starts, so that a case can read the clock at that
        // moment.
        std::function<Routine()> make;
        std::int64_t expectedFrame;  // the routine is started between frames 0 and 1
    };
    const std::vector<Case> cases = {
        {"nextFrame",
         [] {
             return engine::makeRoutine([]() -> Routine {
                 co_await engine::nextFrame();
                 mark("done");
             });
         },
         1},
        {"waitFrames(5)",
         [] {
             return engine::makeRoutine([]() -> Routine {
                 co_await engine::waitFrames(5);
                 mark("done");
             });
         },
         5},
        {"waitSeconds(0.5)",
         [] {
             return engine::makeRoutine([]() -> Routine {
                 // 30 frames for half a second: the fixture advances the clock by 1/60 second a
                 // frame.
                 co_await engine::waitSeconds(0.5);
                 mark("done");
             });
         },
         30},
        {"waitSeconds(0.1f)",
         [] {
             return engine::makeRoutine([]() -> Routine {
                 // As a float, 0.1 is about 1.5e-9 larger than six frames of 1/60 second. Frame 6
                 // is expected all the same, so the wait must compare with a small tolerance; an
                 // exact comparison could slip to frame 7.
                 co_await engine::waitSeconds(0.1f);
                 mark("done");
             });
         },
         6},
        {"waitSeconds(0)",
         [] {
             return engine::makeRoutine([]() -> Routine {
                 // Zero seconds still waits for the next frame, unlike waitFrames(0), which goes
                 // straight on.
                 co_await engine::waitSeconds(0);
                 mark("done");
             });
         },
         1},
        {"waitRealSeconds(0.25)",
         [] {
             return engine::makeRoutine([]() -> Routine {
                 co_await engine::waitRealSeconds(0.25);
                 mark("done");
             });
         },
         15},
        {"waitUntil(4 frames on)",
         [] {
             // Read when this case starts. As the seventh case it begins at frame 240, so the
             // condition first holds at 244.
             const std::int64_t from = engine::Time::frameCount();
             return engine::makeRoutine([from]() -> Routine {
                 co_await engine::waitUntil(
                     [from] { return engine::Time::frameCount() >= from + 4; });
                 mark("done");
             });
         },
         4},
        {"endOfFrame",
         [] {
             return engine::makeRoutine([]() -> Routine {
                 co_await engine::endOfFrame();
                 mark("done");
             });
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        Host* h = createObject(c.name)->addComponent<Host>();
        const std::int64_t startFrame = frame();
        h->startRoutine(c.make());
        runFrames(40);
        // The 40 frames outlast the longest wait of 30, so a single mark shows that the routine
        // resumed and did so once. A failed assert also keeps marks[0] from being read on an empty
        // list.
        ASSERT_EQ(marks.size(), 1u);
        // The clock runs on from case to case, so the difference counts. The second case starts at
        // frame 40 and marks 45, which gives 5.
        EXPECT_EQ(marks[0].frame - startFrame, c.expectedFrame);
    }
}

TEST_F(RoutineTest, ScaledWaitsStandStillAtTimeScaleZeroFrameWaitsDoNot) {
    host->startRoutine(engine::makeRoutine([]() -> Routine {
        co_await engine::waitSeconds(0.1);
        mark("scaled");
    }));
    host->startRoutine(engine::makeRoutine([]() -> Routine {
        co_await engine::waitFrames(3);
        mark("frames");
    }));
    host->startRoutine(engine::makeRoutine([]() -> Routine {
        co_await engine::waitRealSeconds(0.1);
        mark("real");
    }));
    engine::Time::setTimeScale(0.0f);
    runFrames(60);
    EXPECT_THAT(marks, ElementsAre(Mark{3, "frames"}, Mark{6, "real"}));
    engine::Time::setTimeScale(1.0f);
    runFrames(6);
    // The scaled wait made no progress in the 60 frames at scale 0, so its full 0.1 seconds, six
    // frames, remain: 60 + 6 = 66.
    EXPECT_THAT(marks, ElementsAre(Mark{3, "frames"}, Mark{6, "real"}, Mark{66, "scaled"}));
}

TEST_F(RoutineTest, EndsOnDestroyAndDeactivationButNotOnDisable) {
    struct Case {
        const char* name;
        std::function<void(Host*)> act;
        bool keepsRunning;
        int stepsAfter;  // of the three frames that follow
    };
    const std::vector<Case> cases = {
        {"disable the host", [](Host* h) { h->setEnabled(false); }, true, 3},
        {"deactivate the object", [](Host* h) { h->gameObject()->setActive(false); }, false, 0},
        {"deactivate a parent",
         [](Host* h) { h->transform()->parent()->gameObject()->setActive(false); }, false, 0},
        // Destroyed at the end of the next frame, after that frame's routine step.
        {"destroy the host", [](Host* h) { engine::destroy(h); }, false, 1},
        {"destroy the object at once", [](Host* h) { engine::destroyImmediate(h->gameObject()); },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        auto* parent = createObject("parent");
        Host* h = createObject("child", parent)->addComponent<Host>();
        // Turns false once the host is destroyed, so the check below can tell whether h may still
        // be used.
        engine::Ref<Host> alive = h;
        RoutineHandle r = h->startRoutine(engine::makeRoutine([&steps]() -> Routine {
            for (;;) {
                co_await engine::nextFrame();
                ++steps;
            }
        }));
        runFrames(2);
        ASSERT_EQ(steps, 2);
        c.act(h);
        runFrames(3);
        // Two steps came before the act. Disabling gives 2 + 3 = 5, deactivating stays at 2, and
        // the deferred destroy lets one more through for 3.
        EXPECT_EQ(steps, 2 + c.stepsAfter);
        EXPECT_EQ(r.isRunning(), c.keepsRunning);
        if (!c.keepsRunning && alive) {
            // Reactivating does not bring an ended routine back.
            h->gameObject()->setActive(true);
            // A case may have switched off the child or the parent, so both are switched on again.
            parent->setActive(true);
            runFrames(2);
            EXPECT_EQ(steps, 2);
        }
        // Also ends the routine that survives disabling. It holds a reference to steps, which goes
        // out of scope here, and would otherwise write to it during the next case.
        engine::destroyImmediate(parent);
    }
}

TEST_F(RoutineTest, InactiveHostCannotStartARoutine) {
    engine::ConsoleCapture console;
    bool ran = false;
    host->gameObject()->setActive(false);
    RoutineHandle h = host->startRoutine(engine::makeRoutine([&ran]() -> Routine {
        ran = true;
        co_return;
    }));
    // The refused start returns an empty handle, and the body never runs, not even its first part.
    EXPECT_TRUE(h.isNone());
    EXPECT_FALSE(h.isRunning());
    runFrames(2);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(console.contains(engine::LogType::Warning, "'host' is inactive"));

    // A disabled host on an active object can.
    host->gameObject()->setActive(true);
    host->setEnabled(false);
    host->startRoutine(engine::makeRoutine([&ran]() -> Routine {
        ran = true;
        co_return;
    }));
    // True without running a frame, because the first part runs inside startRoutine.
    EXPECT_TRUE(ran);
}

TEST_F(RoutineTest, StopRoutineAndStopAllEndThemForGood) {
    RoutineHandle a = host->startRoutine(steps("a", 5));
    RoutineHandle b = host->startRoutine(steps("b", 5));
    RoutineHandle c = host->startRoutine(steps("c", 5));
    EXPECT_EQ(host->routineCount(), 3u);
    runFrames(1);
    host->stopRoutine(b);
    runFrames(1);
    EXPECT_THAT(marks, ElementsAre(Mark{0, "a.begin"}, Mark{0, "b.begin"}, Mark{0, "c.begin"},
                                   Mark{1, "a.step"}, Mark{1, "b.step"}, Mark{1, "c.step"},
                                   Mark{2, "a.step"}, Mark{2, "c.step"}));
    EXPECT_FALSE(b.isRunning());
    host->stopRoutine(b);                // already ended: ignored
    host->stopRoutine(RoutineHandle());  // none: ignored
    host->stopAllRoutines();
    EXPECT_FALSE(a.isRunning());
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(host->routineCount(), 0u);
    runFrames(2);
    // Three begins, three steps in frame 1 and two in frame 2 make 8; nothing was added after
    // stopAllRoutines.
    EXPECT_EQ(marks.size(), 8u);
}

TEST_F(RoutineTest, RoutineCanStopItselfOrDestroyItsHost) {
    host->startRoutine(engine::makeRoutine([this]() -> Routine {
        co_await engine::nextFrame();
        mark("stopping");
        // Stops the routine that is executing this very line, so its coroutine frame has to
        // survive until the next wait.
        host->stopAllRoutines();
        mark("after stop");  // the step runs to its next wait
        co_await engine::nextFrame();
        mark("never");
    }));
    Host* doomed = createObject("doomed")->addComponent<Host>();
    doomed->startRoutine(engine::makeRoutine([doomed]() -> Routine {
        co_await engine::nextFrame();
        // The rest of this step must not use doomed, whose object has just been destroyed.
        engine::destroyImmediate(doomed->gameObject());
        mark("destroyed own host");
        co_await engine::nextFrame();
        mark("never");
    }));
    runFrames(3);
    EXPECT_THAT(marks, ElementsAre(Mark{1, "stopping"}, Mark{1, "after stop"},
                                   Mark{1, "destroyed own host"}));
}

TEST_F(RoutineTest, AwaitingARoutineResumesWhenItEnds) {
    Host* other = createObject("other")->addComponent<Host>();
    // Started before the waiter, so it steps first in a frame. When it ends in frame 2 the
    // waiter's turn is still to come, and it goes on in that same frame.
    RoutineHandle child = other->startRoutine(steps("child", 2));
    host->startRoutine(engine::makeRoutine([child]() -> Routine {
        mark("waiting");
        co_await child;
        mark("child ended");
        co_await steps("nested", 1);  // runs on this host, first step at once
        mark("nested ended");
        co_await steps("instant", 0);  // ends in its first step: no wait
        mark("instant ended");
    }));
    runFrames(4);
    EXPECT_THAT(marks,
                ElementsAre(Mark{0, "child.begin"}, Mark{0, "waiting"}, Mark{1, "child.step"},
                            Mark{2, "child.step"}, Mark{2, "child ended"}, Mark{2, "nested.begin"},
                            Mark{3, "nested.step"}, Mark{3, "nested ended"},
                            Mark{3, "instant.begin"}, Mark{3, "instant ended"}));
}

TEST_F(RoutineTest, AwaitedRoutineEndingAfterTheWaiterRanThisFrameResumesItNextFrame) {
    Host* other = createObject("other")->addComponent<Host>();
    RoutineHandle later;
    // The waiter is started first, so it steps before the awaited routine each frame.
    host->startRoutine(engine::makeRoutine([&later]() -> Routine {
        co_await engine::nextFrame();
        mark("waiter stepped");
        co_await later;
        mark("waiter resumed");
    }));
    later = other->startRoutine(steps("later", 1));
    runFrames(3);
    EXPECT_THAT(marks, ElementsAre(Mark{0, "later.begin"}, Mark{1, "waiter stepped"},
                                   Mark{1, "later.step"}, Mark{2, "waiter resumed"}));
}

TEST_F(RoutineTest, StoppingAWaiterStopsItsNestedRoutine) {
    RoutineHandle outer = host->startRoutine(engine::makeRoutine([]() -> Routine {
        co_await steps("nested", 5);
        mark("never");
    }));
    runFrames(1);
    host->stopRoutine(outer);
    runFrames(3);
    EXPECT_THAT(marks, ElementsAre(Mark{0, "nested.begin"}, Mark{1, "nested.step"}));
    // Zero shows that the nested routine, with four steps left, did not stay behind on the host.
    EXPECT_EQ(host->routineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyItsRoutineAndIsLogged) {
    engine::ConsoleCapture console;
    host->startRoutine(engine::makeRoutine([]() -> Routine {
        co_await engine::nextFrame();
        throw std::runtime_error("boom");
    }));
    host->startRoutine(steps("fine", 2));
    runFrames(3);
    EXPECT_THAT(marks,
                ElementsAre(Mark{0, "fine.begin"}, Mark{1, "fine.step"}, Mark{2, "fine.step"}));
    EXPECT_TRUE(console.contains(engine::LogType::Error, "boom"));
    EXPECT_TRUE(console.contains(engine::LogType::Error, "Test.Host on 'host'"));
}

TEST_F(RoutineTest, InvokeCallsTheOperationByNameAfterTheDelay) {
    host->invoke("ping", 0.5);
    EXPECT_TRUE(host->isInvoking("ping"));
    // Half a second is 30 frames, so after 29 nothing may have been called yet.
    runFrames(29);
    EXPECT_TRUE(marks.empty());
    runFrames(1);
    EXPECT_THAT(marks, ElementsAre(Mark{30, "ping"}));
    // Without a name this asks about any pending call; a delivered one must no longer count.
    EXPECT_FALSE(host->isInvoking());

    marks.clear();
    host->invoke("ping", 0.1);
    host->invoke("ping", 0.2);
    // One cancel drops both pending calls. They would have come due after 6 and 12 frames, well
    // within the 20 that follow.
    host->cancelInvoke("ping");
    runFrames(20);
    EXPECT_TRUE(marks.empty());

    engine::ConsoleCapture console;
    host->invoke("noSuchOperation", 0.1);
    // The unknown name is turned down at once: nothing is queued, and the error is there before a
    // frame has run.
    EXPECT_FALSE(host->isInvoking());
    EXPECT_TRUE(console.contains(engine::LogType::Error, "noSuchOperation"));
}

}  // namespace
