#include "framework/presentation/safearea/screen_safe_controller.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/platform/system_info.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/safearea/adjust_for_screen_safe.h"
#include "testing/framework/framework_fixture.h"

namespace {

// A menu root whose safe root fills it; OffsetScreenSafe on an element under the root.
class SafeAreaTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        ScreenSafeController::editorFakeIphoneX = false;
        engine::GameObject* ui = createObject("UI");
        ui->addComponent<engine::RectTransform>();
        ui->addComponent<engine::Canvas>();
        menu = ui->addComponent<MenuController>();
        menu->panelHelper = ui->addComponent<PanelHelper>();
        engine::GameObject* safe = createObject("Safe", ui);
        rect = safe->addComponent<engine::RectTransform>();
        rect->setAnchorMin(engine::Vector2(0, 0));
        rect->setAnchorMax(engine::Vector2(1, 1));
        rect->setOffsetMin(engine::Vector2(7, 7));
        controller = safe->addComponent<ScreenSafeController>();
        menu->screenSafeController = controller;
    }
    void TearDown() override {
        ScreenSafeController::editorFakeIphoneX = false;
        engine::SystemInfo::reset();
        engine::Screen::setSize(1080, 1920);
        FrameworkFixture::TearDown();
    }

    MenuController* menu = nullptr;
    engine::RectTransform* rect = nullptr;
    ScreenSafeController* controller = nullptr;
};

TEST_F(SafeAreaTest, WithoutANotchTheSafeRootFillsItsParentAtScaleOne) {
    runFrames(1);
    EXPECT_EQ(rect->offsetMin(), engine::Vector2(0, 0));
    EXPECT_EQ(rect->offsetMax(), engine::Vector2(0, 0));
    EXPECT_EQ(controller->scale, 1.0f);
    EXPECT_EQ(controller->transform()->localScale(), engine::Vector3(1, 1, 1));
    // An element that keeps the full screen leaves its scale alone at root scale 1.
    engine::GameObject* full = createObject("Full", controller->gameObject());
    full->addComponent<engine::RectTransform>();
    full->transform()->setLocalScale(engine::Vector3(2, 2, 1));
    full->addComponent<OffsetScreenSafe>();
    runFrames(1);
    EXPECT_EQ(full->transform()->localScale(), engine::Vector3(2, 2, 1));
}

// The desktop applies the insets its display reports (the --safe-area flag), in screen
// pixels: a canvas of two pixels a unit moves the corners by half as many units.
TEST_F(SafeAreaTest, TheDesktopAppliesReportedInsetsInScreenPixels) {
    ASSERT_TRUE(engine::SystemInfo::setSafeAreaInsets({0, 80, 0, 40}));
    controller->UpdateDisplay();
    EXPECT_EQ(rect->offsetMin(), engine::Vector2(0, 40));
    EXPECT_EQ(rect->offsetMax(), engine::Vector2(0, -80));
    menu->getComponent<engine::Canvas>()->setScaleFactor(2.0f);
    controller->UpdateDisplay();
    EXPECT_EQ(rect->offsetMin(), engine::Vector2(0, 20));
    EXPECT_EQ(rect->offsetMax(), engine::Vector2(0, -40));
    // No insets reported: the root fills its parent.
    engine::SystemInfo::reset();
    controller->UpdateDisplay();
    EXPECT_EQ(rect->offsetMin(), engine::Vector2(0, 0));
    EXPECT_EQ(rect->offsetMax(), engine::Vector2(0, 0));
}

TEST_F(SafeAreaTest, TheEditorSwitchAppliesTheFixedInsetsForTheScreensShape) {
    struct Case {
        int width, height;
        bool invert;
        engine::Vector2 lowerLeft, upperRight;
    };
    const Case cases[] = {
        {1920, 1080, false, {132, 102}, {-132, 0}},
        {1080, 1920, false, {0, 102}, {0, -132}},
        {1000, 1000, false, {0, 102}, {0, -132}},
        {1080, 1920, true, {0, -102}, {0, 132}},
    };
    for (const Case& c : cases) {
        engine::Screen::setSize(c.width, c.height);
        ScreenSafeController::forceiPhoneX(rect, c.invert);
        EXPECT_EQ(rect->offsetMin(), c.lowerLeft) << c.width << "x" << c.height;
        EXPECT_EQ(rect->offsetMax(), c.upperRight) << c.width << "x" << c.height;
    }
    // Switched on, every later update (a resolution change) keeps the notch.
    engine::Screen::setSize(1920, 1080);
    controller->forceiPhoneX();
    runFrames(1);
    ScreenSafeController::ResetRect(rect);
    NotificationServer::instance().postNotification(ScreenSafeController::kResolutionChanged);
    EXPECT_EQ(rect->offsetMin(), engine::Vector2(132, 102));
}

}  // namespace

namespace {

// A full-size rectangle under a shrunk safe root takes the inverse scale once, when it
// starts; at root scale 1 it is left alone.
TEST_F(SafeAreaTest, AdjustForScreenSafeUndoesTheRootsShrinkOnce) {
    struct Case {
        float rootScale;
        float expected;
    };
    const Case cases[] = {{1.0f, 1.0f}, {0.5f, 2.01f}, {0.8f, 1.26f}};
    for (const Case& c : cases) {
        controller->scale = c.rootScale;
        engine::GameObject* full = createObject("Full", controller->gameObject());
        full->addComponent<engine::RectTransform>();
        auto* adjust = full->addComponent<AdjustForScreenSafe>();
        // Before its start, nothing has changed.
        EXPECT_EQ(full->transform()->localScale(), engine::Vector3(1, 1, 1));
        // Keep the root at the case's scale while the component starts.
        controller->setEnabled(false);
        controller->scale = c.rootScale;
        runFrames(1);
        EXPECT_FLOAT_EQ(adjust->screenPercentage, c.rootScale);
        EXPECT_NEAR(full->transform()->localScale().x, c.expected, 1e-5f) << c.rootScale;
        EXPECT_NEAR(full->transform()->localScale().y, c.expected, 1e-5f) << c.rootScale;
        // A later change of the root's scale does not reach it.
        controller->scale = 0.25f;
        runFrames(1);
        EXPECT_NEAR(full->transform()->localScale().x, c.expected, 1e-5f);
        engine::destroyImmediate(full);
        controller->setEnabled(true);
    }
}

TEST_F(SafeAreaTest, SetRectMovesTheCornersInward) {
    engine::GameObject* full = createObject("Full", controller->gameObject());
    auto* r = full->addComponent<engine::RectTransform>();
    r->setAnchorMin(engine::Vector2(0, 0));
    r->setAnchorMax(engine::Vector2(1, 1));
    const engine::Vector2 lowerLeft = r->offsetMin();
    const engine::Vector2 upperRight = r->offsetMax();
    AdjustForScreenSafe::SetRect(r, 10, 20, 30, 40);
    EXPECT_EQ(r->offsetMin(), lowerLeft + engine::Vector2(10, 40));
    EXPECT_EQ(r->offsetMax(), upperRight + engine::Vector2(-30, -20));
    AdjustForScreenSafe::SetRect(nullptr, 1, 1, 1, 1);  // no rectangle: nothing to do
}

}  // namespace
