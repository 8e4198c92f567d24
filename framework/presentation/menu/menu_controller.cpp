/*
 * Turns show, hide and back requests into panel movements and keeps the stack that makes going
 * back possible. The static calls find the controller through a cached handle and pass on to its
 * own methods, which ask the PanelHelper for the panel, let it do the showing, and let the
 * PanelMover do the moving out. Going back is asynchronous: what comes next is shown from the
 * completion of the panel that leaves. The geometry methods convert points between game world,
 * screen and canvas, using components that are looked up on first use and then kept.
 */
#include "framework/presentation/menu/menu_controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/game_camera.h"

// ---- statics ------------------------------------------------------------------------

MenuController* MenuController::instance() {
    // The handle stops resolving once the controller is destroyed, for example with its scene, and
    // the search below then looks for a new one.
    if (engine::Object* cached = engine::Object::resolve(sharedInstance))
        return static_cast<MenuController*>(cached);
    MenuController* found = engine::findObjectOfType<MenuController>();
    sharedInstance = found != nullptr ? found->handle() : engine::ObjectHandle{};
    if (found == nullptr) {
        ZDebug::LogError(
            "[MenuController] Could not locate a MenuController object. You have to have exactly "
            "one "
            "MenuController in the scene.");
    }
    return found;
}

bool MenuController::showUI(std::string_view name, const engine::Value& context) {
    MenuController* controller = instance();
    if (controller == nullptr) return false;
    ZDebug::LogSeaFoam("showUI " + std::string(name), controller);
    return controller->moveInUI(name, context);
}

// An unknown name yields no panel, which hide() ignores. Unlike popUI, this does not re-show the
// panel beneath.
void MenuController::hideUI(std::string_view name) {
    MenuController* controller = instance();
    if (controller == nullptr) return;
    ZDebug::LogSeaFoam("hideUI " + std::string(name), controller);
    controller->hide(controller->panelWithName(name));
}

void MenuController::hideUI(PanelMover* panel) {
    MenuController* controller = instance();
    if (controller == nullptr || panel == nullptr) return;
    ZDebug::LogSeaFoam("hideUI " + panel->gameObject()->name(), controller);
    controller->hide(panel);
}

void MenuController::popUI() {
    MenuController* controller = instance();
    if (controller == nullptr) return;
    ZDebug::LogSeaFoam("popUI", controller);
    controller->pop();
}

void MenuController::clearToMain() {
    if (MenuController* controller = instance()) controller->clearStackToMain();
}

std::string MenuController::mainGroup() {
    MenuController* controller = instance();
    return controller != nullptr ? controller->mainUIGroup : std::string();
}

std::string MenuController::switchMainGroup(std::string_view newName) {
    MenuController* controller = instance();
    if (controller == nullptr) return std::string();
    controller->mainUIGroup = std::string(newName);
    return controller->mainUIGroup;
}

bool MenuController::panelIsShowing(std::string_view name) {
    MenuController* controller = instance();
    if (controller == nullptr) return false;
    PanelHelper* registry = controller->panelHelper.get();
    return registry != nullptr && registry->panelIsShowing(name);
}

// Goes by key, so the panel now registered under it is shown, which may be another one than was
// passed. The stored context is not used when that panel is already on top and showing.
void MenuController::reshowUI(PanelMover* panel) {
    if (panel == nullptr) return;
    const std::string key = panel->panelKey();
    ZDebug::LogGreen("reshowUI " + key);
    showUI(key, panel->panelContext);
}

void MenuController::prepareUI(std::string_view) {
    ZDebug::LogYellow("prepareUI is depricated");
}

void MenuController::addProxy(PanelProxy* proxy) {
    MenuController* controller = instance();
    if (controller == nullptr) return;
    if (PanelHelper* registry = controller->panelHelper.get()) registry->addProxy(proxy);
}

void MenuController::addPanel(PanelMover* panel) {
    MenuController* controller = instance();
    if (controller == nullptr) return;
    if (PanelHelper* registry = controller->panelHelper.get()) registry->addPanel(panel);
}

// ---- the stack ----------------------------------------------------------------------

void MenuController::bootstrap() {
    if (PanelHelper* registry = panelHelper.get()) {
        registry->bootstrap();
    } else {
        ZDebug::LogError("[MenuController] No PanelHelper is set on " + gameObject()->name(), this);
    }
}

PanelMover* MenuController::panelWithName(std::string_view name) {
    PanelHelper* registry = panelHelper.get();
    if (registry == nullptr) {
        ZDebug::LogError("[MenuController] No PanelHelper is set on " + gameObject()->name(), this);
        return nullptr;
    }
    return registry->panelWithName(name);
}

