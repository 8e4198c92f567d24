/*
 * Plays the intro on waking, and on closing plays the exit animation and destroys the root object
 * from its callback. Closing by the static call and by the finishLoad message both end in exit().
 */
#include "framework/core/boot/boot_loading_panel.h"

#include "framework/core/log/zdebug.h"

void BootLoadingPanel::awake() {
    if (SimpleAnimator* intro = bootAnimation.get()) intro->goForward();
}

void BootLoadingPanel::closeBootUI() {
    if (BootLoadingPanel* panel = engine::findObjectOfType<BootLoadingPanel>()) panel->exit();
}

void BootLoadingPanel::finishLoad() {
    exit();
}

void BootLoadingPanel::exit() {
    // The callback captures this handle instead of the panel, so it does not depend on the panel
    // still existing, and a root that is already gone is left alone.
    engine::Ref<engine::GameObject> root = rootUIObjectToDestroy;
    SimpleAnimator* close = closeAnimation.get();
    if (close == nullptr) {
        // Nothing to play: the screen goes at once.
        ZDebug::LogWarning(
            "[BootLoadingPanel] No close animation; removing the loading screen at once", this);
        if (engine::GameObject* object = root.get()) engine::destroy(object);
        return;
    }
    close->moveToFront();
    close->restartAnimation(true, [root] {
        if (engine::GameObject* object = root.get()) engine::destroy(object);
    });
}
