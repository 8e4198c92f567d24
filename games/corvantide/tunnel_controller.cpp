/*
 * Runs the tube the player flies on, its two-layer backdrop and the camera looking down it.
 * Notifications drive the controller: "startGame" builds a tube, "nextLevel" builds a second one
 * and starts a timed routine that slides the old tube away, moves the ship across and cross-fades
 * the backdrops, and "endGame" removes the tubes. Between those, update() schedules shape changes
 * and spikes on the game clock. The static coordinate functions forward to currTunnel, which
 * remains the old tube until transitionEnd() swaps in the new one. TunnelCamera leans away from
 * the ship and fits its view to the screen.
 */
#include "games/corvantide/tunnel_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/mesh.h"
#include "engine/render/screen.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/util/list_extensions.h"
#include "framework/core/util/math_extensions.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/fernlot_analytics_controller.h"
#include "games/corvantide/active_singleton.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/hud.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/starfield.h"
#include "games/corvantide/tuning.h"
#include "games/corvantide/tunnel_entity.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace Corvantide {

// ---- Backdrop ----

void Backdrop::Lay(const engine::Gradient& background) {
    // points_ is rebuilt even when there is no renderer to receive the mesh, because the renderer
    // check comes after the loops.
    points_.clear();
    std::vector<Vector3> vertices;
    std::vector<engine::Color> colours;
    std::vector<std::uint32_t> triangles;
    const auto& keys = background.colorKeys();
    // Each colour key adds a left and a right vertex at the same height, so key k owns vertices 2k
    // and 2k+1. Key times 0 to 1 become y from -0.5 to 0.5, which centres the strip on its origin.
    for (const engine::GradientColorKey& key : keys) {
        points_.emplace_back(0.0f, key.time, 0.0f);
        vertices.emplace_back(-0.5f, key.time - 0.5f, 0.0f);
        vertices.emplace_back(0.5f, key.time - 0.5f, 0.0f);
        colours.push_back(key.color);
        colours.push_back(key.color);
    }
    // Neighbouring keys are joined by a quad of two triangles: j = 0 gives 0,2,3 and 0,3,1. The
    // test is written j + 1 < size because size - 1 would wrap round to a huge unsigned value for
    // a gradient without keys. One key or none gives no triangles.
    for (std::uint32_t j = 0; j + 1 < keys.size(); ++j) {
        const std::uint32_t a = 2 * j;
        triangles.insert(triangles.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    engine::MeshRenderer* r = meshRenderer.get();
    if (r == nullptr) return;
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setVertices(std::move(vertices));
    mesh->setColors(std::move(colours));
    mesh->setTriangles(std::move(triangles));
    r->setMesh(std::move(mesh));
}

void Backdrop::SetAlpha(float alpha) {
    engine::MeshRenderer* r = meshRenderer.get();
    if (r == nullptr) return;
    r->material()->setColor(engine::Color(1.0f, 1.0f, 1.0f, alpha));
}

// A backdrop without a renderer or material reports 0, the same as a fully transparent one.
float Backdrop::alpha() const {
    engine::MeshRenderer* r = meshRenderer.get();
    return r != nullptr && r->sharedMaterial() ? r->sharedMaterial()->color().a : 0.0f;
}

// ---- TunnelController ----

void TunnelController::awake() {
    // The work of the controller hangs on these notifications. The "nextLevel" handler checks the
    // payload's kind before reading it as an integer, so a note without a level number is logged
    // and dropped instead of starting a transition.
    tunnelExists = false;
    NotificationServer& bus = NotificationServer::instance();
    engine::GameObject* owner = gameObject();
    bus.addObserver(owner, "startGame", [this] { NewTunnel(); });
    bus.addObserver(owner, "endGame", [this] { ClearTunnels(); });
    bus.addObserver(owner, "nextLevel", [this](const engine::Value& note) {
        if (note.kind() != engine::Value::Kind::Int) {
            ZDebug::LogError(fmt::format(
                "TunnelController: \"nextLevel\" without a level number ({})", note.kindName()));
            return;
        }
        NextLevel(static_cast<int>(note.as<std::int64_t>()));
    });
    bus.addObserver(owner, "levelTransitionWarning", [this] { DoTransitionWarning(); });
    // NewTunnel() lays the first colours on backdrop1, so the first level change must prepare
    // backdrop2.
    nextBackdrop = backdrop2;
    const float screenAspect = engine::Screen::width() > 0
                                   ? static_cast<float>(engine::Screen::height()) /
                                         static_cast<float>(engine::Screen::width())
                                   : minDeviceAspect;
    // The aspect is height over width, so taller screens give larger values. Clamping it first
    // keeps the input of the mapping inside the device range; a screen width of 0 falls back to
    // minDeviceAspect and avoids the division.
    const float a = Mathf::clamp(screenAspect, minDeviceAspect, maxDeviceAspect);
    polygonAspect =
        MathExtensions::Map(a, minDeviceAspect, maxDeviceAspect, 1.0f, maxPolygonAspect);
}

void TunnelController::start() {
    // The catalogue is filled here and not in awake(), so a "startGame" that arrives before
    // start() would find no outlines to recalculate.
    shapes = buildShapeCatalogue(tunnelRadius);
}

void TunnelController::RecalculateShapes(float rotation) {
    // The circumference comes from currTunnel and is 0 without one, which is why NewTunnel()
    // assigns currTunnel before calling this.
    const Tunnel* tube = currTunnel.get();
    const float circumference = tube != nullptr ? tube->circumference() : 0.0f;
    for (TunnelShape& shape : shapes)
        shape.RecalculateForRotation(rotation, polygonAspect, circumference);
}

void TunnelController::reportLevelStart(int level) {
    CorvantideControl* control = CorvantideControl::instance();
    FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance();
    // Reporting needs both the game control and the analytics controller; without either one the
    // event is silently skipped.
    if (control == nullptr || analytics == nullptr) return;
    auto data = std::make_shared<engine::AnalyticsEventData>();
    data->set("level", std::to_string(level));
    data->set("enemies_destroyed", std::to_string(control->enemiesKilledThisGame));
    analytics->logEventLevelStart(std::to_string(control->coinsCollectedThisGame),
                                  std::to_string(CorvantideControl::playerScore()),
                                  CorvantideControl::challengeNameOrNone(),
                                  control->haveContinuedCurrentGame ? "False" : "True", data);
}

// Makes a tube under tunnelParent but leaves it without lanes: the caller recalculates the
// outlines and then calls CreateSegments(). Returns null when the template is missing or has no
// Tunnel component; in the second case the fresh copy is destroyed so that it does not linger in
// the scene.
Tunnel* TunnelController::makeTube(const ColorSet& set) {
    engine::GameObject* source = tunnelTemplate.get();
    if (source == nullptr) {
        ZDebug::LogError("TunnelController: no tube template");
        return nullptr;
    }
    engine::GameObject* object = engine::instantiate(source, tunnelParent.get());
    Tunnel* tube = object->getComponent<Tunnel>();
    if (tube == nullptr) {
        ZDebug::LogError("TunnelController: the tube template has no Tunnel component");
        engine::destroy(object);
        return nullptr;
    }
    tube->tunnelColors = set.tunnel;
    tube->MakeTunnel();
    return tube;
}

void TunnelController::NewTunnel() {
    ZDebug::Log("TunnelController.NewTunnel()");
    CorvantideControl* control = CorvantideControl::instance();
    reportLevelStart(control != nullptr ? control->level : 1);
    // This is a point on the elapsedGameTime clock, not a countdown: the first shape change is due
    // when that clock passes shapePeriod.
    nextTransitionTime = shapePeriod;
    startedTransition = false;
    ClearTunnels();
    // NextLevel() replaces currSpikeInterval with a scaled range, so a new game has to go back to
    // the configured one.
    currSpikeInterval = spikeInterval;
    if (colors.empty()) {
        ZDebug::LogError("TunnelController: no colour sets; no tube is made");
        return;
    }
    // A game opens with the first colour set, or with a random one when the challenge turns levels
    // off.
    ColorSet set = colors[0];
    if (ChallengeManager::GetCondition("disableLevels", false))
        set = ListExtensions::PickRandom(colors);
    if (Backdrop* b1 = backdrop1.get()) {
        b1->Lay(set.background);
        b1->SetAlpha(1.0f);
    }
    // backdrop1 starts opaque and backdrop2 invisible. transitionStep() relies on this, since it
    // fades backdrop2 alone.
    nextBackdrop = backdrop2;
    if (Backdrop* b2 = backdrop2.get()) b2->SetAlpha(0.0f);

    Tunnel* tube = makeTube(set);
    if (tube == nullptr) return;
    currTunnel = tube;
    ZDebug::Log("TunnelController: curr tunnel instantiated; recalculating rotations");
    // The lanes are laid along the outlines, so the outlines are brought up to date for this
    // tube's rotation before CreateSegments() runs.
    RecalculateShapes(tube->rotation);
    tube->CreateSegments();
    tunnelExists = true;
    NotificationServer::instance().postNotification("TunnelWasInstantiated");
    // A frequency becomes a factor on waiting time: spikeFrequency 2 gives 0.5, so a drawn wait of
    // 6 becomes 3. A frequency of 0 gives infinity, and nextSpikeTime is then never passed.
    spikeIntervalMultiplier = 1.0f / ChallengeManager::GetCondition("spikeFrequency", 1.0f);
    nextSpikeTime =
        CorvantideControl::elapsedGameTime + currSpikeInterval.random() * spikeIntervalMultiplier;
}

void TunnelController::ClearTunnels() {
    engine::Transform* parent = tunnelParent.get();
    EnemyManager* enemies = EnemyManager::find();
    engine::Transform* enemyParent = enemies != nullptr ? enemies->enemyParent.get() : nullptr;
    if (enemies != nullptr) {
        // Live enemies are moved out of the tubes first, because destroying a tube takes its
        // children with it. Without an enemy manager the new parent is null.
        for (Enemy* enemy : enemies->AllLiveEnemies()) enemy->transform()->setParent(enemyParent);
    }
    if (parent != nullptr) {
        // The count is taken once and the first child is sent to the back on each pass, so A, B, C
        // are visited in turn whether a destroyed child leaves the list at once or later. During a
        // level transition this removes both the old and the new tube.
        const int n = parent->childCount();
        for (int i = 0; i < n; ++i) {
            engine::Transform* child = parent->getChild(0);
            if (child == nullptr) break;
            child->setAsLastSibling();
            // A second sweep rescues enemies still under this tube that AllLiveEnemies() did not
            // return.
            for (Enemy* enemy : child->getComponentsInChildren<Enemy>(true))
                enemy->transform()->setParent(enemyParent);
            engine::destroy(child->gameObject());
        }
    }
    // Clearing currTunnel also ends a running level transition: transitionStep() finds it null and
    // stops the routine.
    currTunnel = nullptr;
    tunnelExists = false;
    NotificationServer::instance().postNotification("TunnelWasCleared");
}

void TunnelController::update() {
    if (Tunnel* tube = currTunnel.get()) {
        const std::string& typed = engine::Input::inputString();
        // A single typed digit sets the turning speed in hundredths: '7' gives 0.07 and '0' stops
        // the tube. This sits ahead of the gameplay check, so it also works while the game is
        // paused.
        if (typed.size() == 1 && std::isdigit(static_cast<unsigned char>(typed[0]))) {
            tube->rotateSpeed = static_cast<float>(typed[0] - '0') * 0.01f;
        }
    }
    // A level transition passes this check too, so the colour rotation and the timers below are
    // still processed while one runs.
    if (!CorvantideControl::inUnpausedGameplay() && !inLevelTransition) return;
    const float T = CorvantideControl::elapsedGameTime;
    colorRotation += colorRotateSpeed * engine::Time::deltaTime();
    if (colorRotation > 1.0f) colorRotation -= 1.0f;
    // startedTransition makes the sound play once per shape change, although the condition on T
    // holds for many frames.
    if (T > nextTransitionTime && !startedTransition) {
        NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                        engine::Value("shapechange"));
        startedTransition = true;
    }
    // The period runs from start to start. With a period of 20 and a duration of 4, changes start
    // just after 20 and 40 and finish just after 24 and 44. Adding to the planned time instead of
    // to T keeps frame delays from building up.
    if (T > nextTransitionTime + shapeTransitionDuration) {
        nextTransitionTime += shapePeriod;
        startedTransition = false;
        NotificationServer::instance().postNotification("transitionDone");
    }
    if (T > nextSpikeTime) {
        // The next spike is timed from now, so a long frame yields one spike and not a backlog.
        nextSpikeTime = T + currSpikeInterval.random() * spikeIntervalMultiplier;
        if (Tunnel* tube = currTunnel.get()) tube->ActivateRandomSpike();
    }
}

void TunnelController::NextLevel(int level) {
    if (currTunnel.get() == nullptr || colors.empty()) {
        ZDebug::LogWarning(
            fmt::format("TunnelController: level {} without a tube; no transition", level));
        return;
    }
    // One transition at a time: a second one would overwrite nextTunnel and lose the tube already
    // on its way.
    if (inLevelTransition) {
        ZDebug::LogWarning(
            fmt::format("TunnelController: level {} while a transition runs; ignored", level));
        return;
    }
    inLevelTransition = true;
    HUD::ShowPauseButton(false);
    // The factor scales waiting times, so values below 1 bring spikes closer together: 0.9 at
    // level 2 gives 0.81, and a wait of 4 to 8 becomes 3.24 to 6.48. It is applied to the
    // configured range, not to the previous level's, so levels do not compound. A spike already
    // scheduled keeps its time.
    const float m = std::pow(multiplySpikeRatePerLevel, static_cast<float>(level));
    currSpikeInterval = Tovin::FloatRange(spikeInterval.min * m, spikeInterval.max * m);
    // Colour sets repeat when levels outnumber them: with 4 sets, level 5 uses set 1.
    const ColorSet& set = colors[static_cast<std::size_t>(level) % colors.size()];
    Tunnel* next = makeTube(set);
    if (next == nullptr) {
        inLevelTransition = false;
        return;
    }
    nextTunnel = next;
    RecalculateShapes(next->rotation);
    next->CreateSegments();
    // The new tube is placed at its arrival distance straight away, so it does not sit on top of
    // the current tube until the first transition step moves it.
    next->transform()->setPosition(Vector3(0.0f, 0.0f, 1.0f) * tunnelArrive.amplitude);
    jumpStarted_ = false;
    jumpStart_ = std::numeric_limits<float>::infinity();
    tunnelJumpT = 0.0f;
    transitionEnemies_.clear();
    EnemyManager* enemies = EnemyManager::find();
    for (Enemy* enemy : enemies != nullptr ? enemies->AllLiveEnemies() : std::vector<Enemy*>()) {
        // Enemies become children of the old tube so that they travel away with it. They are kept
        // as Refs because some may be gone by the time transitionEnd() goes through the list.
        enemy->transform()->setParent(currTunnel->transform());
        transitionEnemies_.emplace_back(enemy);
    }
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value("nextlevel"));
    // nextBackdrop is the one not showing at this moment, so its colours can be replaced without a
    // visible change.
    if (Backdrop* b = nextBackdrop.get()) b->Lay(set.background);
    // The stars surge with the jump to the new tube.
    if (Starfield* stars = engine::findObjectOfType<Starfield>())
        stars->LevelTransition(starfieldZoom.amplitude, starfieldZoom.motion,
                               levelTransitionDuration);
    reportLevelStart(level);
    const engine::AnimationCurve linear =
        AnimationHelper::instance() != nullptr
            ? AnimationHelper::instance()->curveWithType(AnimationCurveType::linear)
            : engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    // The routine's own curve is linear, so t is the plain fraction of levelTransitionDuration and
    // the arrive and depart curves do their own easing.
    transitionRoutine = AnimationHelper::lerpMe(
        this, levelTransitionDuration, linear, [this](float t) { transitionStep(t); },
        [this] { transitionEnd(); });
}

