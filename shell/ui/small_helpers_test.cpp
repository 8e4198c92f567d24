/*
 * Tests three small UI helpers on a real engine stepped by hand: floating score texts, a button
 * with events for its visual states, and a grid that adapts to the screen. The floaty tests choose
 * camera, screen and area so that positions can be worked out by hand, and a coarse frame step so
 * that a few frames cover a whole animation. The grid test sets the screen size before each
 * enabling, because the choice is made only then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "shell/ui/button_with_extra_events.h"
#include "shell/ui/floaty_score.h"
#include "shell/ui/grid_layout_settings.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// A 200 x 100 canvas area with its pivot at the lower-left corner, an orthographic main
// camera of half height 5 at the origin on a 400 x 200 screen (so the world point (0, 0)
// is the viewport's centre and (0, 5) its top edge), and a floaty template in the pool.
class FloatyScoreTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        // The base goes first because harness() and createObject() are used right below.
        FrameworkFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // At a quarter of a second per frame, a one-second animation is under way after two frames
        // and over well before eight.
        harness().setStep(0.25);
        engine::Screen::setSize(400, 200);
        GameObject* cameraObject = createObject("Camera");
        cameraObject->setTag(std::string(engine::Camera::kMainCameraTag));
        auto* camera = cameraObject->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(5.0f);
        cameraObject->transform()->setPosition(Vector3(0, 0, -10));

        GameObject* factoryObject = createObject("ObjectFactory");
        // ShowFloaty returns without showing anything when either the helper or the factory has no
        // instance, so both are created here.
        helper = factoryObject->addComponent<AnimationHelper>();
        factory = factoryObject->addComponent<ObjectFactory>();
        templateObject = createObject("Floaty");
        auto* score = templateObject->addComponent<FloatyScore>();
        score->text = templateObject->addComponent<engine::Text>();
        factory->listOfTemplates = {templateObject};
        factory->bootstrap(nullptr);

        GameObject* area = createObject("Floaties");
        auto* rect = area->addComponent<engine::RectTransform>();
        rect->setSizeDelta(Vector2(200, 100));
        // With the pivot at (0, 0), local positions count from the lower-left corner, as the
        // product of viewport point and area size in ShowFloaty does.
        rect->setPivot(Vector2(0, 0));
        controller = area->addComponent<FloatyScoreController>();
        controller->scoreTemplate = score;
        controller->baseSpeed = 40.0f;
    }

    // Takes the last child as the newest floaty; null when the controller has no children.
    FloatyScore* lastFloaty() const {
        const auto& children = controller->transform()->children();
        return children.empty() ? nullptr
                                : children.back()->gameObject()->getComponent<FloatyScore>();
    }

    AnimationHelper* helper = nullptr;
    ObjectFactory* factory = nullptr;
    GameObject* templateObject = nullptr;
    FloatyScoreController* controller = nullptr;
};

TEST_F(FloatyScoreTest, RisesAlongTheEaseInWhileFadingThenGoesBackToThePool) {
    struct Case {
        const char* name;
        Vector3 world;
        float speed;
        Vector3 base;  // local position in the controller's area
    };
    // The third case: y = 10 with a half height of 5 is 0.5 + 10 / 10 = 1.5 in the viewport, times
    // the height 100 gives 150. A speed of 0 leaves only the fade.
    const Case cases[] = {
        {"centre", Vector3(0, 0, 0), 1.0f, Vector3(100, 50, 0)},
        {"fades in place", Vector3(0, 0, 0), 0.0f, Vector3(100, 50, 0)},
        {"above the view: outside the area", Vector3(0, 10, 0), 1.0f, Vector3(100, 150, 0)},
    };
    // Kept across the cases: from the second one on, the floaty must be the very object the case
    // before gave back.
    GameObject* reused = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An alpha of 0.8 instead of 1 shows that the fade scales the caller's alpha and does not
        // start from full opacity.
        controller->ShowFloaty(c.world, "+10", Color(1, 0, 0, 0.8f), 2.0f, 1.0f, c.speed);
        FloatyScore* floaty = lastFloaty();
        ASSERT_NE(floaty, nullptr);
        if (reused != nullptr) {
            EXPECT_EQ(floaty->gameObject(), reused) << "taken from the pool";
        }
        reused = floaty->gameObject();
        engine::Transform* t = floaty->transform();
        EXPECT_EQ(floaty->text->text(), "+10");
        EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
        EXPECT_NEAR(t->localPosition().x, c.base.x, 1e-3f);
        EXPECT_NEAR(t->localPosition().y, c.base.y, 1e-3f);
        EXPECT_FLOAT_EQ(floaty->text->color().a, 0.8f);

        runFrames(2);
        // Rise and fade come from the same eased progress.
        const float alpha = floaty->text->color().a;
        // Turns the fade formula around to get the eased progress: an alpha of 0.6 would mean 1 -
        // 0.6 / 0.8 = 0.25, and so a rise of 10 at speed 1. The curve's exact values need not be
        // known here.
        const float progress = 1.0f - alpha / 0.8f;
        EXPECT_GT(progress, 0.0f);
        EXPECT_LT(progress, 1.0f);
        EXPECT_NEAR(t->localPosition().y, c.base.y + progress * 40.0f * c.speed, 1e-3f);
        EXPECT_EQ(floaty->text->color().r, 1.0f);

        // Eight frames make two seconds, twice the duration, so the end callback has surely run.
        runFrames(6);
        EXPECT_FALSE(floaty->gameObject()->activeSelf()) << "returned at the end";
        // One pooled and none active after each case means that no second instance was made.
        EXPECT_EQ(factory->pooledObjectsCount(templateObject), 1);
        EXPECT_EQ(factory->activeObjectsCount(templateObject), 0);
    }
    // The ease-in curve gives the progress, not the elapsed fraction.
    EXPECT_LT(helper->easeIn.evaluate(0.5f), 0.5f);
}

TEST_F(FloatyScoreTest, WithoutATemplateOrCameraNothingIsShown) {
    // The capture has to exist before the call to receive the error.
    engine::ConsoleCapture capture;
    controller->scoreTemplate = nullptr;
    controller->ShowFloaty(Vector3(), "x", Color::white, 1, 1, 1);
    EXPECT_TRUE(capture.contains(engine::LogType::Error, "ShowFloaty needs a score template"));
    EXPECT_TRUE(controller->transform()->children().empty());
}

class ButtonEventsTest : public FrameworkFixture {};

TEST_F(ButtonEventsTest, EachVisualStateRunsItsEventOnlyWhileActive) {
    GameObject* o = createObject("Button");
    auto* button = o->addComponent<ButtonWithExtraEvents>();
    std::vector<std::string> calls;
    button->onButtonDown.addListener([&] { calls.push_back("down"); });
    button->onButtonHover.addListener([&] { calls.push_back("hover"); });
    button->onButtonNormal.addListener([&] { calls.push_back("normal"); });
    engine::PointerEventData data;
    // One full pass of the pointer: over the button, pressed, released while still over it, and
    // away.
    button->onPointerEnter(data);
    button->onPointerDown(data);
    button->onPointerUp(data);
    button->onPointerExit(data);
    button->setInteractable(false);  // disabled runs nothing
    // Hover appears twice because the release happens with the pointer still over the button.
    // Turning interactable off adds no fifth entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"hover", "down", "hover", "normal"}));

    button->setInteractable(true);
    // Drops whatever becoming interactable again may have reported, so that only the pointer
    // entering the inactive object is judged.
    calls.clear();
    o->setActive(false);
    button->onPointerEnter(data);
    EXPECT_TRUE(calls.empty()) << "an inactive object reports nothing";
}

class GridLayoutSettingsTest : public FrameworkFixture {
  protected:
    // The screen size is process-wide and would otherwise reach beyond this test.
    void TearDown() override {
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }
};

// Each enabling chooses by the screen's shape: a 1:2.2 phone is narrow, 9:16 is not.
TEST_F(GridLayoutSettingsTest, NarrowPhonesGetTheNarrowSetOthersTheMediumSet) {
    GameObject* object = createObject("Grid");
    object->addComponent<engine::RectTransform>();
    auto* grid = object->addComponent<engine::GridLayoutGroup>();
    // The object is off while the component is added and filled in, so the first onEnable finds
    // the finished values and not the zeros of the defaults.
    object->setActive(false);
    auto* settings = object->addComponent<GridLayoutSettings>();
    settings->gridLayoutComponent = grid;
    // All ten numbers differ, so a swapped axis, field or set would show in the checks.
    settings->narrowCellSizeX = 100;
    settings->narrowCellSizeY = 110;
    settings->narrowCellSpacingX = 5;
    settings->narrowCellSpacingY = 6;
    settings->narrowColumnCount = 2;
    settings->mediumCellSizeX = 200;
    settings->mediumCellSizeY = 210;
    settings->mediumCellSpacingX = 15;
    settings->mediumCellSpacingY = 16;
    settings->mediumColumnCount = 4;

    engine::Screen::setSize(1000, 2200);
    object->setActive(true);
    EXPECT_EQ(grid->cellSize(), Vector2(100.0f, 110.0f));
    EXPECT_EQ(grid->spacing(), Vector2(5.0f, 6.0f));
    EXPECT_EQ(grid->columnCount(), 2);

    // Changing the screen alone would leave the narrow set in place; going off and on again makes
    // the component choose anew.
    object->setActive(false);
    engine::Screen::setSize(1080, 1920);
    object->setActive(true);
    EXPECT_EQ(grid->cellSize(), Vector2(200.0f, 210.0f));
    EXPECT_EQ(grid->spacing(), Vector2(15.0f, 16.0f));
    EXPECT_EQ(grid->columnCount(), 4);

    // Without a grid to adjust, enabling changes nothing and says nothing.
    settings->gridLayoutComponent = nullptr;
    object->setActive(false);
    object->setActive(true);
    EXPECT_EQ(grid->columnCount(), 4);
}

}  // namespace
