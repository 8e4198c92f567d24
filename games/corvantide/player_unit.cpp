#include "games/corvantide/player_unit.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/preferences.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics3d/collider.h"
#include "engine/render/screen.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_mover.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/hud.h"
#include "games/corvantide/player_gun.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"

using engine::Input;
using engine::KeyCode;
using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace Corvantide {

namespace {

// The primary pointer of this frame: the left mouse button (which is touch 0 while
// multi-touch is off), or the first touch while it is on.
struct PrimaryPointer {
    bool pressed = false;
    bool released = false;
    bool held = false;
    Vector2 position;
};

PrimaryPointer primaryPointer() {
    PrimaryPointer p;
    if (Input::multiTouchEnabled()) {
        if (Input::touchCount() == 0) return p;
        const engine::Touch t = Input::getTouch(0);
        p.position = t.position;
        p.pressed = t.phase == engine::TouchPhase::Began;
        p.released =
            t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
        p.held = !p.released;
        return p;
    }
    const Vector3 m = Input::mousePosition();
    p.position = Vector2(m.x, m.y);
    p.pressed = Input::getMouseButtonDown(0);
    p.released = Input::getMouseButtonUp(0);
    p.held = Input::getMouseButton(0);
    return p;
}

bool keyHeld(KeyCode a, KeyCode b) {
    return Input::getKey(a) || Input::getKey(b);
}

void playSound(const char* key) {
    NotificationServer::instance().postNotification("PlaySoundKeyNotification", engine::Value(key));
}

}  // namespace

float PlayerUnit::currentEdgePoint() {
    PlayerUnit* ship = find();
    return ship != nullptr ? ship->currEdgePoint : 0.0f;
}

float PlayerUnit::destinationEdgePoint() {
    PlayerUnit* ship = find();
    return ship != nullptr ? ship->destEdgePoint : 0.0f;
}

void PlayerUnit::start() {
    currEdgePoint = 0.0f;
    destEdgePoint = 0.0f;
    if (engine::Transform* holder = geo.get()) holder->gameObject()->setActive(false);
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "startGame", [this] {
        diedThisLife_ = false;
        showShip(true);
        speedModifier = ChallengeManager::GetCondition("playerSpeed", 1.0f);
        reverseFire = ChallengeManager::GetCondition("reverseFiring", false);
        clockwiseOnly = ChallengeManager::GetCondition("limitDirection", "") == "clockwise";
    });
    bus.addObserver(owner, "endGame", [this] {
        if (engine::Transform* holder = geo.get()) holder->gameObject()->setActive(false);
        touchIsDown = false;
    });
    bus.addObserver(owner, "touchDown", [this] {
        TunnelController* tunnels = TunnelController::find();
        if (CorvantideControl::inUnpausedGameplay() ||
            (tunnels != nullptr && tunnels->inLevelTransition)) {
            touchIsDown = true;
        }
    });
    bus.addObserver(owner, "continueGame", [this] {
        diedThisLife_ = false;
        showShip(false);
    });
}

void PlayerUnit::showShip(bool selectModel) {
    engine::Transform* holder = geo.get();
    if (holder == nullptr) return;
    holder->gameObject()->setActive(true);
    if (!selectModel) return;
    const std::string selected =
        engine::Preferences::getString(CorvantideControl::kShipSelectKey, "defaultShip");
    bool found = false;
    for (int i = 0; i < holder->childCount(); ++i) {
        engine::GameObject* model = holder->getChild(i)->gameObject();
        const bool chosen = model->name() == selected;
        found = found || chosen;
        model->setActive(chosen);
    }
    if (!found)
        ZDebug::LogWarning("[PlayerUnit] no ship model named '" + selected + "'; none shown");
}

HUD* PlayerUnit::findHud() {
    // The HUD's panel may be parked (inactive): the walk includes inactive objects, and
    // runs again only when the found one is gone.
    if (hud_.get() == nullptr) hud_ = engine::findObjectOfType<HUD>(true);
    return hud_.get();
}

void PlayerUnit::desktopKeys() {
    if (!Input::getKeyDown(KeyCode::Escape) && !Input::getKeyDown(static_cast<KeyCode>('p')))
        return;
    // The keys do what the pause button does, and only while it could be pressed.
    if (!CorvantideControl::inGameplay) return;
    HUD* hud = findHud();
    if (hud == nullptr) return;
    engine::GameObject* button = hud->pauseButton.get();
    if (button != nullptr && !button->activeSelf()) return;
    // The keys act on the panel in front: a panel opened over the pause panel (the options,
    // their credits) closes back towards it, and the round resumes only from the pause
    // panel itself.
    if (MenuController* menu = MenuController::instance(); menu && CorvantideControl::paused()) {
        const std::vector<PanelMover*> stacked = menu->currentPanels();  // top first
        const auto pause = std::find_if(stacked.begin(), stacked.end(), [](PanelMover* panel) {
            return panel->panelKey() == "pausepanel";
        });
        if (pause != stacked.end() && pause != stacked.begin()) {
            MenuController::popUI();
            return;
        }
    }
    hud->Pause();
}