// One step of the level change, with t running from 0 to 1. The ship first holds its place on the
// old tube's rim; once that tube has gone by, it crosses to the matching place on the new one.
void TunnelController::transitionStep(float t) {
    Tunnel* current = currTunnel.get();
    Tunnel* next = nextTunnel.get();
    // If either tube disappears midway, for instance when the game ends, the routine stops here
    // and gives back the pause button and the transition flag, since transitionEnd() would
    // otherwise be the one to do so.
    if (current == nullptr || next == nullptr) {
        inLevelTransition = false;
        stopRoutine(transitionRoutine);
        HUD::ShowPauseButton(true);
        return;
    }
    next->transform()->setPosition(Vector3(0.0f, 0.0f, 1.0f) * tunnelArrive.motion.evaluate(t) *
                                   tunnelArrive.amplitude);
    current->transform()->setPosition(Vector3(0.0f, 0.0f, -1.0f) * tunnelDepart.motion.evaluate(t) *
                                      tunnelDepart.amplitude);
    PlayerUnit* ship = activeSingleton<PlayerUnit>();
    const float edge = ship != nullptr ? ship->currEdgePoint : 0.0f;
    Vector3 p0 = current->EdgePointToPosition(edge, 0.0f);
    // The tubes slide along z but the ship must not slide with them, so its rim position is
    // flattened to z = 0.
    p0.z = 0.0f;
    if (jumpStarted_) {
        // A jump that starts on the last step has nothing left to run: it lands at once.
        tunnelJumpT = jumpStart_ < 1.0f
                          ? Mathf::clamp01((t - jumpStart_) * (1.0f / (1.0f - jumpStart_)))
                          : 1.0f;
        const float cc = current->circumference();
        const float cn = next->circumference();
        // An edge point is a distance along the perimeter, so it is rescaled to keep the same
        // fraction of the way round: 20 on a perimeter of 60 becomes 30 on one of 90. A
        // circumference of 0 leaves it unscaled and avoids the division.
        Vector3 p1 = next->EdgePointToPosition(cc > 0.0f ? edge * cn / cc : edge, 0.0f);
        p1.z = 0.0f;
        if (ship != nullptr) {
            ship->transform()->setPosition(
                Vector3::lerp(p0, p1, Mathf::clamp01(Tunnel::SeamlessRamp(tunnelJumpT))));
        }
    } else {
        if (ship != nullptr) ship->transform()->setPosition(p0);
        // A tube reaches from its position to length further along z, so below -length its far end
        // has passed the ship's plane. With length 40 the jump begins once z drops under -40, and
        // the ship starts moving on the following step.
        if (current->transform()->position().z < -current->length) {
            jumpStarted_ = true;
            jumpStart_ = t;
        }
    }
    const float u = Tunnel::SeamlessRamp(t);
    upcomingLevelTransition = false;
    // Only backdrop2 changes alpha. It fades in over backdrop1 when it carries the new colours,
    // and fades out to uncover backdrop1 when that one does.
    if (Backdrop* b2 = backdrop2.get()) b2->SetAlpha(nextBackdrop.get() == b2 ? u : 1.0f - u);
}

