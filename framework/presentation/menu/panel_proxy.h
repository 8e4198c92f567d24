#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class PanelMover;

// Stands in the scene for a heavy panel that is created from its template on first use.
class PanelProxy : public engine::Component {
    ENGINE_COMPONENT(, PanelProxy)

  public:
    // Scene data: the mover of the stored panel template.
    engine::Ref<PanelMover> panelTemplate;

    // The template's name in lower case ("" without a template).
    std::string panelKey() const;
    // Copies the template under the proxy's parent, at the proxy's place in the child
    // order and under the template's exact name, removes the proxy, posts
    // "PanelProxyDidCreatePanel" and answers the new (parked) mover; none, with an
    // error, without a template.
    PanelMover* createPanel();

  private:
    static PanelMover* instantiatedMover(const engine::GameObject& original,
                                         const PanelMover& templateMover,
                                         const engine::GameObject& copy);
};
