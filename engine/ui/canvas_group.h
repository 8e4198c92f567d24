#pragma once

#include "engine/core/behaviour.h"

namespace engine {

class GameObject;

// Opacity and interaction switches for an element and everything below it. An
// element's effective values combine every enabled group on its object and its
// ancestors (alpha multiplies; interactable and blocksRaycasts must all be true), up to
// and including the first object whose group ignores parent groups.
class CanvasGroup : public Behaviour {
    ENGINE_COMPONENT(engine, CanvasGroup)

  public:
    // 0 (invisible) to 1; values outside are clamped.
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void setInteractable(bool value) { interactable_ = value; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool value) { ignoreParentGroups_ = value; }

    // Effective values for an element on `object` (1 and true without groups).
    static float effectiveAlpha(const GameObject& object);
    static bool effectiveInteractable(const GameObject& object);
    static bool effectiveBlocksRaycasts(const GameObject& object);

  private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
