/*
 * Turns presses, keys and challenge conditions into the gun's angle and a stream of pooled
 * bullets, and settles what happens when a rock meets the ship or a bullet. The ship's update
 * works out the aim, asks for the shield to be raised or lowered, and then fires; each shot hands
 * a bullet a motion, which the bullet's own update carries on and bounces. Both sides measure time
 * by the control's round clock, so pauses neither shorten a reload nor age a bullet. Round starts,
 * continues and endings arrive as notifications, which reset the ship and send bullets back to
 * their pool.
 */
#include "games/skerrowin/ship.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics3d/physics.h"
#include "engine/render/camera.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/shared/game_layers.h"
#include "games/skerrowin/asteroid.h"
#include "games/skerrowin/playfield.h"
#include "games/skerrowin/shield.h"
#include "games/skerrowin/skerrowin_control.h"
#include "shell/challenges/challenge_manager.h"

using engine::Input;
using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

namespace Skerrowin {

// ---- Ship ----

void Ship::start() {
    currAngle = 0.0f;
    destAngle = 0.0f;
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "CollectibleWasSelected",
                    [this](const engine::Value& id) { changeGeo(id.as<int>()); });
    // Conditions are read afresh at each round start, with defaults that mean normal play, so
    // nothing from an earlier challenge carries over.
    bus.addObserver(owner, "startGame", [this] {
        speedModifier = ChallengeManager::GetCondition("gun rotate speed", 1.0f);
        bulletSpeedModifier = ChallengeManager::GetCondition("bullet speed", 1.0f);
        // Condition names reach the challenge list lower-cased.
        reverseFire = ChallengeManager::GetCondition("reversefiring", false);
        inaccurateGun = ChallengeManager::GetCondition("inaccurategun", false);
        invisibleBullets = ChallengeManager::GetCondition("invisible bullets", false);
        noGun = ChallengeManager::GetCondition("no gun", false);
        // The round clock restarts at 0, so a shot time left from the last round would block
        // firing until the clock caught up. At 5 shots a second, -1 lies before 0 - 0.2, and the
        // first shot is free at once.
        lastFireTime = -1.0f;
        alive = true;
    });
    // Clearing the touch here keeps a press that was down when the round ended from firing in the
    // next one.
    bus.addObserver(owner, "endGame", [this] {
        HideShipParts();
        touchIsDown = false;
    });
    bus.addObserver(owner, "touchDown", [this] {
        if (SkerrowinControl::inUnpausedGameplay()) touchIsDown = true;
    });
    // A continue keeps the round clock running, so lastFireTime stays valid and only the life and
    // the visible parts are restored.
    bus.addObserver(owner, "continueGame", [this] {
        alive = true;
        ShowShipParts();
    });
    bus.addObserver(owner, "returnToMainMenu", [this] { ShowShipParts(); });
    if (engine::Transform* art = geo.get())
        shipArt = art->gameObject()->getComponentInChildren<engine::VectorRenderer>(true);
    // Must follow the lookup of shipArt, because changeGeo returns without doing anything while
    // there is no picture to change.
    changeGeo(GameStateController::playerIntForKey(
        EnvironmentController::gamePrefix() + "_previouscollectible", 0));
}

// An id outside the icon list, such as one saved when the list was longer, leaves the current
// picture in place.
void Ship::changeGeo(int id) {
    const GameSpecificStorage* storage = GameSpecificStorage::find();
    engine::VectorRenderer* art = shipArt.get();
    if (storage == nullptr || art == nullptr) return;
    if (id < 0 || id >= static_cast<int>(storage->collectibleIcons.size())) {
        ZDebug::LogWarning(fmt::format("[Ship] no ship picture {}; the ship keeps its own", id));
        return;
    }
    art->setImageName(storage->collectibleIcons[static_cast<std::size_t>(id)]);
}

// Empty entries in the list are skipped. The tint goes back to white both here and on showing, so
// a colour put on the art during play does not survive into the next life.
void Ship::HideShipParts() {
    for (const engine::Ref<engine::GameObject>& part : shipPartsToHide) {
        if (part) part->setActive(false);
    }
    if (engine::VectorRenderer* art = shipArt.get()) art->color = engine::Color::white;
}

