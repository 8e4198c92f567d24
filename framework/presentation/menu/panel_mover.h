#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/vector3.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "framework/presentation/animation/simple_animator.h"

enum class PanelMoverState : std::int32_t {
    offscreen = 0,
    onscreen = 1,
    movingOffscreen = 2,
    movingOnscreen = 3,
    unknown = 4,  // never booted
};

// The state of one panel of the user interface, on the panel's root object: it moves the
// panel on and off the screen (with its entrance animator, or at once without one), holds
// the context of the current showing and the modal flag, and sends the panel messages by
// name to the panel and its active descendants:
//   "setPanelContext" (with the context, only when there is one), "panelWillMoveIn",
//   "panelDidMoveIn", "panelAlreadyIn", "panelWillMoveOut", "panelDidMoveOut",
//   "panelWillReShow".
// A parked panel is inactive, `offscreenDistanceFactor` root-canvas widths to the right.
// With an animator, a move asked for while the other one plays takes over: the
// interrupted move never completes and its completion never runs.
class PanelMover : public engine::Behaviour {
    ENGINE_COMPONENT(, PanelMover)

  public:
    using Completion = std::function<void()>;

    // Scene data: a modal panel shows over the current one without moving it out.
    bool panelIsModal = false;
    // The context of the current showing; cleared when a move-out completes.
    engine::Value panelContext;
    // Scene data: root-canvas widths to the right at which the panel is parked.
    float offscreenDistanceFactor = 2.0f;
    PanelMoverState panelState = PanelMoverState::unknown;
    // Looked up on first need.
    engine::Ref<engine::RectTransform> rectTransform;
    // The local position on screen; only grabShowPosition changes it.
    engine::Vector3 showPosition;
    // The rectangle of the outermost canvas above the panel, looked up on first need.
    engine::Ref<engine::RectTransform> rootCanvas;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    bool panelHasBooted = false;
    // Scene data, optional: the animator that plays the entrance.
    engine::Ref<SimpleAnimator> panelMover;

    // The lower-cased object name.
    std::string panelKey() const;
    // First call only: links the cached items, makes an alpha group opaque, then parks.
    void bootstrap();
    void movePanelIn(Completion completion = nullptr);
    void movePanelOut(Completion completion = nullptr);
    // Sends "panelWillReShow".
    void reShow();
    bool isShowing() const;
    bool panelIsMoving() const;
    bool panelDidBoot() const { return panelHasBooted; }
    // Deactivates the panel at its off-screen position unless it is already out.
    void park();
    // Parks whatever the state.
    void forcePark();
    // Activates the panel at its show position, state onscreen; sends nothing.
    void unpark();
    engine::Vector3 offscreenPosition();
    void grabShowPosition();
    void setVisible(bool visible);

  private:
    void linkCachedItems();
    void sendPanelMessage(const char* message, const engine::Value& argument = {});
    void completeMoveIn(const Completion& completion);
    void completeMoveOut(const Completion& completion, const engine::Vector3& endPosition,
                         bool announce);
};
