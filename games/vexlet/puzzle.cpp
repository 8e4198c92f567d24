/*
 * Runs one level as a per-frame loop: read a tap, check the deadlines, move the paddle, test it
 * against the window, then drift the target. Bootstrap must come first, since it caches the
 * components and the track length that the window depends on. StartGameplay then resets and places
 * a target, and the first tap sets things moving. Each hit places a new target behind the paddle
 * and turns it round; a miss freezes the level until Reset. The window edges and insideTarget link
 * the display methods, which recompute them, to the tap check, which trusts them.
 */
#include "games/vexlet/puzzle.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/vector3.h"
#include "engine/render/renderer.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/event_system.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/state/per_game_storage.h"
#include "framework/presentation/animation/simple_animator.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/spline/bezier_spline.h"
#include "framework/presentation/spline/bezier_spline_mesh.h"
#include "games/vexlet/playtime_overseer.h"
#include "shell/challenges/challenge_manager.h"

using engine::Vector3;

namespace Vexlet {

namespace {

// Callers pass a fallback of 0 or -1 and act only on values above 0, so the fallback leaves a
// modifier out.
float condition(std::string_view name, float fallback) {
    return ChallengeManager::GetCondition<float>(name, fallback);
}

// The desktop players (and the editor) take a tap made by a call; phones do not.
bool ghostTapsAllowed() {
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::LinuxPlayer:
        case engine::RuntimePlatform::WindowsPlayer:
        case engine::RuntimePlatform::OSXPlayer:
        case engine::RuntimePlatform::LinuxEditor:
        case engine::RuntimePlatform::WindowsEditor:
        case engine::RuntimePlatform::OSXEditor:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- Paddle -------------------------------------------------------------------------------

void Paddle::start() {
    // The stored choice is shown first, because the observer only reports selections made from now
    // on.
    ChangePaddleDisplay();
    NotificationServer::instance().addObserver(
        gameObject(), "CollectibleWasSelected",
        [this](const engine::Value& note) { UpdatePaddleDisplay(note); });
}

// The observer's lambda holds a raw this, so it must be gone before the paddle is.
void Paddle::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "CollectibleWasSelected");
}

// With no icon, no storage or an index out of range the current picture stays. Three icons accept
// 0 to 2; the test for negatives must precede the cast, which would turn -1 into a huge index.
void Paddle::showIcon(int index) {
    engine::VectorRenderer* icon = paddleIcon.get();
    GameSpecificStorage* storage = GameSpecificStorage::instance();
    if (icon == nullptr || storage == nullptr) return;
    if (index < 0 || index >= static_cast<int>(storage->collectibleIcons.size())) return;
    icon->setImageName(storage->collectibleIcons[static_cast<std::size_t>(index)]);
}

// Before any choice is stored the default of 0 picks the first icon.
void Paddle::ChangePaddleDisplay() {
    showIcon(GameStateController::playerIntForKey(
        EnvironmentController::gamePrefix() + std::string(PlaytimeOverseer::kCollectibleKey), 0));
}

void Paddle::UpdatePaddleDisplay(const engine::Value& note) {
    showIcon(static_cast<int>(note.as<long long>()));
}

// The tint repeats every 4.8 seconds. At time 1 the ping-pong gives 0.5, an even blend; from 2 to
// 2.8 it lies between 1 and 1.2, which the cap holds at full transparentWhite; at 4.8 it is back
// to white.
engine::Color Paddle::phasingTint(float time) const {
    const float p = engine::Mathf::pingPong(0.5f * time, 1.2f);
    return engine::Color::lerp(engine::Color(1.0f, 1.0f, 1.0f, 1.0f), transparentWhite,
                               std::min(1.0f, p));
}

void Paddle::update() {
    if (!ChallengeManager::GetCondition<bool>("phasing puck", false)) return;
    if (engine::VectorRenderer* icon = paddleIcon.get())
        icon->color = phasingTint(engine::Time::time());
}

// ---- Puzzle -------------------------------------------------------------------------------

void Puzzle::Bootstrap() {
    if (engine::GameObject* t = target.get()) {
        targetTransform_ = t->transform();
        targetRenderer_ = t->getComponent<engine::VectorRenderer>();
        targetAnimator_ = t->getComponent<SimpleAnimator>();
    }
    if (engine::GameObject* miss = missIcon.get())
        missAnimator_ = miss->getComponent<SimpleAnimator>();
    if (Paddle* p = paddle.get()) paddleTransform_ = p->transform();
    // Without a spline the length stays 0, which windowHalfWidth answers with a window of no
    // width.
    if (BezierSpline* s = spline.get()) splineLength = s->GetWorldSpaceLength(0.01f);
    // These assignments replace whatever the fields held before boot.
    targetAreaAtEquipmentLevelZero = 0.065f;
    targetAreaIncreasePerEquipmentLevel = 0.003f;
    // A flat curve at 1: the score is looked up on it but leaves the window's size unchanged.
    targetAreaScalingForEnemyLevel = engine::AnimationCurve::linear(0.0f, 1.0f, 1.0f, 1.0f);
    // A second call refreshes the references above but must not register the pause observer again.
    if (!booted_) {
        NotificationServer::instance().addObserver(
            gameObject(), "PuzzleShouldPause",
            [this](const engine::Value& note) { PuzzleShouldPause(note); });
    }
    booted_ = true;
}

void Puzzle::onDestroy() {
    NotificationServer::instance().removeObserver(gameObject(), "PuzzleShouldPause");
}

void Puzzle::StartGameplay(bool failOnMissValue, bool resetEffects) {
    (void)resetEffects;
    failOnMiss = failOnMissValue;
    // Read before SetNewTargetPoint, which already draws the first target's type against it.
    currentChanceForCoinTarget = EnvironmentController::floatForKey("chance for coin target");
    Reset();
    SetNewTargetPoint();
}

// Play resumes from a fresh start, with the paddle in the middle and a new first target, under the
// miss rule of the last StartGameplay.
void Puzzle::Continue() {
    StartGameplay(failOnMiss, false);
}

// Leaves failAtTime and winAtTime as they are, so a running deadline survives a reset.
void Puzzle::Reset() {
    paused = missed = started = false;
    currentTargetPoint = currentPaddlePoint = 0.5f;
    if (engine::GameObject* t = target.get()) t->setActive(true);
    if (Paddle* p = paddle.get()) {
        p->gameObject()->setActive(true);
        p->ChangePaddleDisplay();
    }
    if (engine::GameObject* miss = missIcon.get()) miss->setActive(false);
    UpdateTargetDisplay();
    UpdatePaddleDisplay();
    // Set only after the display calls. It makes the next SetNewTargetPoint take its first-target
    // branch.
    currentTargetPoint = kNoTarget;
    currentlyMovingPositively = true;
    // UpdateTargetDisplay has just found the paddle inside a window centred on the same 0.5 and
    // set this flag, so it is cleared afterwards.
    insideTarget = false;
    setTrackVisible(true);
}

void Puzzle::PuzzleShouldPause(const engine::Value& note) {
    paused = note.as<bool>();
}

void Puzzle::GhostTap() {
    if (!ghostTapsAllowed() || !gameObject()->activeInHierarchy()) return;
    // A frozen or paused puzzle takes no taps, as the touch path: a second miss would end
    // the session twice.
    if (paused || missed) return;
    ActOnDetectedInput();
}

void Puzzle::setTrackVisible(bool visible) {
    for (const engine::Ref<BezierSplineMesh>& mesh : splineMeshes) {
        if (BezierSplineMesh* m = mesh.get()) {
            if (auto* renderer = m->getComponent<engine::MeshRenderer>())
                renderer->setEnabled(visible);
        }
    }
}

void Puzzle::UpdateSplineMeshColors(const SplineColourSet& colourSet) {
    const engine::Color32 colours[4] = {colourSet.shadowColour, colourSet.mainColour,
                                        colourSet.highlightColour, colourSet.mainColour};
    // Meshes past the fourth keep their colour, and a shorter list is fine.
    for (std::size_t i = 0; i < splineMeshes.size() && i < 4; ++i) {
        if (BezierSplineMesh* mesh = splineMeshes[i].get()) mesh->SetMeshColor(colours[i]);
    }
}

float Puzzle::windowHalfWidth() const {
    // Guards the division below; written as a negation so that NaN is caught too.
    if (!(splineLength > 0.0f)) return 0.0f;
    const PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    const float scaling =
        targetAreaScalingForEnemyLevel.evaluate(static_cast<float>(driver ? driver->Score() : 0));
    // A track 10 units long gives 1 * 0.065, so the window covers 0.13 of it; at 20 units it
    // covers 0.065. Longer tracks get a smaller share, which keeps the window's world size about
    // the same.
    return (10.0f / splineLength) *
           (targetAreaAtEquipmentLevelZero + targetAreaIncreasePerEquipmentLevel * 0.0f) * scaling;
}

// The variable modifier swings the speed between v / a and v * a as a sine. With v = 0.4 and a =
// 2, b is (0.8 - 0.2) / 2 = 0.3, so the speed runs from 0.2 to 0.8 around 0.5. The faster factor
// then scales the result: 1.5 makes that 0.3 to 1.2.
float Puzzle::paddleSpeed(float speed, float variable, float faster, float time) {
    float v = speed;
    if (variable > 0.0f) {
        const float b = (variable * v - v / variable) / 2.0f;
        v = v / variable + b + b * std::sin(time);
    }
    if (faster > 0.0f) v *= faster;
    return v;
}

void Puzzle::SetNewTargetPoint() {
    if (currentTargetPoint == kNoTarget) {
        // With the default distance of 0.2 the first target falls between 0.7 and 0.95, ahead of a
        // paddle that leaves 0.5 in the positive direction.
        currentTargetPoint = engine::Random::range(minimumDistanceBetweenTargets + 0.5f, 0.95f);
        currentPaddlePoint = 0.5f;
        currentlyMovingPositively = true;
    } else {
        const float t = currentTargetPoint;
        const float d = minimumDistanceBetweenTargets;
        // The new target lies behind the paddle's present direction, hence the flip comes after
        // the draw. Hitting 0.8 on the way up draws from 0.05 to 0.6 and sends the paddle down;
        // hitting 0.3 on the way down draws from 0.5 to 0.95.
        currentTargetPoint = currentlyMovingPositively ? engine::Random::range(0.05f, t - d)
                                                       : engine::Random::range(t + d, 0.95f);
        currentlyMovingPositively = !currentlyMovingPositively;
    }
    // A target near an end can draw a range beyond it: the target stays on the track, so
    // that its window is never empty.
    currentTargetPoint = engine::Mathf::clamp01(currentTargetPoint);
    // Until the tutorial is complete a winning draw still gives a normal target.
    const bool coin = engine::Random::value() <= currentChanceForCoinTarget;
    currentTargetType =
        coin && PlaytimeOverseer::playerHasCompletedFTUE() ? TargetType::Coin : TargetType::Normal;
    // Cleared before the display update, which sets it again if the new window already covers the
    // paddle.
    insideTarget = false;
    UpdateTargetDisplay();
}

// Uses the spline unchecked, so callers must test it first.
void Puzzle::placeOnTrack(engine::Transform* moved, float t) {
    const BezierSpline* s = spline.get();
    const Vector3 point = s->GetPoint(t);
    const Vector3 own = moved->position();
    moved->setPosition(Vector3(point.x, point.y, own.z));
    const Vector3 direction = s->GetDirection(t);
    // The angle between two vectors carries no sign, so the direction's y supplies it: a track
    // heading straight down gives 90, turned into -90.
    float angle = Vector3::angle(Vector3(1.0f, 0.0f, 0.0f), direction);
    if (direction.y < 0.0f) angle = -angle;
    moved->setEulerAngles(Vector3(0.0f, 0.0f, angle));
}

void Puzzle::UpdateTargetDisplay() {
    if (engine::Transform* t = targetTransform_.get(); t != nullptr && spline.get() != nullptr)
        placeOnTrack(t, currentTargetPoint);
    if (engine::VectorRenderer* icon = targetRenderer_.get())
        icon->setImageName(currentTargetType == TargetType::Coin ? targetCoinSVG : targetNormalSVG);
    if (SimpleAnimator* animator = targetAnimator_.get()) animator->goForward();
    UpdatePartialSplineDisplay();
}

void Puzzle::UpdatePartialSplineDisplay() {
    const float h = windowHalfWidth();
    // The window is cut off at the track's ends: a target at 0.95 with a half width of 0.065 spans
    // 0.885 to 1, not 1.015.
    partialSplineStart = std::max(currentTargetPoint - h, 0.0f);
    partialSplineEnd = std::min(currentTargetPoint + h, 1.0f);
    if (BezierSplineMesh* mesh = partialSplineMesh.get())
        mesh->SetPartialSplineValues(partialSplineStart, partialSplineEnd);
    // This only ever sets the flag; update clears it when the paddle leaves by the far edge.
    // Setting it here lets a tap count before the paddle's next step.
    if (currentPaddlePoint >= partialSplineStart && currentPaddlePoint <= partialSplineEnd)
        insideTarget = true;
}

void Puzzle::UpdatePaddleDisplay() {
    engine::Transform* moved = paddleTransform_.get();
    if (spline.get() == nullptr || moved == nullptr) {
        ZDebug::LogError(fmt::format("[Puzzle] UpdatePaddleDisplay - {} is null on {}",
                                     spline.get() == nullptr ? "spline" : "paddleTransform",
                                     gameObject()->name()));
        return;
    }
    placeOnTrack(moved, currentPaddlePoint);
}

void Puzzle::update() {
    if (paused || missed) return;
    // Taps are judged before anything moves, against the paddle position left by the previous
    // frame. The tap itself may miss, hence the second test of missed.
    DetectInput();
    if (missed || !started) return;

    const float time = engine::Time::time();
    const float v = paddleSpeed(paddleMoveSpeed, condition("variable speed", -1.0f),
                                condition("faster paddle", -1.0f), time);
    if (failAtTime > 0.0f && time > failAtTime && condition("time limit", 0.0f) > 0.0f) {
        // Unset before the driver is called, so that the deadline fires once.
        failAtTime = -1.0f;
        if (PlaytimeOverseer* driver = PlaytimeOverseer::instance()) driver->ForceFailChallenge();
    }
    if (winAtTime > 0.0f && time >= winAtTime && condition("survive for seconds", 0.0f) > 0.0f) {
        winAtTime = -1.0f;
        if (PlaytimeOverseer* driver = PlaytimeOverseer::instance()) driver->ChallengeSucceed();
    }
    // The timers may have ended the level (a won challenge hides nothing, a failed one
    // neither); a puzzle that the driver has deactivated stops here.
    if (!gameObject()->activeInHierarchy()) return;

    const float step = v * engine::Time::deltaTime();
    // Clamping lands the paddle on exactly 0 or 1, which the equality tests for the track's ends
    // rely on.
    currentPaddlePoint =
        engine::Mathf::clamp01(currentPaddlePoint + (currentlyMovingPositively ? step : -step));
    // Entry looks only at the near edge, so a step that jumps the whole window still enters here
    // and leaves in the next test. With a window of 0.735 to 0.865, moving from 0.73 to 0.87 in
    // one frame counts as a miss.
    if (!insideTarget && (currentlyMovingPositively ? currentPaddlePoint >= partialSplineStart
                                                    : currentPaddlePoint <= partialSplineEnd)) {
        insideTarget = true;
        if (!PlaytimeOverseer::playerHasCompletedFTUE()) {
            if (PlaytimeOverseer* driver = PlaytimeOverseer::instance()) driver->startFTUE();
        }
    }
    if (insideTarget && (currentlyMovingPositively ? currentPaddlePoint > partialSplineEnd
                                                   : currentPaddlePoint < partialSplineStart)) {
        insideTarget = false;
        if (failOnMiss) {
            MissedTarget();
            return;
        }
    }
    // A window cut off at the track's end can't be left by its far edge, so reaching the end is
    // what makes that a miss. Without failOnMiss the paddle turns round, and it is drawn again
    // from the next frame.
    if (currentPaddlePoint == 0.0f || currentPaddlePoint == 1.0f) {
        if (failOnMiss) {
            MissedTarget();
            return;
        }
        currentlyMovingPositively = !currentlyMovingPositively;
    } else {
        UpdatePaddleDisplay();
    }

    // The value is a speed in track parameter per second: 0.1 shifts the target by a tenth of the
    // track each second. UpdateTargetDisplay moves the window along with it.
    const float m = condition("moving target", 0.0f);
    if (m > 0.0f) {
        const float targetStep = m * engine::Time::deltaTime();
        currentTargetPoint = engine::Mathf::clamp01(
            currentTargetPoint + (targetMovingPositively ? targetStep : -targetStep));
        if (currentTargetPoint == 0.0f || currentTargetPoint == 1.0f) {
            targetMovingPositively = !targetMovingPositively;
        } else {
            UpdateTargetDisplay();
        }
    }
}

void Puzzle::DetectInput() {
    if (engine::Input::touchCount() == 0) return;
    const engine::Touch touch = engine::Input::getTouch(0);
    // Only the frame in which the first finger lands counts, so holding or dragging doesn't tap
    // again.
    if (touch.phase != engine::TouchPhase::Began) return;
    // A touch on any interface element belongs to the interface.
    if (engine::EventSystem::raycast(touch.position) != nullptr) return;
    ActOnDetectedInput();
}

void Puzzle::ActOnDetectedInput() {
    NotificationServer& bus = NotificationServer::instance();
    // The first tap only starts the level and is never judged as a hit or miss.
    if (!started) {
        started = true;
        bus.postNotification("PlayerStartedLevel");
        return;
    }
    if (!insideTarget) {
        MissedTarget();
        return;
    }
    PlaytimeOverseer* driver = PlaytimeOverseer::instance();
    if (currentTargetType == TargetType::Coin && driver != nullptr)
        driver->increaseCoins(EnvironmentController::intForKey("coins for coin target"));
    if (MenuController::panelIsShowing("FTUEOverlay") && driver != nullptr) driver->completeFTUE();
    // The effect takes the target's place now, before SetNewTargetPoint moves the target away.
    if (engine::Transform* effect = hitEffectTransform.get()) {
        if (engine::Transform* t = targetTransform_.get())
            effect->setLocalPosition(t->localPosition());
    } else {
        ZDebug::LogError(fmt::format("[Puzzle] HitTargetActions - hitEffectTransform is null on {}",
                                     gameObject()->name()));
    }
    bus.postNotification("HitTarget", engine::Value(false));
    // Comes last because it redraws the target's type and position, which the coin payment and the
    // hit effect above still need.
    SetNewTargetPoint();
}

void Puzzle::MissedTarget() {
    // Stops update and GhostTap until Reset clears it, so one miss is reported once.
    missed = true;
    const std::string& name = gameObject()->name();
    // A missing scene part is logged and passed over, so that the notification at the end still
    // goes out.
    if (Paddle* p = paddle.get()) {
        p->gameObject()->setActive(false);
    } else {
        ZDebug::LogError(fmt::format("[Puzzle] MissedTarget - paddle is null on {}", name));
    }
    if (engine::GameObject* miss = missIcon.get()) {
        miss->setActive(true);
        if (SimpleAnimator* animator = missAnimator_.get()) {
            animator->restartAnimation(true);
        } else {
            ZDebug::LogError(
                fmt::format("[Puzzle] MissedTarget - missAnimator is null on {}", name));
        }
        if (const BezierSpline* s = spline.get()) {
            // The miss icon marks where the paddle was, not the target, and keeps its own z and
            // rotation.
            const Vector3 point = s->GetPoint(currentPaddlePoint);
            const Vector3 own = miss->transform()->position();
            miss->transform()->setPosition(Vector3(point.x, point.y, own.z));
        } else {
            ZDebug::LogError(fmt::format("[Puzzle] MissedTarget - spline is null on {}", name));
        }
    } else {
        ZDebug::LogError(fmt::format("[Puzzle] MissedTarget - missIcon is null on {}", name));
    }
    NotificationServer::instance().postNotification("MissedTarget");
}

}  // namespace Vexlet