bool MenuController::moveInUI(std::string_view name, const engine::Value& context) {
    ZDebug::LogSeaFoam("moveInUI " + std::string(name), this);
    PanelMover* panel = panelWithName(name);
    if (panel == nullptr) {
        ZDebug::LogError("[MenuController] Cannot find UI with name: " + std::string(name), this);
        return false;
    }
    PanelHelper* registry = panelHelper.get();

    // Asking for the panel already on top must not stack it again, or going back would lead to the
    // same panel. If it is showing, it gets reShow() and the new context is not passed on.
    if (!panelStack.empty() && panelStack.back().get() == panel) {
        if (panel->isShowing()) {
            panel->reShow();
        } else {
            registry->showPanelWithContext(panel, context);
            lastTimePanelChanged = engine::Time::timeSinceLevelLoad();
        }
        return true;
    }

    // Only the top entry is replaced. With [A], a non-modal B gives [B]; a modal C then gives [B,
    // C]; a non-modal A after that removes C alone and gives [B, A].
    if (!panelStack.empty() && !panel->panelIsModal) {
        // Copied before pop_back(), which destroys the entry itself. No completion is given, so
        // the new panel comes in without waiting for the old one to leave.
        engine::Ref<PanelMover> top = panelStack.back();
        panelStack.pop_back();
        moveOutUI(top.get(), nullptr);
    }
    registry->showPanelWithContext(panel, context);
    lastTimePanelChanged = engine::Time::timeSinceLevelLoad();
    panelStack.emplace_back(panel);
    return true;
}

void MenuController::pop() {
    ZDebug::LogGreen("[MenuController] Pop UI", this);
    if (panelStack.empty()) {
        clearStackToMain();
        return;
    }
    // The stack shrinks at once and the showing follows later: with [A, B], B is removed here and
    // A is shown again when B's move has completed.
    engine::Ref<PanelMover> top = panelStack.back();
    panelStack.pop_back();
    // The move can outlast the controller; a Ref lets the callback notice that, where a captured
    // this would dangle.
    engine::Ref<MenuController> self(this);
    moveOutUI(top.get(), [self]() {
        MenuController* controller = self.get();
        if (controller == nullptr) return;
        if (PanelMover* beneath = controller->topPanel()) {
            reshowUI(beneath);
        } else {
            controller->clearStackToMain();
        }
    });
}

// Works for panels outside the stack as well. All entries of the panel are erased, since it may be
// stacked more than once and a later pop would otherwise bring it back.
void MenuController::hide(PanelMover* panel) {
    if (panel == nullptr) return;
    std::erase_if(panelStack,
                  [panel](const engine::Ref<PanelMover>& entry) { return entry.get() == panel; });
    panel->movePanelOut();
}

void MenuController::clearStackToMain() {
    ZDebug::LogOrange("CLEAR TO MAIN " + mainUIGroup, this);
    while (!panelStack.empty()) {
        engine::Ref<PanelMover> top = panelStack.back();
        panelStack.pop_back();
        if (PanelMover* panel = top.get()) {
            ZDebug::LogOrange("moveOutUI" + panel->panelKey(), this);
            moveOutUI(panel, nullptr);
        }
    }
    // The stack is empty by now, so the main panel starts a new one. If it was stacked before, it
    // has just been moved out and comes in again.
    showUI(mainUIGroup, engine::Value());
}

PanelMover* MenuController::topPanel() const {
    // A destroyed panel no longer counts as stacked.
    for (auto it = panelStack.rbegin(); it != panelStack.rend(); ++it) {
        if (PanelMover* panel = it->get()) return panel;
    }
    return nullptr;
}

std::vector<PanelMover*> MenuController::currentPanels() const {
    std::vector<PanelMover*> panels;
    for (auto it = panelStack.rbegin(); it != panelStack.rend(); ++it) {
        if (PanelMover* panel = it->get()) panels.push_back(panel);
    }
    return panels;
}

// Looks at the top panel alone; one still on its way out after being popped is not counted.
bool MenuController::panelIsMoving() const {
    const PanelMover* top = topPanel();
    return top != nullptr && top->panelIsMoving();
}

void MenuController::hidePanel(std::string_view name) {
    if (PanelMover* panel = panelWithName(name)) panel->movePanelOut();
}

void MenuController::moveOutUI(PanelMover* panel, PanelMover::Completion completion) {
    // The panel now registered under the key; a panel that is gone counts as out.
    PanelMover* registered = panel != nullptr ? panelWithName(panel->panelKey()) : nullptr;
    // A stacked panel whose name a later scene's panel took over (a game's "MainMenu" over
    // the start-up one) leaves the screen too; it would stay there otherwise.
    if (panel != nullptr && registered != panel && panel->isShowing()) panel->movePanelOut();
    // The completion has to run here as well: pop() relies on it to show what comes next.
    if (registered == nullptr) {
        if (completion) completion();
        return;
    }
    registered->movePanelOut(std::move(completion));
}

// ---- geometry -----------------------------------------------------------------------

engine::RectTransform* MenuController::ownRect() {
    if (!myRect) myRect = getComponent<engine::RectTransform>();
    return myRect.get();
}

