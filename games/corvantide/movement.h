/*
 * Breaks an object's motion into small components that Movement puts together. Movement holds the
 * cylinder point and the record of the last motion; its movement elements supply a 2D change for
 * the step, and its rotator may supply a turn. The elements keep their own running state, often in
 * optionals where empty means not set yet. Several clear that state in onEnable, so an object that
 * is switched off and on again starts its motion afresh.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "games/shared/value_range.h"

namespace Corvantide {

class Enemy;
class ITunnelEntity;

// Movement holds one value for the far end and another for the player's end, so an object can, for
// example, bounce at one and die at the other. Both start as Die.
enum class FieldLimitBehaviour { Die = 0, Halt = 1, Bounce = 2 };

// A motion element answers this frame's change of the cylinder point.
class IMovementElement {
  public:
    virtual ~IMovementElement() = default;
    // Not const: an element may change its own fields while answering, so a caller can't assume
    // that two calls in a row give the same motion.
    virtual engine::Vector2 currentMotion() = 0;
};

// A rotation element answers the object's rotation for its motion, or none.
class IRotationElement {
  public:
    virtual ~IRotationElement() = default;
    // An empty optional differs from an identity rotation: the identity is a real answer, a turn
    // back to the unrotated pose, while empty says that there is no rotation to apply.
    virtual std::optional<engine::Quaternion> CurrentRotation(
        const engine::Vector3& current3DMotion, const engine::Vector2& current2DMotion) = 0;
};

// An object that moves in cylinder coordinates: the sum of its motion elements each step,
// the edge point kept on the ring, placed through the current tube, the two tube ends
// applied, turned by its rotation element.
class Movement : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, Movement)

  public:
    bool debug = false;
    FieldLimitBehaviour farEndBehaviour = FieldLimitBehaviour::Die;
    FieldLimitBehaviour playerEndBehaviour = FieldLimitBehaviour::Die;
    engine::Vector2 currCylinderPoint;
    engine::Vector2 lastMotion;
    engine::Vector2 lastFacingDirection;
    float rotateSprite = 0.0f;
    engine::Ref<BehaviourThatPools> poolable;
    // Plain pointers that own nothing: clearing the list destroys no element, and an element must
    // stay alive for as long as it is listed here.
    std::vector<IMovementElement*> elements;
    IRotationElement* rotator = nullptr;
    engine::Vector2 lastCylinderPoint;
    engine::Ref<Enemy> enemy;
    // Starts at -1, below any frame count that runs up from zero, so it can't be mistaken for a
    // real frame.
    std::int64_t initFrame = -1;

    void Init(const engine::Vector2& cylinderPoint);
    void Move();
    void UpdatePosition();
    // Drops the depth and keeps the other two axes: (3, 4, 5) becomes (3, 4, 0).
    static engine::Vector3 ZeroZ(const engine::Vector3& v) {
        return engine::Vector3(v.x, v.y, 0.0f);
    }

  protected:
    void awake() override;
    void start() override;

  private:
    void leave(bool nearEnd);
};

// Behaviour makes this an engine component with onEnable, and IMovementElement lets Movement list
// it through a plain interface pointer. The other elements below have the same two bases.
class LinearMovement : public engine::Behaviour, public IMovementElement {
    ENGINE_COMPONENT(Corvantide, LinearMovement)

  public:
    Tovin::FloatRange xMotion;
    Tovin::FloatRange yMotion;
    std::optional<engine::Vector2> direction;
    std::optional<engine::Vector2> _motion;

    engine::Vector2 currentMotion() override;

  protected:
    // Forgets the motion kept from the last time the component was enabled. The direction is left
    // alone, so one that was set earlier survives a disable and enable.
    void onEnable() override { _motion.reset(); }
};

class ForwardDirectionMovement : public engine::Behaviour, public IMovementElement {
    ENGINE_COMPONENT(Corvantide, ForwardDirectionMovement)

  public:
    Tovin::FloatRange speed;
    std::optional<float> _speed;
    engine::Ref<Movement> _movement;

    engine::Vector2 currentMotion() override;
};

class RandomMovement : public engine::Behaviour, public IMovementElement {
    ENGINE_COMPONENT(Corvantide, RandomMovement)

  public:
    engine::Vector2 range;
    engine::Vector2 speed;
    std::optional<engine::Vector2> seed;
    float elapsed = 0.0f;
    engine::Vector2 lastValue;

    engine::Vector2 currentMotion() override;

  protected:
    // Seed and elapsed go back together, because time counted against an old seed has no meaning
    // for the next one.
    void onEnable() override {
        seed.reset();
        elapsed = 0.0f;
    }
};

class SegmentHopMovement : public engine::Behaviour, public IMovementElement {
    ENGINE_COMPONENT(Corvantide, SegmentHopMovement)

  public:
    engine::AnimationCurve hopCurve = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    // The one-entry default keeps the starting currIndex of 0 valid; an emptied pattern would
    // leave no entry for it.
    std::vector<float> pattern{1.0f};
    Tovin::FloatRange hopInterval{1.0f, 1.0f};
    float hopDuration = 0.5f;
    bool randomStartIndex = false;
    bool randomStartTime = false;
    bool alwaysTowardsPlayer = false;
    bool randomDir = false;
    bool randomReverseOnEnable = false;
    int currIndex = 0;
    float hopStartTime = 0.0f;
    float lastResult = 0.0f;
    bool reverseCurrentStep = false;
    bool haveDecidedReverse = false;
    engine::Ref<Movement> movement;

    engine::Vector2 currentMotion() override;

  protected:
    void onEnable() override;
};

class ObjectRelativeMovement : public engine::Behaviour, public IMovementElement {
    ENGINE_COMPONENT(Corvantide, ObjectRelativeMovement)

  public:
    // The entity moved towards; the player ship when none.
    ITunnelEntity* target = nullptr;
    engine::Vector2 relativeMotion;
    engine::Vector2 maxAngleDir{1.0f, 1.0f};
    ITunnelEntity* entity = nullptr;

    engine::Vector2 currentMotion() override;

  protected:
    // Clears the target on enabling, so a target given beforehand is lost: enable the component
    // first, then set it.
    void onEnable() override { target = nullptr; }
};

class MultiObjectReactiveMovement : public engine::Behaviour, public IMovementElement {
    ENGINE_COMPONENT(Corvantide, MultiObjectReactiveMovement)

  public:
    std::vector<std::string> tags;
    engine::Vector2 currentMotion() override { return engine::Vector2(); }
};

class SplineMovement : public engine::Behaviour, public IMovementElement {
    ENGINE_COMPONENT(Corvantide, SplineMovement)

  public:
    engine::Vector2 currentMotion() override { return engine::Vector2(); }
};

class FaceForwardRotation : public engine::Behaviour, public IRotationElement {
    ENGINE_COMPONENT(Corvantide, FaceForwardRotation)

  public:
    engine::Ref<Movement> movement;
    std::optional<engine::Quaternion> CurrentRotation(
        const engine::Vector3& current3DMotion, const engine::Vector2& current2DMotion) override;
};

class FacePlayerRotation : public engine::Behaviour, public IRotationElement {
    ENGINE_COMPONENT(Corvantide, FacePlayerRotation)

  public:
    engine::Ref<Movement> movement;
    engine::Vector3 direction3D;
    engine::Vector2 toPlayerCylinderPos;
    std::optional<engine::Quaternion> CurrentRotation(
        const engine::Vector3& current3DMotion, const engine::Vector2& current2DMotion) override;
};

}  // namespace Corvantide
