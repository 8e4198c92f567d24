/*
 * Runs the options panel inside a small menu and checks what it shows, which notifications it
 * posts, which panel comes up afterwards and what happens to the game's clock. Panels are opened
 * through MenuController with or without a context, and presses are made by calling the panel's
 * methods. Further tests cover the vibration, shake and power-saving toggles, the bug-report
 * address and the substitute advertisement. Handlers, preferences and the time scale can outlive a
 * test, so the fixture resets them around each one.
 */
#include "framework/presentation/options/options_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/platform/system_info.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/options/fake_editor_interstitial.h"
#include "framework/presentation/options/tactile_controller.h"
#include "framework/presentation/options/toggle_buttons.h"
#include "framework/presentation/panels/bug_report_address.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::GameObject;

// A menu with MainMenu, GameView and OptionsMenu; the options panel's buttons are plain
// objects under it.
class OptionsPanelTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        engine::Preferences::deleteAll();
        TactileController::deviceVibrates = true;
        OptionsPanel::quitHandler = nullptr;
        OptionsPanel::closeHandler = nullptr;
        ui = createObject("UI");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        makePanel("MainMenu");
        makePanel("GameView");
        GameObject* options = makePanel("OptionsMenu");
        panel = options->addComponent<OptionsPanel>();
        // These five buttons exist; the panel skips the four that stay unset.
        panel->quitGameButton = createObject("Quit", options);
        panel->powerSaverButton = createObject("PowerSaver", options);
        panel->screenShakeButton = createObject("Shake", options);
        panel->vibrateButton = createObject("Vibrate", options);
        panel->otherGamesButton = createObject("OtherGames", options);
        storage = createObject("Storage")->addComponent<GameSpecificStorage>();
        // Follows the creation of the panels, which the tests then open by name.
        menu->bootstrap();
        runFrames(1);
        // Both observers write to one list, so a test can check the order as well.
        NotificationServer::instance().addObserver(ui, "SendGameQuitAnalytics",
                                                   [this] { posted.push_back("analytics"); });
        NotificationServer::instance().addObserver(ui, "GameWasQuit",
                                                   [this] { posted.push_back("quit"); });
    }
    void TearDown() override {
        OptionsPanel::quitHandler = nullptr;
        OptionsPanel::closeHandler = nullptr;
        engine::Time::setTimeScale(1.0f);
        engine::Preferences::deleteAll();
        FrameworkFixture::TearDown();
    }

    GameObject* makePanel(const std::string& name) {
        GameObject* o = createObject(name, ui);
        o->addComponent<engine::RectTransform>();
        o->addComponent<PanelMover>();
        return o;
    }
    bool shown(const engine::Ref<GameObject>& button) const { return button->activeSelf(); }
    // Panel keys are lower case: GameView reads as gameview. Empty when no panel is up.
    std::string top() const { return menu->topPanel() ? menu->topPanel()->panelKey() : ""; }

    GameObject* ui = nullptr;
    MenuController* menu = nullptr;
    OptionsPanel* panel = nullptr;
    GameSpecificStorage* storage = nullptr;
    std::vector<std::string> posted;
};

// The mode ties the steps together: the context turns it on, resume leaves it on, and so the
// opening without a context stops the clock again.
TEST_F(OptionsPanelTest, AnInGameOpeningStopsTimeUntilTheMoveOutAndStaysInGameAfterResume) {
    storage->showScreenShake = true;
    // Blanks and capitals do not matter: the text is trimmed and lowered to true.
    MenuController::showUI("OptionsMenu", engine::Value("  TRUE "));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(shown(panel->quitGameButton));
    EXPECT_TRUE(shown(panel->screenShakeButton));
    EXPECT_FALSE(shown(panel->vibrateButton));  // showVibrate is off
    EXPECT_FALSE(shown(panel->powerSaverButton));
    EXPECT_FALSE(shown(panel->otherGamesButton));
    // With no entrance animator the move-out completes at once, and the clock runs again.
    panel->resumeWasPressed();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(top(), "gameview");
    // Opened again from a menu, without a context: still in-game.
    MenuController::showUI("OptionsMenu");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(shown(panel->quitGameButton));
    // Close in in-game mode without a handler: the game view.
    panel->closeWasPressed();
    EXPECT_EQ(top(), "gameview");
}

