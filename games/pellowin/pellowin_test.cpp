#include "games/pellowin/pellowin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/text.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/menu/game_camera.h"
#include "games/pellowin/drag_input.h"
#include "games/pellowin/level.h"
#include "games/pellowin/pellowin_control.h"
#include "testing/engine_fixture.h"

namespace Pellowin {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// 48 screen pixels a world unit: the camera shows 20 units of a 960-pixel-high screen,
// with the world origin at the screen's centre.
constexpr float kPixelsPerUnit = 48.0f;
Vector2 screenOf(Vector2 world) {
    return Vector2(270.0f + world.x * kPixelsPerUnit, 480.0f + world.y * kPixelsPerUnit);
}

class PellowinTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Screen::setSize(540, 960);
        PellowinControl::isSolving = false;
        PellowinControl::solveCount = 0;
        PellowinControl::failCount = 0;
        GameObject* cameraObject = createObject("GameCamera");
        cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
        auto* camera = cameraObject->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(10.0f);
        cameraObject->addComponent<GameCamera>()->theCamera = camera;
        recorder = createObject("Recorder");
        for (const char* name :
             {"PlayerDragDidBegin", "PlayerDragDidEnd", "DragArrowShouldShowNotification",
              "DragArrowShouldHideNotification", "BallsShouldLaunchNotification",
              "ObjectiveDidSolveNotification", "ObjectiveDidCompleteNotification",
              "ObjectiveDidFailNotification", "LevelShouldResetNotification"}) {
            NotificationServer::instance().addObserver(
                recorder, name, [this, n = std::string(name)](const engine::Value& v) {
                    ++posted[n];
                    if (n == "DragArrowShouldShowNotification")
                        shownAngles.push_back(v.as<float>());
                });
        }
    }
    void TearDown() override {
        engine::Screen::reset();
        EngineFixture::TearDown();
    }

    DragInput* makeInput() {
        GameObject* panel = createObject("gamePanel");
        auto* input = panel->addComponent<DragInput>();
        panel->addComponent<ReverseDragControl>();
        input->startInput();
        return input;
    }
    // The level in the test scene, reset: active, the ball at the tee.
    LevelController* makeLevel() {
        GameObject* level = engine::instantiate(buildLevelTemplate());
        auto* controller = level->getComponent<LevelController>();
        EXPECT_FALSE(level->activeSelf()) << "inactive until the first reset";
        NotificationServer::instance().postNotification("LevelShouldResetNotification");
        EXPECT_TRUE(level->activeSelf());
        return controller;
    }

    GameObject* recorder = nullptr;
    std::map<std::string, int> posted;
    std::vector<float> shownAngles;
};

TEST_F(PellowinTest, ThePullsAngleAndItsSmoothingFollowTheShorterWayRound) {
    struct Case {
        Vector2 offset;
        float raw;
    };
    const float side = std::atan2(1.0f, 2.0f) * 57.29578f;  // 26.565 degrees
    const Case cases[] = {
        {{0.0f, -2.0f}, -90.0f},            // straight down: aims straight up (0)
        {{-2.0f, 0.0f}, -(180.0f - side)},  // left: aims to the right
        {{2.0f, 0.0f}, -side},              // right: aims to the left
        {{0.0f, 3.0f}, 90.0f},              // straight up: aims down
        {{0.0f, 1.0f}, 0.0f},               // offset - (0, 1) is zero: angle 0, never NaN
        {{3.0f, 1.0f}, 0.0f},               // y of 1 is not below 1: positive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        const float raw = ReverseDragControl::rawAngle(c.offset);
        ASSERT_FALSE(std::isnan(raw));
        EXPECT_NEAR(raw, c.raw, 1e-3f);
    }
    struct Smooth {
        float current, target, expected;
    };
    const Smooth smooth[] = {
        {0.0f, 90.0f, 67.5f},
        {170.0f, -170.0f, 185.0f},  // across 180 the short way, not back through 0
        {-170.0f, 170.0f, -185.0f},
        {0.0f, 180.0f, 135.0f},  // half a turn counts as +180
        {0.0f, -180.0f, 135.0f},
        {10.0f, 370.0f, 10.0f},  // whole turns are no difference
    };
    for (const Smooth& s : smooth)
        EXPECT_NEAR(ReverseDragControl::smoothTowards(s.current, s.target, 0.75f), s.expected,
                    1e-3f);
}

