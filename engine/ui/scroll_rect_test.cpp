#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/value.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "testing/pointer_fixture.h"

namespace engine {
namespace {

// A 100 x 100 view in the middle of a 400 x 200 overlay canvas (screen x 150..250,
// y 50..150) over a 100 x 400 list, shown at its top.
class ScrollRectTest : public testsupport::PointerFixture {
  protected:
    void SetUp() override {
        PointerFixture::SetUp();
        GameObject* view = GameObject::create("View", canvas_->transform());
        view->addComponent<RectTransform>()->setSizeDelta(Vector2(100, 100));
        view->addComponent<Image>();
        scroll = view->addComponent<ScrollRect>();
        scroll->horizontal = false;
        GameObject* list = GameObject::create("List", view->transform());
        list_ = list->addComponent<RectTransform>();
        list_->setSizeDelta(Vector2(100, 400));
        list_->setAnchoredPosition(Vector2(0, -150));
        list->addComponent<Image>();
        scroll->content = list_;
        scroll->onValueChanged().addListener(
            [this](const Value& v) { changes.push_back(v.as<Vector2>()); });
        runFrames(1);
    }
    void drag(Vector2 from, Vector2 to) {
        Input::queueEvent(InputEvent::mouseDown(from));
        runFrames(1);
        Input::queueEvent(InputEvent::mouseMove(to));
        runFrames(1);
        Input::queueEvent(InputEvent::mouseUp(to));
        runFrames(1);
    }
    void wheel(Vector2 at, Vector2 turn) {
        Input::queueEvent(InputEvent::mouseMove(at));
        Input::queueEvent(InputEvent::mouseWheel(turn));
        runFrames(1);
    }
    float y() const { return scroll->verticalNormalizedPosition(); }