void PlayerUnit::update() {
    desktopKeys();
    const PrimaryPointer pointer = primaryPointer();
    // 1. A release ends the press in every state.
    if (pointer.released) {
        canRegisterMousePressed = false;
        movementDirection = CircularDirection::None;
        touchIsDown = false;
    }
    // 2. Nothing moves outside play (a level transition still steers).
    TunnelController* tunnels = TunnelController::find();
    const bool transition = tunnels != nullptr && tunnels->inLevelTransition;
    Tunnel* tube =
        tunnels != nullptr && tunnels->tunnelExists ? tunnels->currTunnel.get() : nullptr;
    if ((!CorvantideControl::inUnpausedGameplay() && !transition) || tube == nullptr) {
        canRegisterMousePressed = false;
        return;
    }
    const float C = tube->circumference();
    if (!(C > 0.0f)) return;
    // 3. A press picks the turning direction of the LeftRight mode.
    if (pointer.pressed) {
        ZDebug::Log("[PlayerUnit] Mouse down");
        canRegisterMousePressed = true;
        const bool lower = currEdgePoint > 0.25f * C && currEdgePoint < 0.75f * C;
        const bool left = pointer.position.x < static_cast<float>(engine::Screen::width() / 2);
        movementDirection =
            lower == left ? CircularDirection::Clockwise : CircularDirection::Anticlockwise;
    }
    // 4. The destination follows the finger while it is down.
    if (touchIsDown) {
        destEdgePoint = currEdgePoint;
        if (canRegisterMousePressed) {
            const ControlMode mode = CorvantideControl::controlMode();
            if (mode == ControlMode::Direct) {
                destEdgePoint =
                    TunnelController::ScreenPointToEdgePoint(pointer.position, std::nullopt, 0.0f)
                        .value_or(currEdgePoint);
            } else if (mode == ControlMode::VirtualStick) {
                HUD* hud = findHud();
                std::optional<Vector2> centre;
                float deadzone = 0.0f;
                if (hud != nullptr) {
                    centre = hud->controlCentrePoint;
                    deadzone = hud->controlDeadzoneSize;
                }
                destEdgePoint =
                    TunnelController::ScreenPointToEdgePoint(pointer.position, centre, deadzone)
                        .value_or(currEdgePoint);
            }
            if (clockwiseOnly &&
                TunnelController::DeltaEdgePoint(currEdgePoint, destEdgePoint) < 0.0f)
                destEdgePoint = currEdgePoint;
        }
    }
    // 5. Motion.
    const bool left = keyHeld(KeyCode::LeftArrow, static_cast<KeyCode>('a'));
    const bool right = keyHeld(KeyCode::RightArrow, static_cast<KeyCode>('d'));
    const bool steeringKey = left != right;
    // A key turns the ship the way a press on that side of the screen does: towards that
    // side as seen on screen (the turn swaps between the upper and the lower half of the
    // rim), chosen when the key goes down and kept while it is held.
    const int keySide = steeringKey ? (left ? -1 : 1) : 0;
    if (keySide != keySide_) {
        keySide_ = keySide;
        const bool lower = currEdgePoint > 0.25f * C && currEdgePoint < 0.75f * C;
        keyDirection_ = keySide == 0             ? CircularDirection::None
                        : lower == (keySide < 0) ? CircularDirection::Clockwise
                                                 : CircularDirection::Anticlockwise;
    }
    const float keyTarget = keyDirection_ == CircularDirection::Clockwise       ? maxNonDirectSpeed
                            : keyDirection_ == CircularDirection::Anticlockwise ? -maxNonDirectSpeed
                                                                                : 0.0f;
    const float startEdgePoint = currEdgePoint;
    steer(C, steeringKey, keyTarget);
    // Wrapped again for the float rounding of repeat near C.
    if (currEdgePoint >= C) currEdgePoint = 0.0f;
    // 6. On the rim (the level transition places the ship itself).
    if (!transition) {
        Vector3 p = TunnelController::EdgePointToPosition(currEdgePoint, 0.0f);
        p.z = 0.0f;
        transform()->setPosition(p);
    }
    // 7. Bank by the speed along the rim.
    const float b = 360.0f / C;
    const float dt = engine::Time::deltaTime();
    if (engine::Transform* holder = geo.get()) {
        float s = 0.0f;
        if (dt > 0.0f) s = Mathf::deltaAngle(b * startEdgePoint, b * currEdgePoint) / (b * dt);
        const float roll = maxSpeed != 0.0f ? bankAtMaxSpeed * s / maxSpeed : 0.0f;
        holder->setLocalRotation(engine::Quaternion::euler(0.0f, 0.0f, roll));
    }
    // 8. The gun fires while the finger (or Space) is down, or the reverse.
    const bool fireHeld = touchIsDown || Input::getKey(KeyCode::Space);
    if (PlayerGun* g = gun.get()) g->canFire = fireHeld != reverseFire;
    // 9. Face down the tube, standing on the rim.
    Vector3 forward = Vector3::forward;
    if (camera_.get() == nullptr) camera_ = engine::findObjectOfType<TunnelCamera>();
    if (TunnelCamera* rig = camera_.get()) {
        if (engine::Camera* cam = rig->tunnelCam.get()) forward = cam->transform()->forward();
    }
    transform()->setRotation(engine::Quaternion::lookRotation(
        forward, TunnelController::UpDirectionForEdgePoint(currEdgePoint)));
    // 10. Mark the lane.
    TunnelSegment* lane = tube->EdgePointToSegment(currEdgePoint);
    if (lane != currSegment.get()) {
        if (TunnelSegment* old = currSegment.get()) old->RemoveState(SegmentState::Player);
        if (lane != nullptr) lane->AddState(SegmentState::Player);
        playSound("changelanes");
        currSegment = lane;
    }
    // 11. A zapped lane is fatal.
    if (lane != nullptr && lane->currentState() == SegmentState::Zap && !CorvantideControl::godMode)
        Die();
}