// The second quit finds the mode already off; what differs is the handler, whose absence makes the
// panel hide itself and show the main menu.
TEST_F(OptionsPanelTest, QuitPostsBothNotificationsAndLeavesThePanelToAHandler) {
    MenuController::showUI("OptionsMenu", engine::Value("true"));
    int handled = 0;
    OptionsPanel::quitHandler = [&handled] { ++handled; };
    panel->quitWasPressed();
    EXPECT_EQ(posted, (std::vector<std::string>{"analytics", "quit"}));
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(panel->inGameMode);
    // With a handler set, quit neither hides the panel nor opens another, so it stays on top.
    EXPECT_EQ(top(), "optionsmenu");
    // Without a handler: the main menu.
    OptionsPanel::quitHandler = nullptr;
    panel->quitWasPressed();
    EXPECT_EQ(top(), "mainmenu");
    // A menu opening: the menu buttons, time running.
    MenuController::showUI("OptionsMenu", engine::Value("yes"));
    // The text yes does not count as true, so the mode stays off as quit left it, and the clock
    // keeps the 1 set by the move-out of the second quit.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(shown(panel->quitGameButton));
    EXPECT_TRUE(shown(panel->otherGamesButton));
    EXPECT_TRUE(shown(panel->powerSaverButton));
}

// Close hides the panel first and then calls the handler in place of opening another panel, which
// leaves the menu empty.
TEST_F(OptionsPanelTest, ACloseHandlerGetsTheModeAndNothingIsShown) {
    MenuController::showUI("OptionsMenu", engine::Value("true"));
    std::vector<bool> modes;
    OptionsPanel::closeHandler = [&modes](bool inGame) { modes.push_back(inGame); };
    panel->closeWasPressed();
    EXPECT_EQ(modes, std::vector<bool>{true});
    EXPECT_EQ(top(), "");
    EXPECT_FALSE(MenuController::panelIsShowing("OptionsMenu"));
}