    ScrollRect* scroll = nullptr;
    RectTransform* list_ = nullptr;
    std::vector<Vector2> changes;
};

TEST_F(ScrollRectTest, TheNormalisedPositionPlacesTheContentClampedAndReportsEachChange) {
    EXPECT_EQ(scroll->normalizedPosition(), Vector2(0, 1)) << "at the top of the list";
    EXPECT_TRUE(changes.empty());

    scroll->setNormalizedPosition(Vector2(0, 0.5f));
    EXPECT_EQ(list_->anchoredPosition(), Vector2(0, 0)) << "the middle of the list in view";
    scroll->setNormalizedPosition(Vector2(0, 0));
    EXPECT_EQ(list_->anchoredPosition(), Vector2(0, 150)) << "its bottom edge on the view's";
    scroll->setNormalizedPosition(Vector2(0.7f, 3));  // clamped; x cannot scroll
    EXPECT_EQ(scroll->normalizedPosition(), Vector2(0, 1));
    scroll->setNormalizedPosition(Vector2(0, 1));  // unchanged: no event
    EXPECT_EQ(changes, (std::vector<Vector2>{Vector2(0, 0.5f), Vector2(0, 0), Vector2(0, 1)}));

    // Content moved by other code is reported in the late step.
    list_->setAnchoredPosition(Vector2(0, 0));
    runFrames(1);
    EXPECT_EQ(changes.back(), Vector2(0, 0.5f));
}

TEST_F(ScrollRectTest, ADragMovesTheContentWithThePointerWithinItsEnds) {
    drag(Vector2(200, 100), Vector2(200, 160));  // pushed up 60: the view goes down the list
    EXPECT_EQ(list_->anchoredPosition(), Vector2(0, -90));
    EXPECT_NEAR(y(), 0.8f, 1e-5f);
    drag(Vector2(200, 100), Vector2(230, 40));  // down 60, sideways ignored: back at the top
    EXPECT_EQ(list_->anchoredPosition(), Vector2(0, -150));
    drag(Vector2(200, 60), Vector2(200, 140));
    drag(Vector2(200, 60), Vector2(200, 195));
    drag(Vector2(200, 60), Vector2(200, 195));  // past the bottom: stops there
    EXPECT_EQ(y(), 0.0f);
    EXPECT_EQ(list_->anchoredPosition(), Vector2(0, 150));
    EXPECT_EQ(changes.back(), Vector2(0, 0));

    // A button in the list still clicks when pressed and released in place.
    GameObject* item = GameObject::create("Item", list_->transform());
    item->addComponent<RectTransform>()->setSizeDelta(Vector2(80, 40));
    item->addComponent<Image>();
    int clicks = 0;
    item->addComponent<Button>()->onClick().addListener([&] { ++clicks; });
    Input::queueEvent(InputEvent::mouseDown(Vector2(200, 100)));
    Input::queueEvent(InputEvent::mouseUp(Vector2(200, 100)));
    runFrames(1);
    EXPECT_EQ(clicks, 0) << "the item, in the list's middle, stands above the view now";
    scroll->setNormalizedPosition(Vector2(0, 0.5f));
    Input::queueEvent(InputEvent::mouseDown(Vector2(200, 100)));
    Input::queueEvent(InputEvent::mouseUp(Vector2(200, 100)));
    runFrames(1);
    EXPECT_EQ(clicks, 1);

    // A drag that starts on the button scrolls the list and does not press it, even when the
    // release lands on it again.
    Input::queueEvent(InputEvent::mouseDown(Vector2(200, 100)));
    runFrames(1);
    Input::queueEvent(InputEvent::mouseMove(Vector2(200, 130)));
    runFrames(1);
    Input::queueEvent(InputEvent::mouseMove(Vector2(200, 100)));
    Input::queueEvent(InputEvent::mouseUp(Vector2(200, 100)));
    runFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(y(), 0.5f, 1e-5f) << "dragged there and back";
}

TEST_F(ScrollRectTest, TheWheelScrollsTheViewUnderThePointer) {
    scroll->setNormalizedPosition(Vector2(0, 0.5f));
    changes.clear();
    wheel(Vector2(200, 100), Vector2(0, 1));  // away from the user: up the list, 40 units
    EXPECT_NEAR(y(), 0.5f + 40.0f / 300.0f, 1e-5f);
    wheel(Vector2(200, 100), Vector2(0, -2));
    EXPECT_NEAR(y(), 0.5f - 40.0f / 300.0f, 1e-5f);
    wheel(Vector2(200, 100), Vector2(-1, 0));  // a sideways wheel scrolls the one axis
    EXPECT_NEAR(y(), 0.5f - 80.0f / 300.0f, 1e-5f);
    wheel(Vector2(350, 100), Vector2(0, 5));  // beside the view: nothing
    EXPECT_NEAR(y(), 0.5f - 80.0f / 300.0f, 1e-5f);
    wheel(Vector2(200, 100), Vector2(0, 50));
    EXPECT_EQ(y(), 1.0f);
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(ScrollRectTest, WithoutContentOrRoomNothingScrolls) {
    // Content no larger than the view: nothing to scroll.
    list_->setSizeDelta(Vector2(100, 80));
    list_->setAnchoredPosition(Vector2(0, 10));
    runFrames(1);
    changes.clear();
    scroll->setNormalizedPosition(Vector2(0, 0));
    wheel(Vector2(200, 100), Vector2(0, 3));
    EXPECT_EQ(list_->anchoredPosition(), Vector2(0, 10));
    EXPECT_TRUE(changes.empty());

    // No content at all: refused with one warning, a neutral position, no crash.
    scroll->content = nullptr;
    ConsoleCapture log;
    scroll->setNormalizedPosition(Vector2(0, 0.5f));
    scroll->setNormalizedPosition(Vector2(0, 0.2f));
    wheel(Vector2(200, 100), Vector2(0, 1));
    drag(Vector2(200, 100), Vector2(200, 160));
    EXPECT_EQ(scroll->normalizedPosition(), Vector2(0, 0));
    EXPECT_EQ(log.count(LogType::Warning), 1u);
    EXPECT_TRUE(log.contains(LogType::Warning, "[ScrollRect] View: no content"));
}

}  // namespace
}  // namespace engine
