#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/physics2d/contact2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace Scurreth {

// The character: waits static at its spawn point until the first release of the pointer
// (or Space), then falls; each later release jumps when it has touched something since its
// last jump. Off screen it goes back to waiting at the spawn point.
class ScurrethPlayerController : public engine::Behaviour, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(, ScurrethPlayerController)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE_NAMED("OnBecameInvisible", reset))

  public:
    engine::Ref<engine::Rigidbody2D> playerRigidBody;
    // Scene data (tuning values).
    engine::Vector2 baseJumpForce{2.5f, 5.0f};
    // The charge factor of a hold-to-charge jump; no input drives a charge yet.
    float jumpForceScalar = 1.1f;
    // The impulse of the next jump.
    engine::Vector2 jumpForce{2.5f, 5.0f};
    engine::Ref<engine::Transform> spawnPoint;
    bool canJump = false;
    bool started = false;

    void reset();
    void jump();
    void onCollisionEnter2D(const engine::Collision2D& collision) override;

  protected:
    void start() override { reset(); }
    void update() override;
};

}  // namespace Scurreth
