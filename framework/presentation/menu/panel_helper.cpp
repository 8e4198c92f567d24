/*
 * Finds panels by name and creates those that so far exist only as a proxy's template. Boot fills
 * two maps keyed by lower-cased name, proxies first, then panels. Lookups by name go through
 * loadPanel, which tries the panels, then the proxies, and files a created panel so that the next
 * lookup finds it directly. The bulk functions at the end walk the object tree instead of the
 * maps.
 */
#include "framework/presentation/menu/panel_helper.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/panel_key.h"

void PanelHelper::bootstrap() {
    findProxies();
    findPanels();
}

// This object comes first, so on a name clash a panel below an overlay root is registered later
// and wins.
std::vector<engine::GameObject*> PanelHelper::searchRoots() const {
    std::vector<engine::GameObject*> roots{gameObject()};
    for (const engine::Ref<engine::GameObject>& root : overlayRoots) {
        if (engine::GameObject* object = root.get()) roots.push_back(object);
    }
    return roots;
}

void PanelHelper::findProxies() {
    for (engine::GameObject* root : searchRoots()) {
        for (PanelProxy* proxy : root->getComponentsInChildren<PanelProxy>(true)) addProxy(proxy);
    }
}

void PanelHelper::findPanels() {
    for (engine::GameObject* root : searchRoots()) {
        for (PanelMover* panel : root->getComponentsInChildren<PanelMover>(true)) addPanel(panel);
    }
}

void PanelHelper::addProxy(PanelProxy* proxy) {
    if (proxy == nullptr) return;
    myProxies.Add(engine::Ref<PanelProxy>(proxy), proxy->panelKey());
}

void PanelHelper::addPanel(PanelMover* panel) {
    if (panel == nullptr) return;
    // Filed before it boots, so the panel can already be found by name while its bootstrap runs.
    myPanels.Add(engine::Ref<PanelMover>(panel), panel->panelKey());
    panel->bootstrap();
}

PanelMover* PanelHelper::loadPanel(std::string_view name) {
    const std::string key = panelKeyOf(name);
    // An entry whose panel has been destroyed gives null here, and the search goes on to the
    // proxies.
    if (PanelMover* panel = myPanels.itemWithKey(key).get()) return panel;
    if (PanelProxy* proxy = myProxies.itemWithKey(key).get()) return loadFromProxy(proxy);
    ZDebug::LogRed("CANNOT FIND PANEL PROXY: " + key, this);
    return nullptr;
}

PanelMover* PanelHelper::loadFromProxy(PanelProxy* proxy) {
    if (proxy == nullptr) return nullptr;
    // Read before createPanel(), which uses the proxy up: its object is switched off at once and
    // gone a frame later.
    const std::string key = proxy->panelKey();
    PanelMover* panel = proxy->createPanel();
    if (panel != nullptr) myPanels.Add(engine::Ref<PanelMover>(panel), key);
    return panel;
}

bool PanelHelper::panelIsShowing(std::string_view name) {
    // Asking is enough to create a panel from its proxy, or to log an unknown name.
    PanelMover* panel = loadPanel(name);
    return panel != nullptr && panel->isShowing();
}

void PanelHelper::showPanelWithContext(PanelMover* panel, const engine::Value& context) {
    if (panel == nullptr) return;
    // Set before the move, because moving in is what announces the context to the panel.
    panel->panelContext = context;
    panel->movePanelIn();
}

void PanelHelper::hideUI(std::string_view name, PanelMover::Completion completion) {
    // For an unknown name the completion is dropped without being called.
    if (PanelMover* panel = loadPanel(name)) panel->movePanelOut(std::move(completion));
}

namespace {
void collectPanels(const engine::Transform& root, std::vector<PanelMover*>& out) {
    for (const engine::Transform* child : root.children()) {
        if (PanelMover* panel = child->gameObject()->getComponent<PanelMover>())
            out.push_back(panel);
        // Also descends into panels, so nested ones are found right after their parent.
        collectPanels(*child, out);
    }
}
}  // namespace

std::vector<PanelMover*> PanelHelper::allPanels(const engine::Transform* root) {
    std::vector<PanelMover*> out;
    if (root != nullptr) collectPanels(*root, out);
    return out;
}

std::vector<std::string> PanelHelper::allPanelKeys() const {
    std::vector<std::string> keys;
    // Reads the tree, not the maps, so overlay roots are left out.
    for (const PanelProxy* proxy : getComponentsInChildren<PanelProxy>(true))
        keys.push_back(proxy->panelKey());
    for (const PanelMover* panel : getComponentsInChildren<PanelMover>(true))
        keys.push_back(panel->panelKey());
    return keys;
}

void PanelHelper::parkAll() {
    // The list is complete before the first panel is parked, so the walk does not depend on what
    // parking changes.
    for (PanelMover* panel : allPanels(transform())) panel->forcePark();
}

void PanelHelper::showAll() {
    for (PanelMover* panel : allPanels(transform())) panel->unpark();
}
