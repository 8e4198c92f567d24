#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/contact.h"
#include "engine/render/renderer.h"
#include "games/shared/value_range.h"

namespace Corvantide {

class TunnelSegment;

// A spike on one lane: warns at the far end, grows toward the player's rim, is shot down,
// pushed back and finally destroyed. Its own frame has the tube's axes, with the base at
// the far end and the body toward -z.
class Spike : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, Spike)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(ActivateIfDormant))

  public:
    enum class State { Dormant = 0, Warning = 1, Active = 2, Inactive = 3, Vanished = 4 };

    engine::Ref<engine::LineRenderer> line;
    engine::Ref<engine::Transform> activeHead;
    engine::Ref<engine::Transform> inactiveHead;
    float warningDuration = 1.0f;
    float activePushback = 1.0f;
    float inactivePushback = 1.0f;
    float headRetreatSpeed = 1.0f;
    int hp = 1;
    std::vector<engine::Ref<engine::GameObject>> activeHitEffects;
    std::vector<engine::Ref<engine::GameObject>> deathEffects;
    std::vector<engine::Ref<engine::GameObject>> pushbackEffects;
    Tovin::FloatRange activeSpeedRange{1.0f, 1.0f};
    Tovin::FloatRange stopBufferRange{1.0f, 1.0f};
    engine::Ref<engine::Collider> hitCollider;
    engine::Ref<engine::BoxCollider> lineCollider;
    State state = State::Dormant;
    engine::Ref<TunnelSegment> segment;
    float warningStartTime = 0.0f;
    float length = 0.0f;
    float activeSpeed = 0.0f;
    float stopBuffer = 0.0f;
    // The object that carries the line and both heads, and how far it stands off the
    // lane's surface toward the tube's axis: a body drawn on the surface would be hidden
    // by it.
    engine::Ref<engine::Transform> drawnParts;
    float surfaceLift = 0.0f;

    void Activate();
    // The tunnel's message: activates a dormant spike, ignored in every other state.
    void ActivateIfDormant();
    void HitPlayerProjectile();
    void GoInactive();
    void UpdatePosition();

  protected:
    void awake() override;
    void update() override;

  private:
    void setBody(bool on);
};

// On a collider object of a spike: hands the player's shots that touch it to the spike.
class SpikeCollider : public engine::Behaviour, public engine::ContactReceiver {
    ENGINE_COMPONENT(Corvantide, SpikeCollider)

  public:
    engine::Ref<Spike> spike;

    void onTriggerEnter(engine::Collider* other) override;
};

}  // namespace Corvantide
