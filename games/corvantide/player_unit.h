#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/physics3d/contact.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/corvantide/tunnel_entity.h"

namespace Corvantide {

class HUD;
class PlayerGun;
class TunnelCamera;
class TunnelSegment;

enum class CircularDirection { None = 0, Clockwise = 1, Anticlockwise = 2 };

// The player's ship: rides the near rim of the tube, steered by touch (or the mouse) in
// the round's control mode and by the desktop keys, marks its lane, tells its gun when
// to fire and dies on an enemy, an enemy shot or a zapped lane.
//
// Desktop keys, on top of the pointer: Left/A steer anticlockwise and Right/D clockwise
// at maxNonDirectSpeed in every control mode (smoothed as in the LeftRight mode); Space
// held fires as a finger held down would; Escape or P toggle the pause (HUD::Pause).
class PlayerUnit : public SingletonBehaviour<PlayerUnit>,
                   public ITunnelEntity,
                   public engine::ContactReceiver {
    ENGINE_COMPONENT(Corvantide, PlayerUnit)

  public:
    // Scene settings.
    float maxSpeed = 20.0f;
    float damping = 0.1f;
    float bankAtMaxSpeed = 30.0f;
    float maxNonDirectSpeed = 15.0f;
    float nonDirectSpeedDamping = 0.1f;
    engine::Ref<PlayerGun> gun;
    engine::Ref<engine::Transform> geo;
    std::vector<engine::Ref<engine::GameObject>> deathExplosionTemplates;

    // State.
    float currEdgePoint = 0.0f;
    float destEdgePoint = 0.0f;
    engine::Ref<TunnelSegment> currSegment;
    CircularDirection movementDirection = CircularDirection::None;
    float velocity = 0.0f;
    float acceleration = 0.0f;
    float speedModifier = 1.0f;
    bool reverseFire = false;
    bool clockwiseOnly = false;
    bool canRegisterMousePressed = false;
    bool touchIsDown = false;

    engine::Vector2 cylinderPosition() const override {
        return engine::Vector2(currEdgePoint, 0.0f);
    }
    // Explodes and posts "playerDied", once per life: a life starts at "startGame" and
    // "continueGame", and a second hit before then does nothing.
    void Die();
    // Whether this life has ended in a death.
    bool diedThisLife() const { return diedThisLife_; }

    // The ship's edge point, 0 when there is no ship.
    static float currentEdgePoint();
    static float destinationEdgePoint();

    void onTriggerEnter(engine::Collider* other) override;

  protected:
    void start() override;
    void update() override;

  private:
    void showShip(bool selectModel);
    void desktopKeys();
    void steer(float circumference, bool steeringKeyHeld, float keyTarget);
    HUD* findHud();

    bool diedThisLife_ = false;
    // The key steering's own smoothing state, used in the Direct and VirtualStick modes
    // (the LeftRight and Circular modes share theirs with the pointer).
    float keyVelocity_ = 0.0f;
    // The steering key held (-1 left, 1 right, 0 none) and the turn it chose when pressed.
    int keySide_ = 0;
    CircularDirection keyDirection_ = CircularDirection::None;
    float keyAcceleration_ = 0.0f;
    engine::Ref<HUD> hud_;
    engine::Ref<TunnelCamera> camera_;
};

}  // namespace Corvantide
