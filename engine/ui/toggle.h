#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/event_system.h"

namespace engine {

class ToggleGroup;

// An on/off switch. A click (press and release on it, interactable itself and through its
// canvas groups) flips it; in a group, a click on the toggle that is on does nothing while
// the group does not allow switching off. Each change of state shows or hides `graphic`
// and invokes onValueChanged with the new state (a boxed bool).
class Toggle : public Behaviour, public IPointerClickHandler, public ISelectable {
    ENGINE_COMPONENT(engine, Toggle)

  public:
    Ref<GameObject> graphic;  // shown while on

    bool isOn() const { return isOn_; }
    // Sets the state; `notify` false changes it without invoking onValueChanged. Turning
    // on a toggle of a group turns the group's other toggles off (each notified).
    void setIsOn(bool value, bool notify = true);
    Event& onValueChanged() { return onValueChanged_; }
    bool interactable() const { return interactable_; }
    void setInteractable(bool value) { interactable_ = value; }
    bool isInteractable() const override;
    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* group);

    void onPointerClick(PointerEventData& data) override;

  protected:
    void onDestroy() override;

  private:
    void showGraphic();

    Event onValueChanged_;
    Ref<ToggleGroup> group_;
    bool isOn_ = false;
    bool interactable_ = true;
};

// Keeps at most one of its toggles on.
class ToggleGroup : public Behaviour {
    ENGINE_COMPONENT(engine, ToggleGroup)

  public:
    bool allowSwitchOff = false;

    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    // Turns every member but `on` off.
    void notifyToggleOn(Toggle* on, bool notify);

  private:
    friend class Toggle;
    void add(Toggle* toggle);
    void remove(Toggle* toggle);

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
