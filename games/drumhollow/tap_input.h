#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/physics2d/contact2d.h"
#include "engine/physics2d/hinge_joint2d.h"
#include "engine/ui/event_system.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/services/autotest/autotest_task.h"

namespace Drumhollow {

// The player's one control: a press anywhere on the game view (the left mouse button, a
// touch, Space or the Left or Right arrow) raises the flippers, a release drops them. A
// challenge may limit the number of presses.
class TapInput : public SingletonBehaviour<TapInput>,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler {
    ENGINE_COMPONENT(Drumhollow, TapInput)

  public:
    int numberOfTapsAllowed = -1;
    int numberOfTapsUsed = 0;

    void SetTaps();
    void ClearTaps();
    void press();
    void release();

    void onPointerDown(engine::PointerEventData& data) override;
    void onPointerUp(engine::PointerEventData& data) override;

  protected:
    void awake() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void down();
    void up();

    // Pointers and keys held down: the flippers rise on the first and drop on the last.
    int held_ = 0;
    bool keyHeld_[3] = {false, false, false};
};

// The left flipper's drive: its hinge motor is on while the flipper is up.
class FlipperMovement : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, FlipperMovement)

  public:
    engine::Ref<engine::HingeJoint2D> leftFlipper;

    void raiseFlipper();
    void dropFlipper();

  protected:
    void start() override;
    void onDestroy() override;

  private:
    void setMotor(bool on);
};

// The right flipper follows the left one as its mirror image.
class FlipperMirror : public engine::Behaviour {
    ENGINE_COMPONENT(Drumhollow, FlipperMirror)

  public:
    engine::Ref<engine::Transform> leftFlipper;

  protected:
    void lateUpdate() override;
};

// A flipper's answer to the puck: the puck's arrival mirrored about the contact, with its
// speed kept, and a push away from the flipper that grows towards the tip.
class FlipperCollider : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Drumhollow, FlipperCollider)

  public:
    engine::Ref<engine::Transform> rotater;
    float hingeForceMultiplier = 0.0f;
    float tipForceMultiplier = 0.0f;
    engine::Vector2 flipperForce;
    engine::Vector2 reflect;
    engine::Vector2 hitNormal;
    engine::Vector2 hit;
    std::vector<engine::Vector2> hits;

    // The push factor at a contact that far (horizontally) from the pivot; not clamped.
    float forceFactor(float distanceFromPivot) const;
    void onCollisionEnter2D(const engine::Collision2D& collision) override;
};

// How the autotest bot plays the table: it holds the flippers up for a moment, and now
// and then presses pause instead.
class TableAutotest : public AutotestTask {
    ENGINE_COMPONENT(Drumhollow, TableAutotest)

  public:
    void queueTasks() override;
    void fillActionList() override;
    void raise();
    void drop();
    void pause();
};

}  // namespace Drumhollow
