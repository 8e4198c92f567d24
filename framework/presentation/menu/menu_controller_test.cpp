/*
 * Tests the menu controller's panel stack, its log lines, the panels a later scene adds and the
 * coordinate conversions. The main fixture builds a small menu, boots it and runs one frame. A
 * test then drives the controller, mostly through static calls, and compares the stack's keys, top
 * first, with the messages the panels recorded in one shared log. A panel without an animator
 * finishes its move inside the call, so its messages can be checked at once; after animate() the
 * test must run frames first. A second fixture has no controller and checks the answers given
 * then.
 */
#include "framework/presentation/menu/menu_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/panel_message_recorder.h"
#include "framework/presentation/menu/sub_menu_controller.h"
#include "testing/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Log = std::vector<std::string>;

// The user-interface root "UI" (canvas, scaler, controller, registry) with the panels
// MainMenu, A and B and the modal panels M and M2; every panel records its messages.
class MenuControllerTest : public EngineFixture {
  protected:
    // The order matters: the helper must be set and the five panels must exist before bootstrap()
    // runs, because that is when panels are found and parked. A panel made later in a test stays
    // unregistered until addPanel() or a sub menu's bootstrap takes it in.
    void SetUp() override {
        EngineFixture::SetUp();
        // Several tests look for ZDebug lines in the captured console, hence the level All.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // The frame counts in the animated tests rest on this step: a 0.5 s move is still running
        // after two frames of 0.25 s and over after three.
        harness().setStep(0.25);
        ui = createObject("UI");
        ui->addComponent<engine::RectTransform>();
        canvas = ui->addComponent<engine::Canvas>();
        ui->addComponent<engine::CanvasScaler>();
        controller = ui->addComponent<MenuController>();
        controller->panelHelper = ui->addComponent<PanelHelper>();
        for (const char* name : {"MainMenu", "A", "B"}) makePanel(name, false);
        for (const char* name : {"M", "M2"}) makePanel(name, true);
        controller->bootstrap();
        runFrames(1);
    }

    // The panel is neither registered nor booted here. Its recorder gets a pointer to the
    // fixture's log, so messages of different panels form one list in sending order, and
    // log.clear() restarts the record for them together.
    PanelMover* makePanel(const std::string& name, bool modal, GameObject* parent = nullptr) {
        GameObject* o = createObject(name, parent != nullptr ? parent : ui);
        o->addComponent<engine::RectTransform>();
        auto* mover = o->addComponent<PanelMover>();
        mover->panelIsModal = modal;
        o->addComponent<PanelMessageRecorder>()->log = &log;
        return mover;
    }

    // An entrance of 0.5 s for the panel: a move ends in its third frame.
    void animate(std::string_view name) {
        // The name has to be registered already, as the result is dereferenced. Other panels keep
        // moving at once, so a test can mix both kinds.
        PanelMover* p = panel(name);
        auto* animator = p->gameObject()->addComponent<SimpleAnimator>();
        animator->duration = 0.5f;
        p->panelMover = animator;
    }

    PanelMover* panel(std::string_view name) { return controller->panelWithName(name); }

    // The stacked panels' keys, top first.
    std::vector<std::string> stack() const {
        // Keys are lower case, so an expected stack reads "mainmenu", not "MainMenu". A panel
        // stacked twice gives its key twice.
        std::vector<std::string> keys;
        for (PanelMover* p : controller->currentPanels()) keys.push_back(p->panelKey());
        return keys;
    }

    // ASSERT_TRUE leaves only this helper: after a failed show the test body goes on, and its
    // later checks may fail too.
    void show(std::string_view name, const engine::Value& context = {}) {
        ASSERT_TRUE(MenuController::showUI(name, context)) << name;
    }

    // Compares whole entries, so a message that carries a context is counted only when the context
    // is part of the text asked for.
    std::size_t count(std::string_view entry) const {
        return std::count(log.begin(), log.end(), entry);
    }

