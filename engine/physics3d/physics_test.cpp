/*
 * Tests the 3D layer through its public interface: scenes are built from boxes and spheres, frames
 * are run, and the callbacks, positions or query results are compared with values worked out by
 * hand. Recorder3D components write the callbacks they receive into a log owned by the test, so
 * order and absence can be checked along with presence. The fixture fixes the step at 1/60 second,
 * which the distances and frame counts below rely on. The plane test at the end of the queries
 * needs no scene and runs without the fixture.
 */
#include "engine/physics3d/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics3d/collider.h"
#include "engine/physics3d/contact.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "testing/engine_fixture.h"

using namespace engine;

namespace {

// Writes each enter and exit to a shared log as "label event other". The log pointer must be set
// before the first callback, since add() uses it unchecked. Stay callbacks are not overridden, so
// a lasting contact adds no lines.
class Recorder3D : public Behaviour, public ContactReceiver {
    ENGINE_COMPONENT(test, Recorder3D)

  public:
    std::vector<std::string>* log = nullptr;
    std::string label;
    std::function<void(Collider*)> onEnter;
    std::vector<Collision> collisions;

    void onTriggerEnter(Collider* o) override {
        // Logged before the hook runs, because the hook may destroy the other object and its name
        // could no longer be read.
        add("triggerEnter", o);
        if (onEnter) onEnter(o);
    }
    void onTriggerExit(Collider* o) override { add("triggerExit", o); }
    void onCollisionEnter(const Collision& c) override {
        add("collisionEnter", c.collider);
        // The whole Collision is copied so that its contact points can be checked after the
        // callback has returned. Its pointers are plain ones and hold only while those objects
        // live.
        collisions.push_back(c);
    }
    void onCollisionExit(const Collision& c) override { add("collisionExit", c.collider); }

  private:
    void add(const char* what, Collider* o) {
        log->push_back(label + " " + what + " " + o->name());
    }
};

class Physics3DTest : public EngineFixture {
  protected:
    // Gravity, the trigger setting and the layer table live in the world instance, not in a scene,
    // so a change made by one test, such as ignoring layers 0 and 7, would reach the next without
    // this reset.
    void SetUp() override {
        Physics::setGravity({0.0f, -9.81f, 0.0f});
        Physics::setQueriesHitTriggers(true);
        for (int a = 0; a < 32; ++a) {
            for (int b = 0; b < 32; ++b) Physics::ignoreLayerCollision(a, b, false);
        }
        EngineFixture::SetUp();
        Time::setFixedDeltaTime(1.0 / 60.0);
    }
    BoxCollider* box(const std::string& name, Vector3 at, Vector3 size, bool trigger) {
        GameObject* o = createObject(name);
        o->transform()->setPosition(at);
        auto* b = o->addComponent<BoxCollider>();
        b->setSize(size);
        b->setIsTrigger(trigger);
        return b;
    }
    // Without the kinematic body the sphere is a bare collider, to which a test can add a moving
    // body of its own. The kinematic one stays where its transform is set, yet lets pairs with it
    // report.
    SphereCollider* sphere(const std::string& name, Vector3 at, float radius, bool kinematicBody) {
        GameObject* o = createObject(name);
        o->transform()->setPosition(at);
        auto* s = o->addComponent<SphereCollider>();
        s->setRadius(radius);
        if (kinematicBody) o->addComponent<Rigidbody>()->setIsKinematic(true);
        return s;
    }
    // Keeps the address of the log, so the caller's vector must outlive every frame run with this
    // recorder.
    Recorder3D* record(GameObject* o, std::vector<std::string>& log, std::string label) {
        auto* r = o->addComponent<Recorder3D>();
        r->log = &log;
        r->label = std::move(label);
        return r;
    }
};

TEST_F(Physics3DTest, TriggersReportEnterAndExitInOrderAndRespectLayersAndTheEnableFlag) {
    std::vector<std::string> log;
    record(box("A", {2, 0, 0}, {1, 1, 1}, true)->gameObject(), log, "A");
    record(box("B", {5, 0, 0}, {1, 1, 1}, true)->gameObject(), log, "B");
    BoxCollider* ignored = box("C", {8, 0, 0}, {1, 1, 1}, true);
    ignored->gameObject()->setLayer(7);
    record(ignored->gameObject(), log, "C");
    Physics::ignoreLayerCollision(0, 7);
    BoxCollider* off = box("D", {11, 0, 0}, {1, 1, 1}, true);
    off->setEnabled(false);
    record(off->gameObject(), log, "D");
    // Two walls without bodies overlap each other but report nothing.
    box("wall1", {0, 5, 0}, {2, 2, 2}, false);
    box("wall2", {0.5f, 5, 0}, {2, 2, 2}, true);
    SphereCollider* mover = sphere("mover", {0, 0, 0}, 0.25f, true);
    // The mover goes from x = 0 to 13.9 in steps of 0.1, past every box in the row. With its
    // radius of 0.25 it touches A for x between 1.25 and 2.75 and B between 4.25 and 5.75. It
    // crosses C and D as well, but C's layer is ignored and D is disabled, so neither may log.
    for (int i = 0; i < 140; ++i) {
        mover->transform()->setPosition(Vector3(i * 0.1f, 0.0f, 0.0f));
        runFrames(1);
    }
    const std::vector<std::string> expected = {"A triggerEnter mover", "A triggerExit mover",
                                               "B triggerEnter mover", "B triggerExit mover"};
    EXPECT_EQ(log, expected);
}

// Neither object moves, so only the enable flag can end or begin the contact. The exit comes from
// a later step, and enabling again must count as a new enter, not as the old contact going on.
TEST_F(Physics3DTest, DisablingAColliderInsideATriggerSendsExitToTheOther) {
    std::vector<std::string> log;
    record(box("zone", {0, 0, 0}, {2, 2, 2}, true)->gameObject(), log, "zone");
    SphereCollider* s = sphere("ball", {0, 0, 0}, 0.5f, true);
    runFrames(2);
    s->setEnabled(false);
    runFrames(2);
    s->setEnabled(true);
    runFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"zone triggerEnter ball", "zone triggerExit ball",
                                             "zone triggerEnter ball"}));
}

