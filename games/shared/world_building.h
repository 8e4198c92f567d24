#pragma once

#include <string>

#include "engine/math/color.h"

namespace engine {
class Camera;
class GameObject;
class Scene;
class VectorRenderer;
}  // namespace engine

// Scene builders of the small games that play in a 2D world behind their panels.
namespace SmallGames {

// A stored vector image drawn in the world on the object, tinted, in that sorting order.
engine::VectorRenderer* worldPicture(engine::GameObject* object, const char* image,
                                     const engine::Color& colour, int order);

// The scene's main camera ("GameCamera", tagged "MainCamera"): orthographic, showing
// `halfHeight` world units above and below its centre at the origin, cleared to `background`.
engine::Camera* mainWorldCamera(engine::Scene& scene, float halfHeight,
                                const engine::Color& background);

// A full-screen panel that shows the world behind it: see-through, with the localised title
// along its top and the hint along its bottom, and the shared pause button (the options and
// the way back to the picker) while it is in front. With `takesPointer` it is a raycast
// target, so that pointer handlers on it hear presses anywhere on the screen.
engine::GameObject* seeThroughPanel(engine::GameObject* ui, std::string name, std::string titleKey,
                                    std::string hintKey, bool takesPointer);

}  // namespace SmallGames
