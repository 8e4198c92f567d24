#include "framework/presentation/pool/poolable_object.h"

#include "engine/core/game_object.h"
#include "framework/presentation/animation/animation_helper.h"

void PoolableObject::OnExitPool(BehaviourObjectPool& pool) {
    if (timeToLive <= 0.0f) return;
    // Hosted on this component: a return deactivates the object, which ends the wait.
    engine::Ref<engine::GameObject> self(gameObject());
    AnimationHelper::playAfterDelay(this, timeToLive, [self] {
        if (engine::GameObject* object = self.get()) object->setActive(false);
    });
}