void Ship::ShowShipParts() {
    for (const engine::Ref<engine::GameObject>& part : shipPartsToHide) {
        if (part) part->setActive(true);
    }
    if (engine::VectorRenderer* art = shipArt.get()) art->color = engine::Color::white;
}

void Ship::update() {
    const float dt = engine::Time::deltaTime();
    // Handled before the gameplay check, so that letting go during a pause or in a menu still ends
    // the touch.
    if (Input::getMouseButtonUp(0)) {
        canRegisterMousePressed = false;
        touchIsDown = false;
    }
    // Dropping the flag means a press begun outside play cannot steer: aiming needs a new
    // button-down seen during play.
    if (!SkerrowinControl::inUnpausedGameplay()) {
        canRegisterMousePressed = false;
        return;
    }
    if (Input::getMouseButtonDown(0)) canRegisterMousePressed = true;
    // Space held is a press held at the current aim.
    // Holding the shield's button or key holds fire.
    const bool spaceHeld = Input::getKey(KeyCode::Space) && !ShieldTouchCollector::held();
    const bool held = touchIsDown || spaceHeld;
    Shield* shield = Shield::find();
    if (held) {
        // The target defaults to the present angle, so a hold that gives no pointer aim, such as
        // Space, leaves the gun where it is.
        destAngle = currAngle;
        if (touchIsDown && canRegisterMousePressed) {
            if (shield != nullptr) shield->DeactivateShield();
            const Vector3 pointer = Input::mousePosition();
            // A pointer that misses the play area yields no angle and falls back to the current
            // one. The clamp then keeps the target within maxAngle either side of straight up, -70
            // to 70 by default.
            destAngle = engine::Mathf::clamp(
                ScreenPointToAngle(Vector2(pointer.x, pointer.y)).value_or(currAngle), -maxAngle,
                maxAngle);
        } else if (spaceHeld && shield != nullptr) {
            shield->DeactivateShield();
        }
    } else if (shield != nullptr) {
        shield->ActivateShield();
    }
    const bool left = Input::getKey(KeyCode::LeftArrow) || Input::getKey(static_cast<KeyCode>('a'));
    const bool right =
        Input::getKey(KeyCode::RightArrow) || Input::getKey(static_cast<KeyCode>('d'));
    // Both directions held together cancel out and leave the turn to the pointer branch.
    if (left != right) {
        // The keys turn the gun at their own speed and win over the pointer.
        const float turn = (left ? 1.0f : -1.0f) * keyTurnSpeed * speedModifier * dt;
        // At 120 degrees a second and a 0.02 s frame the gun moves 2.4 degrees. The target follows
        // and the smoothing velocity is zeroed, so the gun stops where the key left it instead of
        // swinging back to an old aim.
        currAngle = engine::Mathf::clamp(currAngle + turn, -maxAngle, maxAngle);
        destAngle = currAngle;
        velocity = 0.0f;
    } else {
        // The modifier scales both limits: at 2 the smoothing time falls from 0.05 to 0.025 s and
        // the top speed rises from 360 to 720 degrees a second. It is a divisor, so it must not be
        // 0.
        currAngle = engine::Mathf::smoothDampAngle(
            currAngle, destAngle, velocity, damping / speedModifier, maxSpeed * speedModifier, dt);
    }
    transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 0.0f, currAngle));
    if (Input::getKeyDown(static_cast<KeyCode>('0'))) engine::Time::setTimeScale(0.025f);
    if (Input::getKeyDown(static_cast<KeyCode>('1'))) engine::Time::setTimeScale(1.0f);
    // Normally a hold fires; with reverseFire set the test flips, and the gun fires while nothing
    // is held.
    if (reverseFire != held) HandleFiring();
}

