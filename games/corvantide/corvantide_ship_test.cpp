// The ship, its gun and shots, the touch collector, the head-up display and the desktop
// keys, driven through the input queue as the window fills it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics3d/collider.h"
#include "engine/platform/window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/render/vector_graphics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/hud.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/panels_scene.h"
#include "games/corvantide/player_gun.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/shop.h"
#include "games/corvantide/tuning.h"
#include "games/corvantide/tunnel_controller.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

namespace Corvantide {
namespace {

using engine::Input;
using engine::InputEvent;
using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

class ShipFixture : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        ChallengesMenu::shouldReturnToChallengesMenu = false;
        engine::Screen::setSize(1080, 1920);
        // What the boot scene gives a game scene: the saved state, the menu, the pool and
        // the pointer events.
        createObject("GameState")->addComponent<GameStateController>()->bootstrap([] {});
        engine::GameObject* menu = createObject("MenuCanvas");
        menu->addComponent<engine::RectTransform>();
        menu->addComponent<engine::Canvas>();
        auto* menuController = menu->addComponent<MenuController>();
        menuController->panelHelper = menu->addComponent<PanelHelper>();
        createObject("ObjectFactory")->addComponent<ObjectFactory>()->bootstrap([] {});
        createObject("EventSystem")->addComponent<engine::EventSystem>();
        runFrames(1);
        buildScene(scene());
        runFrames(2);
        control = CorvantideControl::instance();
        tunnels = TunnelController::instance();
        ship = PlayerUnit::instance();
        // These rounds are about other things: no enemies come down the tube.
        EnemyManager::instance()->disable = true;
        ASSERT_NE(control, nullptr);
        ASSERT_NE(tunnels, nullptr);
        ASSERT_NE(ship, nullptr);
        gun = ship->gun.get();
        ASSERT_NE(gun, nullptr);
        control->playtimeShouldBegin();
        engine::GameObject* observer = createObject("Observer");
        for (const char* name : {"touchDown", "touchUp", "playerDied", "pauseStateChanged"}) {
            NotificationServer::instance().addObserver(observer, name,
                                                       [this, name] { posted.push_back(name); });
        }
        NotificationServer::instance().addObserver(
            observer, "PlaySoundKeyNotification", [this](const engine::Value& v) {
                const std::string key = v.as<std::string>();
                posted.push_back(key);
                if (key == "playerfire") fireTimes.push_back(engine::Time::time());
            });
        // One tube of eight lanes on the circle, not turning.
        Tunnel* tube = tunnels->tunnelTemplate->getComponent<Tunnel>();
        tube->divisionsRange = Tovin::IntRange(8);
        tube->lengthRange = Tovin::FloatRange(40.0f, 40.0f);
        tube->rotateSpeedRange = Tovin::FloatRange(0.0f, 0.0f);
        // No morphs, level changes or spikes in the middle of a test.
        tunnels->shapePeriod = 1.0e6f;
        control->initialEnemyHPPerLevel = 1.0e6f;
    }
    void TearDown() override {
        Input::reset();
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // A round with the given conditions (none: a normal round), the ship at edge point 0.
    void startRound(Challenge::Conditions conditions = {}) {
        if (!conditions.empty())
            ChallengeManager::activeChallenge =
                std::make_shared<Challenge>("test", std::nullopt, std::move(conditions));
        control->StartGame();
        runFrames(2);
        tube = tunnels->currTunnel.get();
        ASSERT_NE(tube, nullptr);
        tube->currShape = 0;
        tube->nextShape = 0;
        tunnels->RecalculateShapes(tube->rotation);
        for (std::size_t i = 0; i < tube->segments.size(); ++i)
            tube->PositionSegment(*tube->segments[i], static_cast<int>(i), false);
        // The head-up display slides in; wait until its touch collector answers the centre.
        ASSERT_TRUE(harness().runUntil(
            [] {
                engine::GameObject* hit = engine::EventSystem::raycast(Vector2(540.0f, 960.0f));
                return hit != nullptr && hit->name() == "TouchCollector";
            },
            300));
        placeShip(0.0f);
        posted.clear();
        fireTimes.clear();
    }
    void placeShip(float edgePoint) {
        ship->currEdgePoint = edgePoint;
        ship->destEdgePoint = edgePoint;
        ship->velocity = 0.0f;
        ship->acceleration = 0.0f;
    }
    // The current tube (a level transition replaces the one of the round start).
    float C() const { return tunnels->currTunnel->circumference(); }

    static void press(Vector2 p) { Input::queueEvent(InputEvent::mouseDown(p)); }
    static void moveTo(Vector2 p) { Input::queueEvent(InputEvent::mouseMove(p)); }
    static void release(Vector2 p) { Input::queueEvent(InputEvent::mouseUp(p)); }
    static void keyDown(KeyCode k) { Input::queueEvent(InputEvent::keyDown(k)); }
    static void keyUp(KeyCode k) { Input::queueEvent(InputEvent::keyUp(k)); }

    int count(const std::string& name) const {
        return static_cast<int>(std::count(posted.begin(), posted.end(), name));
    }
    // The shortest signed way from a to b along the rim.
    float delta(float a, float b) const { return tunnels->currTunnel->DeltaEdgePoint(a, b); }

    CorvantideControl* control = nullptr;
    TunnelController* tunnels = nullptr;
    PlayerUnit* ship = nullptr;
    PlayerGun* gun = nullptr;
    Tunnel* tube = nullptr;
    std::vector<std::string> posted;
    std::vector<float> fireTimes;
};

// Screen points of the 1080 x 1920 screen, seen from its centre.
const Vector2 kTop(540.0f, 1700.0f);
const Vector2 kRight(1000.0f, 960.0f);
const Vector2 kBottom(540.0f, 200.0f);
const Vector2 kLeft(80.0f, 960.0f);

// ---- Control modes ----

TEST_F(ShipFixture, LeftRightTurnsTowardsThePressedSideOfTheScreen) {
    startRound();
    CorvantideControl::setControlMode(ControlMode::LeftRight);
    struct Case {
        float edgeShare;  // of the circumference
        Vector2 where;
        CircularDirection expected;
    };
    // Above C/4 and from 3C/4 (the upper half, seen from the camera) the right side turns
    // clockwise; strictly between the two the sides swap.
    const std::vector<Case> cases = {
        {0.0f, kRight, CircularDirection::Clockwise},
        {0.0f, kLeft, CircularDirection::Anticlockwise},
        {0.25f, kRight, CircularDirection::Clockwise},
        {0.75f, kLeft, CircularDirection::Anticlockwise},
        {0.5f, kRight, CircularDirection::Anticlockwise},
        {0.5f, kLeft, CircularDirection::Clockwise},
        {0.3f, kLeft, CircularDirection::Clockwise},
    };
    for (const Case& c : cases) {
        placeShip(c.edgeShare * C());
        const float start = ship->currEdgePoint;
        press(c.where);
        runFrames(30);
        EXPECT_EQ(ship->movementDirection, c.expected) << c.edgeShare << " " << c.where.x;
        const float moved = delta(start, ship->currEdgePoint);
        EXPECT_GT(c.expected == CircularDirection::Clockwise ? moved : -moved, 1.0f)
            << c.edgeShare << " " << c.where.x;
        EXPECT_TRUE(ship->touchIsDown) << "the press landed on the touch collector";
        release(c.where);
        runFrames(1);
        EXPECT_EQ(ship->movementDirection, CircularDirection::None);
        EXPECT_FALSE(ship->touchIsDown);
        runFrames(60);
    }
}

TEST_F(ShipFixture, DirectModeChasesTheTouchedPointOfTheRim) {
    startRound();
    CorvantideControl::setControlMode(ControlMode::Direct);
    press(kRight);
    runFrames(2);
    EXPECT_NEAR(ship->destEdgePoint, 0.25f * C(), 0.02f * C());
    runFrames(120);
    EXPECT_NEAR(ship->currEdgePoint, 0.25f * C(), 0.02f * C());
    // The finger slides to the bottom: the destination follows it.
    moveTo(kBottom);
    runFrames(120);
    EXPECT_NEAR(ship->currEdgePoint, 0.5f * C(), 0.02f * C());
    // Released: the destination stays and so does the ship.
    release(kBottom);
    runFrames(60);
    EXPECT_NEAR(ship->currEdgePoint, 0.5f * C(), 0.02f * C());
    EXPECT_NEAR(ship->destEdgePoint, 0.5f * C(), 0.02f * C());
}

TEST_F(ShipFixture, ClockwiseOnlyRefusesDestinationsAnticlockwiseOfTheShip) {
    startRound({{"limitDirection", engine::Value("clockwise")}});
    EXPECT_TRUE(ship->clockwiseOnly);
    CorvantideControl::setControlMode(ControlMode::Direct);
    press(kLeft);  // three quarters round: a quarter anticlockwise
    runFrames(30);
    EXPECT_FLOAT_EQ(ship->destEdgePoint, ship->currEdgePoint);
    EXPECT_NEAR(ship->currEdgePoint, 0.0f, 1e-3f);
    moveTo(kRight);  // a quarter clockwise
    runFrames(120);
    EXPECT_NEAR(ship->currEdgePoint, 0.25f * C(), 0.02f * C());
    release(kRight);
    runFrames(2);
    // Half the rim away counts as clockwise: the ship at 0, the finger straight below the
    // centre, at the bottom of the rim.
    placeShip(0.0f);
    press(kBottom);
    runFrames(1);
    EXPECT_NEAR(ship->destEdgePoint, 0.5f * C(), 0.02f * C());
    release(kBottom);
}

TEST_F(ShipFixture, VirtualStickHoldsInsideTheDeadZoneAndSteersOutsideIt) {
    startRound();
    CorvantideControl::setControlMode(ControlMode::VirtualStick);
    HUD* hud = HUD::instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->virtualStick->gameObject()->activeSelf()) << "the stick shows in its mode";
    const Vector2 centre = hud->controlCentrePoint;
    EXPECT_NEAR(centre.x, 540.0f, 1.0f);
    EXPECT_NEAR(centre.y, 1920.0f * Tuning::kVirtualStickHeight, 1.0f);
    EXPECT_NEAR(hud->controlDeadzoneSize, Tuning::kVirtualStickSize * 0.5f, 1.0f);
    // Inside the dead zone, off to the right: the ship holds.
    press(centre + Vector2(hud->controlDeadzoneSize * 0.8f, 0.0f));
    runFrames(60);
    EXPECT_NEAR(ship->currEdgePoint, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(hud->virtualStickImage->alpha(), 1.0f);
    // Out past it, to the right of the stick: a quarter round.
    moveTo(centre + Vector2(hud->controlDeadzoneSize * 1.5f, 0.0f));
    runFrames(120);
    EXPECT_NEAR(ship->currEdgePoint, 0.25f * C(), 0.02f * C());
    release(centre);
    runFrames(1);
    EXPECT_FLOAT_EQ(hud->virtualStickImage->alpha(), 0.4f);
    // Another mode hides the stick.
    CorvantideControl::setControlMode(ControlMode::Direct);
    EXPECT_FALSE(hud->virtualStick->gameObject()->activeSelf());
}

TEST_F(ShipFixture, TheStickCentreIsInScreenPixelsOnAnyScreen) {
    startRound();
    CorvantideControl::setControlMode(ControlMode::VirtualStick);
    HUD* hud = HUD::instance();
    engine::Screen::setSize(540, 960);
    runFrames(2);
    hud->SetControlPoints();
    EXPECT_NEAR(hud->controlCentrePoint.x, 270.0f, 1.0f);
    EXPECT_NEAR(hud->controlCentrePoint.y, 960.0f * Tuning::kVirtualStickHeight, 1.0f);
    EXPECT_NEAR(hud->controlDeadzoneSize, Tuning::kVirtualStickSize * 0.25f, 1.0f);
    // A press just right of the stick's centre, outside its half-size dead zone, steers.
    press(hud->controlCentrePoint + Vector2(hud->controlDeadzoneSize * 1.5f, 0.0f));
    runFrames(120);
    EXPECT_NEAR(ship->currEdgePoint, 0.25f * C(), 0.02f * C());
    release(hud->controlCentrePoint);
    runFrames(1);
}

TEST_F(ShipFixture, CircularTurnsByScreenSideAndComesToRestSmoothly) {
    startRound();
    CorvantideControl::setControlMode(ControlMode::Circular);
    press(kRight);
    runFrames(60);
    EXPECT_NEAR(ship->velocity, Tuning::kShipNonDirectSpeed, 0.05f * Tuning::kShipNonDirectSpeed);
    release(kRight);
    runFrames(1);
    const float justAfter = ship->velocity;
    EXPECT_GT(justAfter, 0.5f * Tuning::kShipNonDirectSpeed) << "no sudden stop";
    runFrames(120);
    EXPECT_NEAR(ship->velocity, 0.0f, 0.01f);
    const float rest = ship->currEdgePoint;
    press(kLeft);
    runFrames(30);
    EXPECT_LT(delta(rest, ship->currEdgePoint), -1.0f) << "the left half turns anticlockwise";
    release(kLeft);
}

// ---- Desktop keys ----

TEST_F(ShipFixture, ArrowsAndLettersSteerInEveryMode) {
    startRound();
    // On the upper part of the rim right turns clockwise; on the lower part (between a
    // quarter and three quarters of the way round) the turns swap, so that each key moves
    // the ship towards its side of the screen.
    struct Case {
        KeyCode key;
        float place;
        float sign;
    };
    for (ControlMode mode : {ControlMode::Direct, ControlMode::LeftRight, ControlMode::Circular,
                             ControlMode::VirtualStick}) {
        for (const Case& c :
             {Case{KeyCode::RightArrow, 0.1f, 1.0f}, Case{KeyCode::LeftArrow, 0.1f, -1.0f},
              Case{static_cast<KeyCode>('d'), 0.1f, 1.0f},
              Case{static_cast<KeyCode>('a'), 0.1f, -1.0f}, Case{KeyCode::RightArrow, 0.5f, -1.0f},
              Case{static_cast<KeyCode>('a'), 0.5f, 1.0f}}) {
            CorvantideControl::setControlMode(mode);
            placeShip(c.place * C());
            const float start = ship->currEdgePoint;
            keyDown(c.key);
            runFrames(60);
            EXPECT_NEAR(c.sign * delta(start, ship->currEdgePoint),
                        Tuning::kShipNonDirectSpeed * (1.0f - Tuning::kShipNonDirectDamping),
                        0.2f * Tuning::kShipNonDirectSpeed)
                << static_cast<int>(mode) << " " << static_cast<int>(c.key);
            keyUp(c.key);
            runFrames(90);
            const float stopped = ship->currEdgePoint;
            runFrames(30);
            EXPECT_NEAR(delta(stopped, ship->currEdgePoint), 0.0f, 0.01f)
                << "comes to rest where the key let go, mode " << static_cast<int>(mode);
        }
    }
}

TEST_F(ShipFixture, SpaceFiresAndEscapeOrPTogglesThePause) {
    startRound();
    keyDown(KeyCode::Space);
    runFrames(30);
    EXPECT_GE(count("playerfire"), 2);
    keyUp(KeyCode::Space);
    runFrames(1);
    posted.clear();
    runFrames(30);
    EXPECT_EQ(count("playerfire"), 0);

    keyDown(KeyCode::Escape);
    runFrames(1);
    EXPECT_TRUE(CorvantideControl::paused());
    keyUp(KeyCode::Escape);
    keyDown(static_cast<KeyCode>('p'));
    runFrames(1);
    EXPECT_FALSE(CorvantideControl::paused());
    keyUp(static_cast<KeyCode>('p'));
    runFrames(1);
    // Outside a round the keys do nothing.
    control->QuitGame();
    runFrames(1);
    keyDown(KeyCode::Escape);
    runFrames(1);
    EXPECT_FALSE(CorvantideControl::paused());
}

// ---- The gun ----

TEST_F(ShipFixture, FiringRateSpacesShotsInEngineTime) {
    startRound();
    gun->firingRate = 4.0f;
    press(kTop);
    runFrames(120);
    release(kTop);
    ASSERT_GE(fireTimes.size(), 7u);
    EXPECT_LE(fireTimes.size(), 9u);
    for (std::size_t i = 1; i < fireTimes.size(); ++i)
        EXPECT_GE(fireTimes[i] - fireTimes[i - 1], 0.25f - 1e-4f);
    // The shots fly down the tube from the ship's lane.
    std::vector<Projectile*> shots = engine::findObjectsOfType<Projectile>();
    ASSERT_FALSE(shots.empty());
    for (Projectile* p : shots) {
        EXPECT_EQ(p->gameObject()->tag(), "PlayerProjectile");
        EXPECT_GT(p->transform()->position().z, 0.0f);
    }
}

TEST_F(ShipFixture, ReverseFireShootsWhileNoFingerIsDown) {
    startRound({{"reverseFiring", engine::Value(true)}});
    runFrames(30);
    EXPECT_GE(count("playerfire"), 2);
    press(kTop);
    runFrames(2);
    posted.clear();
    runFrames(30);
    EXPECT_EQ(count("playerfire"), 0) << "a finger down stops it";
    release(kTop);
    runFrames(30);
    EXPECT_GE(count("playerfire"), 2);
}

TEST_F(ShipFixture, ChallengeConditionsPickTheShotAndDisableTheGun) {
    startRound(
        {{"playerBullet", engine::Value("diagonal")}, {"inaccurateGun", engine::Value(true)}});
    EXPECT_EQ(gun->bulletToUse.get(), gun->diagonalBulletTemplate.get());
    engine::GameObject* shot = gun->Fire();
    ASSERT_NE(shot, nullptr);
    EXPECT_FLOAT_EQ(shot->getComponent<LinearMovement>()->xMotion.min, -8.0f);
    shot->getComponent<Projectile>()->returnIfActive();
    control->QuitGame();
    ChallengeManager::activeChallenge.reset();
    // The next normal round: the normal shot, with its own sideways range again.
    gun->bulletToUse = gun->diagonalBulletTemplate;
    control->StartGame();
    runFrames(1);
    EXPECT_EQ(gun->bulletToUse.get(), gun->bulletTemplate.get());
    gun->bulletToUse = gun->diagonalBulletTemplate;  // the same pooled shot as before
    shot = gun->Fire();
    ASSERT_NE(shot, nullptr);
    EXPECT_FLOAT_EQ(shot->getComponent<LinearMovement>()->xMotion.min,
                    Tuning::kDiagonalShotSideSpeed);
    control->QuitGame();
    startRound({{"noPlayerGun", engine::Value(true)}});
    press(kTop);
    runFrames(30);
    EXPECT_EQ(count("playerfire"), 0);
    release(kTop);
}

TEST_F(ShipFixture, ShotsAgeInGameTimeAndGoBackOnlyOnce) {
    startRound();
    engine::GameObject* shotObject = gun->Fire();
    ASSERT_NE(shotObject, nullptr);
    auto* shot = shotObject->getComponent<Projectile>();
    auto* movement = shotObject->getComponent<Movement>();
    // Held still so that only its lifespan ends its flight.
    shotObject->getComponent<LinearMovement>()->yMotion = Tovin::FloatRange(0.0f, 0.0f);
    shot->lifespan = 2.0f;
    runFrames(60);
    HUD::instance()->Pause();
    runFrames(180);
    EXPECT_TRUE(shotObject->activeSelf()) << "a pause does not age it";
    HUD::instance()->Pause();
    runFrames(55);
    EXPECT_TRUE(shotObject->activeSelf());
    runFrames(10);
    EXPECT_FALSE(shotObject->activeSelf());
    EXPECT_TRUE(shot->isWaitingInPool());
    (void)movement;
    // A second give-back of a shot in the pool (a hit in the same frame, the ship's death)
    // leaves it queued once: the next two shots are two objects.
    shot->returnIfActive();
    NotificationServer::instance().postNotification("playerDied");
    engine::GameObject* a = gun->Fire();
    engine::GameObject* b = gun->Fire();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
}

// ---- The touch collector ----

TEST_F(ShipFixture, AButtonAboveTheCollectorTakesItsPress) {
    startRound();
    HUD* hud = HUD::instance();
    engine::RectTransform* button = hud->pauseButton->getComponent<engine::RectTransform>();
    const auto corners = button->worldCorners();
    const Vector2 onButton((corners[0].x + corners[2].x) * 0.5f,
                           (corners[0].y + corners[2].y) * 0.5f);
    press(onButton);
    runFrames(1);
    EXPECT_EQ(count("touchDown"), 0);
    EXPECT_FALSE(ship->touchIsDown);
    EXPECT_TRUE(ship->canRegisterMousePressed) << "the press itself is still seen";
    release(onButton);
    runFrames(1);
    EXPECT_TRUE(CorvantideControl::paused()) << "the button took the click";
    EXPECT_EQ(count("playerfire"), 0);
    hud->Pause();
    // Anywhere else the collector answers.
    press(kTop);
    runFrames(1);
    release(kTop);
    runFrames(1);
    EXPECT_EQ(count("touchDown"), 1);
    EXPECT_EQ(count("touchUp"), 1);
}

// ---- Death ----

TEST_F(ShipFixture, AZappedLaneKillsUnlessGodModeIsOn) {
    startRound();
    runFrames(1);
    TunnelSegment* lane = ship->currSegment.get();
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->currentState(), SegmentState::Player);
    CorvantideControl::godMode = true;
    lane->AddState(SegmentState::Zap);
    runFrames(10);
    EXPECT_EQ(count("playerDied"), 0);
    CorvantideControl::godMode = false;
    runFrames(10);
    EXPECT_EQ(count("playerDied"), 1);
    EXPECT_EQ(count("playerexplode"), 1);
    EXPECT_FALSE(ship->geo->gameObject()->activeSelf());
}

