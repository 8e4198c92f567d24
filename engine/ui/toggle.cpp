/*
 * Flips a toggle's state from clicks or code, shows or hides its graphic, then lets its group turn
 * the other members off through the same setIsOn before the toggle reports its own change. Toggle
 * and group refer to each other, so setGroup and onDestroy also update the group's list.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/ui/canvas_group.h"

namespace engine {

bool Toggle::isInteractable() const {
    return interactable_ && gameObject() != nullptr &&
           CanvasGroup::effectiveInteractable(*gameObject());
}

void Toggle::setGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->remove(this);
    group_ = group;
    if (group != nullptr) group->add(this);
}

void Toggle::setIsOn(bool value, bool notify) {
    // Setting the current state again raises no event.
    if (value == isOn_) return;
    isOn_ = value;
    showGraphic();
    if (value) {
        if (ToggleGroup* g = group_.get()) g->notifyToggleOn(this, notify);
    }
    if (notify) onValueChanged_.invoke(Value(value));
}

void Toggle::showGraphic() {
    if (GameObject* g = graphic.get()) g->setActive(isOn_);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    ToggleGroup* g = group_.get();
    if (isOn_ && g != nullptr && !g->allowSwitchOff) return;
    setIsOn(!isOn_);
}

void Toggle::onDestroy() {
    if (ToggleGroup* g = group_.get()) g->remove(this);
}

void ToggleGroup::add(Toggle* toggle) {
    for (const Ref<Toggle>& t : toggles_)
        if (t.get() == toggle) return;
    toggles_.push_back(toggle);
}

void ToggleGroup::remove(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return t.get() == toggle; });
}

void ToggleGroup::notifyToggleOn(Toggle* on, bool notify) {
    // Iterates over a copy because a listener called from setIsOn may change the group's
    // membership.
    const std::vector<Ref<Toggle>> members = toggles_;
    for (const Ref<Toggle>& ref : members) {
        Toggle* t = ref.get();
        if (t != nullptr && t != on) t->setIsOn(false, notify);
    }
}

}  // namespace engine