TEST_F(PellowinTest, APullBackLaunchesOnceAndTheArrowTurnsTowardsTheShot) {
    DragInput* input = makeInput();
    const Vector2 down = screenOf({0.0f, 0.0f});
    input->beginDragAtPosition(down, false);
    input->beginDragAtPosition(screenOf({1.0f, 1.0f}), false);  // a second begin is ignored
    EXPECT_EQ(posted["PlayerDragDidBegin"], 2) << "the control's and the input's posting";
    // Pulled 2 units to the left: the pull's aim is -63.43 degrees, three quarters of it
    // on the first event, then three quarters of the rest.
    input->dragAtPosition(screenOf({-2.0f, 0.0f}), false);
    input->dragAtPosition(screenOf({-2.0f, 0.0f}), false);
    ASSERT_EQ(shownAngles.size(), 2u);
    const float aim = -(90.0f - std::atan2(1.0f, 2.0f) * 57.29578f);
    EXPECT_NEAR(shownAngles[0], 0.75f * aim, 1e-2f);
    EXPECT_NEAR(shownAngles[1], 0.9375f * aim, 1e-2f);
    // Pointer-up and end-drag of the same touch.
    input->dragDidEnd(false);
    input->dragDidEnd(false);
    EXPECT_EQ(posted["BallsShouldLaunchNotification"], 1);
    EXPECT_EQ(posted["PlayerDragDidEnd"], 1);
    EXPECT_TRUE(input->dragEnded);
}

TEST_F(PellowinTest, AQuickFlickThatStartedShortLaunchesOnceForBothEndEvents) {
    DragInput* input = makeInput();
    input->beginDragAtPosition(screenOf({0.0f, 0.0f}), false);
    input->dragAtPosition(screenOf({0.0f, -0.5f}), false);  // short: the grace clock starts
    input->dragAtPosition(screenOf({0.0f, -3.0f}), false);
    runFrames(2);  // well within the grace
    input->dragDidEnd(false);
    input->dragDidEnd(false);
    EXPECT_EQ(posted["BallsShouldLaunchNotification"], 1);
    EXPECT_EQ(posted["PlayerDragDidEnd"], 1);
}

