#pragma once

#include "engine/core/behaviour.h"

// On a panel: whether the shared close and pause buttons show while the panel is in
// front. Panels without it leave the buttons as they were.
class UIPanelButtonSettings : public engine::Behaviour {
    ENGINE_COMPONENT(, UIPanelButtonSettings)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(panelWillMoveIn),
                    ENGINE_MESSAGE(panelWillReShow))

  public:
    // Scene data.
    bool showClose = false;
    bool showOptions = false;

    void panelWillMoveIn();
    void panelWillReShow() { panelWillMoveIn(); }
};