TEST_F(ShipFixture, TheShipDiesOncePerLife) {
    startRound();
    runFrames(1);
    const auto hazard = [this](const char* tag) {
        engine::GameObject* o = createObject(tag);
        o->setTag(tag);
        o->transform()->setPosition(ship->transform()->position());
        o->addComponent<engine::SphereCollider>()->setRadius(0.5f);
        return o;
    };
    engine::GameObject* enemy = hazard("Enemy");
    runFrames(2);
    EXPECT_EQ(count("playerDied"), 1);
    // A second contact in the same life, from an enemy shot and a spike's fatal blow.
    engine::GameObject* shot = hazard("EnemyProjectile");
    ship->Die();
    runFrames(2);
    EXPECT_EQ(count("playerDied"), 1);
    EXPECT_EQ(count("playerexplode"), 1);
    engine::destroy(enemy);
    engine::destroy(shot);
    runFrames(60);
    // A continue starts a new life.
    control->ContinueGame();
    runFrames(2);
    EXPECT_TRUE(ship->geo->gameObject()->activeSelf());
    hazard("EnemyProjectile");
    runFrames(2);
    EXPECT_EQ(count("playerDied"), 2);
}

TEST_F(ShipFixture, RoundStartShowsTheSelectedShipAndFillsTheHud) {
    engine::Preferences::setString(CorvantideControl::kShipSelectKey, "bladeShip");
    startRound({{"defeatEnemyNumber", engine::Value(20)}});
    engine::Transform* geo = ship->geo.get();
    ASSERT_EQ(geo->childCount(), 4);
    std::set<std::string> shown;
    for (int i = 0; i < geo->childCount(); ++i)
        if (geo->getChild(i)->gameObject()->activeSelf())
            shown.insert(geo->getChild(i)->gameObject()->name());
    EXPECT_EQ(shown, std::set<std::string>{"bladeShip"});
    HUD* hud = HUD::instance();
    EXPECT_TRUE(hud->challengeCounter->activeSelf());
    EXPECT_EQ(hud->challengeScoreText->text(), "20");
    EXPECT_EQ(hud->levelText->text(), "1");
    CorvantideControl::setPlayerScore(1250);
    EXPECT_EQ(hud->playerScoreText->text(), "1250");
    NotificationServer::instance().postNotification("nextLevel", engine::Value(3));
    EXPECT_EQ(hud->levelText->text(), "3");
    EXPECT_FALSE(hud->pauseButton->activeSelf()) << "hidden while the level changes";
    ASSERT_TRUE(harness().runUntil([this] { return !tunnels->inLevelTransition; }, 600));
    EXPECT_TRUE(hud->pauseButton->activeSelf());
    control->QuitGame();
    startRound({{"finishAfterLevels", engine::Value(3)}});
    EXPECT_FALSE(hud->challengeCounter->activeSelf()) << "a level target has no counter";
}

