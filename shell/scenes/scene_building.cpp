#include "shell/scenes/scene_building.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/presentation/menu/panel_mover.h"

using engine::GameObject;
using engine::Scene;

namespace SceneBuilding {

GameObject* child(GameObject* parent, std::string name) {
    return GameObject::create(std::move(name), parent->transform());
}

GameObject* rootCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject* object = scene.createObject(std::move(name));
    object->addComponent<engine::RectTransform>();
    auto* canvas = object->addComponent<engine::Canvas>();
    canvas->setSortingOrder(sortingOrder);
    auto* scaler = object->addComponent<engine::CanvasScaler>();
    scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution(engine::Vector2(1080.0f, 1920.0f));  // tuning value
    return object;
}

engine::Text* label(GameObject* parent, std::string name, std::string text, int size) {
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
    rect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    rect->setSizeDelta(engine::Vector2(0.0f, 0.0f));
    auto* t = object->addComponent<engine::Text>();
    t->setText(std::move(text));
    t->setFontSize(size);
    t->setAlignment(engine::TextAnchor::MiddleCenter);
    return t;
}

GameObject* panel(GameObject* parent, std::string name, std::string title,
                  const engine::Color& background) {
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
    rect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    rect->setSizeDelta(engine::Vector2(0.0f, 0.0f));
    object->addComponent<engine::Image>()->setColor(background);
    object->addComponent<PanelMover>();
    GameObject* bar = child(object, "TitleBar");
    auto* barRect = bar->addComponent<engine::RectTransform>();
    barRect->setAnchorMin(engine::Vector2(0.0f, 1.0f));
    barRect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    barRect->setPivot(engine::Vector2(0.5f, 1.0f));
    barRect->setSizeDelta(engine::Vector2(0.0f, 300.0f));  // tuning value
    label(bar, "Title", std::move(title), 80);
    return object;
}

GameObject* panelBackdrop(GameObject* parent, const engine::Color& colour) {
    GameObject* object = child(parent, "Backdrop");
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
    rect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    rect->setSizeDelta(engine::Vector2(0.0f, 0.0f));
    object->addComponent<engine::Image>()->setColor(colour);
    return object;
}

}  // namespace SceneBuilding
