#pragma once

// Test support: records the panel messages that reach its object.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/value.h"

// Appends "<object>:<message>" to a shared log for every panel message it answers;
// "setPanelContext" also shows its argument's text.
class PanelMessageRecorder : public engine::Behaviour {
    ENGINE_COMPONENT(, PanelMessageRecorder)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext),
                    ENGINE_MESSAGE(panelWillMoveIn), ENGINE_MESSAGE(panelDidMoveIn),
                    ENGINE_MESSAGE(panelAlreadyIn), ENGINE_MESSAGE(panelWillMoveOut),
                    ENGINE_MESSAGE(panelDidMoveOut), ENGINE_MESSAGE(panelWillReShow))

  public:
    std::vector<std::string>* log = nullptr;

  private:
    void record(const std::string& message) {
        if (log != nullptr) log->push_back(gameObject()->name() + ":" + message);
    }
    void setPanelContext(const engine::Value& context) {
        record("setPanelContext(" + context.as<std::string>() + ")");
    }
    void panelWillMoveIn() { record("panelWillMoveIn"); }
    void panelDidMoveIn() { record("panelDidMoveIn"); }
    void panelAlreadyIn() { record("panelAlreadyIn"); }
    void panelWillMoveOut() { record("panelWillMoveOut"); }
    void panelDidMoveOut() { record("panelDidMoveOut"); }
    void panelWillReShow() { record("panelWillReShow"); }
};
