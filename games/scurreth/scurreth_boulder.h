#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/messages.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/renderer.h"

// The classes of the falling-boulder prototype keep the global type names they print; the
// namespace keeps them apart from other games' classes.
namespace Scurreth {

// A pooled boulder: a random size at each return, an impulse at each spawn, and back to
// the pool once no camera sees it.
class ScurrethBoulder : public engine::Behaviour {
    ENGINE_COMPONENT(, ScurrethBoulder)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE_NAMED("OnBecameInvisible", returnToPool))

  public:
    // Scene data: the range of the uniform scale.
    float minSize = 0.5f;
    float maxSize = 1.0f;
    engine::Ref<engine::Renderer> spriteRenderer;
    engine::Ref<engine::Rigidbody2D> rigidBody;

    // A new size, the factory's origin, at rest, inactive.
    void returnToPool();
    // Placed at `pos` (world), activated and pushed by the impulse.
    void spawnBoulder(const engine::Vector3& pos, const engine::Vector2& boulderSpawnVelocity);
};

}  // namespace Scurreth
