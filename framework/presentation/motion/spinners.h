#pragma once

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

namespace engine {
class Mesh;
class MeshRenderer;
class VectorRenderer;
struct VectorImageData;
}  // namespace engine

// Spins its object about an axis on the scaled clock. The start may pick a random axis,
// vary the speed by up to a tenth and turn the object by a random angle once.
class JXSpinner : public engine::Behaviour {
    ENGINE_COMPONENT(, JXSpinner)

  public:
    // Degrees per second.
    float speed = -10.0f;
    engine::Vector3 axis = engine::Vector3(0, 0, 1);
    bool randomAxis = false;
    bool randomSpeed = false;
    bool randomStart = true;
    // Turn about the object's own axes rather than the world's.
    bool spaceSelf = true;

  protected:
    void start() override;
    void update() override;
    // Turns the object by `degrees` about `axis`, in its own or in world axes.
    void turn(float degrees);
    engine::Ref<engine::Transform> myTransform;
};

// The spinner that follows the game state: still while the game is paused, turning at
// the game speed otherwise.
class SimpleSpinner : public JXSpinner {
    ENGINE_COMPONENT(, SimpleSpinner)

  public:
    // The stored vector image shown by the scene vector renderer on the object or, without
    // one there, on the first active descendant that has one; null when there is none or
    // the renderer names no loaded image. The renderer is cached once found.
    const engine::VectorImageData* asset();
    // The mesh renderer on the object or, without one there, on the first active
    // descendant that has one; cached once found.
    engine::MeshRenderer* meshRenderer();
    // The mesh that renderer draws.
    std::shared_ptr<engine::Mesh> mesh();

  protected:
    void update() override;

  private:
    engine::Ref<engine::VectorRenderer> svg;
    engine::Ref<engine::MeshRenderer> theMeshRenderer;
    std::shared_ptr<engine::Mesh> theMesh;
};
