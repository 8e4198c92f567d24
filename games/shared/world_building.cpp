/*
 * Builds the common pieces of a 2D world scene: tinted pictures, the main camera and a transparent
 * panel laid over the world. The functions do not depend on each other; each adds components to an
 * object it is given or creates, and returns the result for the caller to set up further.
 */
#include "games/shared/world_building.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/panels/ui_panel_button_settings.h"
#include "shell/scenes/scene_building.h"

namespace SmallGames {

// Each call adds another renderer rather than reusing one, so call it once per picture.
engine::VectorRenderer* worldPicture(engine::GameObject* object, const char* image,
                                     const engine::Color& colour, int order) {
    auto* renderer = object->addComponent<engine::VectorRenderer>();
    renderer->setImageName(image);
    renderer->color = colour;
    renderer->setSortingOrder(order);
    return renderer;
}

engine::Camera* mainWorldCamera(engine::Scene& scene, float halfHeight,
                                const engine::Color& background) {
    engine::GameObject* object = scene.createObject("GameCamera");
    object->setTag(std::string(engine::Camera::kMainCameraTag));
    // The camera stands back from the z = 0 plane, where the flat world lies, so that the world is
    // in front of it and not at its own depth.
    object->transform()->setPosition(engine::Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = object->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // The size is half the visible height: 5 shows 10 units from bottom to top, and the width
    // follows from the screen's aspect.
    camera->setOrthographicSize(halfHeight);
    camera->setBackgroundColor(background);
    return camera;
}

engine::GameObject* seeThroughPanel(engine::GameObject* ui, std::string name, std::string titleKey,
                                    std::string hintKey, bool takesPointer) {
    using engine::Vector2;
    engine::GameObject* panel = SceneBuilding::child(ui, std::move(name));
    auto* rect = panel->addComponent<engine::RectTransform>();
    // Anchors at opposite corners with a zero size delta make the panel exactly as large as its
    // parent, whatever the screen size.
    rect->setAnchorMin(Vector2(0.0f, 0.0f));
    rect->setAnchorMax(Vector2(1.0f, 1.0f));
    rect->setSizeDelta(Vector2(0.0f, 0.0f));
    auto* backing = panel->addComponent<engine::Image>();
    // Zero alpha keeps the world visible; the image is still needed as the element that pointer
    // raycasts can hit.
    backing->setColor(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    backing->setRaycastTarget(takesPointer);
    panel->addComponent<PanelMover>();
    panel->addComponent<UIPanelButtonSettings>()->showOptions = true;
    // Layout on the reference screen (tuning values).
    SceneBuilding::localizedLabel(
        SceneBuilding::box(panel, "Title", {900.0f, 160.0f}, {0.0f, -140.0f}, {0.5f, 1.0f}), "Text",
        std::move(titleKey), 80);
    SceneBuilding::localizedLabel(
        SceneBuilding::box(panel, "Hint", {1000.0f, 200.0f}, {0.0f, 180.0f}, {0.5f, 0.0f}), "Text",
        std::move(hintKey), 48);
    return panel;
}

}  // namespace SmallGames