    Log log;
    GameObject* ui = nullptr;
    engine::Canvas* canvas = nullptr;
    MenuController* controller = nullptr;
};

// Positions of the lines holding each fragment, in order; fails when one is missing or
// out of order.
void expectLinesInOrder(const engine::ConsoleCapture& capture,
                        const std::vector<std::string>& fragments) {
    // Index of the first line still open to a match.
    std::size_t from = 0;
    for (const std::string& fragment : fragments) {
        const auto& lines = capture.lines();
        auto it = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                               [&](const engine::ConsoleCapture::Line& l) {
                                   return l.text.find(fragment) != std::string::npos;
                               });
        // Returns before the end iterator could be turned into an index; the calling test itself
        // continues.
        ASSERT_NE(it, lines.end()) << "missing or out of order: " << fragment;
        // Going on one past the hit keeps one line from serving two fragments: after a match at
        // index 4 the next search starts at 5. Unrelated lines may lie between two matches.
        from = static_cast<std::size_t>(it - lines.begin()) + 1;
    }
}

TEST_F(MenuControllerTest, BootParksEveryPanelAndLeavesTheStackEmpty) {
    // The objects are called "MainMenu", "A" and so on; finding them by these spellings also shows
    // that lookup ignores case.
    for (const char* name : {"mainmenu", "a", "b", "m", "m2"}) {
        EXPECT_EQ(panel(name)->panelState, PanelMoverState::offscreen) << name;
    }
    EXPECT_TRUE(stack().empty());
    EXPECT_EQ(controller->topPanel(), nullptr);
    EXPECT_FALSE(controller->panelIsMoving());
    EXPECT_EQ(MenuController::instance(), controller);
}

TEST_F(MenuControllerTest, PopOnAnEmptyStackShowsTheMainPanel) {
    engine::ConsoleCapture capture;
    MenuController::popUI();
    EXPECT_EQ(stack(), std::vector<std::string>{"mainmenu"});
    EXPECT_TRUE(MenuController::panelIsShowing("MainMenu"));
    // The expected lines trace the path: the pop finds nothing to take off, turns into a clear to
    // the main panel, and that shows the panel like a normal showUI.
    expectLinesInOrder(capture, {"popUI", "[MenuController] Pop UI", "CLEAR TO MAIN mainmenu",
                                 "showUI mainmenu", "moveInUI mainmenu"});
}

TEST_F(MenuControllerTest, ANonModalPanelReplacesTheTopAndAModalOneStacksOverIt) {
    show("A");
    log.clear();
    show("B");
    // The old top has finished leaving before the new panel starts to enter. With animated panels
    // these four messages would not all arrive within the call.
    EXPECT_EQ(log, (Log{"A:panelWillMoveOut", "A:panelDidMoveOut", "B:panelWillMoveIn",
                        "B:panelDidMoveIn"}));
    EXPECT_EQ(stack(), std::vector<std::string>{"b"});
    EXPECT_FALSE(MenuController::panelIsShowing("a"));

    log.clear();
    show("M");
    // B gets no message at all: a modal panel covers the one beneath without moving it out, which
    // is why "b" still counts as showing.
    EXPECT_EQ(log, (Log{"M:panelWillMoveIn", "M:panelDidMoveIn"}));
    EXPECT_EQ(stack(), (std::vector<std::string>{"m", "b"}));
    EXPECT_TRUE(MenuController::panelIsShowing("b"));
}

TEST_F(MenuControllerTest, PoppingAModalOverAModalReShowsTheOneBeneath) {
    show("A");
    show("M");
    show("M2");
    EXPECT_EQ(stack(), (std::vector<std::string>{"m2", "m", "a"}));
    log.clear();
    MenuController::popUI();
    // M never left the screen while M2 covered it, so it gets panelWillReShow alone and no move-in
    // messages.
    EXPECT_EQ(log, (Log{"M2:panelWillMoveOut", "M2:panelDidMoveOut", "M:panelWillReShow"}));
    EXPECT_EQ(stack(), (std::vector<std::string>{"m", "a"}));
}

