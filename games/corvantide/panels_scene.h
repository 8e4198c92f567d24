#pragma once

#include <memory>
#include <vector>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Corvantide {

class CorvantideControl;
struct ShopItem;

// The ships of the shop, in shop order.
std::vector<std::shared_ptr<ShopItem>> shipList();

// The game's user interface: the canvas "GameUI" with its panels (the main menu, a clear
// "HUDPanel" for the head-up display, pause, game over, options, credits, challenges,
// shop and ship goal), and the floating coin counter above it. Returns the canvas, a boot
// item of the scene (its sub-menu controller adds the panels to the menu).
engine::GameObject* buildPanels(engine::Scene& scene);

// What the panels need beside the control: its ship list, and the game's sound component
// with its mixer and the three music layers.
void finishPanels(engine::Scene& scene, CorvantideControl& control);

}  // namespace Corvantide