void TunnelController::transitionEnd() {
    // Enemies are detached before the old tube is destroyed, so they end through Die() rather than
    // vanishing as its children. Those already dead are left to finish on their own.
    for (const engine::Ref<Enemy>& ref : transitionEnemies_) {
        Enemy* enemy = ref.get();
        if (enemy == nullptr) continue;
        enemy->transform()->setParent(nullptr);
        if (!enemy->dead) enemy->Die(false);
    }
    transitionEnemies_.clear();
    if (Tunnel* current = currTunnel.get()) engine::destroy(current->gameObject());
    // From here the static coordinate functions answer for the new tube.
    currTunnel = nextTunnel;
    nextTunnel = nullptr;
    inLevelTransition = false;
    tunnelJumpT = 0.0f;
    nextBackdrop = nextBackdrop.get() == backdrop2.get() ? backdrop1 : backdrop2;
    HUD::ShowPauseButton(true);

    int interval = EnvironmentController::intForKey("postLevelCompletedAdInterval");
    // A missing, zero or negative setting becomes 3, which also keeps the remainder below from
    // dividing by zero. With 3, the levels that qualify are 1, 4, 7 and so on.
    if (interval <= 0) interval = 3;
    CorvantideControl* control = CorvantideControl::instance();
    const int level = control != nullptr ? control->level : 1;
    if ((level - 1) % interval == 0 &&
        AdNetworkController::instance().isVideoAdAvailable("interstitial")) {
        if (FernlotAnalyticsController* analytics = FernlotAnalyticsController::instance()) {
            analytics->logEventInterstitialMidGameShown(
                std::to_string(CorvantideControl::playerScore()), "interstitial",
                Tuning::kAdNetworkLabel, std::to_string(interval));
        }
        // The game is paused before the ad is shown and resumes from its callback, whatever result
        // the callback reports.
        CorvantideControl::setPaused(true);
        AdNetworkController::showDefaultInterstitial(
            [](bool) { CorvantideControl::setPaused(false); });
    }
}