// Returns no value when there is no main camera or the ray misses. The mask has only the playfield
// layer's bit set, so objects on other layers cannot catch the ray.
std::optional<float> Ship::ScreenPointToAngle(const Vector2& screenPoint) const {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return std::nullopt;
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(*camera, screenPoint, hit, engine::Mathf::Infinity,
                                  1u << Tovin::GameLayers::kPlayfield))
        return std::nullopt;
    const Vector3 s = transform()->position();
    return Vector2::signedAngle(Vector2(0.0f, 1.0f), Vector2(s.x - hit.point.x, s.y - hit.point.y));
}

void Ship::HandleFiring() {
    const float now = SkerrowinControl::elapsedGameTime;
    // At 5 shots a second the gap is 0.2 s: after a shot at 3.0 the next can leave from 3.2 on.
    if (lastFireTime > now - 1.0f / firingRate || noGun) return;
    // Stamped before the pool is asked, so a failed hand-out also uses up the interval and is not
    // retried every frame.
    lastFireTime = now;
    ObjectFactory* factory = ObjectFactory::find();
    const SkerrowinControl* control = SkerrowinControl::find();
    if (factory == nullptr || !bulletTemplate) return;
    engine::GameObject* object = factory->pooledObject(bulletTemplate.get());
    Projectile* bullet = object != nullptr ? object->getComponent<Projectile>() : nullptr;
    if (bullet == nullptr) return;
    object->transform()->setParent(control != nullptr ? control->projectileParent.get() : nullptr);
    // The bullet starts at the muzzle when the scene gives one, but its direction comes from the
    // ship's own rotation below.
    const engine::Transform* muzzle = gunPoint.get() != nullptr ? gunPoint.get() : transform();
    object->transform()->setPosition(muzzle->position());
    const Vector3 up = transform()->up();
    Vector2 direction(up.x, up.y);
    // Rotating the direction keeps its length, so scatter changes the heading and not the speed.
    // Straight up, (0, 1), turned by 15 degrees becomes about (-0.26, 0.97).
    if (inaccurateGun) {
        const float off =
            engine::Random::range(-inaccurateSpread, inaccurateSpread) * engine::Mathf::Deg2Rad;
        const float c = std::cos(off), s = std::sin(off);
        direction = Vector2(direction.x * c - direction.y * s, direction.x * s + direction.y * c);
    }
    bullet->motion = direction * bullet->speed * bulletSpeedModifier;
    if (engine::VectorRenderer* picture = bullet->graphic.get()) {
        // The colour is remembered on the first shot, before clear has been written to a picture.
        // Pooled bullets keep their last tint, so each shot sets it again; otherwise bullets from
        // an invisible round would stay unseen.
        if (!normalBulletColor) normalBulletColor = picture->color;
        picture->color = invisibleBullets ? engine::Color::clear : *normalBulletColor;
    }
    if (engine::ParticleSystem* effect = fireEffect.get()) effect->play();
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("playerfire"));
}

void Ship::onTriggerEnter2D(engine::Collider2D* other) {
    if (other == nullptr || !other->gameObject()->compareTag("Asteroid")) return;
    // Once a life, and only in play: two rocks reaching the ship in one step kill it once.
    if (SkerrowinControl::godMode || !alive || !SkerrowinControl::inGameplay) return;
    Die();
}

// The life is ended before anything else, so a further rock contact fails the check in
// onTriggerEnter2D. The notification goes out last, once the ship is already hidden.
void Ship::Die() {
    alive = false;
    Explode();
    NotificationServer::instance().postNotification("playerDied");
}

// Without a control only the visual effect is lost; the sound and the hiding still happen.
void Ship::Explode() {
    if (SkerrowinControl* control = SkerrowinControl::find())
        control->ExplosionOnTransform(geo.get() != nullptr ? geo.get() : transform(),
                                      deathExplosionTemplates);
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("playerexplode"));
    HideShipParts();
}

// ---- Projectile ----

void Projectile::awake() {
    spawnTime = SkerrowinControl::elapsedGameTime;
    NotificationServer& bus = NotificationServer::instance();
    // Registered once per object rather than once per shot, so reuse from the pool does not pile
    // up observers. Quitting posts two of these names, and returnIfActive makes the second
    // harmless.
    for (const char* name : {"playerDied", "quitGame", "endGame"})
        bus.addObserver(gameObject(), name, [this] { returnIfActive(); });
}