// A collider remembers the body on its own object; that body must stay its body only while
// it lives, wherever the object moves, and a copy must belong to its own copy.
TEST_F(Physics3DTest, AColliderKeepsItsOwnBodyWhileItLivesThenTakesTheNearestParentsBody) {
    GameObject* holder = createObject("holder");
    auto* holderBody = holder->addComponent<Rigidbody>();
    holderBody->setIsKinematic(true);
    GameObject* other = createObject("other");
    auto* otherBody = other->addComponent<Rigidbody>();
    otherBody->setIsKinematic(true);
    SphereCollider* part = sphere("part", {0, 0, 0}, 0.5f, true);
    auto* ownBody = part->getComponent<Rigidbody>();
    part->transform()->setParent(holder->transform());
    EXPECT_EQ(part->attachedRigidbody(), ownBody);
    part->transform()->setParent(other->transform());
    EXPECT_EQ(part->attachedRigidbody(), ownBody) << "the own body wins over any parent's";

    // The copy hangs under an object with a body and is made from a collider that already
    // remembers one. Its own new body must win over both, which fails if the remembered pointer is
    // copied along.
    GameObject* copy = instantiate(part->gameObject(), other->transform());
    auto* copied = copy->getComponent<SphereCollider>();
    EXPECT_EQ(copied->attachedRigidbody(), copy->getComponent<Rigidbody>());
    destroyImmediate(copy);

    // The remembered handle no longer resolves once the body is gone, so the lookup must fall back
    // to walking up the parents.
    destroyImmediate(ownBody);
    EXPECT_EQ(part->attachedRigidbody(), otherBody);
    part->transform()->setParent(holder->transform());
    EXPECT_EQ(part->attachedRigidbody(), holderBody) << "a parent's body is not remembered";
    // A body added late is still found, because the parent's body that answered just before was
    // not remembered.
    auto* newBody = part->gameObject()->addComponent<Rigidbody>();
    EXPECT_EQ(part->attachedRigidbody(), newBody);

    // In the step: a trigger of the holder and the part, now one body, meet no more.
    std::vector<std::string> log;
    // Both spheres sit at the origin, and the part has a body apart from the holder's, so they are
    // a valid pair and report an enter.
    auto* zone = holder->addComponent<SphereCollider>();
    zone->setIsTrigger(true);
    record(holder, log, "holder");
    runFrames(2);
    ASSERT_EQ(log, (std::vector<std::string>{"holder triggerEnter part"}));
    // The part now falls to the holder's body. It had only two steps to fall, so the spheres still
    // overlap and the exit can come only from their sharing a body.
    destroyImmediate(newBody);
    runFrames(3);
    EXPECT_NE(std::find(log.begin(), log.end(), "holder triggerExit part"), log.end())
        << "the part became a part of the holder's body";
    EXPECT_EQ(std::count(log.begin(), log.end(), "holder triggerEnter part"), 1);
}

