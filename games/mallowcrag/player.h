#pragma once

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/contact.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/mallowcrag/level_loader.h"

namespace Mallowcrag {

class PlayerHammerControl;

// The two frames of a two-frame flip-book animation.
struct MeshPair {
    std::shared_ptr<engine::Mesh> meshA;
    std::shared_ptr<engine::Mesh> meshB;
};

// The spinning figure at the centre of the floor. While a round runs it spins about the
// up axis (or its negative, drawn per round), the faster the further out the hammer's head
// is; a zombie that touches its trigger ends the round.
class PlayerController : public SingletonBehaviour<PlayerController>,
                         public engine::ContactReceiver {
    ENGINE_COMPONENT(Mallowcrag, PlayerController)

  public:
    // Degrees per second.
    float minRotationSpeed = 150.0f;
    float maxRotationSpeed = 2000.0f;
    // Scene data: the hammer's extension (0 to 1) to the blend between the two speeds.
    engine::AnimationCurve speedCurve;
    bool isRotating = false;
    // Scene data: the figure's mesh holder, its normal look and its two death frames.
    engine::Ref<engine::MeshRenderer> meshHolder;
    std::shared_ptr<engine::Mesh> aliveMesh;
    MeshPair deathAnimation;
    // Scene data, may be absent: the title logo shown while no round is played.
    engine::Ref<engine::GameObject> logo;
    // Found on the same object when the component becomes active.
    engine::Ref<PlayerHammerControl> theHammer;
    engine::Vector3 rotationDirection = engine::Vector3::up;
    // Set when a zombie has reached the figure, until the next Load: the death runs once
    // even when several zombies arrive in one physics step.
    bool dying = false;

    void Load();
    void Reset();
    float GetCurrentRotationSpeed() const;
    void SetLogoActiveState(bool isActive);
    engine::Routine DeathAnimation();

    void onTriggerEnter(engine::Collider* other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

  protected:
    void onEnable() override;
    void update() override;

  private:
    void showMesh(const std::shared_ptr<engine::Mesh>& mesh);
    void contactBegan(engine::Collider* other);
};

// The chain hammer on the figure: a head that slides along the figure's forward axis while
// input is held (out) or not (in), and the chain links between figure and head.
class PlayerHammerControl : public engine::Behaviour {
    ENGINE_COMPONENT(Mallowcrag, PlayerHammerControl)

  public:
    int hammerLinksToSpawn = 10;
    // Scene data: distance between neighbouring links.
    float spacing = 0.25f;
    float yPosition = 0.25f;
    float zPosition = 0.3f;
    // Scene data: the link template, standing under the parent the links are made under.
    engine::Ref<engine::Transform> hammerLinkBase;
    // Scene data: the head, with a trigger collider and a HammerCollision.
    engine::Ref<engine::Transform> hammerHead;
    // Scene data: units per second, and the range of the head's local forward coordinate.
    float extensionSpeed = 4.0f;
    float retractionSpeed = 4.0f;
    float minHammerZ = 0.6f;
    float maxHammerZ = 2.6f;
    std::vector<engine::Ref<engine::Transform>> hammerLinks;
    bool hasBootstrapped = false;
    bool isPlaying = false;

    void Setup();
    void Cleanup();
    void Death();
    void Extend();
    void Retract();
    void ClampHammerPosition();
    void UpdateActiveLinks();
    void VerifyState();
    // 0 with the head fully in, 1 fully out.
    float HammerPositionAlpha() const;
    // Whether a touch is on the screen or any key or button is held.
    static bool inputHeld();

  protected:
    void update() override;

  private:
    void setHeadCollider(bool enabled);
};

// On the head: a zombie that the head's trigger meets is knocked away and scores.
class HammerCollision : public engine::Behaviour, public engine::ContactReceiver {
    ENGINE_COMPONENT(Mallowcrag, HammerCollision)

  public:
    engine::Ref<PlayerHammerControl> hammerControl;

    void onTriggerEnter(engine::Collider* other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

  private:
    void contactBegan(engine::Collider* other);
};

// The level-load step of the figure and its hammer.
class PlayerLoader : public LeveLoader {
    ENGINE_COMPONENT(Mallowcrag, PlayerLoader)

  public:
    engine::Ref<PlayerController> player;
    engine::Ref<PlayerHammerControl> hammer;

    void LoadLevel() override;
    void UnloadLevel() override;
};

}  // namespace Mallowcrag