TEST_F(PellowinTest, AShortReleaseLaunchesNothingAndTheGraceDecidesTheDragsEnd) {
    struct Case {
        const char* what;
        int framesBeforeRelease;  // after the pull fell back short
        int dragEnds;
    };
    // 12 frames at 1/60 s are 0.2 s: still within the grace; 13 are past it.
    const Case cases[] = {{"at once", 0, 1}, {"at 0.2 s", 12, 1}, {"later", 13, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        posted.clear();
        DragInput* input = makeInput();
        input->beginDragAtPosition(screenOf({0.0f, 0.0f}), false);
        input->dragAtPosition(screenOf({0.0f, -3.0f}), false);
        input->dragAtPosition(screenOf({0.0f, -0.5f}), false);
        EXPECT_TRUE(input->dragEnded);
        runFrames(c.framesBeforeRelease);
        input->dragDidEnd(false);
        EXPECT_EQ(posted["BallsShouldLaunchNotification"], 0);
        EXPECT_EQ(posted["PlayerDragDidEnd"], c.dragEnds);
        EXPECT_GE(posted["DragArrowShouldHideNotification"], 2);
        input->gameObject()->setActive(false);
    }
    // A release closer than 1 unit without any long pull, and a release with input off.
    posted.clear();
    DragInput* input = makeInput();
    input->beginDragAtPosition(screenOf({0.0f, 0.0f}), false);
    input->dragAtPosition(screenOf({0.0f, -0.9f}), false);
    runFrames(20);
    input->dragDidEnd(false);
    EXPECT_EQ(posted["BallsShouldLaunchNotification"], 0);
    input->stopInput();
    input->beginDragAtPosition(screenOf({0.0f, 0.0f}), false);
    input->dragAtPosition(screenOf({0.0f, -3.0f}), false);
    input->dragDidEnd(false);
    EXPECT_EQ(posted["BallsShouldLaunchNotification"], 0);
    EXPECT_EQ(posted["PlayerDragDidBegin"], 2) << "only the first gesture began";
}

// A touch pressed while input was off (the outcome marker showing) and pulled after the
// reset aims from no press of its own: it launches nothing.
TEST_F(PellowinTest, ATouchThatBeganWhileInputWasOffLaunchesNothing) {
    DragInput* input = makeInput();
    input->beginDragAtPosition(screenOf({0.0f, 0.0f}), false);
    input->dragAtPosition(screenOf({0.0f, -3.0f}), false);
    input->dragDidEnd(false);
    ASSERT_EQ(posted["BallsShouldLaunchNotification"], 1) << "a first shot";
    input->stopInput();
    input->beginDragAtPosition(screenOf({2.0f, 2.0f}), false);
    input->startInput();
    input->dragAtPosition(screenOf({2.0f, -3.0f}), false);
    input->dragAtPosition(screenOf({2.0f, -4.0f}), false);
    input->dragDidEnd(false);
    EXPECT_EQ(posted["BallsShouldLaunchNotification"], 1);
    EXPECT_EQ(posted["PlayerDragDidEnd"], 1);
    // The next press is a gesture of its own again.
    input->beginDragAtPosition(screenOf({0.0f, 0.0f}), false);
    input->dragAtPosition(screenOf({1.0f, -3.0f}), false);
    input->dragDidEnd(false);
    EXPECT_EQ(posted["BallsShouldLaunchNotification"], 2);
}

TEST_F(PellowinTest, ALaunchShootsAlongTheArrowUnderWeakGravityAndAResetStopsTheBall) {
    LevelController* level = makeLevel();
    BallLauncher* launcher = level->launcher.get();
    Physics2DBall* ball = launcher->firstBall.get();
    EXPECT_NEAR((ball->transform()->position() - kTee).magnitude(), 0.0f, 1e-5f);
    // The arrow turned 30 degrees counter-clockwise: the shot goes up and to the left.
    launcher->arrowTransform->setEulerAngles(Vector3(0.0f, 0.0f, 30.0f));
    NotificationServer::instance().postNotification("BallsShouldLaunchNotification");
    engine::Rigidbody2D* body = ball->myRigidBody.get();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->velocity().x, -5.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 8.66025f, 1e-4f);
    EXPECT_FLOAT_EQ(body->gravityScale(), 0.1f);
    EXPECT_EQ(body->collisionDetectionMode(), engine::CollisionDetectionMode2D::Continuous);
    runFrames(30);
    // Half a second later: 0.5 s of gravity 0.981 took 0.49 units a second off the climb.
    EXPECT_NEAR(body->velocity().y, 8.66025f - 0.4905f, 0.02f);
    EXPECT_LT(ball->transform()->position().x, kTee.x - 2.0f);

    NotificationServer::instance().postNotification("LevelShouldResetNotification");
    runFrames(30);
    EXPECT_NEAR((ball->transform()->position() - kTee).magnitude(), 0.0f, 1e-4f)
        << "at rest at the tee, without falling";
    EXPECT_EQ(ball->solveSet, -1);
}

