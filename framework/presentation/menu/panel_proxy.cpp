/*
 * Turns a placeholder in the scene into a real panel: createPanel copies the template, finds the
 * copy's mover through instantiatedMover, puts the copy in the proxy's place, destroys the proxy
 * and boots the mover. Proxy and panel share one key, since both derive it from the template's
 * name.
 */
#include "framework/presentation/menu/panel_proxy.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/panel_key.h"
#include "framework/presentation/menu/panel_mover.h"

std::string PanelProxy::panelKey() const {
    const PanelMover* templateMover = panelTemplate.get();
    return templateMover != nullptr ? panelKeyOf(templateMover->gameObject()->name())
                                    : std::string();
}

PanelMover* PanelProxy::createPanel() {
    PanelMover* templateMover = panelTemplate.get();
    if (templateMover == nullptr) {
        ZDebug::LogError("[PanelProxy] No panel template on " + gameObject()->name(), this);
        return nullptr;
    }
    engine::GameObject* original = templateMover->gameObject();
    engine::GameObject* copy = engine::instantiate(original, transform()->parent());
    PanelMover* mover =
        copy != nullptr ? instantiatedMover(*original, *templateMover, *copy) : nullptr;
    if (mover == nullptr) {
        ZDebug::LogError("[PanelProxy] Could not create the panel " + original->name(), this);
        return nullptr;
    }
    // Gives the copy the template's exact name, because PanelMover takes its key from it.
    copy->setName(original->name());
    copy->transform()->setSiblingIndex(transform()->getSiblingIndex());

    gameObject()->setActive(false);
    engine::destroy(gameObject());
    // The proxy has been handed to destroy, so only locals are used from here on. Observers hear
    // of the mover before this method boots it.
    NotificationServer::instance().postNotification("PanelProxyDidCreatePanel",
                                                    engine::Value(mover));

    mover->bootstrap();
    return mover;
}

PanelMover* PanelProxy::instantiatedMover(const engine::GameObject& original,
                                          const PanelMover& templateMover,
                                          const engine::GameObject& copy) {
    // The copy's component at the template mover's place.
    for (std::size_t i = 0; i < original.componentCount() && i < copy.componentCount(); ++i) {
        // An object may carry several movers, so the template's slot index picks the matching one;
        // the lookup by type below serves when no slot matched.
        if (original.componentAt(i) == &templateMover)
            return dynamic_cast<PanelMover*>(copy.componentAt(i));
    }
    return copy.getComponent<PanelMover>();
}
