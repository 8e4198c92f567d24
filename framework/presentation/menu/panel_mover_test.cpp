/*
 * Drives a PanelMover with and without an animator and checks the order of messages, completions,
 * states and positions. Recorders on the panel and its children write into one shared log, and the
 * completions write to the same log, so a single comparison shows how both interleave. Tests with
 * an animator advance time with runFrames; the others expect a move to be finished when the call
 * returns. Several clear the log midway to judge one move alone.
 */
#include "framework/presentation/menu/panel_mover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/menu/panel_message_recorder.h"
#include "testing/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Log = std::vector<std::string>;

// A canvas 1080 units wide (the default screen) with one panel "Panel" on it, the panel
// with an active child "Child" and an inactive child "Hidden"; all three record the
// panel messages they receive.
class PanelMoverTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // A quarter second per frame lets the 0.5 s animator play through in a few frames.
        harness().setStep(0.25);
        canvas = createObject("Canvas");
        canvas->addComponent<engine::RectTransform>();
        canvas->addComponent<engine::Canvas>();
        // Before, Panel and After take sibling indexes 0, 1 and 2, so a raise to the end shows as
        // a change from 1 to 2.
        createObject("Before", canvas);
        panel = createObject("Panel", canvas);
        panel->addComponent<engine::RectTransform>();
        mover = panel->addComponent<PanelMover>();
        panel->addComponent<PanelMessageRecorder>()->log = &log;
        createObject("Child", panel)->addComponent<PanelMessageRecorder>()->log = &log;
        GameObject* hidden = createObject("Hidden", panel);
        hidden->addComponent<PanelMessageRecorder>()->log = &log;
        // Stays inactive, so no expected log holds a line starting with Hidden; one would mean
        // that a message reached an inactive object.
        hidden->setActive(false);
        createObject("After", canvas);
    }

    // Gives the panel an entrance animator of 0.5 s: a play ends in its third frame.
    SimpleAnimator* addAnimator() {
        auto* animator = panel->addComponent<SimpleAnimator>();
        animator->duration = 0.5f;
        // Set by hand because the mover does not look for an animator itself.
        mover->panelMover = animator;
        return animator;
    }

    // The returned completion appends its text to the log, which puts it in order with the
    // recorded messages.
    PanelMover::Completion note(const char* text) {
        return [this, text] { log.push_back(text); };
    }

    Log log;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    PanelMover* mover = nullptr;
};

// Compares each coordinate with float tolerance, as the off-screen x is the result of a
// multiplication.
void expectAt(const GameObject* o, const Vector3& p) {
    const Vector3 at = o->transform()->localPosition();
    EXPECT_FLOAT_EQ(at.x, p.x);
    EXPECT_FLOAT_EQ(at.y, p.y);
    EXPECT_FLOAT_EQ(at.z, p.z);
}

