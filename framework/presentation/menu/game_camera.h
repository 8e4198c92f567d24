#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "framework/core/util/singleton_behaviour.h"

// Marks the camera that renders the game world.
class GameCamera : public SingletonBehaviour<GameCamera> {
    ENGINE_COMPONENT(, GameCamera)

  public:
    // Scene data, optional: looked up on the singleton's own object when not set.
    engine::Ref<engine::Camera> theCamera;

    // The game camera; none when the scene has no GameCamera or it has no camera.
    static engine::Camera* camera();
    // (0, 0, 0) without a camera.
    static engine::Vector3 worldToScreenPoint(const engine::Vector3& p);
};