// ---- A stretch of play ----

TEST_F(ShipFixture, AMinuteOfPlayKeepsEveryShotWithOneUser) {
    engine::ConsoleCapture capture;
    startRound();
    HUD* hud = HUD::instance();
    ObjectFactory* factory = ObjectFactory::instance();
    engine::GameObject* shotTemplate = gun->bulletTemplate.get();
    std::mt19937 rng(2024);
    const std::vector<KeyCode> keys = {KeyCode::LeftArrow, KeyCode::RightArrow,
                                       static_cast<KeyCode>('a'), static_cast<KeyCode>('d')};
    KeyCode held = KeyCode::None;
    bool fingerDown = false;
    Vector2 finger;
    engine::GameObject* hazard = nullptr;
    int deaths = 0;
    for (int f = 0; f < 60 * 60; ++f) {
        if (f % 20 == 0) {
            switch (rng() % 6) {
                case 0:
                case 1:
                    if (held != KeyCode::None) keyUp(held);
                    held = keys[rng() % keys.size()];
                    keyDown(held);
                    break;
                case 2:
                    if (held != KeyCode::None) keyUp(held);
                    held = KeyCode::None;
                    break;
                case 3:
                    if (fingerDown) {
                        release(finger);
                    } else {
                        finger = Vector2(static_cast<float>(rng() % 1080),
                                         static_cast<float>(rng() % 1600));
                        press(finger);
                    }
                    fingerDown = !fingerDown;
                    break;
                case 4:
                    (rng() % 2 == 0 ? keyDown : keyUp)(KeyCode::Space);
                    break;
                default:
                    CorvantideControl::setControlMode(static_cast<ControlMode>(rng() % 4));
                    break;
            }
        }
        if (f == 600)
            NotificationServer::instance().postNotification("nextLevel", engine::Value(2));
        if (f == 1500) {
            hazard = createObject("Enemy");
            hazard->setTag("Enemy");
            hazard->transform()->setPosition(ship->transform()->position());
            hazard->addComponent<engine::SphereCollider>()->setRadius(1.0f);
        }
        if (f == 1510) engine::destroy(hazard);
        if (f == 1600) control->ContinueGame();
        if (f == 2000) hud->Pause();
        if (f == 2100) hud->Pause();
        runFrames(1);
        deaths = count("playerDied");
        // Each shot has one user: the pool's queue and its flights together hold every
        // shot made, once.
        const int made = static_cast<int>(engine::findObjectsOfType<Projectile>(true).size());
        ASSERT_EQ(
            factory->pooledObjectsCount(shotTemplate) + factory->activeObjectsCount(shotTemplate),
            made)
            << "frame " << f;
        for (Projectile* p : engine::findObjectsOfType<Projectile>())
            ASSERT_FALSE(p->isWaitingInPool()) << "frame " << f;
        ASSERT_GE(ship->currEdgePoint, 0.0f);
        ASSERT_LT(ship->currEdgePoint, C());
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_GT(count("playerfire"), 50);
    EXPECT_GT(count("changelanes"), 10);
    EXPECT_EQ(capture.count(engine::LogType::Error), 0u);
    for (const auto& line : capture.lines())
        if (line.type == engine::LogType::Error) ADD_FAILURE() << line.text;
}

}  // namespace
}  // namespace Corvantide

