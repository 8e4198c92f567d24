#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/panel_proxy.h"

// The safe-area root (framework/presentation/safearea), which stands above this module.
class ScreenSafeController;

// The one user-interface controller of the loaded scenes, on the root canvas: any code
// shows a panel by name (showUI), hides one (hideUI), goes back (popUI) and returns to the
// main panel (clearToMain). It keeps a stack of the panels shown through it: a non-modal
// panel replaces the top, a modal one is stacked over it, popping moves the top out and
// then re-shows the panel beneath, and popping the last one shows the main panel. Panel
// names compare in lower case.
class MenuController : public engine::Behaviour {
    ENGINE_COMPONENT(, MenuController)

  public:
    // Scene data: the panel registry.
    engine::Ref<PanelHelper> panelHelper;
    // The name of the main panel.
    std::string mainUIGroup = "mainmenu";
    engine::Ref<engine::RectTransform> myRect;
    engine::Ref<engine::CanvasScaler> myScaler;
    // Scene data: the safe-area root, read by the safe-area companions.
    engine::Ref<ScreenSafeController> screenSafeController;
    // Last in, first out; the same panel may stand in it more than once.
    std::vector<engine::Ref<PanelMover>> panelStack;
    // Seconds since the scene loaded at the last panel show.
    float lastTimePanelChanged = 0.0f;
    engine::Ref<engine::RectTransform> rootRect;
    bool hasGottenCamera = false;
    engine::Ref<engine::Camera> uiCamera;

    // The cached controller, else the one found in the loaded scenes; none, with an
    // error line, when there is none (asked again on every call).
    static MenuController* instance();

    // Static operations work on instance() and do nothing without one.
    static bool showUI(std::string_view name, const engine::Value& context = {});
    static void hideUI(std::string_view name);
    static void hideUI(PanelMover* panel);
    static void popUI();
    static void clearToMain();
    static std::string mainGroup();
    static std::string switchMainGroup(std::string_view newName);
    static bool panelIsShowing(std::string_view name);
    static void reshowUI(PanelMover* panel);
    static void prepareUI(std::string_view groupName);
    static void addProxy(PanelProxy* proxy);
    static void addPanel(PanelMover* panel);

    // Registers every proxy and panel below the registry; every panel ends parked.
    void bootstrap();
    bool moveInUI(std::string_view name, const engine::Value& context);
    PanelMover* panelWithName(std::string_view name);
    PanelMover* topPanel() const;
    // The stacked panels, top first.
    std::vector<PanelMover*> currentPanels() const;
    bool panelIsMoving() const;
    bool showPanel(std::string_view name, const engine::Value& context) {
        return showUI(name, context);
    }
    // Moves the named panel out; the stack is not touched.
    void hidePanel(std::string_view name);
    void moveOutUI(std::string_view name) { hidePanel(name); }
    // Moves the panel registered under the panel's key out; the stack is not touched.
    void moveOutUI(PanelMover* panel, PanelMover::Completion completion);

    float verticalScaleFactor();
    float rectScale();
    engine::RectTransform* rootCanvasRect();
    engine::Camera* getUICamera();
    // camera none: the game camera.
    engine::Vector3 uiPositionForWorldPosition(const engine::Vector3& position,
                                               engine::Camera* camera = nullptr);
    engine::Vector3 uiPositionForScreenPosition(const engine::Vector3& position);
    engine::Vector3 worldPositionForUiPosition(const engine::Vector3& position,
                                               engine::Camera* camera = nullptr);

  private:
    void pop();
    void hide(PanelMover* panel);
    void clearStackToMain();
    engine::RectTransform* ownRect();

    // A handle, not a Ref: the cache is no scene data.
    static inline engine::ObjectHandle sharedInstance;
};