TEST_F(PanelMoverTest, BootParksThePanelTwoCanvasWidthsRightOnceAndSendsNothing) {
    EXPECT_EQ(mover->panelState, PanelMoverState::unknown);
    mover->showPosition = Vector3(0.0f, 30.0f, 5.0f);
    auto* group = panel->addComponent<engine::CanvasGroup>();
    // Not opaque at first, so the later 1.0 shows that bootstrap set it.
    group->setAlpha(0.25f);

    mover->bootstrap();
    EXPECT_EQ(mover->panelState, PanelMoverState::offscreen);
    EXPECT_FALSE(panel->activeSelf());
    // 1080 wide times the default factor 2 gives x 2160; y and z stay those of the show position.
    expectAt(panel, Vector3(2160.0f, 30.0f, 5.0f));
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(mover->panelDidBoot());
    EXPECT_EQ(mover->panelKey(), "panel");
    EXPECT_TRUE(log.empty());

    // Values that a second boot would overwrite: they survive only if panelHasBooted stops it.
    panel->transform()->setLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
    group->setAlpha(0.5f);
    mover->bootstrap();
    expectAt(panel, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
}

TEST_F(PanelMoverTest, MovesWithoutAnAnimatorExchangeEveryMessageInsideTheCall) {
    mover->bootstrap();
    mover->panelContext = engine::Value("ctx");
    mover->movePanelIn([this] {
        log.push_back("in done");
        // The state is settled before the completion runs, so a caller may rely on it there.
        EXPECT_EQ(mover->panelState, PanelMoverState::onscreen);
    });
    EXPECT_EQ(log, (Log{"Panel:setPanelContext(ctx)", "Child:setPanelContext(ctx)",
                        "Panel:panelWillMoveIn", "Child:panelWillMoveIn", "Panel:panelDidMoveIn",
                        "Child:panelDidMoveIn", "in done"}));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(mover->isShowing());
    expectAt(panel, Vector3());
    EXPECT_EQ(panel->transform()->getSiblingIndex(), 2) << "raised above its siblings";

    log.clear();
    mover->movePanelOut([this] {
        log.push_back("out done");
        EXPECT_EQ(mover->panelContext.as<std::string>(), "ctx")
            << "cleared only after the completion";
        EXPECT_FALSE(panel->activeSelf());
    });
    EXPECT_EQ(log, (Log{"Panel:panelWillMoveOut", "Child:panelWillMoveOut", "Panel:panelDidMoveOut",
                        "Child:panelDidMoveOut", "out done"}));
    EXPECT_TRUE(mover->panelContext.isNone());
    EXPECT_EQ(mover->panelState, PanelMoverState::offscreen);
    expectAt(panel, Vector3(2160.0f, 0.0f, 0.0f));

    log.clear();
    // The move-out above cleared the context, so this showing starts without one.
    mover->movePanelIn();
    EXPECT_EQ(log, (Log{"Panel:panelWillMoveIn", "Child:panelWillMoveIn", "Panel:panelDidMoveIn",
                        "Child:panelDidMoveIn"}))
        << "no context, no setPanelContext";
}

TEST_F(PanelMoverTest, AMoveThatIsAlreadyDoneOnlyRunsItsCompletion) {
    mover->bootstrap();
    log.clear();
    // bootstrap left the panel offscreen, so no move starts and no message is sent.
    mover->movePanelOut(note("out done"));
    EXPECT_EQ(log, Log{"out done"});

    mover->movePanelIn();
    log.clear();
    mover->panelContext = engine::Value("newer");
    mover->movePanelIn(note("in done"));
    EXPECT_EQ(log, (Log{"Panel:panelAlreadyIn", "Child:panelAlreadyIn", "in done"}));
    EXPECT_EQ(mover->panelContext.as<std::string>(), "newer") << "stored but not delivered";
}

TEST_F(PanelMoverTest, AMoveOutUnderAnInactiveParentEndsAtOnceUnannounced) {
    mover->bootstrap();
    mover->panelContext = engine::Value("ctx");
    mover->movePanelIn();
    // The panel's own active flag stays set, but its hierarchy is now inactive, which is what
    // movePanelOut tests.
    canvas->setActive(false);
    log.clear();
    mover->movePanelOut(note("out done"));
    EXPECT_EQ(log, Log{"out done"});
    EXPECT_EQ(mover->panelState, PanelMoverState::offscreen);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(mover->panelContext.isNone());
    expectAt(panel, Vector3(2160.0f, 0.0f, 0.0f));
}

TEST_F(PanelMoverTest, WithAnAnimatorTheDidMessagesComeWhenEachAnimationEnds) {
    SimpleAnimator* animator = addAnimator();
    mover->bootstrap();
    mover->movePanelIn(note("in done"));
    EXPECT_EQ(log, (Log{"Panel:panelWillMoveIn", "Child:panelWillMoveIn"}));
    EXPECT_EQ(mover->panelState, PanelMoverState::movingOnscreen);
    EXPECT_TRUE(animator->animationIsPlaying());
    EXPECT_TRUE(animator->forward);

    // The log keeps its two will messages until the ending frame, when the did messages and the
    // completion arrive together.
    runFrames(2);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(mover->panelIsMoving());
    runFrames(1);
    EXPECT_EQ(log, (Log{"Panel:panelWillMoveIn", "Child:panelWillMoveIn", "Panel:panelDidMoveIn",
                        "Child:panelDidMoveIn", "in done"}));
    EXPECT_EQ(mover->panelState, PanelMoverState::onscreen);

    log.clear();
    mover->movePanelOut(note("out done"));
    EXPECT_EQ(log, (Log{"Panel:panelWillMoveOut", "Child:panelWillMoveOut"}));
    EXPECT_FALSE(animator->forward);
    EXPECT_EQ(mover->panelState, PanelMoverState::movingOffscreen);
    // Deactivation waits for completeMoveOut, because nothing could play on an inactive panel.
    EXPECT_TRUE(panel->activeSelf());
    runFrames(3);
    EXPECT_EQ(log, (Log{"Panel:panelWillMoveOut", "Child:panelWillMoveOut", "Panel:panelDidMoveOut",
                        "Child:panelDidMoveOut", "out done"}));
    EXPECT_FALSE(panel->activeSelf());
    expectAt(panel, Vector3(2160.0f, 0.0f, 0.0f));
}

TEST_F(PanelMoverTest, AMoveAskedForDuringTheOppositeAnimationTakesOver) {
    addAnimator();
    mover->bootstrap();
    mover->movePanelIn(note("in done"));
    // After one frame the move-in is still playing and its callback has not run, so the log must
    // lack both its did messages and "in done".
    runFrames(1);
    mover->movePanelOut(note("out done"));
    runFrames(10);
    EXPECT_EQ(log, (Log{"Panel:panelWillMoveIn", "Child:panelWillMoveIn", "Panel:panelWillMoveOut",
                        "Child:panelWillMoveOut", "Panel:panelDidMoveOut", "Child:panelDidMoveOut",
                        "out done"}));

    // Back in while the move-out plays: the move-out never completes.
    log.clear();
    mover->movePanelIn(note("in done"));
    runFrames(1);
    mover->movePanelOut(note("out done"));
    runFrames(1);
    mover->movePanelIn(note("in again"));
    runFrames(10);
    EXPECT_EQ(log.back(), "in again");
    // Both interrupted moves lose their completions; the single panelDidMoveIn belongs to the last
    // move.
    EXPECT_EQ(std::count(log.begin(), log.end(), "out done"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "in done"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Panel:panelDidMoveIn"), 1);
    EXPECT_EQ(mover->panelState, PanelMoverState::onscreen);
}

TEST_F(PanelMoverTest, ParkingAndUnparkingSetTheStateWithoutMessages) {
    mover->bootstrap();
    mover->unpark();
    EXPECT_EQ(mover->panelState, PanelMoverState::onscreen);
    EXPECT_TRUE(panel->activeSelf());
    expectAt(panel, Vector3());

    // Written directly, since without an animator no move stays in a moving state after the call.
    mover->panelState = PanelMoverState::movingOffscreen;
    mover->park();
    EXPECT_TRUE(panel->activeSelf()) << "a panel on its way out is left alone";
    mover->forcePark();
    EXPECT_EQ(mover->panelState, PanelMoverState::offscreen);
    EXPECT_FALSE(panel->activeSelf());

    panel->transform()->setLocalPosition(Vector3(4.0f, 5.0f, 6.0f));
    // The grab reads the transform as it stands, even on a parked panel, and unpark then restores
    // that spot.
    mover->grabShowPosition();
    mover->unpark();
    expectAt(panel, Vector3(4.0f, 5.0f, 6.0f));
    mover->setVisible(false);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(log.empty());
}

TEST_F(PanelMoverTest, APanelWithoutACanvasAboveParksAtTheShowHeight) {
    GameObject* loose = createObject("Loose");
    auto* looseMover = loose->addComponent<PanelMover>();
    looseMover->showPosition = Vector3(0.0f, 7.0f, 0.0f);
    looseMover->bootstrap();
    // With no canvas the width is 0, so x becomes 0 and only height and depth come from the show
    // position.
    expectAt(loose, Vector3(0.0f, 7.0f, 0.0f));
    EXPECT_FALSE(looseMover->rootCanvas);
}

}  // namespace