void PlayerUnit::steer(float C, bool steeringKey, float keyTarget) {
    const float dt = engine::Time::deltaTime();
    const ControlMode mode = CorvantideControl::controlMode();
    if (mode == ControlMode::Direct || mode == ControlMode::VirtualStick) {
        // The keys drive the ship at a speed of their own; once they let go and that
        // speed has died away, the chase holds the point they reached.
        keyVelocity_ =
            Mathf::smoothDamp(keyVelocity_, keyTarget, keyAcceleration_, nonDirectSpeedDamping, dt);
        if (steeringKey || std::abs(keyVelocity_) > 1e-3f) {
            currEdgePoint = Mathf::repeat(currEdgePoint + keyVelocity_ * dt, C);
            destEdgePoint = currEdgePoint;
            velocity = 0.0f;
            return;
        }
        keyVelocity_ = 0.0f;
        keyAcceleration_ = 0.0f;
        const float b = 360.0f / C;
        const float modifier = speedModifier > 0.0f ? speedModifier : 1.0f;
        const float angle = Mathf::smoothDampAngle(b * currEdgePoint, b * destEdgePoint, velocity,
                                                   damping / modifier, modifier * b * maxSpeed, dt);
        currEdgePoint = Mathf::repeat(angle / b, C);
        return;
    }
    keyVelocity_ = 0.0f;
    keyAcceleration_ = 0.0f;
    float target = 0.0f;
    if (mode == ControlMode::LeftRight) {
        if (movementDirection == CircularDirection::Clockwise) target = maxNonDirectSpeed;
        if (movementDirection == CircularDirection::Anticlockwise) target = -maxNonDirectSpeed;
    } else {
        const PrimaryPointer pointer = primaryPointer();
        if (pointer.held) {
            target = pointer.position.x < static_cast<float>(engine::Screen::width() / 2)
                         ? -maxNonDirectSpeed
                         : maxNonDirectSpeed;
        }
    }
    if (steeringKey) target = keyTarget;
    velocity = Mathf::smoothDamp(velocity, target, acceleration, nonDirectSpeedDamping, dt);
    currEdgePoint = Mathf::repeat(currEdgePoint + velocity * dt, C);
}

void PlayerUnit::Die() {
    if (diedThisLife_) return;
    diedThisLife_ = true;
    if (CorvantideControl* control = CorvantideControl::instance())
        control->ExplosionOnTransform(transform(), deathExplosionTemplates);
    playSound("playerexplode");
    if (engine::Transform* holder = geo.get()) holder->gameObject()->setActive(false);
    NotificationServer::instance().postNotification("playerDied");
}

void PlayerUnit::onTriggerEnter(engine::Collider* other) {
    if (other == nullptr || CorvantideControl::godMode) return;
    engine::GameObject* o = other->gameObject();
    if (o->compareTag("EnemyProjectile") || o->compareTag("Enemy")) Die();
}

}  // namespace Corvantide