// ---- The ship on screen (needs a display: CTest runs this under xvfb-run) ----

namespace Corvantide {
namespace {

class CorvantideWindowShipTest : public ::testsupport::WindowFixture<ShipFixture> {
  protected:
    void SetUp() override {
        ::testsupport::WindowFixture<ShipFixture>::SetUp();
        // The round starts on the fixture's full-size screen; the test shrinks it after.
        engine::Screen::setSize(1080, 1920);
    }
};

// Pixels of a w x h picture around a screen point whose colour, up to the flat shading's
// dimming, is `colour`.
int pixelsOfColour(const std::vector<std::uint8_t>& rgba, int w, int h, Vector3 s,
                   const engine::Color& colour) {
    const float top = std::max({colour.r, colour.g, colour.b});
    int n = 0;
    for (int y = static_cast<int>(s.y) - 14; y <= static_cast<int>(s.y) + 14; ++y) {
        for (int x = static_cast<int>(s.x) - 14; x <= static_cast<int>(s.x) + 14; ++x) {
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
            const float r = rgba[i] / 255.0f, g = rgba[i + 1] / 255.0f, b = rgba[i + 2] / 255.0f;
            const float m = std::max({r, g, b});
            if (m < 0.3f) continue;
            if (std::abs(r / m - colour.r / top) < 0.08f &&
                std::abs(g / m - colour.g / top) < 0.08f &&
                std::abs(b / m - colour.b / top) < 0.08f)
                ++n;
        }
    }
    return n;
}

// The body colour of a ship's shop picture.
engine::Color pictureColour(const std::string& shipId) {
    for (const auto& item : shipList()) {
        if (item->itemID != shipId) continue;
        const engine::VectorImageData* image = engine::VectorLibrary::get(item->icon);
        if (image != nullptr && !image->colors.empty()) return image->colors.front();
    }
    ADD_FAILURE() << "no picture for " << shipId;
    return engine::Color::white;
}

// Each ship flies in its shop picture's body colour: the pixels of that colour around the
// ship's place are the ship's own (they go when the ship is hidden).
class CorvantideWindowShipColourTest : public CorvantideWindowShipTest,
                                       public ::testing::WithParamInterface<const char*> {};

TEST_P(CorvantideWindowShipColourTest, TheShipRidesTheRimInItsShopPicturesColour) {
    const std::string id = GetParam();
    const engine::Color body = pictureColour(id);
    engine::Preferences::setString(CorvantideControl::kShipSelectKey, id);

    startRound();
    engine::Screen::setSize(kWidth, kHeight);
    // Steered a little way round the rim with the keys, then at rest.
    keyDown(KeyCode::RightArrow);
    runFrames(20);
    keyUp(KeyCode::RightArrow);
    runFrames(90);
    ASSERT_GT(ship->currEdgePoint, 0.5f);
    ASSERT_TRUE(ship->geo->gameObject()->activeInHierarchy());
    for (engine::Canvas* c : engine::findObjectsOfType<engine::Canvas>())
        c->gameObject()->setActive(false);
    TunnelCamera* rig = TunnelCamera::instance();
    const std::vector<std::uint8_t> shown = cameraPicture(*rig->tunnelCam, 3);
    ASSERT_FALSE(shown.empty());
    if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "_" + id + ".png", kWidth, kHeight, shown);
    // Only the chosen model shows.
    for (int i = 0; i < ship->geo->childCount(); ++i) {
        engine::GameObject* model = ship->geo->getChild(i)->gameObject();
        EXPECT_EQ(model->activeSelf(), model->name() == id) << model->name();
    }

