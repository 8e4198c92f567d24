/*
 * Routes presses on the shared close, pause and back buttons to the menu controller, and keeps the
 * close button at the right depth among its siblings. A close press goes to a one-shot handler if
 * one is installed, otherwise it pops the top panel. The static entries find the scene's instance
 * first and give up without one. Changing the visibility of the close or pause button also
 * repositions the close button.
 */
#include "framework/presentation/panels/close_button.h"

#include <utility>

#include "engine/core/application.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/please_wait_panel.h"

void CloseButton::closeButtonWasPressed() {
    NotificationServer::instance().postNotification("SoundEventShouldPlay",
                                                    engine::Value(kCloseSound));
    if (!closeButtonHandler) {
        MenuController::popUI();
        return;
    }
    ZDebug::LogGreen("HANDLING THE CLOSE WITH A HANDLER!");
    // Moving the handler into a local keeps it alive while it runs, even if it assigns a new one
    // to the field. A moved-from std::function has an unspecified state, hence the explicit reset
    // before the call.
    Handler handler = std::move(closeButtonHandler);
    closeButtonHandler = nullptr;
    handler();
}

void CloseButton::pauseWasPressed() {
    MenuController::showUI("pausePanel");
}

void CloseButton::optionsButtonWasPressed() {
    MenuController::showUI("OptionsMenu");
}

void CloseButton::goBackWasPressed() {
    MenuController::popUI();
}

void CloseButton::goBackNoAd() {
    MenuController::clearToMain();
}

void CloseButton::show(bool visible) {
    CloseButton* buttons = instance();
    if (buttons == nullptr) return;
    if (engine::GameObject* button = buttons->closeButton.get()) button->setActive(visible);
    shiftPositionInHierarchy();
}

void CloseButton::showOptions(bool visible) {
    CloseButton* buttons = instance();
    if (buttons == nullptr) return;
    if (engine::GameObject* button = buttons->pauseButton.get()) button->setActive(visible);
    shiftPositionInHierarchy();
}

void CloseButton::shiftPositionInHierarchy() {
    CloseButton* buttons = instance();
    if (buttons == nullptr) return;
    engine::GameObject* button = buttons->closeButton.get();
    if (button == nullptr) return;
    engine::Transform* place = button->transform();
    // The parent is set first because the sibling indices and the parent comparison below depend
    // on it.
    place->setParent(buttons->transform()->parent(), true);
    MenuController* menu = MenuController::instance();
    PanelMover* wait = menu != nullptr ? menu->panelWithName("pleaseWait") : nullptr;
    if (wait == nullptr) {
        place->setAsLastSibling();
        return;
    }
    const int waitIndex = wait->transform()->getSiblingIndex();
    if (wait->transform()->parent() != place->parent()) {
        // Here the wait panel's index counts the children of another parent, so it serves only as
        // a position: 4 gives 3, and 0 stays 0 rather than going negative.
        place->setSiblingIndex(waitIndex > 0 ? waitIndex - 1 : 0);
        return;
    }
    // The button leaves its place before it is put back: standing before the wait panel,
    // it lands at one less than the panel's index; standing after it, at the panel's
    // index. Either way it is drawn right under the wait panel.
    const int ownIndex = place->getSiblingIndex();
    // With the button at 2 and the panel at 5, removal shifts the panel to 4 and the button goes
    // in at 4, pushing the panel back to 5. With the button at 6 and the panel at 3, it goes in at
    // 3 and the panel moves to 4.
    place->setSiblingIndex(ownIndex < waitIndex ? waitIndex - 1 : waitIndex);
}

bool CloseButton::canHandleBackButton() {
    CloseButton* buttons = instance();
    if (buttons == nullptr) return false;
    engine::GameObject* button = buttons->closeButton.get();
    // A button hidden by itself or by a parent does not take the key, even when a close handler is
    // installed.
    if (button == nullptr || !button->activeInHierarchy()) return false;
    buttons->closeButtonWasPressed();
    return true;
}

bool CloseButton::canHandlePauseButton() {
    CloseButton* buttons = instance();
    if (buttons == nullptr) return false;
    engine::GameObject* button = buttons->pauseButton.get();
    if (button == nullptr || !button->activeInHierarchy()) return false;
    buttons->pauseWasPressed();
    return true;
}

void CloseButton::androidAppPause() {
    if (engine::Application::platform() != engine::RuntimePlatform::Android) return;
    // The answer is dropped: with no visible pause button, nothing happens.
    canHandlePauseButton();
}

engine::GameObject* CloseButton::copyOf(engine::GameObject* original, engine::Transform* parent) {
    if (original == nullptr) return nullptr;
    engine::GameObject* copy = engine::instantiate(original, parent);
    engine::GameObject* close = closeButton.get();
    // A copy of the back button also takes the close button's name; the original's own name is
    // used only when there is no close button.
    copy->setName(close != nullptr ? close->name() : original->name());
    copy->transform()->setLocalPosition(original->transform()->localPosition());
    return copy;
}

engine::GameObject* CloseButton::closeButtonCopy(engine::Transform* parent) {
    return copyOf(closeButton.get(), parent);
}

engine::GameObject* CloseButton::backButtonCopy(engine::Transform* parent) {
    return copyOf(backButton.get(), parent);
}
