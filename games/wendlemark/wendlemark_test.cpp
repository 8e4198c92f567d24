/*
 * Checks the ball and paddle components on small hand-built scenes, without the game's own scene.
 * Each test creates its objects, runs one frame so that start has placed the ball, and only then
 * sets velocities or posts the boot notification; a velocity set earlier would be wiped by the
 * reset in start. Paddle hits are counted through the line the ball logs, which the fixture's
 * recorder collects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/math/vector3.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/events/notification_server.h"
#include "games/wendlemark/wendlemark_components.h"
#include "testing/engine_fixture.h"

namespace Wendlemark {
namespace {

using engine::GameObject;
using engine::Vector3;

// Gives each test a fixed screen size, a fresh log recorder and builders for the ball and the
// paddles. The pixel positions in the tests depend on the 540 by 960 screen set here.
class WendlemarkTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Screen::setSize(540, 960);
        log = std::make_unique<FrameLogRecorder>();
    }
    void TearDown() override {
        // The recorder and the input and screen settings go before the base fixture is torn down,
        // the reverse of the order they were set up in.
        log.reset();
        engine::Input::reset();
        engine::Screen::reset();
        EngineFixture::TearDown();
    }

    // The ball as the scene makes it: solid, no gravity, elastic, tagged.
    BallMover* makeBall(Vector3 at = Vector3::zero) {
        // The position passed in lasts only until the first frame, when start moves the ball to
        // its startPos. With no gravity and no drag, the speed changes only through contacts and
        // the ball's own component.
        GameObject* ball = createObject("Ball");
        ball->setTag(kBallTag);
        ball->transform()->setPosition(at);
        auto* collider = ball->addComponent<engine::SphereCollider>();
        collider->setRadius(0.25f);
        collider->setSharedMaterial({0.0f, 1.0f});
        auto* body = ball->addComponent<engine::Rigidbody>();
        body->setIsSolid(true);
        body->setUseGravity(false);
        body->setDrag(0.0f);
        return ball->addComponent<BallMover>();
    }
    template <class Mover>
    GameObject* makePaddle(const char* name, Vector3 at, Vector3 size) {
        GameObject* p = createObject(name);
        p->transform()->setPosition(at);
        auto* collider = p->addComponent<engine::BoxCollider>();
        collider->setSize(size);
        collider->setSharedMaterial({0.0f, 1.0f});
        // A kinematic body is not pushed by the ball, so the paddle stays where its mover puts it.
        p->addComponent<engine::Rigidbody>()->setIsKinematic(true);
        p->addComponent<Mover>();
        return p;
    }
    engine::Rigidbody* bodyOf(BallMover* ball) {
        // Looked up on the object instead of through myRigidBody, so it also works before the
        // ball's first reset.
        return ball->gameObject()->getComponent<engine::Rigidbody>();
    }

    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(WendlemarkTest, TheLaunchGoesDownToDownAndRightAtThreeUnitsASecond) {
    struct Case {
        float u;
        float degrees;
    };
    // The angle is -90 + 45u degrees, so u = 0.999 gives -90 + 44.955 = -45.045, just short of the
    // open end of the range.
    for (const Case& c : {Case{0.0f, -90.0f}, Case{0.5f, -67.5f}, Case{0.999f, -45.045f}}) {
        const Vector3 d = BallMover::launchDirection(c.u);
        const float a = c.degrees * 0.01745329f;
        EXPECT_NEAR(d.x, std::cos(a), 1e-4f) << c.u;
        EXPECT_NEAR(d.y, std::sin(a), 1e-4f) << c.u;
        EXPECT_EQ(d.z, 0.0f);
    }
    // Built away from the middle, so that the position check below shows the reset in start has
    // moved it.
    BallMover* ball = makeBall(Vector3(2.0f, 1.0f, 0.0f));
    runFrames(1);
    EXPECT_EQ(ball->transform()->position(), Vector3::zero) << "reset at start";
    EXPECT_EQ(ball->speed, 2.0f) << "the initial speed";
    EXPECT_EQ(bodyOf(ball)->collisionDetectionMode(), engine::CollisionDetectionMode::Continuous);
    // Takes the place of a real scene boot. The observer is added in start, so the frame above has
    // to run first; the velocity is read with no further frame, as the launch happens during the
    // post.
    NotificationServer::instance().postNotification("SceneBootDidCompleteNotification");
    const Vector3 v = bodyOf(ball)->velocity();
    EXPECT_NEAR(v.magnitude(), 3.0f, 1e-5f);
    // The flattest launch is 45 degrees below the horizontal, where y is -3 * 0.7071 = -2.1213;
    // steeper ones are lower still.
    EXPECT_LE(v.y, -2.12f);
    EXPECT_GE(v.x, 0.0f);
}

TEST_F(WendlemarkTest, EachPaddleHitMakesTheBallTenPercentFasterAndARestingBallStaysAtRest) {
    BallMover* ball = makeBall();
    runFrames(1);
    // A 3-4-5 triangle: the speed is 5, two hits make it 5 * 1.1 * 1.1 = 6.05, and x stays 3/5 of
    // it.
    bodyOf(ball)->setVelocity(Vector3(3.0f, -4.0f, 0.0f));
    ball->gameObject()->sendMessage("PaddleHit");
    ball->gameObject()->sendMessage("PaddleHit");
    const Vector3 v = bodyOf(ball)->velocity();
    EXPECT_NEAR(v.magnitude(), 5.0f * 1.21f, 1e-4f);
    EXPECT_NEAR(v.x / v.magnitude(), 0.6f, 1e-5f) << "the direction is kept";
    EXPECT_NEAR(ball->speed, 6.05f, 1e-4f);
    EXPECT_EQ(log->count("Paddel Was Hit"), 2);

    bodyOf(ball)->setVelocity(Vector3::zero);
    ball->PaddleHit();
    const Vector3 still = bodyOf(ball)->velocity();
    EXPECT_FALSE(std::isnan(still.x) || std::isnan(still.y) || std::isnan(still.z));
    EXPECT_EQ(still, Vector3::zero);
    // The field takes the computed zero before PaddleHit returns early, so it no longer holds
    // 6.05.
    EXPECT_EQ(ball->speed, 0.0f);
}

TEST_F(WendlemarkTest, TheAutomaticPaddlesMirrorAndMapTheBallsX) {
    struct Case {
        float x;
        bool left;
        float y;
    };
    // The cases at x = 6 and -10 show that the mapping runs on past the arena's edge, and the left
    // side has the opposite sign.
    for (const Case& c :
         {Case{3.0f, true, -5.0f}, Case{-3.0f, true, 5.0f}, Case{6.0f, true, -10.0f},
          Case{3.0f, false, 5.0f}, Case{0.0f, false, 0.0f}, Case{1.5f, false, 2.5f}})
        EXPECT_FLOAT_EQ(PaddleMoverAutoSides::sideY(c.x, c.left), c.y) << c.x << " " << c.left;

    GameObject* target = createObject("Target");
    // The y and z of the target differ from the paddles' own, so copying more than x would show.
    // An x of 1.2 gives -1.2 for the top paddle and -(1.2 * 5 / 3) = -2 for the left one.
    target->transform()->setPosition(Vector3(1.2f, 7.0f, 3.0f));
    GameObject* top =
        makePaddle<PaddleMoverAuto>("Top", Vector3(0.0f, 4.6f, 0.5f), Vector3(1.6f, 0.3f, 1.0f));
    top->getComponent<PaddleMoverAuto>()->target = target->transform();
    GameObject* left = makePaddle<PaddleMoverAutoSides>("Left", Vector3(-3.0f, 0.0f, 0.5f),
                                                        Vector3(0.3f, 1.6f, 1.0f));
    left->getComponent<PaddleMoverAutoSides>()->target = target->transform();
    left->getComponent<PaddleMoverAutoSides>()->leftSide = true;
    runFrames(2);
    EXPECT_EQ(top->transform()->position(), Vector3(-1.2f, 4.6f, 0.5f));
    EXPECT_EQ(left->transform()->position(), Vector3(-3.0f, -2.0f, 0.5f));
}

// The pointer through the input queue: the player's paddle goes halfway to it each frame.
TEST_F(WendlemarkTest, ThePlayersPaddleMovesHalfwayToThePointerEachFrame) {
    GameObject* cameraObject = createObject("Camera");
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    // An orthographic size of 10 is half the height, so 960 pixels cover 20 units.
    camera->setOrthographicSize(10.0f);
    GameObject* paddle =
        makePaddle<PaddleMover>("Player", Vector3(0.0f, -4.6f, 0.0f), Vector3(1.6f, 0.3f, 1.0f));
    paddle->getComponent<PaddleMover>()->targetCamera = camera;
    // 48 pixels a unit from the screen's middle: x = 4 units is pixel 462.
    engine::Input::queueEvent(engine::InputEvent::mouseMove(engine::Vector2(462.0f, 900.0f)));
    runFrames(1);
    // Half of the way from 0 to 4; the second frame covers half of the remaining 2 and reaches 3.
    EXPECT_NEAR(paddle->transform()->position().x, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(paddle->transform()->position().y, -4.6f) << "its own height";
    runFrames(1);
    EXPECT_NEAR(paddle->transform()->position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(paddle->transform()->position().z, 0.0f, 1e-4f);

    GameObject* marker = createObject("Marker");
    auto* align = marker->addComponent<AlignToScreen>();
    align->targetCamera = camera;
    align->x = 0.75f;
    align->y = 0.1f;
    runFrames(1);
    // 0.75 * 540 = 405 pixels, which is 135 right of the middle, and 135 / 48 = 2.8125. In height,
    // 0.1 * 960 = 96 is 384 below the middle, and 384 / 48 = 8.
    EXPECT_NEAR(marker->transform()->position().x, 2.8125f, 1e-4f);
    EXPECT_NEAR(marker->transform()->position().y, -8.0f, 1e-4f);
    EXPECT_NEAR(marker->transform()->position().z, 0.0f, 1e-4f);
}

// However fast the ball, it bounces off the paddle in its way, faster by a tenth, and only
// a collider tagged as the ball is told of a hit.
TEST_F(WendlemarkTest, AFastBallBouncesOffAThinPaddleAndOnlyTheBallHearsOfIt) {
    for (float speed : {3.0f, 600.0f}) {
        SCOPED_TRACE(speed);
        log->clear();
        BallMover* ball = makeBall();
        // No target is assigned, so the mover's update returns early and the paddle holds still.
        GameObject* paddle = makePaddle<PaddleMoverAuto>("Paddle", Vector3(0.0f, -4.0f, 0.0f),
                                                         Vector3(1.6f, 0.3f, 1.0f));
        runFrames(1);
        bodyOf(ball)->setVelocity(Vector3(0.0f, -speed, 0.0f));
        // The ball needs about 1.2 seconds to reach the paddle at 3 units a second, but only some
        // 6 milliseconds at 600, hence the different frame counts.
        runFrames(speed > 100.0f ? 4 : 120);
        const Vector3 v = bodyOf(ball)->velocity();
        EXPECT_GT(v.y, 0.0f) << "bounced";
        EXPECT_GT(ball->transform()->position().y, -4.0f) << "never passed the paddle";
        EXPECT_EQ(log->count("Paddel Was Hit"), 1);
        // The tolerance grows with the speed: 3.3 within 0.06 for the slow ball, 660 within 12 for
        // the fast one.
        EXPECT_NEAR(v.magnitude(), speed * 1.1f, speed * 0.02f);
        // Both objects leave the scene, so the next pass cannot collide with them.
        ball->gameObject()->setActive(false);
        paddle->setActive(false);
    }
    // An untagged object bouncing off a paddle sends nothing.
    log->clear();
    BallMover* other = makeBall();
    // Still a full ball with a BallMover that could answer the message; only the tag differs, and
    // that is what the paddle checks.
    other->gameObject()->setTag("Untagged");
    makePaddle<PaddleMoverAuto>("Paddle", Vector3(0.0f, -2.0f, 0.0f), Vector3(1.6f, 0.3f, 1.0f));
    runFrames(1);
    bodyOf(other)->setVelocity(Vector3(0.0f, -5.0f, 0.0f));
    runFrames(60);
    EXPECT_GT(bodyOf(other)->velocity().y, 0.0f);
    EXPECT_EQ(log->count("Paddel Was Hit"), 0);
}

// However fast the ball comes, a reset region it reaches sends it back to the middle and
// launches it again at once, at the base speed (continuous detection meets a trigger the
// ball crosses within a step); a trigger without the tag does nothing.
TEST_F(WendlemarkTest, AResetRegionSendsTheBallBackAndLaunchesItAgainAtOnce) {
    for (float speed : {9.0f, 600.0f}) {
        SCOPED_TRACE(speed);
        BallMover* ball = makeBall();
        GameObject* region = createObject("ResetBottom");
        region->setTag(kResetTag);
        region->transform()->setPosition(Vector3(0.0f, -6.0f, 0.0f));
        auto* trigger = region->addComponent<engine::BoxCollider>();
        trigger->setSize(Vector3(20.0f, 0.5f, 4.0f));
        trigger->setIsTrigger(true);
        GameObject* plain = createObject("JustATrigger");
        // Lies between the start and the reset region, so the ball crosses it first on its way
        // down.
        plain->transform()->setPosition(Vector3(0.0f, -2.0f, 0.0f));
        auto* plainTrigger = plain->addComponent<engine::BoxCollider>();
        plainTrigger->setSize(Vector3(20.0f, 0.5f, 4.0f));
        plainTrigger->setIsTrigger(true);
        runFrames(1);
        // A value that neither a launch nor a reset produces, so finding 2 at the end shows that
        // Reset ran.
        ball->speed = 7.0f;
        bodyOf(ball)->setVelocity(Vector3(0.0f, -speed, 0.0f));
        bool relaunched = false;
        for (int f = 0; f < 60 && !relaunched; ++f) {
            runFrames(1);
            // Neither test speed is 3, so this speed marks the relaunch. The loop stops at the
            // first frame that shows it, while the ball is still close to the middle.
            relaunched = std::abs(bodyOf(ball)->velocity().magnitude() - 3.0f) < 1e-3f;
        }
        ASSERT_TRUE(relaunched) << "launched again at the base speed";
        EXPECT_LT(ball->transform()->position().magnitude(), 0.2f) << "from the middle";
        EXPECT_LT(bodyOf(ball)->velocity().y, 0.0f) << "down";
        EXPECT_GE(bodyOf(ball)->velocity().x, 0.0f) << "and to the right";
        EXPECT_EQ(ball->speed, 2.0f);
        ball->gameObject()->setActive(false);
        region->setActive(false);
        plain->setActive(false);
    }
}

}  // namespace
}  // namespace Wendlemark