// ---- Coordinate services ----

namespace {
// Gives null when there is no controller or no tube. The functions below then return a zero value,
// null or nullopt, so for those returning numbers or vectors a caller cannot tell "no tube" from a
// genuine zero.
Tunnel* current() {
    TunnelController* c = TunnelController::find();
    return c != nullptr ? c->currTunnel.get() : nullptr;
}
}  // namespace

Vector3 TunnelController::EdgePointToPosition(float edgePoint, float z) {
    Tunnel* t = current();
    return t != nullptr ? t->EdgePointToPosition(edgePoint, z) : Vector3();
}
float TunnelController::DeltaEdgePoint(float a, float b) {
    Tunnel* t = current();
    return t != nullptr ? t->DeltaEdgePoint(a, b) : 0.0f;
}
Vector2 TunnelController::DeltaCylinderPoint(const Vector2& a, const Vector2& b) {
    Tunnel* t = current();
    return t != nullptr ? t->DeltaCylinderPoint(a, b) : Vector2();
}
Vector3 TunnelController::CylinderDirectionTo3DDirection(const Vector2& point, const Vector2& d) {
    Tunnel* t = current();
    return t != nullptr ? t->CylinderDirectionTo3DDirection(point, d) : Vector3();
}
Vector2 TunnelController::Direction3DToCylinderDirection(const Vector2& point, const Vector3& d) {
    Tunnel* t = current();
    return t != nullptr ? t->Direction3DToCylinderDirection(point, d) : Vector2();
}
float TunnelController::EdgePointSnappedToNearestSegment(float edgePoint) {
    Tunnel* t = current();
    return t != nullptr ? t->EdgePointSnappedToNearestSegment(edgePoint) : 0.0f;
}
TunnelSegment* TunnelController::EdgePointToSegment(float edgePoint) {
    Tunnel* t = current();
    return t != nullptr ? t->EdgePointToSegment(edgePoint) : nullptr;
}
std::optional<float> TunnelController::ScreenPointToEdgePoint(const Vector2& screenPoint,
                                                              std::optional<Vector2> centrePoint,
                                                              float deadzone) {
    Tunnel* t = current();
    if (t == nullptr) return std::nullopt;
    return t->ScreenPointToEdgePoint(screenPoint, centrePoint, deadzone);
}
Vector3 TunnelController::UpDirectionForEdgePoint(float edgePoint) {
    TunnelController* c = find();
    Tunnel* t = c != nullptr ? c->currTunnel.get() : nullptr;
    if (t == nullptr) return Vector3();
    const Vector3 up = t->UpDirectionForEdgePoint(edgePoint);
    // While a level change runs, the up direction turns from the old tube's to the new one's in
    // step with the jump. tunnelJumpT is 0 until the jump starts, so the old direction holds until
    // then.
    if (Tunnel* next = c->nextTunnel.get()) {
        return Vector3::slerp(up, next->UpDirectionForEdgePoint(edgePoint), c->tunnelJumpT);
    }
    return up;
}
// Steps an index round a ring. C++ remainders keep the sign of the dividend, so a negative result
// is lifted by size: Ring(0, 30, -1) gives 29, and Ring(29, 30, 1) gives 0. An empty ring gives 0,
// which is not a usable index.
int TunnelController::Ring(int n, int size, int change) {
    if (size <= 0) return 0;
    const int r = (n + change) % size;
    return r < 0 ? r + size : r;
}

