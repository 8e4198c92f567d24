/*
 * Runs the spinning figure, its chain hammer and the contacts that score a hit or end the round.
 * PlayerLoader starts a round by resetting the figure, then the hammer, and only then letting the
 * figure spin. From there the hammer's update moves the head from held input, and the figure's
 * update picks its speed by reading the head's position back from the hammer. Contacts at the head
 * go to HammerCollision, contacts at the figure to PlayerController; both act only on zombies. The
 * hammer's isPlaying flag is the shared switch: once the figure dies, it stops both input and
 * further hits.
 */
#include "games/mallowcrag/player.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "framework/core/events/notification_server.h"
#include "games/mallowcrag/gameplay_manager.h"
#include "games/mallowcrag/shake_params.h"
#include "games/mallowcrag/zombie.h"

using engine::Vector3;

namespace Mallowcrag {

namespace {

void post(std::string_view name, const engine::Value& payload = {}) {
    NotificationServer::instance().postNotification(name, payload);
}

// The zombie whose object the collider stands on, or none.
Zombie* zombieOf(engine::Collider* other) {
    return other != nullptr ? other->getComponent<Zombie>() : nullptr;
}

}  // namespace

// ---- PlayerController ----------------------------------------------------------------------

void PlayerController::onEnable() {
    theHammer = getComponent<PlayerHammerControl>();
}

// Stops a running death animation before the living mesh goes back on, since that endless loop
// would swap a death frame in again. The spin is left to PlayerLoader, which sets isRotating after
// the hammer is ready.
void PlayerController::Load() {
    transform()->setRotation(engine::Quaternion::identity);
    rotationDirection = engine::Random::value() > 0.5f ? -Vector3::up : Vector3::up;
    stopAllRoutines();
    dying = false;
    SetLogoActiveState(false);
    showMesh(aliveMesh);
}

// Leaves dying as it is: after a death, no contact can start another one until the next Load
// clears the flag.
void PlayerController::Reset() {
    stopAllRoutines();
    SetLogoActiveState(true);
    showMesh(aliveMesh);
}

float PlayerController::GetCurrentRotationSpeed() const {
    // Without a hammer the alpha is 0, the same as a head fully in. The curve's result then blends
    // the speeds: with the header's 150 and 2000, a curve value of 0.5 gives 1075 degrees per
    // second.
    const float alpha = theHammer ? theHammer->HammerPositionAlpha() : 0.0f;
    return engine::Mathf::lerp(minRotationSpeed, maxRotationSpeed, speedCurve.evaluate(alpha));
}

void PlayerController::SetLogoActiveState(bool isActive) {
    if (engine::GameObject* l = logo.get()) l->setActive(isActive);
}

void PlayerController::update() {
    if (!isRotating) return;
    transform()->rotate(rotationDirection * (GetCurrentRotationSpeed() * engine::Time::deltaTime()),
                        engine::Space::Self);
}

void PlayerController::showMesh(const std::shared_ptr<engine::Mesh>& mesh) {
    if (engine::MeshRenderer* holder = meshHolder.get()) holder->setMesh(mesh);
}

// Never finishes by itself: it swaps the two death meshes every 0.3 s, meshB first, until
// stopAllRoutines in Load or Reset ends it.
engine::Routine PlayerController::DeathAnimation() {
    while (true) {
        showMesh(deathAnimation.meshB);
        co_await engine::waitSeconds(0.3);
        showMesh(deathAnimation.meshA);
        co_await engine::waitSeconds(0.3);
    }
}

void PlayerController::onTriggerEnter(engine::Collider* other) {
    contactBegan(other);
}

void PlayerController::onCollisionEnter(const engine::Collision& collision) {
    contactBegan(collision.collider);
}

void PlayerController::contactBegan(engine::Collider* other) {
    if (zombieOf(other) == nullptr) return;
    // Two zombies may arrive in one physics step; the figure dies once.
    if (dying) return;
    // Set before the notifications go out, so a contact raised while they are handled already
    // meets the guard above.
    dying = true;
    post("PlayerDied");
    isRotating = false;
    post("ShakeShake", engine::Value::of(ShakeParams(0.75f, 2.0f)));
    // Death clears the hammer's isPlaying, which is what makes HammerCollision ignore contacts
    // from here on.
    if (PlayerHammerControl* hammer = theHammer.get()) hammer->Death();
    GameplayManager::GameOver();
    post("PlaySoundKeyNotification", "Player-Death");
    startRoutine(DeathAnimation());
}

// ---- PlayerHammerControl -------------------------------------------------------------------

bool PlayerHammerControl::inputHeld() {
    if (engine::Input::touchCount() > 0 || engine::Input::anyKey()) return true;
    for (int button = 0; button < 3; ++button) {
        if (engine::Input::getMouseButton(button)) return true;
    }
    return false;
}

void PlayerHammerControl::update() {
    if (!isPlaying) return;
    if (inputHeld()) {
        Extend();
    } else {
        Retract();
    }
}

void PlayerHammerControl::Extend() {
    engine::Transform* head = hammerHead.get();
    if (head == nullptr || head->localPosition().z >= maxHammerZ) return;
    head->translate(Vector3::forward * (extensionSpeed * engine::Time::deltaTime()),
                    engine::Space::Self);
    // A step can overshoot: from 2.58, a step of 0.08 (4 units per second over 0.02 s) reaches
    // 2.66 and is pulled back to 2.6. The links are counted from the clamped position, so the
    // clamp comes first.
    ClampHammerPosition();
    UpdateActiveLinks();
}

void PlayerHammerControl::Retract() {
    engine::Transform* head = hammerHead.get();
    if (head == nullptr || head->localPosition().z <= minHammerZ) return;
    head->translate(Vector3::back * (retractionSpeed * engine::Time::deltaTime()),
                    engine::Space::Self);
    ClampHammerPosition();
    UpdateActiveLinks();
}

void PlayerHammerControl::ClampHammerPosition() {
    engine::Transform* head = hammerHead.get();
    if (head == nullptr) return;
    Vector3 p = head->localPosition();
    p.z = engine::Mathf::clamp(p.z, minHammerZ, maxHammerZ);
    head->setLocalPosition(p);
}

void PlayerHammerControl::UpdateActiveLinks() {
    engine::Transform* head = hammerHead.get();
    const bool headShown = head != nullptr && head->gameObject()->activeSelf();
    const float z = head != nullptr ? head->localPosition().z : zPosition;
    // Index of the last link to show. With the first link at 0.3 and a spacing of 0.25, a head at
    // 1.0 gives ceil(2.8) = 3, so links 0 to 3 are on. A missing head gives 0, but headShown is
    // then false and hides them all.
    const int n = static_cast<int>(std::ceil((z - zPosition) / spacing));
    for (std::size_t i = 0; i < hammerLinks.size(); ++i) {
        engine::Transform* link = hammerLinks[i].get();
        if (link == nullptr) continue;
        const bool shown = headShown && static_cast<int>(i) <= n;
        if (link->gameObject()->activeSelf() != shown) link->gameObject()->setActive(shown);
    }
}

void PlayerHammerControl::VerifyState() {
    ClampHammerPosition();
    UpdateActiveLinks();
}

float PlayerHammerControl::HammerPositionAlpha() const {
    const engine::Transform* head = hammerHead.get();
    // An empty or reversed range would divide by zero or by a negative span, so it counts as fully
    // in. With a range of 0.6 to 2.6, a head at 1.6 gives 0.5.
    if (head == nullptr || maxHammerZ <= minHammerZ) return 0.0f;
    return (head->localPosition().z - minHammerZ) / (maxHammerZ - minHammerZ);
}

void PlayerHammerControl::setHeadCollider(bool enabled) {
    if (engine::Transform* head = hammerHead.get()) {
        if (auto* collider = head->getComponent<engine::Collider>()) collider->setEnabled(enabled);
    }
}

void PlayerHammerControl::Setup() {
    engine::Transform* base = hammerLinkBase.get();
    // The links are made once, under the template's parent so that they turn with the figure;
    // later rounds reuse them.
    if (!hasBootstrapped && base != nullptr) {
        for (int i = 0; i < hammerLinksToSpawn; ++i) {
            engine::GameObject* copy = engine::instantiate(base->gameObject(), base->parent());
            copy->setActive(false);
            copy->transform()->setLocalRotation(engine::Quaternion::identity);
            copy->transform()->setLocalPosition(
                Vector3(0.0f, yPosition, zPosition + static_cast<float>(i) * spacing));
            hammerLinks.emplace_back(copy->transform());
        }
        base->gameObject()->setActive(false);
    }
    // The head has to be active before UpdateActiveLinks runs, because an inactive head hides the
    // whole chain.
    if (engine::Transform* head = hammerHead.get()) {
        head->gameObject()->setActive(true);
        head->setLocalPosition(Vector3(0.0f, yPosition, minHammerZ));
    }
    ClampHammerPosition();
    UpdateActiveLinks();
    setHeadCollider(true);
    hasBootstrapped = true;
    isPlaying = true;
}

// Hides the head before the link pass, which then turns the links off too. They stay in the vector
// for the next Setup.
void PlayerHammerControl::Cleanup() {
    if (engine::Transform* head = hammerHead.get()) {
        head->setLocalPosition(Vector3(0.0f, yPosition, minHammerZ));
        head->gameObject()->setActive(false);
    }
    isPlaying = false;
    ClampHammerPosition();
    UpdateActiveLinks();
}

// Freezes the hammer at its current reach: head and chain stay visible, but input no longer moves
// them, and the head's collider stays off until Setup enables it.
void PlayerHammerControl::Death() {
    isPlaying = false;
    setHeadCollider(false);
    ClampHammerPosition();
    UpdateActiveLinks();
}

// ---- HammerCollision -----------------------------------------------------------------------

void HammerCollision::onTriggerEnter(engine::Collider* other) {
    contactBegan(other);
}

void HammerCollision::onCollisionEnter(const engine::Collision& collision) {
    contactBegan(collision.collider);
}

void HammerCollision::contactBegan(engine::Collider* other) {
    Zombie* zombie = zombieOf(other);
    PlayerHammerControl* control = hammerControl.get();
    if (zombie == nullptr || control == nullptr) return;
    // A frozen hammer (after the figure's death, in the same physics step) strikes nothing.
    if (!control->isPlaying) return;
    post("ScoreEvent", 1);
    zombie->Hit(transform()->position(), control->HammerPositionAlpha());
    post("ShakeShake", engine::Value::of(ShakeParams(1.0f, 0.25f)));
    post("PlaySoundKeyNotification", "Hammer-Hit");
    post("PlaySoundKeyNotification", "Zombie-Noise");
}

// ---- PlayerLoader --------------------------------------------------------------------------

void PlayerLoader::LoadLevel() {
    PlayerController* p = player.get();
    if (p != nullptr) p->Load();
    if (PlayerHammerControl* h = hammer.get()) h->Setup();
    // Comes last, when Setup has put the head back at minHammerZ, so the first turn is computed
    // from an alpha of 0.
    if (p != nullptr) p->isRotating = true;
}

void PlayerLoader::UnloadLevel() {
    PlayerController* p = player.get();
    if (p != nullptr) {
        p->isRotating = false;
        p->Reset();
    }
    if (PlayerHammerControl* h = hammer.get()) h->Cleanup();
}

}  // namespace Mallowcrag
