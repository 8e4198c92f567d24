#include "games/corvantide/enemy.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "games/corvantide/movement.h"

namespace Corvantide {

std::vector<engine::Ref<Enemy>>& EnemyManager::live() {
    static std::vector<engine::Ref<Enemy>> enemies;
    return enemies;
}

std::vector<Enemy*> EnemyManager::AllLiveEnemies() {
    std::vector<Enemy*> out;
    for (const engine::Ref<Enemy>& ref : live()) {
        if (Enemy* e = ref.get(); e != nullptr && !e->dead) out.push_back(e);
    }
    return out;
}

void EnemyManager::resetClassState() {
    live().clear();
    enemyParent = nullptr;
}

void Enemy::onEnable() {
    dead = false;
    EnemyManager::live().emplace_back(this);
}

void Enemy::onDisable() {
    auto& list = EnemyManager::live();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const engine::Ref<Enemy>& r) {
                                  return r.get() == nullptr || r.get() == this;
                              }),
               list.end());
}

void Enemy::Die(bool /*killedByPlayer*/) {
    if (dead) return;
    dead = true;
    gameObject()->setActive(false);
}

engine::Vector2 Enemy::cylinderPosition() const {
    const Movement* movement = getComponent<Movement>();
    return movement != nullptr ? movement->currCylinderPoint : engine::Vector2();
}

}  // namespace Corvantide
