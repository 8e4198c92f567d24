#pragma once

#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace engine {
class GameObject;
class RectTransform;
class Scene;
class Text;
}  // namespace engine

// Small builders shared by the shell's scenes and the games' scene builders.
namespace SceneBuilding {

// The look of the start-up panels (tuning values), laid out on a 1080 x 1920 reference
// screen.
inline constexpr engine::Color kMenuBackground{0.10f, 0.12f, 0.20f, 1.0f};
// The vector images of panels and buttons (assets/vector/): white bodies, so that the
// tint is the body's colour.
inline constexpr std::string_view kPanelImage = "panel";
inline constexpr std::string_view kButtonImage = "button";
// A button's body and the colour of its label.
inline constexpr engine::Color kButtonColor{0.96f, 0.58f, 0.16f, 1.0f};
inline constexpr engine::Color kButtonLabelColor{0.08f, 0.08f, 0.12f, 1.0f};

// A new object under parent.
engine::GameObject* child(engine::GameObject* parent, std::string name);

// A new rectangle under parent: `size` in reference units, centred at `position` from the
// point `anchor` of the parent (its middle by default).
engine::GameObject* box(engine::GameObject* parent, std::string name, engine::Vector2 size,
                        engine::Vector2 position, engine::Vector2 anchor = {0.5f, 0.5f});

// A root canvas that fills the screen, laid out for a portrait phone.
engine::GameObject* rootCanvas(engine::Scene& scene, std::string name, int sortingOrder);

// A rectangle of `size` whose centre stands at `position` from the anchor point `anchor`.
engine::RectTransform* place(engine::GameObject* object, engine::Vector2 anchor,
                             engine::Vector2 position, engine::Vector2 size);

// A centred text filling its parent.
engine::Text* label(engine::GameObject* parent, std::string name, std::string text, int size);

// A centred text filling its parent that shows the localised text of `key` in the current
// language and its font, and follows a change of language.
engine::Text* localizedLabel(engine::GameObject* parent, std::string name, std::string key,
                             int size);

// A full-screen panel (a PanelMover) on the panel vector image tinted `background`, with the
// localised text of `titleKey` along its top (no text for an empty key).
engine::GameObject* panel(engine::GameObject* parent, std::string name, std::string titleKey,
                          const engine::Color& background = kMenuBackground);

// A full-screen panel (a PanelMover) with no backdrop: what lies behind it shows, and
// pointers pass to it wherever the panel's own elements do not take them.
engine::GameObject* overlayPanel(engine::GameObject* parent, std::string name);

// A full-screen background: the panel vector image tinted `colour`.
engine::GameObject* panelBackdrop(engine::GameObject* parent, const engine::Color& colour);

}  // namespace SceneBuilding
