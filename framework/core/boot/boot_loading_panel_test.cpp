/*
 * Tests the loading screen with real animators whose durations are short enough to run to their
 * end. The screen object serves both as the panel's own object and as the root to be removed, so a
 * handle to it tells when the exit has finished.
 */
#include "framework/core/boot/boot_loading_panel.h"

#include <gtest/gtest.h>

#include "framework/presentation/animation/simple_animator.h"
#include "testing/engine_fixture.h"

namespace {

class BootLoadingPanelTest : public EngineFixture {
  protected:
    // A loading screen whose fields are set before it wakes.
    BootLoadingPanel* makeScreen(bool withIntro, bool withClose) {
        screen = createObject("LoadingScreen");
        // While the object is inactive the new panel does not wake, so the intro is in place when
        // setActive(true) below triggers awake().
        screen->setActive(false);
        if (withIntro) {
            intro = createObject("Intro", screen)->addComponent<SimpleAnimator>();
            intro->duration = 0.5f;
        }
        if (withClose) {
            close = createObject("Close", screen)->addComponent<SimpleAnimator>();
            close->duration = 0.25f;
        }
        auto* panel = screen->addComponent<BootLoadingPanel>();
        // An animator that was not requested is still null here, which leaves the reference empty
        // and selects the panel's path without that animation.
        panel->bootAnimation = intro;
        panel->closeAnimation = close;
        panel->rootUIObjectToDestroy = screen;
        screen->setActive(true);
        return panel;
    }

    engine::GameObject* screen = nullptr;
    SimpleAnimator* intro = nullptr;
    SimpleAnimator* close = nullptr;
};

TEST_F(BootLoadingPanelTest, PlaysItsIntroWhenCreated) {
    makeScreen(true, true);
    EXPECT_TRUE(intro->animationIsPlaying());
    EXPECT_TRUE(intro->forward);
    EXPECT_FALSE(close->animationIsPlaying());
}

TEST_F(BootLoadingPanelTest, ClosingPlaysTheExitThenRemovesTheScreen) {
    makeScreen(false, true);
    engine::Ref<engine::GameObject> root = screen;
    BootLoadingPanel::closeBootUI();
    EXPECT_TRUE(close->animationIsPlaying());
    // The exit lasts 0.25 s, about 15 frames at this rate, so the screen must still exist after 5.
    runFrames(5);  // a twelfth of a second: still playing
    EXPECT_TRUE(root);
    ASSERT_TRUE(runUntil([&root] { return !root; }, 60));
}

TEST_F(BootLoadingPanelTest, FinishLoadAnswersByName) {
    makeScreen(false, true);
    // Reaches the method through the panel's message table rather than by a direct call.
    screen->sendMessage("finishLoad", {}, true);
    EXPECT_TRUE(close->animationIsPlaying());
}

TEST_F(BootLoadingPanelTest, WithoutAnExitTheScreenGoesAtOnce) {
    makeScreen(false, false);
    engine::Ref<engine::GameObject> root = screen;
    BootLoadingPanel::closeBootUI();
    // The root is removed with destroy(), so a frame is run before the handle is expected to be
    // empty.
    runFrames(1);
    EXPECT_FALSE(root);
}

TEST_F(BootLoadingPanelTest, ClosingWithoutALoadingScreenDoesNothing) {
    BootLoadingPanel::closeBootUI();
    runFrames(1);
    EXPECT_EQ(scene().rootCount(), 0u);
}

}  // namespace