// ---- TunnelCamera ----

void TunnelCamera::awake() {
    cameras.clear();
    for (engine::Camera* c : getComponentsInChildren<engine::Camera>(true)) cameras.emplace_back(c);
    // The configured near plane is remembered because lateUpdate() switches to another one during
    // level changes and has to restore it.
    if (engine::Camera* cam = tunnelCam.get()) normalNearClipDistance = cam->nearClipPlane();
}

void TunnelCamera::start() {
    homeZ = transform()->position().z;
    AdjustFOV();
}

void TunnelCamera::AdjustFOV() {
    // lastAspect is stored first because HorizontalToVerticalFOV() reads it.
    lastAspect = engine::Screen::width() > 0 ? static_cast<float>(engine::Screen::height()) /
                                                   static_cast<float>(engine::Screen::width())
                                             : 1.0f;
    const float f = Mathf::inverseLerp(aspectMin, aspectMax, lastAspect);
    const float h = Mathf::lerp(minAspectHFOV, maxAspectHFOV, f);
    float vertical = HorizontalToVerticalFOV(h);
    // The horizontal fit holds from tall screens down to the widest portrait one; a wider
    // window (landscape, a short desktop window) keeps that screen's vertical view, so the
    // rim and the ship stay inside it and the sides show more of the backdrop.
    const float widest = std::min(aspectMin, aspectMax);
    // This is the formula of HorizontalToVerticalFOV() with widest in place of the real aspect.
    // Both agree when the aspect equals widest, so the view does not jump as a window is resized
    // across that limit.
    if (lastAspect < widest)
        vertical = 2.0f * std::atan(0.5f * std::tan(h * 0.017453292f) * widest) * 57.29578f;
    for (const engine::Ref<engine::Camera>& c : cameras) {
        if (engine::Camera* cam = c.get()) cam->setFieldOfView(vertical);
    }
}

