/*
 * Answers what opacity and interaction an object ends up with. The three effective queries share
 * one walk from the object towards its root and differ only in how they fold each group in.
 * Nothing is cached, so a changed group counts from the next query.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"

namespace engine {

void CanvasGroup::setAlpha(float alpha) {
    alpha_ = Mathf::clamp01(alpha);
}

namespace {
// Calls visit(group) for every enabled group that applies to `object`, nearest first.
template <class Visit>
void forEachGroup(const GameObject& object, Visit visit) {
    for (const Transform* t = object.transform(); t != nullptr; t = t->parent()) {
        const GameObject* owner = t->gameObject();
        bool stop = false;
        for (std::size_t i = 0; i < owner->componentCount(); ++i) {
            auto* group = dynamic_cast<const CanvasGroup*>(owner->componentAt(i));
            // Skipped before the ignore flag is read, so a disabled group cannot end the walk.
            if (group == nullptr || group->isDestroyed() || !group->enabled()) continue;
            visit(*group);
            stop = stop || group->ignoreParentGroups();
        }
        // Tested after the whole component loop: several groups on one object all count, even if
        // the first ignores its parents.
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::effectiveAlpha(const GameObject& object) {
    float alpha = 1.0f;
    forEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.alpha(); });
    return alpha;
}

bool CanvasGroup::effectiveInteractable(const GameObject& object) {
    bool result = true;
    forEachGroup(object, [&](const CanvasGroup& g) { result = result && g.interactable(); });
    return result;
}

bool CanvasGroup::effectiveBlocksRaycasts(const GameObject& object) {
    bool result = true;
    forEachGroup(object, [&](const CanvasGroup& g) { result = result && g.blocksRaycasts(); });
    return result;
}

}  // namespace engine
