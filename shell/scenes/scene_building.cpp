#include "shell/scenes/scene_building.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/presentation/localization/localized_texts.h"
#include "framework/presentation/menu/panel_mover.h"

using engine::GameObject;
using engine::Scene;

namespace SceneBuilding {

GameObject* child(GameObject* parent, std::string name) {
    return GameObject::create(std::move(name), parent->transform());
}

namespace {
// A new element that fills its parent's rectangle. The anchored position is set after the
// anchors: a new RectTransform keeps the object's local position, which is not the centre
// of a parent whose pivot is off its middle (a title bar hanging from the top).
engine::RectTransform* fillParent(GameObject* object) {
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
    rect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    rect->setSizeDelta(engine::Vector2(0.0f, 0.0f));
    rect->setAnchoredPosition(engine::Vector2(0.0f, 0.0f));
    return rect;
}

// The panel shape, tinted: its body shows `colour`, its border a darker shade.
void panelShape(GameObject* object, const engine::Color& colour) {
    auto* shape = object->addComponent<engine::VectorImage>();
    shape->setImageName(std::string(kPanelImage));
    shape->setColor(colour);
}
}  // namespace

GameObject* box(GameObject* parent, std::string name, engine::Vector2 size,
                engine::Vector2 position, engine::Vector2 anchor) {
    GameObject* object = child(parent, std::move(name));
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return object;
}

GameObject* rootCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject* object = scene.createObject(std::move(name));
    object->addComponent<engine::RectTransform>();
    auto* canvas = object->addComponent<engine::Canvas>();
    canvas->setSortingOrder(sortingOrder);
    auto* scaler = object->addComponent<engine::CanvasScaler>();
    scaler->setUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution(engine::Vector2(1080.0f, 1920.0f));  // tuning value
    // The menus are laid out for a portrait screen: on a wider one (a landscape window)
    // they shrink to fit its height, so nothing stands below the window.
    scaler->setScreenMatchMode(engine::CanvasScaler::ScreenMatchMode::Expand);
    return object;
}

engine::RectTransform* place(GameObject* object, engine::Vector2 anchor, engine::Vector2 position,
                             engine::Vector2 size) {
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin(anchor);
    rect->setAnchorMax(anchor);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return rect;
}

engine::Text* label(GameObject* parent, std::string name, std::string text, int size) {
    GameObject* object = child(parent, std::move(name));
    fillParent(object);
    auto* t = object->addComponent<engine::Text>();
    t->setText(std::move(text));
    t->setFontSize(size);
    t->setAlignment(engine::TextAnchor::MiddleCenter);
    return t;
}

engine::Text* localizedLabel(GameObject* parent, std::string name, std::string key, int size) {
    engine::Text* text = label(parent, std::move(name), "", size);
    // Added while its object is inactive, so that its first look-up (when it is enabled)
    // asks for its own key rather than the component's default one.
    GameObject* object = text->gameObject();
    const bool active = object->activeSelf();
    object->setActive(false);
    object->addComponent<LocalizedUIText>()->key = std::move(key);
    object->setActive(active);
    return text;
}

GameObject* panel(GameObject* parent, std::string name, std::string titleKey,
                  const engine::Color& background) {
    GameObject* object = child(parent, std::move(name));
    fillParent(object);
    panelShape(object, background);
    object->addComponent<PanelMover>();
    GameObject* bar = child(object, "TitleBar");
    auto* barRect = bar->addComponent<engine::RectTransform>();
    barRect->setAnchorMin(engine::Vector2(0.0f, 1.0f));
    barRect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
    barRect->setPivot(engine::Vector2(0.5f, 1.0f));
    barRect->setSizeDelta(engine::Vector2(0.0f, 300.0f));  // tuning value
    if (titleKey.empty()) {
        label(bar, "Title", "", 80);
    } else {
        localizedLabel(bar, "Title", std::move(titleKey), 80);
    }
    return object;
}

GameObject* overlayPanel(GameObject* parent, std::string name) {
    GameObject* object = child(parent, std::move(name));
    fillParent(object);
    object->addComponent<PanelMover>();
    return object;
}

GameObject* panelBackdrop(GameObject* parent, const engine::Color& colour) {
    GameObject* object = child(parent, "Backdrop");
    fillParent(object);
    panelShape(object, colour);
    return object;
}

}  // namespace SceneBuilding
