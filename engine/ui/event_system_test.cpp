/*
 * Drives the event system from queued mouse input through to button clicks, visual states,
 * selection and recorded handler calls. Events are queued with Input::queueEvent and take effect
 * when runFrames runs the system's per-frame step, so nothing may be expected before a frame has
 * run. Direct calls to EventSystem::raycast need no frame. Positions are screen pixels, and the
 * fixture's canvas has its centre at (200, 100), from which the hit areas in each test follow.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vector_image.h"
#include "testing/pointer_fixture.h"

namespace engine {
namespace {

using testsupport::PointerRecorder;

// Writes down every change of its visual state.
class StateButton : public Button {
    ENGINE_COMPONENT(engine, StateButton)

  public:
    std::vector<SelectionState> states;

  protected:
    // Stands in for the base's visual change and only records the state; whether the change is
    // immediate is ignored.
    void doStateTransition(SelectionState state, bool) override { states.push_back(state); }
};

class EventSystemTest : public testsupport::PointerFixture {
  protected:
    // A 100 x 50 image with a button; its centre at (cx, 100) on the screen.
    Button* button(const std::string& name, float cx, GameObject* parent = nullptr) {
        // Without a parent the button goes under the fixture's canvas. Each new one comes later in
        // the hierarchy, and so above those made before it.
        GameObject* o = GameObject::create(name, (parent ? parent : canvas_)->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setSizeDelta(Vector2(100, 50));
        // The offset is from the canvas centre at x 200. A cx of 100 gives -100, and the button
        // then covers x 50 to 150 and y 75 to 125.
        rt->setAnchoredPosition(Vector2(cx - 200, 0));
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        // The name is captured by value because the parameter is a reference that may be gone by
        // the time of a click.
        b->onClick().addListener([this, name] { clicks_.push_back(name); });
        return b;
    }

    // Press and release fall in two successive frames. The move is queued ahead of the release in
    // the second one, as a real mouse would report it.
    void click(Vector2 down, Vector2 up) {
        Input::queueEvent(InputEvent::mouseDown(down));
        runFrames(1);
        Input::queueEvent(InputEvent::mouseMove(up));
        Input::queueEvent(InputEvent::mouseUp(up));
        runFrames(1);
    }

    std::vector<std::string> clicks_;
};

// Each click names where it is pressed and where it is released. The buttons cover x 50 to 150 and
// 250 to 350, so x 200 lies on neither.
TEST_F(EventSystemTest, AButtonClicksOnlyWhenPressAndReleaseLandOnItAndItIsInteractable) {
    Button* left = button("Left", 100);
    Button* right = button("Right", 300);
    click(Vector2(100, 100), Vector2(110, 105));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Left"}));

    clicks_.clear();
    click(Vector2(100, 100), Vector2(300, 100));  // released on the other button
    click(Vector2(200, 100), Vector2(300, 100));  // pressed on nothing
    EXPECT_TRUE(clicks_.empty());

    left->setInteractable(false);
    click(Vector2(100, 100), Vector2(100, 100));
    // The second way to block a button: its own flag stays on, but a canvas group on its object
    // turns it off.
    right->gameObject()->addComponent<CanvasGroup>()->setInteractable(false);
    click(Vector2(300, 100), Vector2(300, 100));
    EXPECT_TRUE(clicks_.empty());

    // Press and release within one frame still click.
    left->setInteractable(true);
    // Events of one frame are handled in order, so the press has noted its click target by the
    // time the release looks for it.
    Input::queueEvent(InputEvent::mouseDown(Vector2(100, 100)));
    Input::queueEvent(InputEvent::mouseUp(Vector2(100, 100)));
    runFrames(1);
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Left"}));
}

TEST_F(EventSystemTest, AButtonsVisualStateFollowsHoverPressAndInteractability) {
    using S = SelectionState;
    GameObject* o = GameObject::create("Stateful", canvas_->transform());
    auto* rt = o->addComponent<RectTransform>();
    rt->setSizeDelta(Vector2(100, 50));
    rt->setAnchoredPosition(Vector2(-100, 0));
    o->addComponent<Image>();
    auto* b = o->addComponent<StateButton>();
    // One move per frame, so each hover change is handled before the next step.
    const auto move = [this](Vector2 to) {
        Input::queueEvent(InputEvent::mouseMove(to));
        runFrames(1);
    };
    move(Vector2(100, 100));
    Input::queueEvent(InputEvent::mouseDown(Vector2(100, 100)));
    runFrames(1);
    move(Vector2(300, 100));  // held while the pointer leaves: still pressed
    Input::queueEvent(InputEvent::mouseUp(Vector2(300, 100)));
    runFrames(1);
    // Leaving while held adds no entry, which is why there are three states and not four. The
    // release happens away from the button, so it goes straight to Normal and not back to
    // Highlighted.
    EXPECT_EQ(b->states, (std::vector<S>{S::Highlighted, S::Pressed, S::Normal}));

    b->states.clear();
    move(Vector2(100, 100));
    b->setInteractable(false);
    b->setInteractable(true);
    o->setActive(false);
    // The pointer stays over the button throughout. Making it interactable again therefore returns
    // it to Highlighted, and deactivating the object ends in Normal.
    EXPECT_EQ(b->states, (std::vector<S>{S::Highlighted, S::Disabled, S::Highlighted, S::Normal}));
    EXPECT_EQ(b->currentSelectionState(), S::Normal);
}

TEST_F(EventSystemTest, TheTopMostTargetTakesThePointerAndGroupsCanLetItThrough) {
    button("Under", 100);
    Button* over = button("Over", 120);  // later in the hierarchy: drawn above
    // Under covers x 50 to 150 and Over 70 to 170, so x 110 lies in both.
    EXPECT_EQ(EventSystem::raycast(Vector2(110, 100)), over->gameObject());
    click(Vector2(110, 100), Vector2(110, 100));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Over"}));

    clicks_.clear();
    // With its group not blocking raycasts, Over is skipped in the raycast and the same point
    // reaches Under.
    over->gameObject()->addComponent<CanvasGroup>()->setBlocksRaycasts(false);
    click(Vector2(110, 100), Vector2(110, 100));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Under"}));

    // A label on the button (no raycast target of its own) passes to the button.
    over->gameObject()->getComponent<CanvasGroup>()->setBlocksRaycasts(true);
    over->gameObject()->getComponent<Image>()->setRaycastTarget(false);
    // x 160 is inside Over but beyond Under's right edge at 150. With Over's image no longer a
    // target, nothing is left to hit there.
    EXPECT_EQ(EventSystem::raycast(Vector2(160, 100)), nullptr);
    EXPECT_EQ(EventSystem::raycast(Vector2(60, 100)),
              canvas_->transform()->find("Under")->gameObject());

    // A canvas above with a higher sorting order covers both.
    GameObject* top = createObject("TopCanvas");
    top->addComponent<RectTransform>();
    // Sorting order is weighed before hierarchy order, so a hit on this canvas beats one on the
    // fixture's canvas.
    top->addComponent<Canvas>()->setSortingOrder(3);
    Button* cover = button("Cover", 100, top);
    EXPECT_EQ(EventSystem::raycast(Vector2(100, 100)), cover->gameObject());
}

// A button drawn by a vector image (no Image) takes the pointer the same way.
TEST_F(EventSystemTest, AVectorImageIsARaycastTargetToo) {
    Button* shaped = button("Shaped", 100);
    // The button itself keeps running; what is lost is the graphic that makes its object a raycast
    // target.
    shaped->gameObject()->getComponent<Image>()->setEnabled(false);
    EXPECT_EQ(EventSystem::raycast(Vector2(100, 100)), nullptr);
    auto* shape = shaped->gameObject()->addComponent<VectorImage>();
    shape->setImageName("button");
    click(Vector2(100, 100), Vector2(100, 100));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Shaped"}));
    // The vector image has a target flag of its own, and turning it off leaves the object with
    // nothing to hit.
    shape->setRaycastTarget(false);
    EXPECT_EQ(EventSystem::raycast(Vector2(100, 100)), nullptr);
}

// A picker's click handler reads which of its buttons was just pressed.
TEST_F(EventSystemTest, ThePressedSelectableIsSelectedBeforeItsClickRuns) {
    Button* left = button("Left", 100);
    Button* right = button("Right", 300);
    EventSystem* events = EventSystem::current();
    std::vector<GameObject*> seenAtClick;
    // The listeners note the selection at the moment of the click. They hold local variables by
    // reference, which is sound as the clicks happen within this test.
    for (Button* b : {left, right})
        b->onClick().addListener(
            [&] { seenAtClick.push_back(events->currentSelectedGameObject()); });
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);

    click(Vector2(300, 100), Vector2(300, 100));
    click(Vector2(100, 100), Vector2(100, 100));
    // Each handler sees its own button, so the selection was already updated by the press before
    // the click ran.
    EXPECT_EQ(seenAtClick, (std::vector<GameObject*>{right->gameObject(), left->gameObject()}));

    // A press on nothing, or on a control that is not interactable, clears the selection.
    click(Vector2(200, 100), Vector2(200, 100));
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    // Selected by hand first, so that the null expected below can only come from the press on the
    // blocked button. Left must not stay selected.
    events->setSelectedGameObject(left->gameObject());
    right->setInteractable(false);
    click(Vector2(300, 100), Vector2(300, 100));
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);

    // A label child of a button selects the button; a destroyed selection reads none.
    GameObject* label = GameObject::create("Label", left->transform());
    // The label covers the middle 40 x 20 of the button and has an image, so it is hit instead of
    // the button. It has no selectable of its own, and the search moves up to its parent.
    label->addComponent<RectTransform>()->setSizeDelta(Vector2(40, 20));
    label->addComponent<Image>();
    click(Vector2(100, 100), Vector2(100, 100));
    EXPECT_EQ(EventSystem::raycast(Vector2(100, 100)), label);
    EXPECT_EQ(events->currentSelectedGameObject(), left->gameObject());
    destroyImmediate(left->gameObject());
    // The selection is held as a Ref, so it reads null without any event being sent.
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, EnterExitAndDragGoToTheNearestHandlers) {
    std::vector<std::string> log;
    GameObject* panel = GameObject::create("Panel", canvas_->transform());
    auto* rt = panel->addComponent<RectTransform>();
    // Centred at (200, 100), so the panel covers x 100 to 300, and x 390 lies outside it.
    rt->setSizeDelta(Vector2(200, 100));
    auto* recorder = panel->addComponent<PointerRecorder>();
    recorder->log = &log;
    // The child is the raycast target; its parent panel handles the events.
    GameObject* face = GameObject::create("Face", panel->transform());
    face->addComponent<RectTransform>()->setSizeDelta(Vector2(200, 100));
    face->addComponent<Image>();

    Input::queueEvent(InputEvent::mouseMove(Vector2(200, 100)));  // hover
    runFrames(1);
    Input::queueEvent(InputEvent::mouseDown(Vector2(200, 100)));
    runFrames(1);
    Input::queueEvent(InputEvent::mouseMove(Vector2(205, 100)));  // below the threshold
    Input::queueEvent(InputEvent::mouseMove(Vector2(220, 100)));
    Input::queueEvent(InputEvent::mouseMove(Vector2(230, 100)));
    runFrames(1);
    Input::queueEvent(InputEvent::mouseMove(Vector2(390, 100)));  // off the panel
    Input::queueEvent(InputEvent::mouseUp(Vector2(390, 100)));
    runFrames(1);
    // The first move of 5 pixels stays below the threshold of 10 and is not reported. The move to
    // 220 is 20 from the press, so it starts the drag and reports its own step of 15, followed by
    // 10 and then 160. The exit comes before the last drag because hover is settled first, and the
    // drag goes on outside the panel because its target was fixed at the press.
    EXPECT_EQ(log, (std::vector<std::string>{"Panel enter", "Panel down", "Panel begin drag",
                                             "Panel drag 15", "Panel drag 10", "Panel exit",
                                             "Panel drag 160", "Panel up", "Panel end drag"}));
}

}  // namespace
}  // namespace engine
