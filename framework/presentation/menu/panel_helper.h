#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "framework/core/util/mapped_list.h"
#include "framework/presentation/menu/panel_mover.h"
#include "framework/presentation/menu/panel_proxy.h"

// The registry of every panel and panel proxy by lower-cased name, under the menu root.
// A later registration under an existing name replaces the earlier one; registrations
// are never removed, and a created panel is found before the proxy that made it.
class PanelHelper : public engine::Component {
    ENGINE_COMPONENT(, PanelHelper)

  public:
    MappedList<engine::Ref<PanelMover>> myPanels;
    MappedList<engine::Ref<PanelProxy>> myProxies;
    // Further roots searched at bootstrap besides this object: canvases of their own that
    // draw above every game's canvas (the wait and error panels).
    std::vector<engine::Ref<engine::GameObject>> overlayRoots;

    // findProxies, then findPanels.
    void bootstrap();
    // Registers every proxy on this object and below, and below the overlay roots,
    // inactive ones included.
    void findProxies();
    // Registers and boots every mover on this object and below, and below the overlay
    // roots, inactive ones included.
    void findPanels();
    void addProxy(PanelProxy* proxy);
    // Registers the mover and boots it (booting twice changes nothing).
    void addPanel(PanelMover* panel);
    // The registered mover, else one created from a registered proxy, else none (with a
    // red log line).
    PanelMover* loadPanel(std::string_view name);
    PanelMover* loadFromProxy(PanelProxy* proxy);
    PanelMover* panelWithName(std::string_view name) { return loadPanel(name); }
    bool containsUI(std::string_view name) { return loadPanel(name) != nullptr; }
    bool panelIsShowing(std::string_view name);
    // The first registered mover whose object carries a T.
    template <class T>
    PanelMover* panelWithType() const;
    // Stores the context (none too), then moves the panel in.
    void showPanelWithContext(PanelMover* panel, const engine::Value& context);
    void hideUI(std::string_view name, PanelMover::Completion completion = nullptr);
    // Every mover below root in depth-first pre-order, root's own excluded.
    static std::vector<PanelMover*> allPanels(const engine::Transform* root);
    // Keys of every proxy, then of every mover, below this object; duplicates kept.
    std::vector<std::string> allPanelKeys() const;
    void parkAll();
    void showAll();
    void sortPanels() {}

  private:
    // This object, then the overlay roots that still exist.
    std::vector<engine::GameObject*> searchRoots() const;
};

template <class T>
PanelMover* PanelHelper::panelWithType() const {
    for (const engine::Ref<PanelMover>& ref : myPanels) {
        PanelMover* panel = ref.get();
        if (panel != nullptr && panel->getComponent<T>() != nullptr) return panel;
    }
    return nullptr;
}
