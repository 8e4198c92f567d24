#pragma once

#include "engine/math/color.h"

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

// The look (tuning values): the finger is a pale disc raised and a smaller bright one
// pressing; the status panel shades the screen and marks its state with a strip.
inline constexpr engine::Color kShade{0.0f, 0.0f, 0.0f, 0.85f};
inline constexpr engine::Color kFingerUp{1.0f, 1.0f, 1.0f, 0.55f};
inline constexpr engine::Color kFingerDown{1.0f, 0.85f, 0.2f, 0.85f};
inline constexpr engine::Color kFail{0.85f, 0.15f, 0.15f, 1.0f};
inline constexpr engine::Color kStarting{0.2f, 0.45f, 0.9f, 1.0f};
inline constexpr engine::Color kSuccess{0.2f, 0.75f, 0.3f, 1.0f};

// Builds them; answers the object that carries the boot item, for the post-configuration
// boot chain.
engine::GameObject* build(engine::Scene& scene, MenuController* menu);

}  // namespace AutotestScene
