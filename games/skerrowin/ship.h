#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/particles/particle_system.h"
#include "engine/physics2d/contact2d.h"
#include "engine/render/vector_renderer.h"
#include "framework/core/util/singleton_behaviour.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

namespace Skerrowin {

// The player's gun ship at the bottom of the field. While the player presses on the play
// area the gun turns toward the aim the press gives (within maxAngle of straight up) and
// fires pooled bullets at a fixed rate; with no press down the shield goes up. A rock
// entering its trigger destroys it.
class Ship : public SingletonBehaviour<Ship>, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Skerrowin, Ship)

  public:
    // Scene data.
    float maxSpeed = 360.0f;
    float damping = 0.05f;
    float maxAngle = 70.0f;
    float firingRate = 5.0f;
    float verticalPosition = 0.08f;
    engine::Ref<engine::Transform> geo;
    engine::Ref<engine::Transform> gunPoint;
    std::vector<engine::Ref<engine::GameObject>> deathExplosionTemplates;
    engine::Ref<engine::GameObject> bulletTemplate;
    engine::Ref<engine::ParticleSystem> fireEffect;
    std::vector<engine::Ref<engine::GameObject>> shipPartsToHide;
    // Degrees per second the Left/Right (A/D) keys turn the gun.
    float keyTurnSpeed = 120.0f;
    // An inaccurate gun sends each bullet up to this many degrees off its aim, either way,
    // at random.
    float inaccurateSpread = 15.0f;

    // State.
    float currAngle = 0.0f;
    float destAngle = 0.0f;
    float velocity = 0.0f;
    float lastFireTime = 0.0f;
    float speedModifier = 1.0f;
    float bulletSpeedModifier = 1.0f;
    bool reverseFire = false;
    // Under the challenge condition the bullets scatter by `inaccurateSpread`.
    bool inaccurateGun = false;
    bool invisibleBullets = false;
    bool noGun = false;
    bool canRegisterMousePressed = false;
    bool touchIsDown = false;
    std::optional<engine::Color> normalBulletColor;
    engine::Ref<engine::VectorRenderer> shipArt;
    // The ship can die once a life: from a round start or a continue to its death.
    bool alive = false;

    void HandleFiring();
    std::optional<float> ScreenPointToAngle(const engine::Vector2& screenPoint) const;
    void Die();
    void Explode();
    void HideShipParts();
    void ShowShipParts();
    void changeGeo(int id);

    void onTriggerEnter2D(engine::Collider2D* other) override;

  protected:
    void start() override;
    void update() override;
};

// The ship's bullet: flies straight, bounces off all four edges of the field, lives for
// `lifespan` seconds of round time, and takes hit points from the rock it touches.
class Projectile : public BehaviourThatPools, public engine::ContactReceiver2D {
    ENGINE_COMPONENT(Skerrowin, Projectile)

  public:
    float damage = 1.0f;
    float lifespan = std::numeric_limits<float>::infinity();
    float speed = 10.0f;
    engine::Ref<engine::VectorRenderer> graphic;
    engine::Vector2 motion;
    float spawnTime = 0.0f;

    void OnExitPool(BehaviourObjectPool& pool) override;
    // Gives the bullet back once: a second call finds it waiting and does nothing.
    void returnIfActive();
    void onTriggerEnter2D(engine::Collider2D* other) override;

  protected:
    void awake() override;
    void update() override;

  private:
    // Not a motion: the first update after a hand-out always turns the bullet.
    static constexpr engine::Vector2 kUnturned{std::numeric_limits<float>::quiet_NaN(),
                                               std::numeric_limits<float>::quiet_NaN()};
    engine::Vector2 facing_ = kUnturned;  // the motion the bullet was last turned to
};

}  // namespace Skerrowin
