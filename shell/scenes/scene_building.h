#pragma once

#include <string>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

// Small builders shared by the shell's scenes and the games' scene builders.
namespace SceneBuilding {

// A new object under parent.
engine::GameObject* child(engine::GameObject* parent, std::string name);

// A root canvas that fills the screen, laid out for a portrait phone.
engine::GameObject* rootCanvas(engine::Scene& scene, std::string name, int sortingOrder);

// A full-screen panel (a PanelMover) with a title text.
engine::GameObject* panel(engine::GameObject* parent, std::string name, std::string title);

}  // namespace SceneBuilding
