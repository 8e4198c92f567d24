// The start-up menu in a real window: the options panel opened by a click on the shared
// options button, as a person would (press and release through the input path the
// window's events take), then a screenshot of what is on screen. Needs a display (CTest
// runs it under xvfb-run); skips without one.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/math/color.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "framework/presentation/sound/sound_controller.h"
#include "shell/scenes/scene_building.h"
#include "shell/scenes/standard_panels.h"
#include "testing/shell/boot_window_fixture.h"

namespace {

class OptionsWindowTest : public testsupport::BootWindowFixture {};

TEST_F(OptionsWindowTest, ClickingTheOptionsButtonShowsTheOptionsAndTheirTogglesSwitchSound) {
    boot();
    CloseButton* buttons = CloseButton::instance();
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(buttons->pauseButton->activeInHierarchy()) << "the picker shows the options button";
    EXPECT_FALSE(buttons->closeButton->activeInHierarchy());
    // The top-right corner: 40 + 70 reference units in from both edges, at scale 0.5.
    const engine::Vector2 corner = centreOf(buttons->pauseButton.get());
    const float inset =
        (StandardPanels::kCornerButtonMargin + StandardPanels::kCornerButtonSize * 0.5f) * 0.5f;
    EXPECT_NEAR(corner.x, kWidth - inset, 0.5f);
    EXPECT_NEAR(corner.y, kHeight - inset, 0.5f);

    click(corner);
    ASSERT_TRUE(MenuController::panelIsShowing("OptionsMenu"));
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"))
        << "the options stand over the picker";
    EXPECT_FALSE(buttons->pauseButton->activeInHierarchy());

    // On screen: the options background, and the sound switch on (green) at its place.
    engine::GameObject* soundSwitch =
        engine::findObjectOfType<OptionsPanel>()->transform()->find("Sound/Switch")->gameObject();
    const engine::Vector2 sound = centreOf(soundSwitch);
    std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(near(shot, 10, kHeight / 2, StandardPanels::kOptionsBackground));
    const engine::Color green(0x2E / 255.0f, 0xCC / 255.0f, 0x71 / 255.0f, 1.0f);
    const int leftOfKnob = static_cast<int>(sound.x) - 40;
    EXPECT_TRUE(near(shot, leftOfKnob, static_cast<int>(sound.y), green))
        << "the sound switch shows on";

    // A click on the switch turns sound off, kept in the preference store; the switch shows off.
    EXPECT_TRUE(SoundController::isSoundOn());
    click(sound);
    EXPECT_FALSE(SoundController::isSoundOn());
    EXPECT_EQ(engine::Preferences::getInt("QXV_sound_is_on", 1), 0);
    shot = screenshot();
    EXPECT_FALSE(near(shot, leftOfKnob, static_cast<int>(sound.y), green));

    // The options' close button goes back to the picker.
    engine::GameObject* close =
        engine::findObjectOfType<OptionsPanel>()->transform()->find("CloseOptions")->gameObject();
    click(centreOf(close));
    EXPECT_FALSE(MenuController::panelIsShowing("OptionsMenu"));
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
    EXPECT_TRUE(buttons->pauseButton->activeInHierarchy());
}

// A game's own full-screen canvas has the games' sorting order and is enabled after the
// start-up menu; the wait panel shown for a rewarded video must still stand above it.
TEST_F(OptionsWindowTest, TheWaitPanelShowsAboveAGamesFullScreenCanvas) {
    boot();
    const engine::Color gameColour(0.1f, 0.8f, 0.2f, 1.0f);
    engine::GameObject* game = SceneBuilding::rootCanvas(*scenes().activeScene(), "GameUI", 0);
    SceneBuilding::panelBackdrop(game, gameColour);
    runFrames(2);
    std::vector<std::uint8_t> shot = screenshot();
    ASSERT_TRUE(near(shot, kWidth / 2, kHeight / 4, gameColour)) << "the game fills the screen";

    PleaseWaitPanel::show();
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing("PleaseWait"));
    shot = screenshot();
    // The wait shade (black at 0.75) over the game's colour.
    const engine::Color shaded(gameColour.r * 0.25f, gameColour.g * 0.25f, gameColour.b * 0.25f,
                               1.0f);
    EXPECT_TRUE(near(shot, kWidth / 2, kHeight / 4, shaded)) << "the wait panel is drawn on top";

    PleaseWaitPanel::hide();
    runFrames(30);
    shot = screenshot();
    EXPECT_TRUE(near(shot, kWidth / 2, kHeight / 4, gameColour));
}

// Opened from inside a game (its pause icon), the options must stand above the game's own
// full-screen canvas.
TEST_F(OptionsWindowTest, TheOptionsShowAboveAGamesFullScreenCanvas) {
    boot();
    const engine::Color gameColour(0.1f, 0.8f, 0.2f, 1.0f);
    engine::GameObject* game = SceneBuilding::rootCanvas(*scenes().activeScene(), "GameUI", 0);
    SceneBuilding::panelBackdrop(game, gameColour);
    runFrames(2);
    CloseButton* buttons = CloseButton::instance();
    click(centreOf(buttons->pauseButton.get()), 40);
    ASSERT_TRUE(MenuController::panelIsShowing("OptionsMenu"));
    const std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(near(shot, 10, kHeight / 2, StandardPanels::kOptionsBackground));
    EXPECT_FALSE(near(shot, 10, kHeight / 2, gameColour));
}

// The wait panel's words stand on an opaque box: the picker's button below (its body and its
// label in the middle of the screen) does not show through.
TEST_F(OptionsWindowTest, NothingBelowShowsThroughTheWaitPanelsWords) {
    boot();
    PleaseWaitPanel::show();
    runFrames(30);
    const std::vector<std::uint8_t> shot = screenshot();
    const engine::Color button = SceneBuilding::kButtonColor;
    const engine::Color shaded(button.r * 0.25f, button.g * 0.25f, button.b * 0.25f, 1.0f);
    int seenThrough = 0;
    for (int y = kHeight / 2 - 40; y <= kHeight / 2 + 40; ++y) {
        for (int x = kWidth / 2 - 190; x <= kWidth / 2 + 190; ++x)
            seenThrough += near(shot, x, y, shaded) ? 1 : 0;
    }
    EXPECT_EQ(seenThrough, 0) << "the button below shows through the wait panel";
    EXPECT_TRUE(near(shot, kWidth / 2 - 150, kHeight / 2 + 55, StandardPanels::kOptionsBackground));
}

// The "no video" message has a Close button that says how to leave it, and closes it.
TEST_F(OptionsWindowTest, TheNoVideoMessageHasACloseButton) {
    boot();
    UtilityErrorPanel::showAdUnavailableErrorPanel(nullptr);
    runFrames(30);
    ASSERT_TRUE(MenuController::panelIsShowing(UtilityErrorPanel::kPanelName));
    engine::GameObject* close = engine::findObjectOfType<UtilityErrorPanel>()
                                    ->transform()
                                    ->find("Box/CloseButton")
                                    ->gameObject();
    const engine::Vector2 at = centreOf(close);
    const std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(near(shot, static_cast<int>(at.x) - 80, static_cast<int>(at.y),
                     SceneBuilding::kButtonColor))
        << "the Close button shows";
    click(at, 30);
    EXPECT_FALSE(MenuController::panelIsShowing(UtilityErrorPanel::kPanelName));
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
}

}  // namespace
