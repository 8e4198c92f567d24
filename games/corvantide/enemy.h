#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/contact.h"
#include "engine/render/vector_renderer.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "games/corvantide/tunnel_entity.h"
#include "games/shared/value_range.h"

namespace Corvantide {

class EnemyGun;
class Movement;

// A pooled enemy: comes down the tube by its movement, takes hits from the player's shots,
// and dies once, with or without the player's credit.
class Enemy : public BehaviourThatPools, public ITunnelEntity, public engine::ContactReceiver {
    ENGINE_COMPONENT(Corvantide, Enemy)

  public:
    // One step of a follow-up series: the wait before it and the distance along the
    // outline from the previous step (negated when the series runs reversed).
    struct SpawnInterval {
        float interval = 0.0f;
        float edgeDelta = 0.0f;
    };

    float startingHP = 1.0f;
    float deathShakeAmplitude = 0.0f;
    float multiplyCollectableDropRate = 1.0f;
    std::vector<engine::Ref<engine::GameObject>> deathExplosionTemplates;
    std::vector<engine::Ref<engine::GameObject>> hitEffectTemplates;
    bool autoEnableGuns = false;
    std::vector<SpawnInterval> spawnPattern;
    Tovin::IntRange numSpawnedEnemiesOnDeath{0, 0};
    std::vector<engine::Ref<engine::GameObject>> spawnEnemyOnDeathTemplates;
    int appearsOnLevel = 0;
    engine::Ref<engine::Transform> sprite;
    engine::Ref<Movement> movement;
    float hp = 0.0f;
    std::vector<engine::Ref<EnemyGun>> guns;
    engine::Ref<engine::Transform> mainCam;
    engine::Ref<engine::VectorRenderer> svg;
    engine::Color normalColor = engine::Color::white;
    bool dead = false;

    // The only way an enemy ends. A second call while the first still runs (a kill whose
    // notification completes a challenge, which ends every enemy) or after it does nothing.
    void Die(bool killedByPlayer);
    std::vector<engine::Vector2> SpawnedEnemyPositions(float radius, int count) const;
    void ResetFlashRenderers();
    engine::Vector2 cylinderPosition() const override;
    bool dying() const { return dying_; }
    // The next life starts: clears the death flags (the spawner calls it).
    void Revive();

    void onTriggerEnter(engine::Collider* other) override;

  protected:
    void awake() override;
    void onEnable() override;
    void update() override;
    void onDestroy() override;

  private:
    engine::Routine selfCheck();
    std::string hierarchyPath() const;
    // The player-stats key that counts this enemy's kills, made again only when the
    // object's name is not the one it was made from.
    const std::string& killedStatKey();

    bool dying_ = false;
    std::string killedStatKey_;
    std::string killedStatName_;
};

// Decides when, where and which enemies come down the tube, and keeps the live ones.
class EnemyManager : public SingletonBehaviour<EnemyManager> {
    ENGINE_COMPONENT(Corvantide, EnemyManager)

  public:
    Tovin::FloatRange spawnInterval{2.0f, 3.0f};
    float hitFlashDuration = 0.1f;
    int maxEnemies = 10;
    engine::Ref<engine::Transform> enemyParent;
    bool disable = false;
    std::vector<engine::Ref<engine::GameObject>> enemyTemplates;
    // In spawn order, so that a seeded round replays its deaths in the same order.
    std::vector<Enemy*> liveEnemies;
    float multiplySpawnRatePerLevel = 1.0f;
    engine::Ref<engine::GameObject> TestEnemy;
    float nextSpawnTime = -2.0f;
    Tovin::FloatRange currSpawnInterval;
    float densityModifier = 1.0f;
    std::vector<engine::Ref<engine::GameObject>> templatesForThisLevel;
    int extraLevelDifficulty = 0;

    Enemy* SpawnEnemy(engine::GameObject* enemyTemplate, float edgePoint, bool reversePattern,
                      int spawnIndex);
    Enemy* SpawnEnemyAtPoint(engine::GameObject* enemyTemplate,
                             const engine::Vector2& cylinderPosition);
    void StartLevel(int level);
    void ReconstructEnemyList(int level);
    std::vector<Enemy*> AllLiveEnemies() const { return liveEnemies; }
    void RemoveEnemy(Enemy* enemy);
    bool isLive(const Enemy* enemy) const;

  protected:
    void start() override;
    void update() override;

  private:
    void startGame();
    Enemy* take(engine::GameObject* enemyTemplate, const engine::Vector2& cylinderPoint);
};

}  // namespace Corvantide