    // The ship stands on its lane's rim point, at the near end of the tube.
    const Vector3 rim = tube->EdgePointToPosition(ship->currEdgePoint, 0.0f);
    EXPECT_LT((ship->transform()->position() - Vector3(rim.x, rim.y, 0.0f)).magnitude(), 1e-3f);
    const Vector3 s = rig->tunnelCam->worldToScreenPoint(ship->transform()->position());
    ASSERT_GT(s.z, 0.0f);
    ship->geo->gameObject()->setActive(false);
    const std::vector<std::uint8_t> hidden = cameraPicture(*rig->tunnelCam, 1);
    ASSERT_FALSE(hidden.empty());
    EXPECT_GE(pixelsOfColour(shown, kWidth, kHeight, s, body) -
                  pixelsOfColour(hidden, kWidth, kHeight, s, body),
              12)
        << "no ship of its picture's colour drawn around (" << s.x << ", " << s.y << ")";
}

INSTANTIATE_TEST_SUITE_P(CorvantideWindowShips, CorvantideWindowShipColourTest,
                         ::testing::Values("defaultShip", "arrowShip", "stingShip", "bladeShip"));

// In a window of any shape the camera keeps the whole rim and the ship inside the picture.
TEST_F(CorvantideWindowShipTest, TheRimAndTheShipStayInsideWindowsOfAnyShape) {
    startRound();
    for (engine::Canvas* c : engine::findObjectsOfType<engine::Canvas>())
        c->gameObject()->setActive(false);
    TunnelCamera* rig = TunnelCamera::instance();
    engine::Camera& camera = *rig->tunnelCam;
    const engine::Color body = pictureColour("defaultShip");
    for (const auto& size : {std::pair{900, 500}, std::pair{540, 960}, std::pair{300, 500}}) {
        // Plain names: lambdas below use them, and clang 14 cannot capture bindings.
        const int w = size.first;
        const int h = size.second;
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        engine::Screen::setSize(w, h);
        const auto picture = [&] {
            auto target = std::make_shared<engine::RenderTexture>(w, h);
            camera.setTargetTexture(target);
            runFrames(3);
            std::vector<std::uint8_t> rgba;
            EXPECT_TRUE(target->readPixels(rgba));
            camera.setTargetTexture(nullptr);
            return rgba;
        };
        ship->geo->gameObject()->setActive(true);
        runFrames(60);  // the rig settles after the new fit
        const std::vector<std::uint8_t> shown = picture();
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(w) * h * 4);
        if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
            engine::Png::writeAtomically(
                std::string(keep) + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w,
                h, shown);
        // Every point of the near rim, with the ship's own on it, stands inside the picture
        // (the camera answers for the target's size).
        auto target = std::make_shared<engine::RenderTexture>(w, h);
        camera.setTargetTexture(target);
        const float circumference = C();
        for (int i = 0; i < 64; ++i) {
            const float edge = circumference * static_cast<float>(i) / 64.0f;
            const Vector3 p = camera.worldToScreenPoint(tube->EdgePointToPosition(edge, 0.0f));
            EXPECT_TRUE(p.z > 0.0f && p.x >= 0.0f && p.x <= w && p.y >= 0.0f && p.y <= h)
                << "rim point " << i << " at (" << p.x << ", " << p.y << ")";
        }
        const Vector3 s = camera.worldToScreenPoint(ship->transform()->position());
        camera.setTargetTexture(nullptr);
        ASSERT_TRUE(s.x >= 0.0f && s.x <= w && s.y >= 0.0f && s.y <= h)
            << "the ship at (" << s.x << ", " << s.y << ")";
        ship->geo->gameObject()->setActive(false);
        const std::vector<std::uint8_t> hidden = picture();
        ASSERT_EQ(hidden.size(), shown.size());
        EXPECT_GE(pixelsOfColour(shown, w, h, s, body) - pixelsOfColour(hidden, w, h, s, body), 12)
            << "no ship drawn at (" << s.x << ", " << s.y << ")";
    }
}

}  // namespace
}  // namespace Corvantide
