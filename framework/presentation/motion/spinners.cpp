/*
 * Turns an object by speed times the frame time, through one turn step shared by both spinners.
 * SimpleSpinner adds the pause and game-speed rules and looks up the image and mesh that the
 * object shows. These lookups run on demand and keep what they find.
 */
#include "framework/presentation/motion/spinners.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/render/renderer.h"
#include "engine/render/vector_graphics.h"
#include "engine/render/vector_renderer.h"
#include "framework/core/state/game_state_controller.h"

void JXSpinner::start() {
    myTransform = transform();
    // Chosen before the random start, which turns about this axis.
    if (randomAxis) axis = engine::Random::onUnitSphere();
    if (randomSpeed) speed += engine::Random::range(-0.1f * speed, 0.1f * speed);
    if (randomStart) {
        const engine::Quaternion q =
            engine::Quaternion::angleAxis(engine::Random::range(0.0f, 360.0f), axis);
        transform()->setLocalRotation(transform()->localRotation() * q);
    }
}

void JXSpinner::update() {
    turn(speed * engine::Time::deltaTime());
}

void JXSpinner::turn(float degrees) {
    engine::Transform* t = myTransform.get();
    if (t == nullptr) return;
    const engine::Quaternion q = engine::Quaternion::angleAxis(degrees, axis);
    // With q on the right the turn is about the object's own axes, with q on the left about the
    // world's.
    t->setRotation(spaceSelf ? t->rotation() * q : q * t->rotation());
}

void SimpleSpinner::update() {
    if (GameStateController::gameIsPaused) return;
    turn(speed * engine::Time::deltaTime() * GameStateController::gameSpeed);
}

const engine::VectorImageData* SimpleSpinner::asset() {
    // A failed search caches nothing, so the next call searches again.
    if (!svg) svg = getComponentInChildren<engine::VectorRenderer>();
    engine::VectorRenderer* renderer = svg.get();
    if (renderer == nullptr || renderer->imageName().empty()) return nullptr;
    return engine::VectorLibrary::get(renderer->imageName());
}

engine::MeshRenderer* SimpleSpinner::meshRenderer() {
    if (!theMeshRenderer) theMeshRenderer = getComponentInChildren<engine::MeshRenderer>();
    return theMeshRenderer.get();
}

std::shared_ptr<engine::Mesh> SimpleSpinner::mesh() {
    // Held after the first success, so a mesh given to the renderer later is not noticed.
    if (!theMesh) {
        if (engine::MeshRenderer* renderer = meshRenderer()) theMesh = renderer->mesh();
    }
    return theMesh;
}