TEST_F(Physics3DTest, SolidPairsReportCollisionsWithAPointAndNormal) {
    std::vector<std::string> log;
    BoxCollider* paddle = box("paddle", {0, 0, 0}, {2, 0.5f, 2}, false);
    Recorder3D* paddleRec = record(paddle->gameObject(), log, "paddle");
    SphereCollider* ballCol = sphere("ball", {0, 1, 0}, 0.25f, false);
    auto* body = ballCol->gameObject()->addComponent<Rigidbody>();
    body->setUseGravity(false);
    body->setVelocity({0, -3, 0});
    Recorder3D* ballRec = record(ballCol->gameObject(), log, "ball");
    // The paddle's top is at y = 0.25 and the ball's underside starts at 0.75. At 3 units per
    // second the gap of 0.5 closes in about 10 steps, well within the limit of 60.
    ASSERT_TRUE(runUntil([&] { return !ballRec->collisions.empty(); }, 60));
    const Collision& c = ballRec->collisions[0];
    EXPECT_EQ(c.collider, paddle);
    ASSERT_EQ(c.contactCount(), 1);
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-4f);  // from the paddle towards the ball
    EXPECT_NEAR(c.contacts[0].point.y, 0.25f, 1e-4f);
    // Incoming minus receiving velocity, seen from the ball: the paddle's 0 minus the ball's -3
    // gives +3.
    EXPECT_NEAR(c.relativeVelocity.y, 3.0f, 1e-4f);
    ASSERT_EQ(paddleRec->collisions.size(), 1u);
    EXPECT_EQ(paddleRec->collisions[0].rigidbody, body);
    // The same contact seen from the paddle has its normal flipped, as it now points from the ball
    // to the paddle.
    EXPECT_NEAR(paddleRec->collisions[0].contacts[0].normal.y, -1.0f, 1e-4f);
    // One second at this speed is 3 units, enough to carry the ball right through a paddle half a
    // unit thick.
    runFrames(60);  // no solver: the ball passes through and the contact ends
    EXPECT_EQ(log.back(), "ball collisionExit paddle");
}

TEST_F(Physics3DTest, BallisticBodiesFallSpinAndTakeImpulsesAtAPoint) {
    GameObject* o = createObject("zombie");
    o->addComponent<BoxCollider>();
    auto* rb = o->addComponent<Rigidbody>();
    rb->setAngularDrag(0.0f);
    rb->setMass(2.0f);
    // An impulse through the centre moves; one above the centre also turns it.
    rb->addForceAtPosition({4, 0, 0}, {0, 1, 0}, ForceMode::Impulse);
    // An impulse of 4 on a mass of 2 adds a speed of 2. The arm (0, 1, 0) crossed with (4, 0, 0)
    // gives (0, 0, -4), which is divided by the inertia for the spin, hence the negative z and the
    // still x axis.
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity().z, -4.0f / rb->inertia(), 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-6f);
    runFrames(60);  // one second
    EXPECT_NEAR(o->transform()->position().x, 2.0f, 1e-3f);
    // The tolerance leaves room for moving in steps: adding speed before each move would give 9.81
    // * 1830 / 3600, about 4.99, where the exact fall is 4.905.
    EXPECT_NEAR(o->transform()->position().y, -0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
    EXPECT_LT(o->transform()->up().x, 0.99f);  // it turned
    // Kinematic bodies stay where their transform puts them.
    rb->setIsKinematic(true);
    // The body was moving and falling when it became kinematic, so a step that still moved it
    // would show as a drift from x = 10.
    o->transform()->setPosition(Vector3(10, 0, 0));
    runFrames(10);
    EXPECT_EQ(o->transform()->position(), Vector3(10, 0, 0));
}

