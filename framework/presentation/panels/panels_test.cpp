/*
 * Checks the wait panel, the error panel, the shared close and pause buttons, URL opening and
 * bug-report links. StandardPanelsTest builds a small menu scene and bootstraps it; its tests act
 * through static calls or by pressing buttons directly, then compare the menu's stack of panel
 * keys, button positions and callback counters. OpenURLTest runs without that menu scene, and the
 * Base64 and placeholder checks use no fixture. Tests in which an address does open switch the
 * application to record-only first and read the recorded list back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/system_info.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/storage/base64.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/bug_report_address.h"
#include "framework/presentation/panels/close_button.h"
#include "framework/presentation/panels/link_opener.h"
#include "framework/presentation/panels/menu_button_open_url.h"
#include "framework/presentation/panels/please_wait_panel.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "framework/presentation/panels/utility_error_panel.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::GameObject;

// A menu root with MainMenu, Other, the modal wait panel and the modal error panel, the
// shared buttons (close, pause) beside them, and the CloseButton on its own child.
class StandardPanelsTest : public FrameworkFixture {
  protected:
    // Builds the whole scene, shared buttons included, before bootstrap() runs; the base SetUp
    // comes first because createObject belongs to the framework fixture.
    void SetUp() override {
        FrameworkFixture::SetUp();
        ui = createObject("UI");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        ui->addComponent<engine::CanvasScaler>();
        menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        makePanel("MainMenu", false);
        makePanel("Other", false);
        GameObject* error = makePanel("UtilityErrorPanel", true);
        errorPanel = error->addComponent<UtilityErrorPanel>();
        GameObject* text = createObject("Description", error);
        text->addComponent<engine::RectTransform>();
        errorPanel->description = text->addComponent<engine::Text>();
        wait = makePanel("PleaseWait", true);
        // The buttons start under their own holder, not directly under the UI root, so a test can
        // see that the close button was moved.
        GameObject* holder = createObject("SharedButtons", ui);
        buttons = holder->addComponent<CloseButton>();
        buttons->closeButton = createObject("Close", holder);
        buttons->pauseButton = createObject("Pause", holder);
        menu->bootstrap();
        runFrames(1);
    }

    // The modal flag decides what a showing does to the panel below: a modal one stacks over it, a
    // non-modal one such as Other replaces it.
    GameObject* makePanel(const std::string& name, bool modal) {
        GameObject* o = createObject(name, ui);
        o->addComponent<engine::RectTransform>();
        o->addComponent<PanelMover>()->panelIsModal = modal;
        return o;
    }

    // Panel keys in the menu's order, top panel first. Keys are lower case, so PleaseWait over
    // Other reads as {"pleasewait", "other"}.
    std::vector<std::string> stack() const {
        std::vector<std::string> keys;
        for (PanelMover* p : menu->currentPanels()) keys.push_back(p->panelKey());
        return keys;
    }

    GameObject* ui = nullptr;
    MenuController* menu = nullptr;
    UtilityErrorPanel* errorPanel = nullptr;
    GameObject* wait = nullptr;
    CloseButton* buttons = nullptr;
};

TEST_F(StandardPanelsTest, TheWaitPanelShowsOverTheTopAndHidePopsWhateverIsOnTop) {
    MenuController::showUI("Other");
    PleaseWaitPanel::show();
    EXPECT_EQ(stack(), (std::vector<std::string>{"pleasewait", "other"}));
    // The close button stands under the wait panel (which the show raised to the front).
    EXPECT_EQ(buttons->closeButton->transform()->parent(), ui->transform());
    EXPECT_LT(buttons->closeButton->transform()->getSiblingIndex(),
              wait->transform()->getSiblingIndex());
    // The wait panel is on top here, so this pop removes it and uncovers Other.
    PleaseWaitPanel::hide();
    EXPECT_EQ(stack(), (std::vector<std::string>{"other"}));
    // Not on top: the other panel goes, and the main panel follows.
    PleaseWaitPanel::hide();
    EXPECT_EQ(stack(), (std::vector<std::string>{"mainmenu"}));
}

TEST_F(StandardPanelsTest, TheErrorPanelShowsTheTextAndTwoQuickTapsPopOnceAndCallOnce) {
    MenuController::showUI("Other");
    int calls = 0;
    // No language is loaded: the lookup reads as the lower-cased key.
    UtilityErrorPanel::showAdUnavailableErrorPanel([&calls] { ++calls; });
    EXPECT_EQ(errorPanel->description->text(), "video_ad_not_available");
    EXPECT_EQ(stack(), (std::vector<std::string>{"utilityerrorpanel", "other"}));
    // No frame runs between the two taps. The first sets debounce, pops and runs the callback; the
    // second returns at the debounce check.
    errorPanel->panelDidTap();
    errorPanel->panelDidTap();
    EXPECT_EQ(calls, 1);
    // A second pop would have taken Other away as well.
    EXPECT_EQ(stack(), (std::vector<std::string>{"other"}));

    // A context without a callback or a text: nothing runs, the message is empty.
    MenuController::showUI("UtilityErrorPanel", engine::Value(engine::Value::Map{}));
    // The empty map holds neither "action" nor "content", so setPanelContext writes an empty text
    // and drops any stored callback. It also clears debounce, so the next tap counts and pops the
    // panel, yet calls stays at 1.
    EXPECT_EQ(errorPanel->description->text(), "");
    errorPanel->panelDidTap();
    EXPECT_EQ(calls, 1);
}

// The first tap runs a callback that shows the same panel again from inside panelDidTap. The new
// showing must survive the rest of that call, with its own text, callback and cleared debounce.
TEST_F(StandardPanelsTest, ACallbackThatShowsThePanelAgainKeepsItsNewShowing) {
    int second = 0;
    UtilityErrorPanel::showAdSkippedErrorPanel(
        [&second] { UtilityErrorPanel::showErrorPanel("again", [&second] { ++second; }); });
    errorPanel->panelDidTap();
    EXPECT_EQ(errorPanel->description->text(), "again");
    // setPanelContext ran during the callback, after the tap had set debounce to true; had
    // panelDidTap set the flag after the callback, the next tap would be ignored.
    EXPECT_FALSE(errorPanel->debounce);
    errorPanel->panelDidTap();
    EXPECT_EQ(second, 1);
}

TEST_F(StandardPanelsTest, AHandlerTakesOverOneClosePressAndThePressPlaysTheCloseSound) {
    std::vector<std::string> sounds;
    // Collects the name carried by each sound event, so that presses can be matched to sounds at
    // the end.
    NotificationServer::instance().addObserver(
        ui, "SoundEventShouldPlay",
        [&sounds](const engine::Value& v) { sounds.push_back(v.as<std::string>()); });
    MenuController::showUI("Other");
    int handled = 0;
    buttons->closeButtonHandler = [&handled] { ++handled; };
    buttons->closeButtonWasPressed();
    EXPECT_EQ(handled, 1);
    // The handler replaced the usual pop, so Other is still showing.
    EXPECT_EQ(stack(), (std::vector<std::string>{"other"}));
    // The handler was used up by the first press, so this one pops Other and the main menu
    // follows.
    buttons->closeButtonWasPressed();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(stack(), (std::vector<std::string>{"mainmenu"}));
    // Two presses give two sounds: the press that went to the handler plays the close sound too.
    EXPECT_EQ(sounds, (std::vector<std::string>{"UI_Button_Press_Close", "UI_Button_Press_Close"}));

    // A handler that installs the next one.
    buttons->closeButtonHandler = [this, &handled] {
        ++handled;
        buttons->closeButtonHandler = [&handled] { handled += 10; };
    };
    // This press adds 1 (1 to 2) and installs the next handler, and the following press adds 10 (2
    // to 12). The total holds only if a used handler is removed before it runs; removing it
    // afterwards would wipe out the new one.
    buttons->closeButtonWasPressed();
    buttons->closeButtonWasPressed();
    EXPECT_EQ(handled, 12);
}

TEST_F(StandardPanelsTest, PanelButtonSettingsSetTheSharedButtonsAndTheDeviceKeysFollowThem) {
    auto* settings =
        ui->transform()->find("Other")->gameObject()->addComponent<UIPanelButtonSettings>();
    // Both values are the opposite of a plain close button, and they take effect when Other is
    // shown, through panelWillMoveIn.
    settings->showClose = false;
    settings->showOptions = true;
    MenuController::showUI("Other");
    EXPECT_FALSE(buttons->closeButton->activeSelf());
    EXPECT_TRUE(buttons->pauseButton->activeSelf());
    // A difference of exactly one means that the close button sits directly beneath the wait
    // panel, with no sibling between them.
    EXPECT_EQ(buttons->closeButton->transform()->getSiblingIndex() + 1,
              wait->transform()->getSiblingIndex());
    // The pause button is up and the close button is not: the keys answer so.
    EXPECT_FALSE(CloseButton::canHandleBackButton());
    EXPECT_EQ(stack(), (std::vector<std::string>{"other"}));
    // "pausePanel" is not in this scene: the key still counts as handled.
    EXPECT_TRUE(CloseButton::canHandlePauseButton());
}

TEST_F(StandardPanelsTest, WithoutAWaitPanelTheCloseButtonGoesLastAndCopiesTakeItsName) {
    // Destroyed at once rather than at the end of the frame, so the shift on the next line already
    // finds no wait panel.
    engine::destroyImmediate(wait);
    CloseButton::shiftPositionInHierarchy();
    EXPECT_EQ(buttons->closeButton->transform()->getSiblingIndex(),
              ui->transform()->childCount() - 1);
    // The source is named "Back" and has a position of its own, so the checks below can tell what
    // the copy takes from it (the position) and what from the close button (the name).
    GameObject* back = createObject("Back", buttons->gameObject());
    back->transform()->setLocalPosition(engine::Vector3(5, 6, 0));
    buttons->backButton = back;
    GameObject* target = createObject("Target", ui);
    GameObject* copy = buttons->backButtonCopy(target->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Close");
    EXPECT_EQ(copy->transform()->parent(), target->transform());
    EXPECT_EQ(copy->transform()->localPosition(), engine::Vector3(5, 6, 0));
}

// A link the player pressed: opened when it can be; missing, empty or refused, the error
// panel tells the player and the answer is false.
TEST_F(StandardPanelsTest, ALinkThatCannotBeOpenedShowsTheErrorPanel) {
    // Addresses are recorded instead of handed to the system; openedURLs() returns the record.
    engine::Application::setOpenURLRecordOnly(true);
    struct Case {
        std::optional<std::string> address;
        bool opens;
    };
    // The third and fourth addresses are refused for how they begin: another scheme, and a dash in
    // front of an otherwise accepted https address.
    const Case cases[] = {
        {std::nullopt, false},
        {std::string(), false},
        {std::string("ftp://example.invalid/page"), false},
        {std::string("-https://example.invalid"), false},
        {std::string("https://example.invalid/page"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.value_or("(none)"));
        // Taken per case, so an accepted address must add exactly one entry to whatever was
        // recorded before it.
        const std::size_t before = engine::Application::openedURLs().size();
        EXPECT_EQ(LinkOpener::open(c.address, "Test"), c.opens);
        runFrames(1);
        EXPECT_EQ(MenuController::panelIsShowing(UtilityErrorPanel::kPanelName), !c.opens);
        if (c.opens) {
            ASSERT_EQ(engine::Application::openedURLs().size(), before + 1);
            EXPECT_EQ(engine::Application::openedURLs().back(), *c.address);
        } else {
            // Closes the error panel and gives the pop time to finish, so that the next case
            // starts without one and a leftover panel cannot pass for a new refusal.
            errorPanel->panelDidTap();
            runFrames(30);
        }
        EXPECT_FALSE(MenuController::panelIsShowing(UtilityErrorPanel::kPanelName));
    }
}

// The configured buttons go through the same path: no address under the key is told.
TEST_F(StandardPanelsTest, AnOpenURLButtonWithoutItsAddressShowsTheErrorPanel) {
    auto* button = createObject("Button")->addComponent<MenuButtonOpenURL>();
    // Nothing is configured under this key, so the button has no address to open.
    button->urlConfigKey = "no such key";
    button->buttonWasPressed();
    runFrames(1);
    EXPECT_TRUE(MenuController::panelIsShowing(UtilityErrorPanel::kPanelName));
    EXPECT_TRUE(engine::Application::openedURLs().empty());
}

// The framework fixture alone: no menu root, no panels and no CloseButton in the scene.
class OpenURLTest : public FrameworkFixture {};

// The statics work on a scene instance. Without one they must return quietly, and the two key
// queries answer false, meaning the key was not handled.
TEST_F(OpenURLTest, WithoutACloseButtonTheSharedButtonStaticsDoNothing) {
    CloseButton::show(true);
    CloseButton::shiftPositionInHierarchy();
    EXPECT_FALSE(CloseButton::canHandleBackButton());
    EXPECT_FALSE(CloseButton::canHandlePauseButton());
}

// The bug-report address: placeholders filled, Base64 kept whole inside the link.
TEST(BugReportAddress, FillsEachPlaceholderAndKeepsTheBase64InsideTheLink) {
    // An empty prefix option means that no value exists for <4>, which differs from a prefix that
    // is present but empty.
    struct Case {
        const char* templ;
        std::optional<std::string_view> prefix;
        std::string expected;
    };
    // "a?b&c=d" holds every character that would end or extend a field of the link; its
    // Base64 ("YT9iJmM9ZA==") holds "=", written %3D.
    const std::string os = BugReportAddress::linkSafeBase64("a?b&c=d");
    // Seven bytes leave one byte over after two groups of three, so the Base64 ends in two "="
    // signs and both are escaped.
    EXPECT_EQ(os, "YT9iJmM9ZA%3D%3D");
    // The two bytes are chosen for the other special characters: they encode to "+/8=", of which
    // "+", "/" and "=" are escaped and "8" stays.
    EXPECT_EQ(BugReportAddress::linkSafeBase64("\xfb\xff"), "%2B%2F8%3D");
    // <1> goes in as plain text, while <2>, <3> and <4> go in as link-safe Base64: "Model" becomes
    // TW9kZWw%3D and "gm" becomes Z20%3D. Without a prefix <4> stays as written, a repeated
    // placeholder is filled at each place, and a template without placeholders comes back
    // unchanged.
    const Case cases[] = {
        {"mailto:x@y?subject=<1>&body=<2>,<3>,<4>", std::nullopt,
         "mailto:x@y?subject=1.2A&body=" + os + ",TW9kZWw%3D,<4>"},
        {"mailto:x@y?s=<1>&b=<4><4>", std::string_view("gm"), "mailto:x@y?s=1.2A&b=Z20%3DZ20%3D"},
        {"mailto:nothing@here", std::string_view("gm"), "mailto:nothing@here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BugReportAddress::fill(c.templ, "1.2A", "a?b&c=d", "Model", c.prefix), c.expected)
            << c.templ;
    }
    // A value that itself holds a placeholder is not filled again.
    EXPECT_EQ(BugReportAddress::replaceAll("<1>-<1>", "<1>", "<1>x"), "<1>x-<1>x");
}

TEST_F(OpenURLTest, TheButtonsOpenTheConfiguredAddressOrNothing) {
    engine::Application::setOpenURLRecordOnly(true);
    engine::SystemInfo::setDeviceModel("Model");
    // The first press below happens before a key is set, so this entry also pins the button's
    // default key.
    EnvironmentController::addEnvironmentValueForKey("https://example.invalid/privacy",
                                                     "privacy policy url");
    // The link shows 9.1A for this 9.1: the letter is added on the way to the <1> placeholder.
    EnvironmentController::addEnvironmentValueForKey("9.1", "bundleversion");
    EnvironmentController::addEnvironmentValueForKey("mailto:b@x?subject=<1>&body=<3>", "bug url");
    auto* button = createObject("Button")->addComponent<MenuButtonOpenURL>();
    button->buttonWasPressed();
    button->urlConfigKey = "bug url";
    button->bugReportButtonWasPressed();
    // Neither kind of press may open anything for an unknown key, so the record must still hold
    // the two earlier addresses, in press order.
    button->urlConfigKey = "no such key";
    button->buttonWasPressed();
    button->bugReportButtonWasPressed();
    EXPECT_EQ(engine::Application::openedURLs(),
              (std::vector<std::string>{"https://example.invalid/privacy",
                                        "mailto:b@x?subject=9.1A&body=TW9kZWw%3D"}));
    // Takes back the device model set above, so that it does not carry over into other tests.
    engine::SystemInfo::reset();
}

}  // namespace
