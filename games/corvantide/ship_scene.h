#pragma once

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Corvantide {

class PlayerUnit;

// The player's ship: its models (one per ship id of the shop) under `geo`, its trigger
// tagged "Player", its gun with the normal and the diagonal shot templates.
PlayerUnit* buildShip(engine::Scene& scene);

// Fills the head-up display panel ("HUDPanel" under `ui`): the full-screen touch
// collector at the bottom, the score, level and challenge counter texts, the pause
// button and the virtual stick's graphic, and the HUD component itself.
void buildHudContents(engine::GameObject* ui);

}  // namespace Corvantide