// Reference units per unit of the rectangle's height: a reference height of 1080 over a rectangle
// of 540 gives 2. A height of zero is caught before the division, and the 1 returned then leaves a
// caller's values unscaled.
float MenuController::verticalScaleFactor() {
    if (!myScaler) myScaler = getComponent<engine::CanvasScaler>();
    engine::CanvasScaler* scaler = myScaler.get();
    engine::RectTransform* rect = ownRect();
    if (scaler == nullptr || rect == nullptr || rect->rect().height == 0.0f) {
        ZDebug::LogError(
            "[MenuController] verticalScaleFactor needs a canvas scaler and a sized rectangle",
            this);
        return 1.0f;
    }
    return scaler->referenceResolution().y / rect->rect().height;
}

float MenuController::rectScale() {
    engine::RectTransform* rect = ownRect();
    return rect != nullptr ? rect->transform()->lossyScale().x : transform()->lossyScale().x;
}

engine::RectTransform* MenuController::rootCanvasRect() {
    if (!rootRect) rootRect = getComponent<engine::RectTransform>();
    return rootRect.get();
}

engine::Camera* MenuController::getUICamera() {
    // A flag and not a null check, because having no camera is an answer to be remembered too. A
    // camera given to the canvas later is not seen unless the flag is cleared.
    if (!hasGottenCamera) {
        hasGottenCamera = true;
        const engine::Canvas* canvas = getComponent<engine::Canvas>();
        uiCamera = canvas != nullptr ? canvas->worldCamera() : nullptr;
    }
    return uiCamera.get();
}

engine::Vector3 MenuController::uiPositionForWorldPosition(const engine::Vector3& position,
                                                           engine::Camera* camera) {
    if (camera == nullptr) camera = GameCamera::camera();
    if (camera == nullptr) return engine::Vector3();
    engine::Camera* ui = getUICamera();
    if (ui == nullptr) {
        // Viewport coordinates run from 0 to 1 across the view. At (0.5, 0.5), a rectangle of 800
        // x 600 with scale 0.5 gives (200, 150).
        const engine::Vector3 viewport = camera->worldToViewportPoint(position);
        engine::RectTransform* rect = ownRect();
        if (rect == nullptr) return engine::Vector3();
        const engine::Rect r = rect->rect();
        const engine::Vector3 scale = transform()->localScale();
        return engine::Vector3(viewport.x * r.width * scale.x, viewport.y * r.height * scale.y,
                               0.0f);
    }
    // The two cameras meet in screen space: the game camera gives the screen point, the UI camera
    // turns it into a place in the interface.
    const engine::Vector3 world = ui->screenToWorldPoint(camera->worldToScreenPoint(position));
    return engine::Vector3(world.x, world.y, 0.0f);
}

engine::Vector3 MenuController::uiPositionForScreenPosition(const engine::Vector3& position) {
    engine::Camera* ui = getUICamera();
    if (ui == nullptr) {
        ZDebug::LogError("[MenuController] Failed to get the UI camera", this);
        return engine::Vector3();
    }
    const engine::Vector3 world = ui->screenToWorldPoint(position);
    return engine::Vector3(world.x, world.y, 0.0f);
}

engine::Vector3 MenuController::worldPositionForUiPosition(const engine::Vector3& position,
                                                           engine::Camera* camera) {
    if (camera == nullptr) camera = GameCamera::camera();
    if (camera == nullptr) return engine::Vector3();
    engine::Camera* ui = getUICamera();
    if (ui == nullptr) {
        // The inverse of uiPositionForWorldPosition's mapping, onto the world plane z = 0.
        engine::RectTransform* rect = ownRect();
        if (rect == nullptr) return engine::Vector3();
        const engine::Rect r = rect->rect();
        const engine::Vector3 scale = transform()->localScale();
        const float width = r.width * scale.x;
        const float height = r.height * scale.y;
        if (width == 0.0f || height == 0.0f) return engine::Vector3();
        const engine::Transform* view = camera->transform();
        const float forwardZ = view->forward().z;
        // Depth at which the camera's line of sight meets z = 0: a camera at z = -10 with forward
        // z 1 gives 10, with forward z 0.5 it gives 20. A view parallel to the plane never meets
        // it, and 0 is used then to avoid dividing by almost nothing.
        const float distance = std::fabs(forwardZ) > 1e-6f ? -view->position().z / forwardZ : 0.0f;
        // Dividing undoes the scaling: (200, 150) over 400 x 300 is viewport (0.5, 0.5) again.
        const engine::Vector3 world = camera->viewportToWorldPoint(
            engine::Vector3(position.x / width, position.y / height, distance));
        return engine::Vector3(world.x, world.y, 0.0f);
    }
    const engine::Vector3 world = camera->screenToWorldPoint(ui->worldToScreenPoint(position));
    return engine::Vector3(world.x, world.y, 0.0f);
}
