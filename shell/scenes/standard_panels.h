#pragma once

#include "engine/math/color.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class MenuController;

// The framework's standard panels in a boot scene, drawn with vector images and localised
// texts: the wait panel "PleaseWait", the error panel "UtilityErrorPanel", the options
// panel "OptionsMenu" with the sound, music, vibration and shake toggles, and the shared
// close and options buttons on a canvas of their own above the menu, inside the safe root.
namespace StandardPanels {

// The look (tuning values) on the 1080 x 1920 reference screen: the options button is a
// circle of 140 units in the top-right corner, 40 units from both edges.
inline constexpr engine::Color kOptionsBackground{0.12f, 0.30f, 0.36f, 1.0f};
inline constexpr float kCornerButtonSize = 140.0f;
inline constexpr float kCornerButtonMargin = 40.0f;

// Builds them under the menu root `ui` of `menu`; also the shared buttons' canvas.
void build(engine::Scene& scene, engine::GameObject* ui, MenuController* menu);

}  // namespace StandardPanels