TEST_F(MenuControllerTest, ANonModalPanelOverAModalTopMovesOutOnlyTheModal) {
    show("A");
    show("M");
    log.clear();
    show("B");
    // Only the top is replaced. The stack goes from m, a to b, a, and A stays on screen below B
    // although B is not modal.
    EXPECT_EQ(log, (Log{"M:panelWillMoveOut", "M:panelDidMoveOut", "B:panelWillMoveIn",
                        "B:panelDidMoveIn"}));
    EXPECT_EQ(stack(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(MenuController::panelIsShowing("a"));
}

TEST_F(MenuControllerTest, APanelShownAgainLowerInTheStackIsPushedTwice) {
    show("A");
    show("M");
    log.clear();
    show("A", engine::Value("again"));
    // A is still on screen beneath M, so it is told panelAlreadyIn instead of being moved in. The
    // context "again" is not announced yet; it arrives with the next real move-in, after the pop
    // below.
    EXPECT_EQ(log, (Log{"M:panelWillMoveOut", "M:panelDidMoveOut", "A:panelAlreadyIn"}));
    EXPECT_EQ(stack(), (std::vector<std::string>{"a", "a"}));

    // One pop takes one occurrence: A leaves, and the A beneath is moved in again.
    log.clear();
    MenuController::popUI();
    EXPECT_EQ(log, (Log{"A:panelWillMoveOut", "A:panelDidMoveOut", "A:setPanelContext(again)",
                        "A:panelWillMoveIn", "A:panelDidMoveIn"}));
    EXPECT_EQ(stack(), std::vector<std::string>{"a"});

    // From the single "a", M goes on top and is then replaced by a second A, which rebuilds the
    // doubled stack for hideUI.
    show("M");
    show("A");
    EXPECT_EQ(stack(), (std::vector<std::string>{"a", "a"}));
    MenuController::hideUI("A");
    EXPECT_TRUE(stack().empty()) << "hideUI removes every occurrence";
    EXPECT_FALSE(MenuController::panelIsShowing("a"));
}

TEST_F(MenuControllerTest, ShowingTheTopPanelReShowsOrMovesItInWithoutPushing) {
    show("A", engine::Value("one"));
    const float shownAt = controller->lastTimePanelChanged;
    // Lets time pass, so a timestamp rewritten by the next show would differ from shownAt.
    runFrames(2);
    log.clear();
    show("A", engine::Value("two"));
    // A panel that is on top and on screen is only re-shown: no move, no new context and no new
    // timestamp.
    EXPECT_EQ(log, Log{"A:panelWillReShow"});
    EXPECT_EQ(panel("a")->panelContext.as<std::string>(), "one") << "the new context is ignored";
    EXPECT_FLOAT_EQ(controller->lastTimePanelChanged, shownAt);

    controller->hidePanel("a");  // out, but still on top of the stack
    EXPECT_EQ(stack(), std::vector<std::string>{"a"});
    log.clear();
    show("A", engine::Value("three"));
    // The same call now takes the other branch. The top panel is off screen, so it receives the
    // context, moves in and renews the timestamp, yet gains no second stack entry.
    EXPECT_EQ(log, (Log{"A:setPanelContext(three)", "A:panelWillMoveIn", "A:panelDidMoveIn"}));
    EXPECT_EQ(stack(), std::vector<std::string>{"a"});
    EXPECT_FLOAT_EQ(controller->lastTimePanelChanged, engine::Time::timeSinceLevelLoad());
    EXPECT_GT(controller->lastTimePanelChanged, shownAt);
}

TEST_F(MenuControllerTest, HidingTheTopLeavesThePanelBeneathUntouched) {
    show("A");
    show("M");
    const float shownAt = controller->lastTimePanelChanged;
    runFrames(1);
    log.clear();
    MenuController::hideUI("m");
    // Unlike popUI, hideUI sends no panelWillReShow to the panel that becomes the top, and it
    // leaves the timestamp alone.
    EXPECT_EQ(log, (Log{"M:panelWillMoveOut", "M:panelDidMoveOut"}));
    EXPECT_EQ(stack(), std::vector<std::string>{"a"});
    EXPECT_FLOAT_EQ(controller->lastTimePanelChanged, shownAt);

    log.clear();
    MenuController::hideUI(panel("a"));
    EXPECT_EQ(log, (Log{"A:panelWillMoveOut", "A:panelDidMoveOut"}));
    // Hiding the last panel leaves the stack empty; the main panel comes back after a pop, not
    // after a hide.
    EXPECT_TRUE(stack().empty());
}

TEST_F(MenuControllerTest, ClearToMainMovesEveryStackedPanelOutAndShowsTheMainPanel) {
    show("MainMenu");
    show("M");
    log.clear();
    engine::ConsoleCapture capture;
    MenuController::clearToMain();
    // Panels leave from the top down. MainMenu goes through a full move-out and move-in even
    // though it was already stacked, so its recorder sees both.
    EXPECT_EQ(log, (Log{"M:panelWillMoveOut", "M:panelDidMoveOut", "MainMenu:panelWillMoveOut",
                        "MainMenu:panelDidMoveOut", "MainMenu:panelWillMoveIn",
                        "MainMenu:panelDidMoveIn"}));
    EXPECT_EQ(stack(), std::vector<std::string>{"mainmenu"});
    expectLinesInOrder(
        capture, {"CLEAR TO MAIN mainmenu", "moveOutUIm", "moveOutUImainmenu", "showUI mainmenu"});
}

TEST_F(MenuControllerTest, TheMainPanelNameCanBeSwitchedAndComparesInLowerCase) {
    // SetUp has already booted the menu, so the new panel must be registered by hand before the
    // controller can find it by name.
    MenuController::addPanel(makePanel("StartPanel", false));
    EXPECT_EQ(MenuController::mainGroup(), "mainmenu");
    // The name comes back as it was passed in, while the stack below holds its lower-cased key.
    EXPECT_EQ(MenuController::switchMainGroup("StartPanel"), "StartPanel");
    // The log has not been cleared since SetUp, so this also shows that registering and booting a
    // panel sends it no recorded message.
    EXPECT_TRUE(log.empty()) << "switching shows nothing";
    MenuController::popUI();
    EXPECT_EQ(stack(), std::vector<std::string>{"startpanel"});
}

TEST_F(MenuControllerTest, AfterAnAnimatedPopThePanelBeneathIsReShownOnlyWhenTheMoveOutEnds) {
    animate("M");
    show("A");
    show("M");
    // Three frames finish the entrance, so the pop below starts from a panel at rest.
    runFrames(3);
    ASSERT_EQ(panel("m")->panelState, PanelMoverState::onscreen);

    log.clear();
    MenuController::popUI();
    // The stack changes at once, while the message to A waits for the end of M's move-out in the
    // third frame. Code that reads the stack during the move already sees A on top.
    EXPECT_EQ(stack(), std::vector<std::string>{"a"});
    runFrames(2);
    EXPECT_EQ(log, Log{"M:panelWillMoveOut"});
    runFrames(1);
    EXPECT_EQ(log, (Log{"M:panelWillMoveOut", "M:panelDidMoveOut", "A:panelWillReShow"}));

    // Moved in again before its reverse animation ends: the move-out never completes.
    show("M");
    runFrames(3);
    log.clear();
    MenuController::popUI();
    runFrames(1);
    // Comes one frame into a move-out that needs three. The turned-round move drops what was to
    // follow the move-out, so A must not be re-shown while M covers it again.
    show("M");
    // Ten frames are far more than either move needs, so a late completion would show up in the
    // counts.
    runFrames(10);
    EXPECT_EQ(count("A:panelWillReShow"), 0u);
    EXPECT_EQ(count("M:panelDidMoveOut"), 0u);
    EXPECT_EQ(count("M:panelDidMoveIn"), 1u);
    EXPECT_EQ(stack(), (std::vector<std::string>{"m", "a"}));
}

TEST_F(MenuControllerTest, PoppingTheLastAnimatedPanelShowsTheMainPanelAfterItsMoveOut) {
    animate("A");
    show("A");
    runFrames(3);
    log.clear();
    MenuController::popUI();
    // Between the pop and the end of A's move-out the stack is truly empty; the main panel is
    // pushed only when the move completes.
    EXPECT_TRUE(stack().empty());
    runFrames(3);
    // MainMenu has no animator, so both of its messages fall into the same frame as A's
    // panelDidMoveOut.
    EXPECT_EQ(log, (Log{"A:panelWillMoveOut", "A:panelDidMoveOut", "MainMenu:panelWillMoveIn",
                        "MainMenu:panelDidMoveIn"}));
    EXPECT_EQ(stack(), std::vector<std::string>{"mainmenu"});
    EXPECT_TRUE(controller->currentPanels().front()->isShowing());
}

TEST_F(MenuControllerTest, PanelIsMovingFollowsTheTopPanel) {
    animate("B");
    show("B");
    // True right after the call, before any frame has run.
    EXPECT_TRUE(controller->panelIsMoving());
    runFrames(3);
    EXPECT_FALSE(controller->panelIsMoving());
}

TEST_F(MenuControllerTest, UnknownNamesAreLoggedAndChangeNothing) {
    show("A");
    engine::ConsoleCapture capture;
    // The failed show logs twice: the controller's error keeps the name as given, "NoSuch", and
    // the registry's line has the lower-cased key, "nosuch".
    EXPECT_FALSE(MenuController::showUI("NoSuch", engine::Value()));
    EXPECT_TRUE(capture.contains(engine::LogType::Error,
                                 "[MenuController] Cannot find UI with name: NoSuch"));
    EXPECT_TRUE(capture.contains("CANNOT FIND PANEL PROXY: nosuch"));
    MenuController::hideUI("NoSuch");
    EXPECT_EQ(stack(), std::vector<std::string>{"a"});
    EXPECT_FALSE(MenuController::panelIsShowing("NoSuch"));
}

TEST_F(MenuControllerTest, LogLinesOfReshowAndPrepare) {
    show("A");
    engine::ConsoleCapture capture;
    MenuController::reshowUI(panel("a"));
    MenuController::prepareUI("anything");
    // A is already on screen and on top, yet the re-show still passes through showUI and moveInUI,
    // as the order of the lines proves.
    expectLinesInOrder(capture,
                       {"reshowUI a", "showUI a", "moveInUI a", "prepareUI is depricated"});
}

TEST_F(MenuControllerTest, ASubMenuAddsTheLaterScenesPanelsAndProxies) {
    GameObject* gameUI = createObject("GameUI");
    auto* sub = gameUI->addComponent<SubMenuController>();
    // Created after the main boot and outside UI, so only the sub menu's bootstrap can register
    // it.
    PanelMover* gamePanel = makePanel("GamePanel", false, gameUI);
    GameObject* stored = GameObject::createTemplate("GameOver");
    // The template is called "GameOver" and the proxy's object "GameOverProxy". The show below
    // uses "GameOver", so the key follows the template and not the proxy's object.
    stored->addComponent<engine::RectTransform>();
    auto* proxy = createObject("GameOverProxy", gameUI)->addComponent<PanelProxy>();
    proxy->panelTemplate = stored->addComponent<PanelMover>();

    engine::ConsoleCapture capture;
    bool completed = false;
    sub->bootstrap([&] { completed = true; });
    // The completion has run before bootstrap() returns; no frame is needed.
    EXPECT_TRUE(completed);
    EXPECT_TRUE(capture.contains("BOOT THE SUB MENU!"));
    EXPECT_FALSE(sub->shouldCallBootstrapDidComplete());
    EXPECT_EQ(gamePanel->panelState, PanelMoverState::offscreen);

    show("gamepanel");
    show("GameOver");
    // GamePanel, shown just before, is not modal and neither is the created panel, so the second
    // show replaces the first.
    EXPECT_EQ(stack(), std::vector<std::string>{"gameover"});
    // The panel is created where its proxy sits, under GameUI and not under the main UI.
    EXPECT_EQ(panel("gameover")->gameObject()->transform()->parent(), gameUI->transform());
}

// A game scene's "MainMenu" takes the name over while the start-up one is on screen: the
// start-up panel leaves when the game's is shown, and does not stay under it.
TEST_F(MenuControllerTest, APanelWhoseNameALaterScenesPanelTookLeavesWhenThatOneIsShown) {
    show("MainMenu");
    // The pointer is kept because, after the sub menu boots, the name leads to the other panel.
    PanelMover* startUp = panel("MainMenu");
    ASSERT_TRUE(startUp->isShowing());
    GameObject* gameUI = createObject("GameUI");
    auto* sub = gameUI->addComponent<SubMenuController>();
    PanelMover* gameMenu = makePanel("MainMenu", false, gameUI);
    // A null completion is accepted here.
    sub->bootstrap(nullptr);
    ASSERT_EQ(panel("MainMenu"), gameMenu);

    show("MainMenu");
    runFrames(2);
    EXPECT_TRUE(gameMenu->isShowing());
    EXPECT_FALSE(startUp->isShowing());
    EXPECT_FALSE(startUp->gameObject()->activeSelf());
    // Both panels share the key "mainmenu", so the stack can show only that one entry is left; the
    // isShowing checks tell which panel it is.
    EXPECT_EQ(stack(), std::vector<std::string>{"mainmenu"});
}

TEST_F(MenuControllerTest, ConversionsWithoutAUiCamera) {
    engine::ConsoleCapture capture;
    // No camera has been assigned to the canvas. The call reports that and answers with the zero
    // vector.
    const Vector3 none = controller->uiPositionForScreenPosition(Vector3(10.0f, 10.0f, 0.0f));
    EXPECT_EQ(none, Vector3());
    EXPECT_TRUE(
        capture.contains(engine::LogType::Error, "[MenuController] Failed to get the UI camera"));
    EXPECT_EQ(controller->uiPositionForWorldPosition(Vector3(1.0f, 1.0f, 1.0f)), Vector3())
        << "no game camera";

    GameObject* cameraObject = createObject("GameCam");
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(5.0f);
    // This component is what makes the camera available through GameCamera::camera(), which the
    // conversions below use when no camera is passed.
    cameraObject->addComponent<GameCamera>();
    ASSERT_EQ(GameCamera::camera(), camera);

    // The canvas spans the 1080 x 1920 screen at scale 1: the view's centre is its centre.
    const Vector3 centre = controller->uiPositionForWorldPosition(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 960.0f, 1e-3f);
    EXPECT_EQ(centre.z, 0.0f);
    // A point at three quarters of the screen in both directions. With size 5 as half the view's
    // height, 1920 pixels span 10 world units, or 192 pixels per unit, so it lies (810 - 540) /
    // 192 = 1.40625 right of the centre and (1440 - 960) / 192 = 2.5 above it.
    const Vector3 back = controller->worldPositionForUiPosition(Vector3(810.0f, 1440.0f, 0.0f));
    const Vector3 there = controller->uiPositionForWorldPosition(back);
    // The tolerance is in pixels: at 192 pixels per unit, 0.01 pixel is only about 0.00005 world
    // units.
    EXPECT_NEAR(there.x, 810.0f, 1e-2f);
    EXPECT_NEAR(there.y, 1440.0f, 1e-2f);
}

TEST_F(MenuControllerTest, ConversionsThroughTheUiCamera) {
    GameObject* uiCamObject = createObject("UICam");
    uiCamObject->transform()->setPosition(Vector3(0.0f, 0.0f, -100.0f));
    auto* uiCam = uiCamObject->addComponent<engine::Camera>();
    uiCam->setOrthographic(true);
    // Half of the 1920 pixel screen height, so one unit before this camera equals one pixel.
    uiCam->setOrthographicSize(960.0f);
    canvas->setRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(uiCam);
    GameObject* gameCamObject = createObject("GameCam");
    gameCamObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* gameCam = gameCamObject->addComponent<engine::Camera>();
    gameCam->setOrthographic(true);
    gameCam->setOrthographicSize(5.0f);

    EXPECT_EQ(controller->getUICamera(), uiCam);
    // Screen centre -> the UI camera's axis.
    const Vector3 fromScreen =
        controller->uiPositionForScreenPosition(Vector3(540.0f, 960.0f, 100.0f));
    EXPECT_NEAR(fromScreen.x, 0.0f, 1e-3f);
    EXPECT_NEAR(fromScreen.y, 0.0f, 1e-3f);
    // The camera stands at z = -100 and the screen point's depth is 100, which lands on the plane
    // z = 0.
    EXPECT_EQ(fromScreen.z, 0.0f);

    // This local hides the fixture's ui object for the rest of the test. The game camera is passed
    // in because no GameCamera component exists here.
    const Vector3 ui = controller->uiPositionForWorldPosition(Vector3(2.0f, -1.0f, 0.0f), gameCam);
    const Vector3 world = controller->worldPositionForUiPosition(ui, gameCam);
    EXPECT_NEAR(world.x, 2.0f, 1e-3f);
    EXPECT_NEAR(world.y, -1.0f, 1e-3f);
}

TEST_F(MenuControllerTest, ScaleQueriesReadTheScalerAndTheRectangle) {
    auto* scaler = ui->getComponent<engine::CanvasScaler>();
    scaler->setReferenceResolution(engine::Vector2(1080.0f, 3840.0f));
    // 3840 / 1920 = 2: the reference height over the screen height, not the inverse, which would
    // be 0.5.
    EXPECT_FLOAT_EQ(controller->verticalScaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(controller->rectScale(), 1.0f);
    EXPECT_EQ(controller->rootCanvasRect(), ui->getComponent<engine::RectTransform>());
}

// Derives straight from EngineFixture, so no UI object and no controller exist when the test
// starts.
class MenuControllerMissingTest : public EngineFixture {};

TEST_F(MenuControllerMissingTest, WithoutAControllerEveryCallIsLoggedAndAnsweredNeutrally) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    engine::ConsoleCapture capture;
    EXPECT_FALSE(MenuController::showUI("mainmenu"));
    EXPECT_FALSE(MenuController::panelIsShowing("mainmenu"));
    MenuController::popUI();
    MenuController::clearToMain();
    MenuController::hideUI("mainmenu");
    EXPECT_EQ(MenuController::instance(), nullptr);
    // The five calls above and instance() make six. A failed search is not remembered, so each
    // call searches and logs again.
    EXPECT_EQ(capture.count(engine::LogType::Error), 6u) << "asked again on every call";
    EXPECT_TRUE(capture.contains(
        engine::LogType::Error,
        "[MenuController] Could not locate a MenuController object. You have to have "
        "exactly one MenuController in the scene."));

    // A controller added later is found.
    GameObject* ui = createObject("UI");
    auto* controller = ui->addComponent<MenuController>();
    // Found without bootstrap() and without a panel helper; the component being in the scene is
    // enough.
    EXPECT_EQ(MenuController::instance(), controller);
}

}  // namespace
