#pragma once

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class MenuController;

// The autotest bot in the framework scene: the bot with its script runner, default task
// and boot item on one object, the finger and the status panel "TestbotStatus" on a canvas
// of their own above the menus. The bot starts in mode none; a tool or the application's
// command line starts it.
namespace AutotestScene {

// The scripts text, below assets/.
inline constexpr const char* kScriptsAsset = "autotest/scripts.txt";

// Builds them; answers the object that carries the boot item, for the post-configuration
// boot chain.
engine::GameObject* build(engine::Scene& scene, MenuController* menu);

}  // namespace AutotestScene
