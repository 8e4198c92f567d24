/*
 * Runs small 3D scenes frame by frame and checks how solid bodies bounce, report contacts, meet
 * triggers, sleep and get copied, then checks that a crowded scene ends bit for bit the same when
 * it is run again. Scenes are mostly put together with box() and ball(), and a Contacts3D on an
 * object records the callbacks that the expectations read afterwards. Gravity, the layer matrix
 * and the fixed step are global, so they are set again before each scene: by the fixture for its
 * tests, and by runBouncingWorld() for the determinism tests, which use no fixture. The expected
 * numbers count one frame as one step of 1/60 s.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/contact.h"
#include "engine/physics3d/physics.h"
#include "engine/physics3d/rigidbody.h"
#include "testing/child_test_process.h"
#include "testing/engine_fixture.h"

using namespace engine;

namespace {

// Records what its object is told. Collisions and triggers go to separate lists, so a test can
// compare either one exactly without the other getting in the way.
class Contacts3D : public Behaviour, public ContactReceiver {
    ENGINE_COMPONENT(test, Contacts3D)

  public:
    std::vector<std::string> log;
    std::vector<std::string> triggers;
    // Copies, so that points, normals and velocities can still be checked frames after the
    // callback returned.
    std::vector<Collision> enters;
    int stays = 0;

    void onCollisionEnter(const Collision& c) override {
        log.push_back("enter " + c.collider->name());
        enters.push_back(c);
    }
    void onCollisionStay(const Collision& c) override {
        // Counts every call, while the log takes a stay only when its last entry differs: an enter
        // and 30 stays on one floor read "enter floor", "stay floor". Stays that alternate between
        // two colliders would each be logged.
        ++stays;
        if (log.empty() || log.back() != "stay " + c.collider->name())
            log.push_back("stay " + c.collider->name());
    }
    void onCollisionExit(const Collision& c) override {
        log.push_back("exit " + c.collider->name());
    }
    void onTriggerEnter(Collider* other) override { triggers.push_back("enter " + other->name()); }
    void onTriggerExit(Collider* other) override { triggers.push_back("exit " + other->name()); }
};

// Undoes what an earlier test left behind, such as zero gravity or the ignored pair (0, 9). The
// loops go over the full 32 by 32 matrix, so each pair is cleared in both orders.
void defaultSettings() {
    Physics::setGravity({0.0f, -9.81f, 0.0f});
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) Physics::ignoreLayerCollision(a, b, false);
    }
}

// Makes a collider without a body, which the solver treats as static. The position is the box's
// middle: a floor at y = -0.5 with height 1 has its top at y = 0, the level the tests measure
// from.
BoxCollider* box(EngineHarness& h, const std::string& name, Vector3 at, Vector3 size,
                 float bounciness = 0.0f) {
    GameObject* o = h.createObject(name);
    o->transform()->setPosition(at);
    auto* b = o->addComponent<BoxCollider>();
    b->setSize(size);
    b->setSharedMaterial({0.6f, bounciness});
    return b;
}

// Makes a solid sphere. The position is its middle, so a ball at rest on a floor whose top is at 0
// sits at y = radius.
Rigidbody* ball(EngineHarness& h, const std::string& name, Vector3 at, float radius,
                float bounciness) {
    GameObject* o = h.createObject(name);
    o->transform()->setPosition(at);
    auto* s = o->addComponent<SphereCollider>();
    // The collider must be there by the first step; a solid body without one is warned about and
    // moves as a ballistic body.
    s->setRadius(radius);
    s->setSharedMaterial({0.6f, bounciness});
    auto* rb = o->addComponent<Rigidbody>();
    rb->setIsSolid(true);
    rb->setAngularDrag(0.0f);
    return rb;
}

class SolidBodyTest : public EngineFixture {
  protected:
    void SetUp() override {
        defaultSettings();
        EngineFixture::SetUp();
        // The speeds, fall times and frame counts in the tests are worked out for this step.
        // Another value would shift them all.
        Time::setFixedDeltaTime(1.0 / 60.0);
    }
    void TearDown() override {
        // A test's sink may hold a reference to a local of the test body, which is gone by now. It
        // is dropped before the base teardown, so that nothing logged there can reach it.
        Console::setSink({});
        EngineFixture::TearDown();
    }
};

// Covers both ways to lack a solid collider: 'bare' has no collider at all, 'ghost' has only a
// trigger.
TEST_F(SolidBodyTest, ASolidBodyWithoutASolidColliderIsRefusedWithOneLineAndFlies) {
    std::vector<std::string> warnings;
    Console::setSink([&](LogType type, std::string_view line) {
        if (type == LogType::Warning) warnings.emplace_back(line);
    });
    box(harness(), "floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* bare = createObject("bare");
    bare->transform()->setPosition(Vector3(-2, 1, 0));
    auto* bareBody = bare->addComponent<Rigidbody>();
    bareBody->setIsSolid(true);
    GameObject* ghost = createObject("ghost");
    ghost->transform()->setPosition(Vector3(2, 1, 0));
    ghost->addComponent<SphereCollider>()->setIsTrigger(true);
    ghost->addComponent<Rigidbody>()->setIsSolid(true);
    // One second of free fall covers about 4.9 units, which takes both from y = 1 to nearly -4,
    // well past the -2 checked below.
    runFrames(60);
    // The whole list is compared, so a warning repeated at each of the 60 steps would fail, not
    // just a missing one.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "[Physics] A solid body needs a solid collider; 'bare' moves as a ballistic body",
                  "[Physics] A solid body needs a solid collider; 'ghost' moves as a ballistic "
                  "body"}));
    // Both fly through the floor as ballistic bodies do.
    EXPECT_LT(bare->transform()->position().y, -2.0f);
    EXPECT_LT(ghost->transform()->position().y, -2.0f);
    // Given a collider, the body joins the solver and lands on the floor.
    bare->transform()->setPosition(Vector3(-2, 1, 0));
    // After a second of falling the body moves down at nearly 10 units per second. Clearing that
    // makes the landing start from rest.
    bareBody->setVelocity(Vector3::zero);
    bare->addComponent<SphereCollider>()->setRadius(0.5f);
    runFrames(120);
    EXPECT_NEAR(bare->transform()->position().y, 0.5f, 0.02f);
    EXPECT_EQ(warnings.size(), 2u);
}

// The highest point of the ball's bottom after its first bounce.
float bounceHeight(EngineHarness& h, Rigidbody* body, float radius) {
    Transform* t = body->transform();
    // The bounce is found by the sign of the vertical velocity: downwards before a frame and
    // upwards after it. Until then no height is taken, or the starting height would count as the
    // peak.
    bool bounced = false;
    float peak = 0.0f;
    // Gives up after 10 seconds. A ball that never bounces yields 0, which fails the caller's
    // check instead of hanging the test.
    for (int i = 0; i < 600; ++i) {
        const float before = body->velocity().y;
        h.runFrames(1);
        if (!bounced) {
            bounced = before < 0.0f && body->velocity().y > 0.0f;
            continue;
        }
        peak = std::max(peak, t->position().y - radius);
        // Stops at the first falling frame, after its height was taken, so later bounces play no
        // part.
        if (body->velocity().y < 0.0f) break;
    }
    return peak;
}

TEST_F(SolidBodyTest, ABallDroppedOnABoxBouncesToTheHeightItsRestitutionGives) {
    // A bounce keeps e² of the drop height (e: the larger bounciness). Stepped at 60 Hz the
    // peak lands within 1.5 cm of it: near the floor the ball moves 4 to 13 cm a step.
    struct Case {
        float drop;
        float ballBounce;
        float floorBounce;
    };
    // The expected peaks are 0.8² · 2 = 1.28, 0.5² · 1 = 0.25 and 0.9² · 3 = 2.43. The last case
    // takes its e from the floor, the others from the ball.
    const Case cases[] = {{2.0f, 0.8f, 0.0f}, {1.0f, 0.5f, 0.3f}, {3.0f, 0.2f, 0.9f}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        box(harness(), "floor", {x, -0.5f, 0}, {2, 1, 2}, c.floorBounce);
        // The radius is added to the drop so that the ball's bottom, not its middle, starts at the
        // drop height.
        Rigidbody* body = ball(harness(), "ball", {x, c.drop + 0.25f, 0}, 0.25f, c.ballBounce);
        const float e = std::max(c.ballBounce, c.floorBounce);
        EXPECT_NEAR(bounceHeight(harness(), body, 0.25f), e * e * c.drop, 0.015f);
        // Earlier balls and floors stay in the world. With floors 2 wide, 10 units between cases
        // keep them apart.
        x += 10.0f;
    }
}

TEST_F(SolidBodyTest, ContactsReportEnterStayAndExitWithPointsAndNormals) {
    BoxCollider* floor = box(harness(), "floor", {0, -0.5f, 0}, {4, 1, 4});
    auto* floorLog = floor->gameObject()->addComponent<Contacts3D>();
    Rigidbody* body = ball(harness(), "ball", {0, 1.0f, 0}, 0.25f, 0.0f);
    auto* ballLog = body->gameObject()->addComponent<Contacts3D>();
    ASSERT_TRUE(runUntil([&] { return !ballLog->enters.empty(); }, 120));
    // Refers into the vector, so it holds only until the ball logs another enter, which may move
    // the elements. The ball lands again further down; do not read it after that.
    const Collision& hit = ballLog->enters.front();
    EXPECT_EQ(hit.collider, floor);
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_GE(hit.contactCount(), 1);
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f);  // from the floor towards the ball
    EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_EQ(hit.contacts[0].thisCollider, body->getComponent<SphereCollider>());
    // The bottom falls 0.75 units, which gives about √(2 · 9.81 · 0.75) = 3.8 units per second.
    // Each receiver gets the other side's velocity minus its own, so the ball sees a positive y
    // and the floor a negative one.
    EXPECT_GT(hit.relativeVelocity.y, 3.0f);  // the floor comes up at the falling ball
    ASSERT_EQ(floorLog->enters.size(), 1u);
    EXPECT_EQ(floorLog->enters[0].rigidbody, body);
    EXPECT_NEAR(floorLog->enters[0].contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_LT(floorLog->enters[0].relativeVelocity.y, -3.0f);

    runFrames(30);  // resting: a stay at every step
    EXPECT_EQ(ballLog->log, (std::vector<std::string>{"enter floor", "stay floor"}));
    // Allows one stay fewer than the 30 frames run.
    EXPECT_GE(ballLog->stays, 29);
    EXPECT_NEAR(body->transform()->position().y, 0.25f, 0.01f);

    // A disabled collider leaves at the next step: the survivor hears its exit.
    body->getComponent<SphereCollider>()->setEnabled(false);
    runFrames(1);
    EXPECT_EQ(floorLog->log.back(), "exit ball");
    body->getComponent<SphereCollider>()->setEnabled(true);
    // The ball is put back exactly at rest height without speed, so contact starts again at once
    // and five frames are enough to get from enter to stay.
    body->transform()->setPosition(Vector3(0, 0.25f, 0));
    body->setVelocity(Vector3::zero);
    runFrames(5);
    EXPECT_EQ(floorLog->log.back(), "stay ball");
    // A destroyed one is never reported again, to either side.
    const std::size_t before = floorLog->log.size();
    // Unlike the disabled collider above, a destroyed one is expected to give the floor no exit
    // either, so the log must not grow at all.
    destroyImmediate(body->gameObject());
    runFrames(3);
    EXPECT_EQ(floorLog->log.size(), before);
}

// Checks that the solver gives a kinematic body the speed at which its transform moves: no
// velocity is ever set on the paddle.
TEST_F(SolidBodyTest, AKinematicPaddleMovingIntoABallSendsItOffOnThePaddlesSide) {
    Physics::setGravity(Vector3::zero);
    GameObject* paddle = createObject("paddle");
    paddle->transform()->setPosition(Vector3(-2, 0, 0));
    paddle->addComponent<BoxCollider>()->setSize({0.5f, 2, 2});
    paddle->getComponent<BoxCollider>()->setSharedMaterial({0.0f, 0.8f});
    paddle->addComponent<Rigidbody>()->setIsKinematic(true);
    auto* paddleLog = paddle->addComponent<Contacts3D>();
    // The ball comes at the paddle at 3 units per second while the paddle moves at 2.
    Rigidbody* body = ball(harness(), "ball", {0, 0, 0}, 0.25f, 0.8f);
    body->getComponent<SphereCollider>()->setSharedMaterial({0.0f, 0.8f});
    body->setVelocity({-3, 0, 0});
    for (int i = 0; i < 90; ++i) {
        // 2/60 of a unit per frame makes 2 units per second. The gap of 1.5 between the faces
        // closes at 5 per second, so they meet after about 0.3 s, or 18 of the 90 frames.
        paddle->transform()->setPosition(paddle->transform()->position() +
                                         Vector3(2.0f / 60.0f, 0, 0));
        runFrames(1);
        // Never inside or behind the paddle.
        ASSERT_GT(body->transform()->position().x, paddle->transform()->position().x + 0.25f);
    }
    // Exactly one enter: the ball leaves at 6 while the paddle follows at 2, so they do not meet
    // again.
    ASSERT_EQ(paddleLog->enters.size(), 1u);
    EXPECT_EQ(paddleLog->enters[0].rigidbody, body);
    // Off the paddle's face at e·(3 + 2) + 2 = 6, as off a wall of infinite mass.
    EXPECT_NEAR(body->velocity().x, 6.0f, 0.3f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 1e-3f);
    EXPECT_EQ(paddle->transform()->position().y, 0.0f);  // not pushed back
}

TEST_F(SolidBodyTest, AFastContinuousBallDoesNotPassThroughAThinWallAt60Hz) {
    Physics::setGravity(Vector3::zero);
    // Per step these are 0.5, 2.5 and 15 units against a wall 0.05 thick, so at each speed the
    // ball could be in front of the wall at one step and behind it at the next.
    const float speeds[] = {30.0f, 150.0f, 900.0f};
    float z = 0.0f;
    for (float speed : speeds) {
        SCOPED_TRACE(speed);
        BoxCollider* wall = box(harness(), "wall", {5, 0, z}, {0.05f, 4, 4}, 1.0f);
        Rigidbody* body = ball(harness(), "ball", {0, 0, z}, 0.25f, 1.0f);
        body->setCollisionDetectionMode(CollisionDetectionMode::Continuous);
        body->setVelocity({speed, 0, 0});
        auto* log = body->gameObject()->addComponent<Contacts3D>();
        // The slowest ball has 4.725 units to go at 0.5 a step and arrives in the tenth frame, so
        // 20 are enough.
        for (int i = 0; i < 20 && log->enters.empty(); ++i) {
            runFrames(1);
            // The middle may come no nearer than the wall's half thickness plus the radius, with
            // 0.01 of slack: x < 4.735. It is checked every frame, so a ball that got through and
            // came back would be caught too.
            ASSERT_LT(body->transform()->position().x, 5.0f - 0.025f - 0.25f + 0.01f);
        }
        ASSERT_EQ(log->enters.size(), 1u);
        EXPECT_EQ(log->enters[0].collider, wall);
        runFrames(1);
        EXPECT_NEAR(body->velocity().x, -speed, speed * 0.01f);  // back at full speed
        destroyImmediate(body->gameObject());
        destroyImmediate(wall->gameObject());
        z += 10.0f;
    }
}

// A fast ball on continuous detection that crosses a thin trigger within one step still
// enters it (and leaves it at the next step); one on discrete detection steps over it, and
// a continuous one passing beside it meets nothing.
TEST_F(SolidBodyTest, AFastContinuousBallMeetsAThinTriggerItCrossesWithinAStep) {
    Physics::setGravity(Vector3::zero);
    struct Case {
        const char* what;
        CollisionDetectionMode mode;
        float offset;  // of the ball's way from the trigger's middle, across it
        std::vector<std::string> triggers;
    };
    // The gate reaches up to y = 2. At an offset of 2.2 the ball's middle passes above it but its
    // lowest point, 1.95, still crosses, so the radius has to count and not just the path of the
    // middle. At 2.5 the lowest point is 2.25 and misses.
    const Case cases[] = {
        {"continuous, through",
         CollisionDetectionMode::Continuous,
         0.0f,
         {"enter gate", "exit gate"}},
        {"continuous, grazing its edge",
         CollisionDetectionMode::Continuous,
         2.2f,
         {"enter gate", "exit gate"}},
        {"continuous, beside it", CollisionDetectionMode::Continuous, 2.5f, {}},
        {"discrete, through", CollisionDetectionMode::Discrete, 0.0f, {}},
    };
    float z = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gate fills x = 5.05 to 5.15. At the ends of its steps the ball is at 0, 10 and 20
        // and never overlaps it, so only a test along the way can find the crossing.
        BoxCollider* gate = box(harness(), "gate", {5.1f, 0, z}, {0.1f, 4, 4});
        gate->setIsTrigger(true);
        Rigidbody* body = ball(harness(), "ball", {0, c.offset, z}, 0.25f, 1.0f);
        body->setUseGravity(false);
        body->setCollisionDetectionMode(c.mode);
        // 600 units a second: 10 a step, from x = 0 to 10 over the gate at 5.1.
        body->setVelocity({600.0f, 0, 0});
        auto* log = body->gameObject()->addComponent<Contacts3D>();
        // Enter in the first step, exit in the second; the third would show a repeated report.
        runFrames(3);
        EXPECT_GT(body->transform()->position().x, 10.0f) << "it flew on";
        EXPECT_EQ(log->triggers, c.triggers);
        destroyImmediate(body->gameObject());
        destroyImmediate(gate->gameObject());
        z += 10.0f;
    }
}

TEST_F(SolidBodyTest, SolidBodiesStayAwakeUnlessAllowedToSleep) {
    box(harness(), "floor", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* awake = ball(harness(), "awake", {-2, 0.25f, 0}, 0.25f, 0.0f);
    Rigidbody* sleepy = ball(harness(), "sleepy", {2, 0.25f, 0}, 0.25f, 0.0f);
    sleepy->setCanSleep(true);
    runFrames(300);
    EXPECT_FALSE(awake->isSleeping());
    EXPECT_TRUE(sleepy->isSleeping());
    // Setting a velocity has to wake the body. Were it still asleep it would not move, and the
    // height check below would fail.
    sleepy->setVelocity({0, 3, 0});
    runFrames(1);
    EXPECT_FALSE(sleepy->isSleeping());
    EXPECT_GT(sleepy->transform()->position().y, 0.25f);
}

TEST_F(SolidBodyTest, IgnoredLayersPassThroughAndCompoundBodiesReportTheirPart) {
    BoxCollider* floor = box(harness(), "floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* ghost = ball(harness(), "ghost", {-3, 1, 0}, 0.25f, 0.0f);
    ghost->gameObject()->setLayer(9);
    // Counts on the floor being on layer 0, as no layer is set for it. The matrix is global, so
    // the pair stays ignored until defaultSettings() runs again.
    Physics::ignoreLayerCollision(0, 9);
    // A dumbbell: one body, two child spheres, the heavier end lower.
    GameObject* bell = createObject("bell");
    bell->transform()->setPosition(Vector3(3, 2, 0));
    // The body sits on the parent, which has no collider itself; the two child spheres make up its
    // shape. They are added before the first frame, so the body is never stepped without them.
    auto* body = bell->addComponent<Rigidbody>();
    body->setIsSolid(true);
    auto* log = bell->addComponent<Contacts3D>();
    GameObject* low = createObject("low", bell);
    low->transform()->setLocalPosition(Vector3(0, -1, 0));
    low->addComponent<SphereCollider>()->setRadius(0.3f);
    GameObject* high = createObject("high", bell);
    high->transform()->setLocalPosition(Vector3(0, 1, 0));
    high->addComponent<SphereCollider>()->setRadius(0.3f);
    ASSERT_TRUE(runUntil([&] { return !log->enters.empty(); }, 120));
    EXPECT_EQ(log->enters[0].collider, floor);
    EXPECT_EQ(log->enters[0].contacts[0].otherCollider, floor);
    // The contact must name the child sphere that touched, although the callback arrives on the
    // parent that holds the body.
    EXPECT_EQ(log->enters[0].contacts[0].thisCollider, low->getComponent<SphereCollider>());
    runFrames(60);
    EXPECT_LT(ghost->transform()->position().y, -2.0f);
    EXPECT_NEAR(low->transform()->position().y, 0.3f, 0.05f);  // resting on its low end
}

TEST_F(SolidBodyTest, WhileTheSolverRunsTriggersBallisticAndKinematicPairsReportAsBefore) {
    Physics::setGravity(Vector3::zero);
    // A solid ball rolls through a trigger region and then through a ballistic body.
    GameObject* region = createObject("region");
    region->transform()->setPosition(Vector3(2, 0, 0));
    region->addComponent<BoxCollider>()->setIsTrigger(true);
    auto* regionLog = region->addComponent<Contacts3D>();
    GameObject* ghost = createObject("ghost");
    ghost->transform()->setPosition(Vector3(5, 0, 0));
    ghost->addComponent<SphereCollider>()->setRadius(0.5f);
    ghost->addComponent<Rigidbody>()->setUseGravity(false);  // ballistic
    Rigidbody* body = ball(harness(), "ball", {0, 0, 0}, 0.25f, 0.0f);
    // At 3 units per second for 150 frames the ball gets to x = 7.5, past the region at 2 and the
    // ballistic body at 5, so both the enters and the exits fall within the run.
    body->setVelocity({3, 0, 0});
    auto* ballLog = body->gameObject()->addComponent<Contacts3D>();
    // A kinematic paddle slides into a static wall, away from the ball.
    BoxCollider* wall = box(harness(), "wall", {0, 10, 0}, {1, 1, 1});
    GameObject* paddle = createObject("paddle");
    paddle->transform()->setPosition(Vector3(-3, 10, 0));
    paddle->addComponent<BoxCollider>();
    paddle->addComponent<Rigidbody>()->setIsKinematic(true);
    auto* paddleLog = paddle->addComponent<Contacts3D>();
    for (int i = 0; i < 150; ++i) {
        // Ends at x = -0.02, deep inside the wall at 0. Nothing stops a kinematic body there, but
        // the pair must still be reported, and just once.
        paddle->transform()->setPosition(Vector3(-3.0f + i * 0.02f, 10, 0));
        runFrames(1);
    }
    EXPECT_EQ(regionLog->triggers, (std::vector<std::string>{"enter ball", "exit ball"}));
    EXPECT_EQ(ballLog->triggers, (std::vector<std::string>{"enter region", "exit region"}));
    // The ballistic body is reported but neither pushes nor is pushed.
    ASSERT_FALSE(ballLog->enters.empty());
    EXPECT_EQ(ballLog->enters[0].collider->name(), "ghost");
    EXPECT_NEAR(body->velocity().x, 3.0f, 1e-4f);
    EXPECT_EQ(ghost->transform()->position(), Vector3(5, 0, 0));
    EXPECT_EQ(ballLog->log.back(), "exit ghost");
    ASSERT_EQ(paddleLog->enters.size(), 1u);
    EXPECT_EQ(paddleLog->enters[0].collider, wall);
    EXPECT_EQ(paddleLog->log.front(), "enter wall");
}

TEST_F(SolidBodyTest, ACopyOfALiveBodyJoinsTheWorldOnItsOwn) {
    box(harness(), "floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* solid = ball(harness(), "solid", {0, 2, 0}, 0.25f, 0.0f);
    Rigidbody* ballistic = ball(harness(), "ballistic", {-3, 2, 0}, 0.25f, 0.0f);
    ballistic->setIsSolid(false);
    // Lets the originals take part in a few steps first, so that live bodies are copied and not
    // ones that have yet to join the world.
    runFrames(5);
    GameObject* solidCopy =
        instantiate(solid->gameObject(), Vector3(3, 2, 0), Quaternion::identity);
    GameObject* ballisticCopy =
        instantiate(ballistic->gameObject(), Vector3(-6, 2, 0), Quaternion::identity);
    ASSERT_TRUE(solidCopy->getComponent<Rigidbody>()->isSolid());
    runFrames(120);
    // The solid ones land on the floor, each where it fell; the ballistic ones fall through.
    EXPECT_NEAR(solidCopy->transform()->position().y, 0.25f, 0.01f);
    // The original lands at x = 0, so a copy that shared its place in the solver would not stay at
    // 3.
    EXPECT_NEAR(solidCopy->transform()->position().x, 3.0f, 0.01f);
    EXPECT_NEAR(solid->transform()->position().y, 0.25f, 0.01f);
    EXPECT_LT(ballisticCopy->transform()->position().y, -5.0f);
    EXPECT_LT(ballistic->transform()->position().y, -5.0f);
}

// ---- determinism ----

std::uint64_t runBouncingWorld() {
    // Starts from the same settings, step and seed on each call, with a harness of its own, so
    // that nothing from a previous run can change the result.
    defaultSettings();
    EngineHarness h;
    Time::setFixedDeltaTime(1.0 / 60.0);
    Random::seed(91);
    box(h, "floor", {0, -0.5f, 0}, {10, 1, 10}, 0.3f);
    box(h, "left", {-5.5f, 5, 0}, {1, 10, 10});
    box(h, "right", {5.5f, 5, 0}, {1, 10, 10});
    GameObject* paddle = h.createObject("paddle");
    paddle->addComponent<BoxCollider>()->setSize({3, 0.3f, 3});
    paddle->addComponent<Rigidbody>()->setIsKinematic(true);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 40; ++i) {
        // C++ does not fix the order in which these arguments are evaluated, so which draw becomes
        // x, y or z is up to the compiler. Compare the hash between runs of one build, not with a
        // stored number.
        const Vector3 at(Random::range(-4.0f, 4.0f), Random::range(1.0f, 9.0f),
                         Random::range(-4.0f, 4.0f));
        Rigidbody* rb = ball(h, "ball" + std::to_string(i), at, Random::range(0.2f, 0.5f),
                             Random::range(0.0f, 0.9f));
        // Every third ball, 14 of the 40, is continuous, so both detection modes run and collide
        // in the same world.
        if (i % 3 == 0) rb->setCollisionDetectionMode(CollisionDetectionMode::Continuous);
        rb->setVelocity({Random::range(-5.0f, 5.0f), 0, Random::range(-5.0f, 5.0f)});
        bodies.push_back(rb);
    }
    std::uint64_t hash = 1469598103934665603ull;
    // Xors in one byte and then multiplies, as FNV-1a does, so the order of the values counts too.
    // It works on the raw bits: a difference in the last bit of a float, or 0 against -0, shows
    // up.
    auto mix = [&](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k) hash = (hash ^ ((bits >> (8 * k)) & 0xFF)) * 1099511628211ull;
    };
    for (int i = 0; i < 600; ++i) {
        // Sweeps 3 units to either side through the balls, so kinematic pushes are part of what
        // has to repeat.
        paddle->transform()->setPosition(Vector3(std::sin(i * 0.05f) * 3.0f, 0.5f, 0));
        h.runFrames(1);
    }
    // Only the state after the last frame is hashed, in the order of creation. The bodies belong
    // to the harness, so they are read before it goes out of scope.
    for (Rigidbody* rb : bodies) {
        const Vector3 p = rb->transform()->position();
        const Quaternion q = rb->transform()->rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, rb->velocity().x, rb->velocity().y,
                        rb->velocity().z, rb->angularVelocity().x})
            mix(f);
    }
    return hash;
}

// Catches state that survives a run, such as a static cache or a counter that the second world
// would start from.
TEST(SolidBodyDeterminism, SameHashTwiceInOneProcess) {
    const std::uint64_t first = runBouncingWorld();
    EXPECT_EQ(runBouncingWorld(), first);
}

// Run by the test below in a child process; writes its hash where the parent asks.
TEST(SolidBodyDeterminism, HashForParentProcess) {
    const std::uint64_t hash = runBouncingWorld();
    EXPECT_NE(hash, 0u);
    // Without the variable, as in a normal run of the whole suite, no file is written. The
    // temporary stream closes at the end of the statement, so the decimal text is complete before
    // the process ends.
    if (const char* out = std::getenv("SOLID3D_HASH_FILE")) std::ofstream(out) << hash;
}

// A second process has its own memory layout, so results that hang on addresses, such as an order
// by pointer, can differ here even when two runs in one process agree.
TEST(SolidBodyDeterminism, SameHashInAnotherProcess) {
    const std::uint64_t mine = runBouncingWorld();
    EXPECT_EQ(
        runTestInChildProcess("SolidBodyDeterminism.HashForParentProcess", "SOLID3D_HASH_FILE"),
        std::to_string(mine));
}

}  // namespace
