/*
 * Builds a small menu by hand, sends the start message to a playtime controller and checks that
 * its panel ends up as the main group and on top.
 */
#include "framework/core/boot/playtime_controller.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "testing/engine_fixture.h"

namespace {

class PlaytimeControllerTest : public EngineFixture {};

TEST_F(PlaytimeControllerTest, ShowsItsFirstPanelAsTheMainGroup) {
    FrameLogRecorder log;
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    auto* ui = createObject("UI");
    ui->addComponent<engine::RectTransform>();
    ui->addComponent<engine::Canvas>();
    auto* menu = ui->addComponent<MenuController>();
    menu->panelHelper = ui->addComponent<PanelHelper>();
    // The object's name equals initialGamePanel; that string is all that ties the controller to
    // this panel.
    auto* panelObject = createObject("AdTestPanel", ui);
    panelObject->addComponent<engine::RectTransform>();
    auto* panel = panelObject->addComponent<PanelMover>();
    menu->bootstrap();
    auto* control = createObject("GameControl")->addComponent<PlaytimeController>();
    ASSERT_EQ(control->initialGamePanel, "AdTestPanel");

    // The message is sent by name, as the scene booter does in its last step, so this also covers
    // the controller's message registration.
    control->gameObject()->sendMessage("playtimeShouldBegin", {}, true);
    runFrames(1);

    EXPECT_EQ(MenuController::mainGroup(), "AdTestPanel");
    EXPECT_TRUE(panel->isShowing());
    EXPECT_EQ(MenuController::instance()->topPanel(), panel);
    EXPECT_EQ(log.count("LET THE GAMES BEGIN!"), 1);
    // The log level is static and would otherwise stay at All after this test.
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
}

}  // namespace
