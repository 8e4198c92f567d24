/*
 * Feeds mouse events through the input queue and checks which objects the event system finds and
 * tells. SetUp builds a camera with a raycaster and two tiles whose recorders write to one shared
 * log, so the order of events across both tiles can be compared. Targets are also asked for
 * directly, without an event. The last test lifts each limit before it tries the next, so that a
 * null target has a single cause.
 */
#include "engine/ui/physics_raycaster.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics3d/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "testing/pointer_fixture.h"

namespace engine {
namespace {

using testsupport::PointerRecorder;

// Two tiles side by side at x = -2 and 2, seen by a perspective camera 10 units in front;
// the handlers sit on each tile's root, the collider on a child (the tile's face).
class PhysicsRaycasterTest : public testsupport::PointerFixture {
  protected:
    void SetUp() override {
        PointerFixture::SetUp();
        cameraObject_ = createObject("Camera");
        cameraObject_->transform()->setPosition(Vector3(0, 0, -10));
        camera_ = cameraObject_->addComponent<Camera>();
        raycaster_ = cameraObject_->addComponent<PhysicsRaycaster>();
        left_ = tile("Left", -2);
        right_ = tile("Right", 2);
    }
    // The collider's object is not the one with the recorder, so a logged event shows that it was
    // passed up from the face that was hit to its parent.
    GameObject* tile(const std::string& name, float x) {
        GameObject* root = createObject(name);
        root->transform()->setPosition(Vector3(x, 0, 0));
        root->addComponent<PointerRecorder>()->log = &log_;
        GameObject* face = GameObject::create(name + "Face", root->transform());
        face->addComponent<BoxCollider>()->setSize(Vector3(1.5f, 1.5f, 0.2f));
        return root;
    }
    Vector2 onScreen(const GameObject* o) const {
        const Vector3 s = camera_->worldToScreenPoint(o->transform()->position());
        return Vector2(s.x, s.y);
    }
    // Runs one frame per event, so that moves, presses and releases are not merged and the log is
    // up to date on return.
    void send(InputEvent e) {
        Input::queueEvent(std::move(e));
        runFrames(1);
    }

    GameObject* cameraObject_ = nullptr;
    Camera* camera_ = nullptr;
    PhysicsRaycaster* raycaster_ = nullptr;
    GameObject* left_ = nullptr;
    GameObject* right_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(PhysicsRaycasterTest, CollidersUnderThePointerGetEnterDownDragUpAndExit) {
    const Vector2 left = onScreen(left_);
    const Vector2 right = onScreen(right_);
    send(InputEvent::mouseMove(left));
    send(InputEvent::mouseDown(left));
    EXPECT_EQ(EventSystem::pointerTarget(left), left_->transform()->find("LeftFace")->gameObject());
    send(InputEvent::mouseMove(right));  // a drag from one tile onto the other
    send(InputEvent::mouseUp(right));
    send(InputEvent::mouseMove(Vector2(200, 190)));  // above both: the ray hits nothing
    // The press belongs to the left tile: it gets the drag, the up and the end of the drag
    // although the pointer is over the right one, and there is no click. The number in the drag
    // entry is the x distance between the two points, cut to a whole number.
    EXPECT_EQ(log_, (std::vector<std::string>{"Left enter", "Left down", "Left exit", "Right enter",
                                              "Left begin drag",
                                              "Left drag " + std::to_string(int(right.x - left.x)),
                                              "Left up", "Left end drag", "Right exit"}));
    EXPECT_EQ(EventSystem::pointerTarget(Vector2(200, 190)), nullptr);

    log_.clear();
    // The pointer was last above both tiles, so this press without a move must bring the enter as
    // well.
    send(InputEvent::mouseDown(right));
    send(InputEvent::mouseUp(right));
    EXPECT_EQ(log_,
              (std::vector<std::string>{"Right enter", "Right down", "Right up", "Right click"}));
}

TEST_F(PhysicsRaycasterTest, AnInterfaceElementInFrontTakesThePointerFirst) {
    GameObject* panel = GameObject::create("Panel", canvas_->transform());
    auto* rect = panel->addComponent<RectTransform>();
    // Anchors and pivot stay at the centre, so the panel reaches from -200 to 0 across and covers
    // the left tile's point.
    rect->setSizeDelta(Vector2(200, 200));
    rect->setAnchoredPosition(Vector2(-100, 0));  // the left half of the screen
    panel->addComponent<Image>();

    EXPECT_EQ(EventSystem::pointerTarget(onScreen(left_)), panel);
    send(InputEvent::mouseDown(onScreen(left_)));
    send(InputEvent::mouseUp(onScreen(left_)));
    // The panel has no recorder, so an entry here could only come from the tile behind it.
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(EventSystem::current()->isPointerOverGameObject());

    // An element that lets the pointer through is no cover.
    panel->getComponent<Image>()->setRaycastTarget(false);
    send(InputEvent::mouseDown(onScreen(left_)));
    EXPECT_EQ(log_, (std::vector<std::string>{"Left enter", "Left down"}));
}

TEST_F(PhysicsRaycasterTest, MasksDistanceAndTheCameraLimitWhatIsHit) {
    const Vector2 left = onScreen(left_);
    left_->transform()->find("LeftFace")->gameObject()->setLayer(8);
    // All layers but 8. The layer was set on the face, since that object holds the collider.
    raycaster_->eventMask = ~(1u << 8);
    EXPECT_EQ(EventSystem::pointerTarget(left), nullptr);
    raycaster_->eventMask = 1u << 8;
    EXPECT_NE(EventSystem::pointerTarget(left), nullptr);
    raycaster_->maxDistance = 5.0f;  // the tiles stand about 10 away
    EXPECT_EQ(EventSystem::pointerTarget(left), nullptr);
    raycaster_->maxDistance = 100.0f;

    camera_->setEnabled(false);  // no event camera: nothing cast
    EXPECT_EQ(EventSystem::pointerTarget(left), nullptr);
    camera_->setEnabled(true);
    // The stored point is in the left half, so raycast turns it down by the camera's pixel
    // rectangle before a ray is cast.
    camera_->setRect(Rect(0.5f, 0, 0.5f, 1));  // the camera shows only the right half
    EXPECT_EQ(EventSystem::pointerTarget(left), nullptr);
    camera_->setRect(Rect(0, 0, 1, 1));
    raycaster_->setEnabled(false);
    EXPECT_EQ(EventSystem::pointerTarget(left), nullptr);
    // A real press must agree with the direct query: with the raycaster off, no tile hears of it.
    send(InputEvent::mouseDown(left));
    EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace engine