TEST_F(OptionsPanelTest, TheVibrateButtonShowsOnlyWhereTheGameAndTheDeviceAllowIt) {
    struct Case {
        bool showVibrate, deviceVibrates, shown;
    };
    // The button needs both flags, so either one being off hides it.
    for (const Case c :
         {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        storage->showVibrate = c.showVibrate;
        TactileController::deviceVibrates = c.deviceVibrates;
        // Called directly, which sets the buttons again without closing and reopening the panel.
        panel->panelWillMoveIn();
        EXPECT_EQ(shown(panel->vibrateButton), c.shown) << c.showVibrate << c.deviceVibrates;
    }
}

TEST_F(OptionsPanelTest, ThePlayerTogglesKeepTheirPreferenceValues) {
    // Missing reads on; 2 reads off and toggles to 1; 1 toggles to 0.
    EXPECT_TRUE(TactileController::isVibrateOn());
    engine::Preferences::setInt(TactileController::vibrateKey, 2);
    EXPECT_FALSE(TactileController::isVibrateOn());
    // Writes the opposite of what is read, not of the stored number: 2 reads as off, so on is
    // stored as 1.
    TactileController::toggleVibrate();
    EXPECT_EQ(engine::Preferences::getInt(TactileController::vibrateKey), 1);
    TactileController::toggleVibrate();
    EXPECT_EQ(engine::Preferences::getInt(TactileController::vibrateKey), 0);

    // A button's icons follow its setting; a press flips it.
    GameObject* object = createObject("VibrateToggle");
    // Inactive while the icons are assigned, so that the activation below finds both.
    object->setActive(false);
    auto* button = object->addComponent<VibrateButton>();
    button->vibrateIsOn = createObject("On", object);
    button->vibrateIsOff = createObject("Off", object);
    object->setActive(true);
    // The preference is 0 after the second toggle above.
    EXPECT_FALSE(button->vibrateIsOn->activeSelf());
    EXPECT_TRUE(button->vibrateIsOff->activeSelf());
    button->buttonWasPressed();
    EXPECT_TRUE(button->vibrateIsOn->activeSelf());
    EXPECT_FALSE(button->vibrateIsOff->activeSelf());
    EXPECT_EQ(engine::Preferences::getInt(TactileController::vibrateKey), 1);
}

TEST_F(OptionsPanelTest, TheShakeButtonShowsOffUntilAShakeIsFoundAndThenTheSetting) {
    ShakeButton::activeShakeExists = [] { return true; };
    GameObject* object = createObject("ShakeToggle");
    object->setActive(false);
    auto* button = object->addComponent<ShakeButton>();
    button->shakeIsOn = createObject("On", object);
    button->shakeIsOff = createObject("Off", object);
    object->setActive(true);  // enabled before it started
    EXPECT_TRUE(button->shakeIsOff->activeSelf());
    // This frame lets the button start and set shakeAvailable; the icons are checked after the
    // next activation.
    runFrames(1);
    EXPECT_TRUE(button->shakeAvailable);
    object->setActive(false);
    object->setActive(true);
    EXPECT_TRUE(button->shakeIsOn->activeSelf());
    button->buttonWasPressed();
    // No value was stored before, which reads as on, so the first press stores 0.
    EXPECT_EQ(engine::Preferences::getInt(ShakeButton::shakeKey), 0);
    EXPECT_TRUE(button->shakeIsOff->activeSelf());
    // Static, so it would otherwise remain for later tests.
    ShakeButton::activeShakeExists = nullptr;
}

TEST_F(OptionsPanelTest, PowerSavingIsKeptInTheStateAndSetsThePacing) {
    auto* state = createObject("GameState")->addComponent<GameStateController>();
    // The setting is kept in the game state, so a running controller comes first.
    state->bootstrap([] {});
    runFrames(1);
    EXPECT_FALSE(PowerSavingButton::powerSavingIsOn());
    PowerSavingButton::togglePowerSaving();
    EXPECT_TRUE(GameStateController::playerBoolForKey("ps", false));
    // Saving halves the frame rate asked for, from 60 to 30, and doubles the sync count to match.
    EXPECT_EQ(engine::Time::vSyncCount(), 2);
    EXPECT_EQ(engine::Time::targetFrameRate(), 30);
    PowerSavingButton::togglePowerSaving();
    EXPECT_EQ(engine::Time::vSyncCount(), 1);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

// reportBugWasPressed fills the placeholders and buttonWasPressed opens the configured text
// unchanged, so one configured address gives two different links.
TEST_F(OptionsPanelTest, TheBugReportFillsTheGamePrefixAndTakesTheVersionWithoutASuffix) {
    // Links are recorded instead of opened.
    engine::Application::setOpenURLRecordOnly(true);
    // PC in Base64 is UEM=, and its equals sign is written %3D in the link.
    engine::SystemInfo::setDeviceModel("PC");
    EnvironmentController::addEnvironmentValueForKey("3.0", "bundleversion");
    EnvironmentController::addEnvironmentValueForKey("mailto:b@x?subject=<1>&body=<3>/<4>",
                                                     "report a bug url");
    panel->reportBugWasPressed();
    panel->buttonWasPressed();
    const std::string prefix =
        BugReportAddress::linkSafeBase64(EnvironmentController::gamePrefix());
    EXPECT_EQ(engine::Application::openedURLs(),
              (std::vector<std::string>{"mailto:b@x?subject=3.0&body=UEM%3D/" + prefix,
                                        "mailto:b@x?subject=<1>&body=<3>/<4>"}));
    // Drops the device model set above, so later tests do not see it.
    engine::SystemInfo::reset();
}

TEST_F(OptionsPanelTest, TheSubstituteAdvertisementCountsAsShown) {
    int completed = 0;
    // This notification reports the completed advertisement; one press must cause exactly one.
    NotificationServer::instance().addObserver(ui, "SoundEvent_AdDidComplete",
                                               [&completed] { ++completed; });
    createObject("Fake")->addComponent<FakeEditorInterstitial>()->wasPressed();
    EXPECT_EQ(completed, 1);
}

}  // namespace