// A ball that meets the flag and a kill zone in one step ends the shot once: the flag
// took it out of play, so the kill zone ignores it.
TEST_F(PellowinTest, FlagAndKillZoneInOneStepGiveOneOutcome) {
    for (bool killFirst : {false, true}) {
        SCOPED_TRACE(killFirst);
        posted.clear();
        GameObject* root = createObject("Field");
        auto addTrigger = [&](const char* name, bool flag) {
            GameObject* t = createObject(name, root);
            t->transform()->setPosition(Vector3(0.0f, 2.0f, 0.0f));
            t->addComponent<engine::BoxCollider2D>()->setIsTrigger(true);
            if (flag) {
                t->addComponent<FlagCollider>();
            } else {
                t->addComponent<KillCollider>();
            }
        };
        addTrigger(killFirst ? "Kill" : "Flag", !killFirst);
        addTrigger(killFirst ? "Flag" : "Kill", killFirst);
        GameObject* ballObject = createObject("Ball", root);
        ballObject->addComponent<engine::Rigidbody2D>()->setGravityScale(0.0f);
        ballObject->addComponent<engine::CircleCollider2D>()->setRadius(0.3f);
        auto* ball = ballObject->addComponent<Physics2DBall>();
        runFrames(1);
        ball->launchFrom(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 10.0f);
        runFrames(30);
        EXPECT_FALSE(ballObject->activeSelf());
        EXPECT_EQ(
            posted["ObjectiveDidCompleteNotification"] + posted["ObjectiveDidFailNotification"], 1);
        root->setActive(false);
    }
}

TEST_F(PellowinTest, TheGamePanelShowsTheOutcomeThenResetsOrOnlyCountsWhileSolving) {
    GameObject* level = engine::instantiate(buildLevelTemplate());
    GameObject* panelObject = createObject("gamePanel");
    auto* input = panelObject->addComponent<DragInput>();
    panelObject->addComponent<ReverseDragControl>();
    auto* panel = panelObject->addComponent<GamePanel>();
    panel->dragInput = input;
    panel->winObject = createObject("Win", panelObject);
    panel->failObject = createObject("Fail", panelObject);
    panel->solveStatus = createObject("Status", panelObject);
    panel->solves = createObject("Solves", panelObject)->addComponent<engine::Text>();
    panel->fails = createObject("Fails", panelObject)->addComponent<engine::Text>();
    panel->panelDidMoveIn();
    EXPECT_TRUE(level->activeSelf());
    EXPECT_TRUE(input->doLookForInput);
    EXPECT_FALSE(panel->winObject->activeSelf());

    NotificationServer::instance().postNotification("ObjectiveDidFailNotification");
    EXPECT_FALSE(input->doLookForInput);
    EXPECT_TRUE(panel->failObject->activeSelf());
    EXPECT_FALSE(panel->winObject->activeSelf());
    // 0.75 s of game time: 45 frames at 1/60 s, and the routine step of the frame after.
    runFrames(44);
    EXPECT_TRUE(panel->failObject->activeSelf());
    EXPECT_EQ(posted["LevelShouldResetNotification"], 1);
    runFrames(2);
    EXPECT_FALSE(panel->failObject->activeSelf());
    EXPECT_TRUE(input->doLookForInput);
    EXPECT_EQ(posted["LevelShouldResetNotification"], 2);

    NotificationServer::instance().postNotification("ObjectiveDidCompleteNotification");
    EXPECT_TRUE(panel->winObject->activeSelf());
    runFrames(50);
    EXPECT_FALSE(panel->winObject->activeSelf());

    PellowinControl::isSolving = true;
    NotificationServer::instance().postNotification("ObjectiveDidCompleteNotification");
    NotificationServer::instance().postNotification("ObjectiveDidCompleteNotification");
    NotificationServer::instance().postNotification("ObjectiveDidFailNotification");
    EXPECT_TRUE(input->doLookForInput) << "no attempt ends while solving";
    EXPECT_FALSE(panel->winObject->activeSelf());
    EXPECT_TRUE(panel->solveStatus->activeSelf());
    EXPECT_EQ(panel->solves->text(), "2");
    EXPECT_EQ(panel->fails->text(), "1");
    runFrames(60);
    EXPECT_EQ(posted["LevelShouldResetNotification"], 3);
}