// Bodies leaving and coming back between steps, in any order: each body in the world at
// a step moves exactly once in it, a body out of the world not at all.
TEST_F(Physics3DTest, BodiesThatLeaveAndComeBackBetweenStepsMoveOncePerStepWhileIn) {
    // Speed 1 along x without gravity makes the distance covered a count of the steps a body took
    // part in.
    auto flyer = [this](const std::string& name) {
        GameObject* o = createObject(name);
        o->addComponent<SphereCollider>();
        auto* rb = o->addComponent<Rigidbody>();
        rb->setUseGravity(false);
        rb->setVelocity({1, 0, 0});
        return o;
    };
    std::vector<GameObject*> f;
    for (int i = 0; i < 6; ++i) f.push_back(flyer("f" + std::to_string(i)));
    auto x = [](GameObject* o) { return o->transform()->position().x; };
    runFrames(1);
    // The distance of a single step, used below as the unit instead of a computed 1/60.
    const float one = x(f[0]);
    ASSERT_GT(one, 0.0f);
    f[1]->setActive(false);
    f[3]->setActive(false);
    destroyImmediate(f[4]);
    // The step must not see f[1] twice or miss it. f[5] does the same two times over, while f[3]
    // stays out and f[4] is gone for good.
    f[1]->setActive(true);  // out and in again before the next step
    for (int k = 0; k < 2; ++k) {
        f[5]->setActive(false);
        f[5]->setActive(true);
    }
    GameObject* late = flyer("late");
    runFrames(3);
    // Four steps' distance, taken from f[0], which never left. Those that came back in time must
    // match it, f[3] must still stand at one step, and the late body has had three.
    const float four = x(f[0]);
    EXPECT_GT(four, one);
    for (GameObject* o : {f[1], f[2], f[5]}) EXPECT_FLOAT_EQ(x(o), four) << o->name();
    EXPECT_FLOAT_EQ(x(f[3]), one);
    EXPECT_FLOAT_EQ(x(late), four - one);
    // Bodies whose place in the list moved when the step closed the gaps leave as well.
    f[3]->setActive(true);
    f[0]->setActive(false);
    f[5]->setActive(false);
    destroyImmediate(late);
    runFrames(1);
    EXPECT_FLOAT_EQ(x(f[0]), four);
    EXPECT_FLOAT_EQ(x(f[5]), four);
    // f[3] resumes from where it stopped and gains one step, measured as what f[2] gained in the
    // same frame.
    EXPECT_FLOAT_EQ(x(f[3]), one + (x(f[2]) - four));
    EXPECT_GT(x(f[2]), four);
}

TEST_F(Physics3DTest, OverlapSphereFiltersByMaskNearestFirst) {
    sphere("far", {3, 0, 0}, 0.5f, false);
    box("holding", {0, 0, 0}, {1, 1, 1}, false);
    sphere("near", {0, 2, 0}, 0.5f, false);
    sphere("masked", {0, -1, 0}, 0.5f, false)->gameObject()->setLayer(4);
    std::vector<std::string> names;
    for (Collider* c : Physics::overlapSphere({0, 0, 0}, 3.0f, ~(1u << 4)))
        names.push_back(c->name());
    // The distances run to the surfaces: 0 for the box holding the centre, 2 - 0.5 = 1.5 for near
    // and 3 - 0.5 = 2.5 for far. Since far was made first, creation order would not pass. The
    // masked sphere, at 0.5, would come second if the mask were ignored.
    EXPECT_EQ(names, (std::vector<std::string>{"holding", "near", "far"}));
    EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 3.0f, 1u << 4).size(), 1u);
    // A negative radius is refused outright, even though the centre lies inside a box.
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, -1.0f).empty());
}

