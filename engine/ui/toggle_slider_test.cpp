/*
 * Drives toggles and a slider with queued mouse events, running frames so that the input reaches
 * them as a user's would. Listeners record each change, so the tests check the order and the
 * absence of events as well as the final state. Both tests place their elements by screen position
 * through element().
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "testing/pointer_fixture.h"

namespace engine {
namespace {

class ToggleSliderTest : public testsupport::PointerFixture {
  protected:
    // An element 100 x 40 centred at screen x, y = 100.
    GameObject* element(const char* name, float x, Vector2 size = Vector2(100, 40)) {
        GameObject* o = GameObject::create(name, canvas_->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setSizeDelta(size);
        // Anchored positions count from the canvas centre, at screen x 200: an element meant for x
        // = 60 gets -140.
        rt->setAnchoredPosition(Vector2(x - 200, 0));
        o->addComponent<Image>();
        return o;
    }
    void press(Vector2 at) {
        Input::queueEvent(InputEvent::mouseDown(at));
        // The frame delivers the press before anything else is queued, so press and release arrive
        // in separate frames.
        runFrames(1);
    }
    void release(Vector2 at) {
        // The pointer moves first, so the release happens at `at` even when the press was
        // elsewhere.
        Input::queueEvent(InputEvent::mouseMove(at));
        Input::queueEvent(InputEvent::mouseUp(at));
        runFrames(1);
    }
    void click(float x) {
        press(Vector2(x, 100));
        release(Vector2(x, 100));
    }
};

TEST_F(ToggleSliderTest, AGroupKeepsOneToggleOnAndNotifiesEachChange) {
    auto* group = element("Group", 200, Vector2(400, 200))->addComponent<ToggleGroup>();
    std::vector<std::pair<int, bool>> changes;
    Toggle* toggles[3];
    for (int i = 0; i < 3; ++i) {
        // The centres are 60, 200 and 340. At 100 wide, the toggles leave gaps of 40, so a click
        // meets just one of them.
        GameObject* o = element(i == 0 ? "A" : i == 1 ? "B" : "C", 60.0f + 140.0f * i);
        GameObject* tick = GameObject::create("Tick", o->transform());
        toggles[i] = o->addComponent<Toggle>();
        toggles[i]->graphic = tick;
        toggles[i]->setGroup(group);
        // The index is captured by value, since the loop variable is gone by the time the listener
        // runs.
        toggles[i]->onValueChanged().addListener(
            [&changes, i](const Value& v) { changes.emplace_back(i, v.as<bool>()); });
    }
    toggles[0]->setIsOn(true, false);  // set-up: no event
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(toggles[0]->graphic->activeSelf());

    click(200);  // B
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_FALSE(toggles[0]->graphic->activeSelf());
    // The toggle going off reports before the one going on.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
    // The toggle that is on stays on; a non-interactable one does not move.
    changes.clear();
    click(200);
    toggles[2]->setInteractable(false);
    click(340);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(toggles[1]->isOn());
    // A group that allows switching off lets the on toggle go.
    group->allowSwitchOff = true;
    click(200);
    EXPECT_FALSE(toggles[1]->isOn());
}

TEST_F(ToggleSliderTest, ASliderFollowsThePressAndItsDragAcrossItsWidth) {
    GameObject* o = element("Slider", 200, Vector2(200, 40));  // x 100 .. 300
    auto* slider = o->addComponent<Slider>();
    GameObject* fillObject = GameObject::create("Fill", o->transform());
    auto* fill = fillObject->addComponent<RectTransform>();
    slider->fillRect = fill;
    std::vector<float> values;
    slider->onValueChanged().addListener(
        [&values](const Value& v) { values.push_back(v.as<float>()); });
    slider->setValue(0.5f, false);
    EXPECT_TRUE(values.empty());
    // The fill follows the value even when the change is made without notification.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.5f);

    press(Vector2(150, 100));
    // The slider starts at x 100 and is 200 wide: (150 - 100) / 200 = 0.25.
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    // Dragged past the right end: clamped to the maximum.
    Input::queueEvent(InputEvent::mouseMove(Vector2(200, 100)));
    runFrames(1);
    Input::queueEvent(InputEvent::mouseMove(Vector2(380, 100)));
    runFrames(1);
    release(Vector2(380, 100));
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.0f);
    // The press and the drag each change the value; the exact number of events is left open.
    ASSERT_GE(values.size(), 2u);
    EXPECT_NEAR(values.front(), 0.25f, 1e-4f);
    // Behind a canvas group that is not interactable nothing moves.
    o->addComponent<CanvasGroup>()->setInteractable(false);
    // If this press got through, it would set (120 - 100) / 200 = 0.1, well away from the 1
    // expected below.
    press(Vector2(120, 100));
    release(Vector2(120, 100));
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

}  // namespace
}  // namespace engine