TEST_F(PellowinTest, TheSolverFires150SetsOf32AlongTheFanAndCountsTheFlagsReached) {
    LevelController* level = makeLevel();
    BallLauncher* launcher = level->launcher.get();
    int solvedBalls = 0;
    int wrongPayload = 0;
    std::vector<Physics2DBall*> solvers;
    NotificationServer::instance().addObserver(
        createObject("SolveRecorder"), "ObjectiveDidSolveNotification",
        [&](const engine::Value& v) {
            auto* ball = v.is<Physics2DBall*>() ? v.as<Physics2DBall*>() : nullptr;
            if (ball == nullptr || ball->solveSet < 0) ++wrongPayload;
            solvers.push_back(ball);
            ++solvedBalls;
        });
    bool called = false;
    level->solve([&](bool) { called = true; });
    EXPECT_TRUE(PellowinControl::isSolving);
    EXPECT_FALSE(launcher->firstBall->gameObject()->activeSelf());
    ASSERT_EQ(launcher->allBallSets.size(), 1u) << "the first set fires inside the call";
    // The fan: -80 to +75 degrees from straight up, in steps of 5.
    EXPECT_FLOAT_EQ(BallLauncher::solveAngle(0), -80.0f);
    EXPECT_FLOAT_EQ(BallLauncher::solveAngle(31), 75.0f);
    const std::vector<engine::Ref<Physics2DBall>>& first = launcher->allBallSets[0];
    ASSERT_EQ(first.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        const float a = BallLauncher::solveAngle(i) * 0.01745329f;
        const Vector2 v = first[static_cast<std::size_t>(i)]->myRigidBody->velocity();
        EXPECT_NEAR(v.x, -10.0f * std::sin(a), 1e-3f) << i;
        EXPECT_NEAR(v.y, 10.0f * std::cos(a), 1e-3f) << i;
        EXPECT_EQ(first[static_cast<std::size_t>(i)]->solveSet, 0);
    }
    runFrames(60 * 20);
    ASSERT_EQ(launcher->allBallSets.size(), 150u);
    int copies = 0;
    for (std::size_t s = 0; s < launcher->allBallSets.size(); ++s) {
        copies += static_cast<int>(launcher->allBallSets[s].size());
        EXPECT_EQ(launcher->allBallSets[s].back()->solveSet, static_cast<int>(s));
    }
    EXPECT_EQ(copies, 4800);
    EXPECT_EQ(wrongPayload, 0);
    // The flag lies 13 units up and 2.5 to the right of the tee: of each fan the shot at
    // -10 degrees reaches it (x = 2.36 when it is 13 units up, within the flag's 1.9 to
    // 3.1), the one at -15 passes right of it (x = 3.6) and the one at -5 left (x = 1.2).
    EXPECT_EQ(solvedBalls, 150);
    for (std::size_t s = 0; s < launcher->allBallSets.size() && s < solvers.size(); ++s)
        EXPECT_EQ(launcher->allBallSets[s][14].get(), solvers[s]) << "set " << s;
    EXPECT_EQ(posted["ObjectiveDidCompleteNotification"], solvedBalls);
    EXPECT_EQ(posted["ObjectiveDidCompleteNotification"] + posted["ObjectiveDidFailNotification"],
              copies)
        << "every copy ended on the flag or in a kill zone";
    EXPECT_FALSE(called) << "nothing calls the stored completion";
}

TEST_F(PellowinTest, ALevelIndexPastTheEndGivesTheLastLevel) {
    auto* control = createObject("GameControl")->addComponent<PellowinControl>();
    GameObject* a = GameObject::createTemplate("A");
    GameObject* b = GameObject::createTemplate("B");
    control->levels = {engine::Ref<GameObject>(a), engine::Ref<GameObject>(b)};
    EXPECT_EQ(control->levelTemplate(0), a);
    EXPECT_EQ(control->levelTemplate(1), b);
    EXPECT_EQ(control->levelTemplate(7), b);
    EXPECT_EQ(control->initialGamePanel, "StartPanel");
}

}  // namespace
}  // namespace Pellowin
