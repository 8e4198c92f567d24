/*
 * Moves one panel through a small state machine: bootstrap parks it once, while movePanelIn and
 * movePanelOut set a moving state, announce it and finish in completeMoveIn or completeMoveOut,
 * either within the call or from the animator's callback. panelState decides whether a request
 * starts a move or merely runs its completion. park, forcePark and unpark jump straight to an end
 * state without messages. The parked spot and the end of a move-out both come from
 * offscreenPosition, which needs the links made by linkCachedItems.
 */
#include "framework/presentation/menu/panel_mover.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "framework/presentation/menu/panel_key.h"

std::string PanelMover::panelKey() const {
    return panelKeyOf(gameObject()->name());
}

void PanelMover::bootstrap() {
    if (panelHasBooted) return;
    linkCachedItems();
    canvasGroup = getComponent<engine::CanvasGroup>();
    if (engine::CanvasGroup* group = canvasGroup.get()) {
        group->setAlpha(1.0f);
        gameObject()->setActive(true);
    }
    // Forces a showing state so that park cannot take its early return, whatever value panelState
    // held before.
    panelState = PanelMoverState::onscreen;
    park();
    panelHasBooted = true;
}

void PanelMover::linkCachedItems() {
    if (!rectTransform) rectTransform = getComponent<engine::RectTransform>();
    if (!rootCanvas) {
        // The outermost ancestor that carries a canvas.
        engine::GameObject* outermost = nullptr;
        // The walk starts at the parent, so a canvas on the panel itself does not count, and each
        // hit overwrites the last, which leaves the topmost one.
        for (engine::Transform* t = transform()->parent(); t != nullptr; t = t->parent()) {
            if (t->gameObject()->getComponent<engine::Canvas>() != nullptr)
                outermost = t->gameObject();
        }
        if (outermost != nullptr) rootCanvas = outermost->getComponent<engine::RectTransform>();
    }
}

void PanelMover::sendPanelMessage(const char* message, const engine::Value& argument) {
    gameObject()->broadcastMessage(message, argument);
}

void PanelMover::movePanelIn(Completion completion) {
    if (isShowing()) {
        sendPanelMessage("panelAlreadyIn");
        if (completion) completion();
        return;
    }
    // The state changes before any message goes out, so a handler that asks for the same move
    // again lands in the already-in branch.
    panelState = PanelMoverState::movingOnscreen;
    stopAllRoutines();
    transform()->setAsLastSibling();
    // Activation must precede the messages, since an inactive panel would not hear them.
    gameObject()->setActive(true);
    if (!panelContext.isNone()) sendPanelMessage("setPanelContext", panelContext);
    sendPanelMessage("panelWillMoveIn");

    SimpleAnimator* animator = panelMover.get();
    if (animator == nullptr) {
        completeMoveIn(completion);
        return;
    }
    transform()->setLocalPosition(showPosition);
    animator->moveToFront();
    // The callback holds a Ref and tests it, so a mover that is gone by the end of the animation
    // is skipped.
    engine::Ref<PanelMover> self(this);
    animator->restartAnimation(true, [self, completion = std::move(completion)]() {
        if (PanelMover* mover = self.get()) mover->completeMoveIn(completion);
    });
}

void PanelMover::completeMoveIn(const Completion& completion) {
    panelState = PanelMoverState::onscreen;
    transform()->setLocalPosition(showPosition);
    sendPanelMessage("panelDidMoveIn");
    if (completion) completion();
}

void PanelMover::movePanelOut(Completion completion) {
    if (panelState == PanelMoverState::offscreen ||
        panelState == PanelMoverState::movingOffscreen) {
        if (completion) completion();
        return;
    }
    panelState = PanelMoverState::movingOffscreen;
    if (!gameObject()->activeInHierarchy()) {
        // Nothing can play on an inactive panel: it ends off screen at once, unannounced.
        completeMoveOut(completion, offscreenPosition(), false);
        return;
    }
    stopAllRoutines();
    sendPanelMessage("panelWillMoveOut");
    const engine::Vector3 endPosition = offscreenPosition();

    SimpleAnimator* animator = panelMover.get();
    if (animator == nullptr) {
        completeMoveOut(completion, endPosition, true);
        return;
    }
    engine::Ref<PanelMover> self(this);
    animator->restartAnimation(false, [self, completion = std::move(completion), endPosition]() {
        if (PanelMover* mover = self.get()) mover->completeMoveOut(completion, endPosition, true);
    });
}

void PanelMover::completeMoveOut(const Completion& completion, const engine::Vector3& endPosition,
                                 bool announce) {
    transform()->setLocalPosition(endPosition);
    // The message needs the panel still active, so it goes out before deactivation; the completion
    // then sees an inactive panel whose context is still set.
    if (announce) sendPanelMessage("panelDidMoveOut");
    panelState = PanelMoverState::offscreen;
    gameObject()->setActive(false);
    if (completion) completion();
    panelContext = engine::Value();
}

void PanelMover::reShow() {
    sendPanelMessage("panelWillReShow");
}

bool PanelMover::isShowing() const {
    return panelState == PanelMoverState::onscreen || panelState == PanelMoverState::movingOnscreen;
}

bool PanelMover::panelIsMoving() const {
    return panelState == PanelMoverState::movingOffscreen ||
           panelState == PanelMoverState::movingOnscreen;
}

void PanelMover::park() {
    linkCachedItems();
    if (panelState == PanelMoverState::offscreen || panelState == PanelMoverState::movingOffscreen)
        return;
    gameObject()->setActive(false);
    transform()->setLocalPosition(offscreenPosition());
    panelState = PanelMoverState::offscreen;
}

void PanelMover::forcePark() {
    // park ignores a panel that is out or on its way out; posing as onscreen gets past that.
    panelState = PanelMoverState::onscreen;
    park();
}

void PanelMover::unpark() {
    linkCachedItems();
    gameObject()->setActive(true);
    transform()->setLocalPosition(showPosition);
    panelState = PanelMoverState::onscreen;
}

// The width replaces the show position's x rather than adding to it: a canvas 1080 wide times
// factor 2 gives x 2160. Without a canvas x is 0.
engine::Vector3 PanelMover::offscreenPosition() {
    linkCachedItems();
    float width = 0.0f;
    if (engine::RectTransform* canvasRect = rootCanvas.get()) width = canvasRect->rect().width;
    return engine::Vector3(width * offscreenDistanceFactor, showPosition.y, showPosition.z);
}

// Takes the spot where the panel stands now, so a call on a parked panel would store the
// off-screen position as the one to show at.
void PanelMover::grabShowPosition() {
    if (!rectTransform) rectTransform = getComponent<engine::RectTransform>();
    showPosition = transform()->localPosition();
}

void PanelMover::setVisible(bool visible) {
    gameObject()->setActive(visible);
}
