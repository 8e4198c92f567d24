// The starter game in a real window, reached from the game picker as a player reaches it:
// clicks go through the input path the window's events take, and screenshots show what is
// on screen. Needs a display (CTest runs it under xvfb-run); skips without one.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/options_panel.h"
#include "framework/presentation/panels/close_button.h"
#include "games/template/template.h"
#include "games/template/template_panels.h"
#include "shell/flow/game_picker_panel.h"
#include "shell/scenes/boot_scenes.h"
#include "shell/scenes/standard_panels.h"
#include "testing/shell/boot_window_fixture.h"

namespace {

class TemplateWindowTest : public testsupport::BootWindowFixture {
  protected:
    void SetUp() override {
        BootWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        boot({Template::module()});
    }

    void click(const engine::GameObject* object) {
        ASSERT_NE(object, nullptr);
        BootWindowFixture::click(centreOf(object), 40);  // the panels' moves are over
    }
    // The picker's button of the starter, pressed: the starter's main menu is showing.
    void enterTheStarter() {
        GamePickerPanel* picker = engine::findObjectOfType<GamePickerPanel>();
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->buttons.size(), 1u);
        click(picker->buttons[0]->gameObject());
        ASSERT_TRUE(runUntil(
            [] {
                return MenuController::panelIsShowing("MainMenu") &&
                       engine::findObjectOfType<Template::MainMenuUI>() != nullptr;
            },
            300));
        runFrames(40);
        menu = engine::findObjectOfType<Template::MainMenuUI>();
    }
    // A point of the screen's left edge, half way up: the panel's body shows there.
    static bool showsBackground(const std::vector<std::uint8_t>& shot, engine::Color colour) {
        return near(shot, 12, kHeight / 2, colour);
    }

    Template::MainMenuUI* menu = nullptr;
};

TEST_F(TemplateWindowTest, ClosingTheOptionsGoesBackToTheStartersMenuAndThePickerListsItOnce) {
    ASSERT_NO_FATAL_FAILURE(enterTheStarter());
    std::vector<std::uint8_t> shot = screenshot();
    ASSERT_TRUE(showsBackground(shot, Template::kBackground)) << "the starter's main menu";

    click(menu->transform()->find("OptionsButton")->gameObject());
    ASSERT_TRUE(MenuController::panelIsShowing("OptionsMenu"));
    shot = screenshot();
    EXPECT_TRUE(showsBackground(shot, StandardPanels::kOptionsBackground)) << "the options";

    OptionsPanel* options = engine::findObjectOfType<OptionsPanel>();
    click(options->transform()->find("CloseOptions")->gameObject());
    EXPECT_FALSE(MenuController::panelIsShowing("GamePickerPanel"));
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    shot = screenshot();
    EXPECT_TRUE(showsBackground(shot, Template::kBackground)) << "back on the starter's menu";
    EXPECT_FALSE(showsBackground(shot, BootScenes::kMenuBackground)) << "not on the picker";

    // The picker, should it come back, still has one button for the one game.
    MenuController::showUI("GamePickerPanel");
    runFrames(40);
    EXPECT_EQ(engine::findObjectOfType<GamePickerPanel>()->buttons.size(), 1u);
}

TEST_F(TemplateWindowTest, ThePauseIconOpensTheOptionsOverTheStarterAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(enterTheStarter());
    CloseButton* shared = CloseButton::instance();
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(shared->pauseButton->activeInHierarchy()) << "the menu offers the pause icon";
    click(shared->pauseButton.get());
    ASSERT_TRUE(MenuController::panelIsShowing("OptionsMenu"));
    std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(showsBackground(shot, StandardPanels::kOptionsBackground))
        << "the options stand in front of the game's canvas";

    OptionsPanel* options = engine::findObjectOfType<OptionsPanel>();
    click(options->transform()->find("CloseOptions")->gameObject());
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    EXPECT_TRUE(shared->pauseButton->activeInHierarchy()) << "the pause icon is back";
    shot = screenshot();
    EXPECT_TRUE(showsBackground(shot, Template::kBackground));
}

TEST_F(TemplateWindowTest, PlayShowsTheRoundAndTheMenuAnswersAfterIt) {
    ASSERT_NO_FATAL_FAILURE(enterTheStarter());
    click(menu->transform()->find("PlayButton")->gameObject());
    ASSERT_TRUE(MenuController::panelIsShowing("GameView"));
    auto* view = engine::findObjectOfType<Template::GameViewUI>();
    click(view->transform()->find("EndRoundButton")->gameObject());
    ASSERT_TRUE(MenuController::panelIsShowing("GameOver"));
    auto* over = engine::findObjectOfType<Template::GameOverUI>();
    // The mailing-list banner's Sign up shows the sign-up panel; Back returns.
    ASSERT_TRUE(over->signupForMailingListBanner->activeSelf());
    click(over->transform()->find("MailingListBanner/Button")->gameObject());
    ASSERT_TRUE(MenuController::panelIsShowing("MailingListSignupPanel"));
    auto* signup = engine::findObjectOfType<Template::MailingListSignupUI>();
    const engine::Vector2 ok = centreOf(signup->transform()->find("OKButton")->gameObject());
    std::vector<std::uint8_t> signupShot = screenshot();
    // Left of its label, the OK button's face shows.
    EXPECT_TRUE(
        near(signupShot, static_cast<int>(ok.x) - 140, static_cast<int>(ok.y), Template::kButton))
        << "the sign-up panel's OK button is drawn";
    click(signup->transform()->find("CancelButton")->gameObject());
    ASSERT_TRUE(MenuController::panelIsShowing("GameOver"));
    EXPECT_FALSE(MenuController::panelIsShowing("MailingListSignupPanel"));
    click(over->transform()->find("PlayButton")->gameObject());
    ASSERT_TRUE(MenuController::panelIsShowing("MainMenu"));
    click(menu->transform()->find("OptionsButton")->gameObject());
    EXPECT_TRUE(MenuController::panelIsShowing("OptionsMenu")) << "Options still opens";
    const std::vector<std::uint8_t> shot = screenshot();
    EXPECT_TRUE(showsBackground(shot, StandardPanels::kOptionsBackground));
}

}  // namespace
