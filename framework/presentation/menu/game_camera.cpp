/*
 * Finds the game camera through the GameCamera singleton, searching its object only while no
 * camera is stored, and projects world points with it.
 */
#include "framework/presentation/menu/game_camera.h"

engine::Camera* GameCamera::camera() {
    GameCamera* marker = instance();
    if (marker == nullptr) return nullptr;
    if (!marker->theCamera) marker->theCamera = marker->getComponent<engine::Camera>();
    return marker->theCamera.get();
}

engine::Vector3 GameCamera::worldToScreenPoint(const engine::Vector3& p) {
    engine::Camera* cam = camera();
    return cam != nullptr ? cam->worldToScreenPoint(p) : engine::Vector3();
}