void Projectile::OnExitPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnExitPool(pool);
    gameObject()->setActive(true);
    // A reused bullet would otherwise keep the age of its previous flight and could expire at
    // once.
    spawnTime = SkerrowinControl::elapsedGameTime;
    facing_ = kUnturned;
}

void Projectile::returnIfActive() {
    if (!gameObject()->activeInHierarchy() || isWaitingInPool()) return;
    returnSelfToPool();
}

void Projectile::update() {
    if (!SkerrowinControl::inUnpausedGameplay()) return;
    const float dt = engine::Time::deltaTime();
    const Playfield* field = Playfield::find();
    const Vector3 p = transform()->position();
    if (field != nullptr) {
        const Vector2 half = field->halfSize();
        const Vector2 next(p.x + motion.x * dt, p.y + motion.y * dt);
        // The next position is tested before moving, and only the axis that would cross is
        // reversed. With a half width of 5, a bullet at x 4.9 moving 10 a second over 0.02 s would
        // reach 5.1, so it turns and lands at 4.7.
        if (std::fabs(next.x) > half.x) motion.x = -motion.x;
        if (std::fabs(next.y) > half.y) motion.y = -motion.y;
    }
    transform()->setPosition(Vector3(p.x + motion.x * dt, p.y + motion.y * dt, p.z));
    // With the default infinite lifespan this test never passes, and the bullet flies until it
    // hits a rock or the round ends.
    if (SkerrowinControl::elapsedGameTime - spawnTime > lifespan) {
        returnIfActive();
        return;
    }
    // The bullet points along its motion; that changes only at a bounce or a new shot.
    if (motion.x != facing_.x || motion.y != facing_.y) {
        // atan2 measures from the x axis while the picture points up at rotation 0, hence the 90
        // degrees: a motion of (0, 10) gives 90 - 90 = 0.
        const float angle = std::atan2(motion.y, motion.x) * engine::Mathf::Rad2Deg - 90.0f;
        transform()->setRotation(engine::Quaternion::euler(0.0f, 0.0f, angle));
        facing_ = motion;
    }
}

void Projectile::onTriggerEnter2D(engine::Collider2D* other) {
    if (other == nullptr || !other->gameObject()->compareTag("Asteroid")) return;
    // A bullet already given back in this step (a second rock in the same report) does
    // nothing more.
    if (isWaitingInPool() || !gameObject()->activeInHierarchy()) return;
    Asteroid* asteroid = other->getComponentInParent<Asteroid>(true);
    // A rock already on its way out does not use the bullet up; it flies on.
    if (asteroid == nullptr || asteroid->dead || asteroid->dying) return;
    asteroid->hp -= damage;
    Playfield* field = Playfield::find();
    // Exactly 0 counts as a kill: 3 hit points less 1 damage flashes the rock, 1 less 1 destroys
    // it.
    if (asteroid->hp > 0.0f) {
        if (field != nullptr) {
            const Vector3 at = transform()->position();
            const Vector3 centre = asteroid->transform()->position();
            const Vector2 out = Vector2(at.x - centre.x, at.y - centre.y).normalized();
            field->ExplosionAtPoint(field->explosionTemplate.get(), at, 0.08f, out * 7.0f);
            if (engine::VectorRenderer* picture = asteroid->svg.get())
                picture->color = field->asteroidFlashColor;
            // The rock may be destroyed by another bullet before the flash ends, so the callback
            // keeps a Ref and checks it. The delay runs on the playfield because this bullet goes
            // back to the pool below.
            engine::Ref<Asteroid> flashed = asteroid;
            AnimationHelper::playAfterDelay(field, field->hitFlashDuration, [flashed] {
                if (Asteroid* a = flashed.get()) a->ResetFlashRenderers();
            });
        }
        NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                        engine::Value("asteroidhit"));
    } else {
        asteroid->Die(true);
    }
    returnIfActive();
}

}  // namespace Skerrowin
