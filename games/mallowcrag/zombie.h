#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/renderer.h"
#include "games/mallowcrag/level_loader.h"
#include "games/mallowcrag/player.h"

namespace Mallowcrag {

// A zombie: rises out of the ground where it was placed, then walks straight at the figure.
// A hit knocks it away (a ballistic flight) and hides it four seconds later; the figure's
// death freezes it where it stands.
class Zombie : public engine::Behaviour {
    ENGINE_COMPONENT(Mallowcrag, Zombie)

  public:
    float moveSpeed = 1.0f;
    float riseUpSpeed = 0.25f;
    // Scene data: the visible body (a child) and its mesh holder.
    engine::Ref<engine::Transform> meshTransform;
    engine::Ref<engine::MeshRenderer> meshHolder;
    // Scene data: the possible looks.
    std::vector<MeshPair> options;
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<engine::Collider> collider;
    bool isMoving = true;
    bool isDead = false;
    engine::Vector3 spawnPosition;
    engine::Ref<engine::Transform> player;
    MeshPair pair;

    // Seconds from a hit until the knocked zombie hides.
    static constexpr float kKnockedLifetime = 4.0f;
    // Seconds each frame of the walk shows.
    static constexpr float kFrameTime = 0.3f;

    void Hit(const engine::Vector3& from, float extensionAlpha);
    void Stop();
    void RiseFromGrave();
    void MoveTowardsPlayer();
    engine::Routine AnimationLoop();

    // The knock of a hit from `from` on a zombie at `at`: a unit direction times 14 (head
    // fully in) down to 9 (fully out), never downward; no push when the two points meet.
    static engine::Vector3 knockForce(const engine::Vector3& from, const engine::Vector3& at,
                                      float extensionAlpha);

  protected:
    void onEnable() override;
    void update() override;

  private:
    void showMesh(const std::shared_ptr<engine::Mesh>& mesh);
};

// The spawner and the round's zombie list: a zombie at once when the round loads, then one
// after each cooldown, on a circle round the world origin; hidden zombies are reused.
class ZombieController : public LeveLoader {
    ENGINE_COMPONENT(Mallowcrag, ZombieController)

  public:
    int spawnRampCountMin = 5;
    int spawnRampCountMax = 30;
    // Scene data: the shape of the ramp.
    engine::AnimationCurve spawnCooldownCurve;
    float spawnCooldownMax = 4.0f;
    float spawnCooldownMin = 1.0f;
    float spawnCooldownPostRampMax = 1.4f;
    float spawnDistance = 5.0f;
    // Scene data: the template, kept hidden.
    engine::Ref<Zombie> zombieTemplate;
    // Scene data: where new zombies are made (the scene's root when none).
    engine::Ref<engine::Transform> zombieParent;
    std::vector<engine::Ref<Zombie>> spawnedZombies;
    int spawnCount = 0;

    void LoadLevel() override;
    void UnloadLevel() override;
    void PlayerDied();
    engine::Routine SpawnLoop();
    void SpawnZombie();
    float CurrentCooldown() const;
    // A point on the horizontal circle of `spawnDistance` round the origin, its angle drawn
    // uniformly.
    engine::Vector3 spawnPoint() const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    engine::RoutineHandle spawnLoop_;
};

}  // namespace Mallowcrag