TEST_F(Physics3DTest, RaycastsFromACameraAgainstALayer) {
    Screen::setSize(800, 600);
    GameObject* camObject = createObject("camera");
    camObject->transform()->setPosition(Vector3(0, 0, -10));
    auto* cam = camObject->addComponent<Camera>();
    box("target", {0, 0, 0}, {1, 1, 1}, false)->gameObject()->setLayer(8);
    box("blocker", {0, 0, -5}, {1, 1, 1}, false);
    box("side", {3, 0, 0}, {1, 1, 1}, false)->gameObject()->setLayer(8);
    RaycastHit hit;
    // The pixel is the middle of an 800 by 600 screen, so the ray runs straight along z. The
    // blocker stands in front of the target but is not on layer 8, so the mask must see past it;
    // the next cast, with the default mask, must stop at it.
    ASSERT_TRUE(Physics::raycast(*cam, {400, 300}, hit, 100.0f, 1u << 8));
    EXPECT_EQ(hit.collider->name(), "target");
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    ASSERT_TRUE(Physics::raycast(*cam, {400, 300}, hit, 100.0f));
    EXPECT_EQ(hit.collider->name(), "blocker");
    // The target's front face is 9.5 units from the camera, beyond a ray of length 3.
    EXPECT_FALSE(Physics::raycast(*cam, {400, 300}, hit, 3.0f, 1u << 8));
    // A ray starting inside a collider does not hit it.
    ASSERT_TRUE(Physics::raycast(Ray({0, 0, -5}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider->name(), "target");
    // The point to the right of the centre finds the side box.
    const Vector3 sideOnScreen = cam->worldToScreenPoint(Vector3(3, 0, -0.5f));
    // Projects the middle of the side box's front face to the screen and casts back through that
    // pixel, so the two camera conversions must agree.
    ASSERT_TRUE(Physics::raycast(*cam, {sideOnScreen.x, sideOnScreen.y}, hit, 100.0f, 1u << 8));
    EXPECT_EQ(hit.collider->name(), "side");
}

TEST(PlaneTest, RayAgainstPlane) {
    const Plane ground(Vector3::up, Vector3(0, 1, 0));
    struct Case {
        Ray ray;
        bool hits;
        float enter;
    };
    // The plane is y = 1, so a ray straight down from 5 enters at 4. The slanted one drops 2 units
    // at 45 degrees and covers 2 * sqrt(2), which holds only if the direction is brought to length
    // 1.
    const Case cases[] = {
        {Ray({0, 5, 0}, {0, -1, 0}), true, 4.0f},
        {Ray({0, 5, 0}, {0, 1, 0}), false, -4.0f},  // plane behind the origin
        {Ray({0, 5, 0}, {1, 0, 0}), false, 0.0f},   // parallel
        {Ray({0, 3, 0}, {1, -1, 0}), true, 2.0f * std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        // A start value no case expects proves that enter is written on misses as well: -4 behind
        // the origin and 0 when parallel.
        float enter = 123.0f;
        EXPECT_EQ(ground.raycast(c.ray, enter), c.hits);
        EXPECT_NEAR(enter, c.enter, 1e-4f);
    }
    // Three points at z = 2, in an order that gives a normal along +z, so a point at z = 5 lies at
    // +3 and not -3.
    const Plane through(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
    EXPECT_NEAR(through.getDistanceToPoint(Vector3(0, 0, 5)), 3.0f, 1e-5f);
}

TEST_F(Physics3DTest, ACallbackThatDestroysTheOtherKeepsItFromAnyCallback) {
    std::vector<std::string> log;
    BoxCollider* head = box("head", {0, 0, 0}, {1, 1, 1}, true);
    // Destroys the zombie from inside the head's enter callback, while the zombie's own callback
    // for the same contact may still be due. The log must then hold neither that one nor a later
    // exit on the head.
    record(head->gameObject(), log, "head")->onEnter = [](Collider* other) {
        destroyImmediate(other->gameObject());
    };
    SphereCollider* zombie = sphere("zombie", {5, 0, 0}, 0.5f, true);
    record(zombie->gameObject(), log, "zombie");
    runFrames(1);
    zombie->transform()->setPosition(Vector3::zero);
    runFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"head triggerEnter zombie"}));
    // Only the head is left around the origin, so the destroyed collider is gone from queries too.
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 0.1f, ~0u).size() == 1u);
}

}  // namespace