// Takes and returns degrees. For 45 degrees and an aspect of 2, the tangent is 1, half of it times
// 2 is 1, and twice the arctangent gives 90. The tangent runs off to infinity at 90 degrees, so
// the input has to stay below that.
float TunnelCamera::HorizontalToVerticalFOV(float horizontal) const {
    return 2.0f * std::atan(0.5f * std::tan(horizontal * 0.017453292f) * lastAspect) * 57.29578f;
}

void TunnelCamera::lateUpdate() {
    if (player.get() == nullptr) {
        if (PlayerUnit* ship = activeSingleton<PlayerUnit>()) player = ship->transform();
    }
    // The camera moves opposite to where the ship is heading, by tiltFactor of its offset: with
    // 0.1, a destination at x = 10 puts the target at x = -1. Without a tube the position is zero
    // and the camera drifts back to the axis.
    Vector3 target =
        TunnelController::EdgePointToPosition(PlayerUnit::destinationEdgePoint(), 0.0f) *
        -tiltFactor;
    target.z = homeZ;
    engine::Transform* t = transform();
    // velocity carries the damping state from frame to frame, so it must not be reset between
    // calls.
    t->setPosition(Vector3::smoothDamp(t->position(), target, velocity, damping, Mathf::Infinity,
                                       engine::Time::deltaTime()));
    // Looking back at the origin after the move turns the sideways shift into a tilt.
    t->lookAt(Vector3::zero);
    TunnelController* controller = TunnelController::find();
    const bool transition = controller != nullptr && controller->inLevelTransition;
    if (engine::Camera* cam = tunnelCam.get()) {
        const float wanted = transition ? transitionNearClipDistance : normalNearClipDistance;
        if (cam->nearClipPlane() != wanted) cam->setNearClipPlane(wanted);
    }
    const float aspect = engine::Screen::width() > 0
                             ? static_cast<float>(engine::Screen::height()) /
                                   static_cast<float>(engine::Screen::width())
                             : 1.0f;
    // The aspect is computed exactly as in AdjustFOV(), including the fallback of 1, so the exact
    // float comparison stays equal until the window really changes shape.
    if (aspect != lastAspect) AdjustFOV();
}

}  // namespace Corvantide
