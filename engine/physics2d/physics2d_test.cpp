/*
 * Runs small scenes through the engine's frame loop and checks what the 2D physics does to bodies,
 * callbacks, queries and joints. Most tests build objects with the fixture's helpers, run a number
 * of frames and compare positions or the lines that Recorder components wrote to a shared log. The
 * expected numbers follow from the sizes, speeds and step length set in each test. The last group
 * builds its own harness, steps a crowded world directly and compares hashes of the final state,
 * within one process and across two.
 */
#include "engine/physics2d/physics2d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/contact2d.h"
#include "engine/physics2d/hinge_joint2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "testing/child_test_process.h"
#include "testing/engine_fixture.h"

using namespace engine;

namespace {

// Records every contact callback of its object as "<label> <callback> <other>".
class Recorder : public Behaviour, public ContactReceiver2D {
    ENGINE_COMPONENT(test, Recorder)

  public:
    // Not owned; while it is null, callbacks are still handled but not logged.
    std::vector<std::string>* log = nullptr;
    std::string label;
    // Called from inside the enter callbacks, so a test can destroy or deactivate objects while
    // callbacks are still being delivered.
    std::function<void(Recorder&, Collider2D*)> onEnter;
    // Copies, kept for checks after the frame. The pointers in them do not keep the objects alive.
    std::vector<Collision2D> enters;

    void onCollisionEnter2D(const Collision2D& c) override {
        add("collisionEnter", c.collider);
        enters.push_back(c);
        // Must stay last: onEnter may destroy the other object, and add() reads that object's
        // name.
        if (onEnter) onEnter(*this, c.collider);
    }
    void onCollisionStay2D(const Collision2D& c) override { add("collisionStay", c.collider); }
    void onCollisionExit2D(const Collision2D& c) override { add("collisionExit", c.collider); }
    void onTriggerEnter2D(Collider2D* o) override {
        add("triggerEnter", o);
        if (onEnter) onEnter(*this, o);
    }
    void onTriggerStay2D(Collider2D* o) override { add("triggerStay", o); }
    void onTriggerExit2D(Collider2D* o) override { add("triggerExit", o); }

  private:
    void add(const char* what, Collider2D* other) {
        if (log != nullptr) log->push_back(label + " " + what + " " + other->name());
    }
};

// Settings are process-wide: every test starts from the defaults, also when the whole
// binary runs in one process.
void defaultSettings() {
    // The tests' expected fall times and speeds rely on this gravity where they do not set their
    // own.
    Physics2D::setGravity({0.0f, -9.81f});
    Physics2D::setVelocityIterations(8);
    Physics2D::setPositionIterations(3);
    Physics2D::setQueriesHitTriggers(true);
    Physics2D::setQueriesStartInColliders(true);
    // Undoes pairs that an earlier test ignored, such as layers 0 and 9 in the trigger test.
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) Physics2D::ignoreLayerCollision(a, b, false);
    }
}

class Physics2DTest : public EngineFixture {
  protected:
    void SetUp() override {
        defaultSettings();
        EngineFixture::SetUp();
        // With frame and fixed step equal, 60 frames make one simulated second, which the frame
        // counts and expected values below are built on.
        Time::setFixedDeltaTime(1.0 / 60.0);
        harness().setStep(1.0 / 60.0);
    }

    // A circle with a body. The position is its centre, so a ball of radius 0.5 at y = 1.5 has its
    // lowest point at y = 1.
    Rigidbody2D* ball(const std::string& name, Vector2 at, float radius = 0.5f,
                      float bounciness = 0.0f) {
        GameObject* o = createObject(name);
        o->transform()->setPosition(Vector3(at.x, at.y, 0.0f));
        auto* c = o->addComponent<CircleCollider2D>();
        c->setRadius(radius);
        c->setSharedMaterial({0.4f, bounciness});
        return o->addComponent<Rigidbody2D>();
    }
    // A box without a body, so it stays where its transform puts it. The position is the centre:
    // size 1 at x = 3 spans 2.5 to 3.5.
    BoxCollider2D* box(const std::string& name, Vector2 at, Vector2 size, bool trigger = false) {
        GameObject* o = createObject(name);
        o->transform()->setPosition(Vector3(at.x, at.y, 0.0f));
        auto* b = o->addComponent<BoxCollider2D>();
        b->setSize(size);
        b->setIsTrigger(trigger);
        return b;
    }
    // The recorder keeps the address of the log, so the log must outlive the last frame run with
    // that recorder.
    Recorder* record(GameObject* o, std::vector<std::string>& log, std::string label) {
        auto* r = o->addComponent<Recorder>();
        r->log = &log;
        r->label = std::move(label);
        return r;
    }
};

// Matches anywhere in the line, including labels and object names, so these must not contain the
// word being filtered out.
std::vector<std::string> without(const std::vector<std::string>& log, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& l : log) {
        if (l.find(part) == std::string::npos) out.push_back(l);
    }
    return out;
}

TEST_F(Physics2DTest, BounceHeightFollowsRestitution) {
    // A ball dropped from 5 units rises again to about e² × 5.
    for (float e : {0.0f, 0.5f, 0.8f}) {
        SCOPED_TRACE(e);
        // A finer step than the fixture's, to place the moment of impact and the peak more
        // closely.
        harness().setStep(1.0 / 240.0);
        Time::setFixedDeltaTime(1.0 / 240.0);
        // The top face lies at y = 0. The ball starts with its lowest point at y = 5, which makes
        // the drop height 5.
        box("ground", {0.0f, -0.5f}, {20.0f, 1.0f});
        Rigidbody2D* b = ball("ball", {0.0f, 5.5f}, 0.5f, e);
        bool bounced = false;
        float peak = 0.0f;
        // Four seconds at most. The fall takes about 1 second and the highest rebound rises for
        // about 0.8, so the loop normally ends at the break just after the peak.
        for (int i = 0; i < 240 * 4; ++i) {
            runFrames(1);
            const float vy = b->velocity().y;
            if (!bounced && vy > 0.0f) bounced = true;
            if (bounced) {
                // Takes off the radius to get the height of the ball's lowest point. If the ball
                // does not rise at all, peak stays 0, which is what e = 0 expects.
                peak = std::max(peak, b->position().y - 0.5f);
                if (vy < 0.0f) break;
            }
        }
        // Impact speed is scaled by e, and height goes with the square of speed. For e = 0.5 that
        // is 1.25, with a tolerance of 0.05 + 0.075 = 0.125.
        EXPECT_NEAR(peak, e * e * 5.0f, 0.05f + 0.06f * e * e * 5.0f);
        destroyImmediate(b->gameObject());
        // Clears the ground too, or the next restitution would be tested with two of them.
        for (auto* c : findObjectsOfType<BoxCollider2D>()) destroyImmediate(c->gameObject());
    }
}

TEST_F(Physics2DTest, CollisionCarriesPointsNormalsOtherAndRelativeVelocity) {
    std::vector<std::string> log;
    BoxCollider2D* ground = box("ground", {0.0f, -0.5f}, {20.0f, 1.0f});
    Rigidbody2D* b = ball("ball", {0.0f, 1.5f});
    Recorder* ballRec = record(b->gameObject(), log, "ball");
    Recorder* groundRec = record(ground->gameObject(), log, "ground");
    // The ball's lowest point is 1 unit above the ground, a fall of about 0.45 seconds or 27
    // frames, well within 120.
    ASSERT_TRUE(runUntil([&] { return !ballRec->enters.empty(); }, 120));
    const Collision2D& c = ballRec->enters.front();
    EXPECT_EQ(c.collider, ground);
    EXPECT_EQ(c.gameObject, ground->gameObject());
    // The ground has no body, so the incoming side's rigidbody is null.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.otherRigidbody, b);
    ASSERT_GE(c.contactCount(), 1);
    EXPECT_NEAR(c.getContact(0).normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(c.getContact(0).normal.y, 1.0f, 1e-4f);  // from the ground towards the ball
    EXPECT_NEAR(c.getContact(0).point.y, 0.0f, 0.05f);
    // After falling 1 unit the ball moves at about -4.4. Relative velocity is incoming minus
    // receiving, 0 - (-4.4), hence positive for the ball and negative for the ground.
    EXPECT_GT(c.relativeVelocity.y, 3.0f);  // the ground rushes up at the falling ball
    ASSERT_EQ(groundRec->enters.size(), 1u);
    EXPECT_NEAR(groundRec->enters[0].getContact(0).normal.y, -1.0f, 1e-4f);
    EXPECT_LT(groundRec->enters[0].relativeVelocity.y, -3.0f);
    runFrames(3);
    EXPECT_EQ(log.back().find("collisionStay") != std::string::npos, true);
    // Lifting the ball away ends the contact on both sides.
    b->transform()->setPosition(Vector3(0.0f, 5.0f, 0.0f));
    runFrames(2);
    auto exits = std::count_if(log.begin(), log.end(), [](auto& l) {
        return l.find("collisionExit") != std::string::npos;
    });
    // One exit from the ball's recorder and one from the ground's.
    EXPECT_EQ(exits, 2);
}

TEST_F(Physics2DTest, TriggersReportEnterStayExitInOrder) {
    Physics2D::setGravity(Vector2::zero);
    std::vector<std::string> log;
    BoxCollider2D* a = box("A", {2.0f, 0.0f}, {1.0f, 1.0f}, true);
    BoxCollider2D* bx = box("B", {5.0f, 0.0f}, {1.0f, 1.0f}, true);
    // C lies in the ball's path too, but its layer is set not to meet layer 0. If the matrix
    // failed, the ball would log an enter and exit for C.
    box("C", {8.0f, 0.0f}, {1.0f, 1.0f}, true)->gameObject()->setLayer(9);
    Physics2D::ignoreLayerCollision(0, 9);
    record(a->gameObject(), log, "A");
    record(bx->gameObject(), log, "B");
    Rigidbody2D* b = ball("ball", {0.0f, 0.0f}, 0.25f);
    record(b->gameObject(), log, "ball");
    b->setVelocity({6.0f, 0.0f});
    // At speed 6 the ball moves 0.1 per frame, 12 units in all, which takes it past all three
    // boxes.
    runFrames(120);
    const std::vector<std::string> expected = {
        "A triggerEnter ball", "ball triggerEnter A", "A triggerExit ball", "ball triggerExit A",
        "B triggerEnter ball", "ball triggerEnter B", "B triggerExit ball", "ball triggerExit B"};
    // The full order counts: exit from A before enter into B, and within a pair the box's line
    // before the ball's.
    EXPECT_EQ(without(log, "Stay"), expected);
    // The ball, radius 0.25, overlaps A while its centre goes from 1.25 to 2.75. That is about 15
    // frames, so several stay callbacks are due.
    EXPECT_GT(std::count(log.begin(), log.end(), std::string("A triggerStay ball")), 3);
}

TEST_F(Physics2DTest, DeactivatingTheOtherSendsExitToTheSurvivor) {
    std::vector<std::string> log;
    BoxCollider2D* hole = box("hole", {0.0f, 0.0f}, {2.0f, 2.0f}, true);
    record(hole->gameObject(), log, "hole");
    Rigidbody2D* b = ball("puck", {0.0f, 0.0f});
    // Keeps the puck from falling, so that the exit comes from the deactivation and not from
    // movement.
    b->setGravityScale(0.0f);
    runFrames(2);
    b->gameObject()->setActive(false);
    runFrames(2);
    // The puck has no recorder; both lines come from the hole, which gets its exit although the
    // other side is no longer active.
    EXPECT_EQ(without(log, "Stay"),
              (std::vector<std::string>{"hole triggerEnter puck", "hole triggerExit puck"}));
}

TEST_F(Physics2DTest, NoCallbackReachesAnObjectDestroyedOrDeactivatedEarlierInTheDispatch) {
    Physics2D::setGravity(Vector2::zero);
    for (bool destroyIt : {true, false}) {
        SCOPED_TRACE(destroyIt);
        std::vector<std::string> log;
        Rigidbody2D* left = ball("left", {-1.0f, 0.0f});
        Rigidbody2D* right = ball("right", {1.0f, 0.0f});
        // The gap between the balls is 1 and they close at 6 units per second, so they meet after
        // about 10 of the 30 frames.
        left->setVelocity({3.0f, 0.0f});
        right->setVelocity({-3.0f, 0.0f});
        // Whichever side hears of the collision first removes the other.
        auto remove = [destroyIt](Recorder&, Collider2D* other) {
            if (destroyIt)
                destroyImmediate(other->gameObject());
            else
                other->gameObject()->setActive(false);
        };
        for (Rigidbody2D* rb : {left, right}) {
            record(rb->gameObject(), log, rb->name())->onEnter = remove;
            // A second receiver on the same object must not hear of it either once removed.
            record(rb->gameObject(), log, rb->name() + "2");
        }
        runFrames(30);
        // The first receiver removes the other side: that side hears nothing more. A
        // destroyed other is no longer reported, even to the first receiver's neighbour;
        // a deactivated one still is.
        const auto enters = without(without(log, "Stay"), "Exit");
        // A destroyed ball leaves nothing to report to the second recorder, so there is one line.
        // A deactivated one still exists and can be reported, so there are two.
        ASSERT_EQ(enters.size(), destroyIt ? 1u : 2u) << ::testing::PrintToString(log);
        // The side that was told first is not fixed; its label is read from the log's first line
        // and the remaining checks build on it.
        const std::string first = enters[0].substr(0, enters[0].find(' '));
        if (!destroyIt) {
            EXPECT_EQ(enters[1].substr(0, enters[1].find(' ')), first + "2");
        }
        // rfind with position 0 tests for a prefix. The label "left2" also begins with "left", so
        // both recorders of the surviving side pass and the other ball's lines fail.
        for (const std::string& line : log) EXPECT_EQ(line.rfind(first, 0), 0u) << line;
        // The removed body left the world: nothing is found where it was.
        const auto survivors = Physics2D::overlapCircleAll({0.0f, 0.0f}, 5.0f);
        EXPECT_EQ(survivors.size(), 1u);
        for (Rigidbody2D* rb : findObjectsOfType<Rigidbody2D>(true))
            destroyImmediate(rb->gameObject());
        // Runs while this pass's log is still in scope, before the next pass creates its own
        // balls.
        runFrames(1);
    }
}

TEST_F(Physics2DTest, RaycastCases) {
    box("near", {3.0f, 0.0f}, {1.0f, 1.0f});
    box("far", {8.0f, 0.0f}, {1.0f, 1.0f})->gameObject()->setLayer(8);
    struct Case {
        const char* what;
        Vector2 origin;
        float distance;
        std::uint32_t mask;
        bool startInside;
        const char* hit;
        float hitDistance;
    };
    const std::uint32_t all = LayerMask::kAllLayers;
    // The near box spans x = 2.5 to 3.5 and the far one 7.5 to 8.5; the expected distances are to
    // their left faces. From x = 3, passing through the near box, the far face is 4.5 away.
    const Case cases[] = {
        {"nearest of two", {0, 0}, 100.0f, all, true, "near", 2.5f},
        {"mask skips the near one", {0, 0}, 100.0f, 1u << 8, true, "far", 7.5f},
        {"too short", {0, 0}, 2.0f, all, true, nullptr, 0.0f},
        {"exactly long enough", {0, 0}, 2.5f, all, true, "near", 2.5f},
        {"starts inside: hit at the origin", {3, 0}, 100.0f, all, true, "near", 0.0f},
        {"starts inside, passed through", {3, 0}, 100.0f, all, false, "far", 4.5f},
        {"infinite distance", {0, 0}, Mathf::Infinity, 1u << 8, true, "far", 7.5f},
    };
    // Brings the colliders to their transforms before the first query.
    runFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Physics2D::setQueriesStartInColliders(c.startInside);
        RaycastHit2D hit = Physics2D::raycast(c.origin, {1.0f, 0.0f}, c.distance, c.mask);
        if (c.hit == nullptr) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->name(), c.hit);
        EXPECT_NEAR(hit.distance, c.hitDistance, 1e-3f);
        // Holds for both kinds of hit: the left face points to -x, and a ray starting inside
        // reports the reverse of its direction, which is +x here.
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    }
    // A zero direction and a negative distance are refused with a warning and give an empty hit.
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {0.0f, 0.0f}));
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {1.0f, 0.0f}, -1.0f));
}

TEST_F(Physics2DTest, OverlapQueriesAreOrderedNearestFirstThenByAge) {
    // Created first but expected last, so that sorting by age alone would fail. Its left face is
    // at 2.55, just inside the radius of 2.6.
    box("far", {3.05f, 0.0f}, {1.0f, 1.0f});
    box("containing", {0.0f, 0.0f}, {4.0f, 4.0f});
    // Both ties have their nearer face 2.5 from the centre, so the one created first has to come
    // first.
    box("tie1", {0.0f, 2.6f}, {1.0f, 0.2f});
    box("tie2", {0.0f, -2.6f}, {1.0f, 0.2f});
    box("masked", {0.5f, 0.5f}, {1.0f, 1.0f})->gameObject()->setLayer(3);
    runFrames(1);
    std::vector<std::string> names;
    for (Collider2D* c : Physics2D::overlapCircleAll({0.0f, 0.0f}, 2.6f, ~(1u << 3)))
        names.push_back(c->name());
    // Distances are 0, 2.5, 2.5 and 2.55. The masked box overlaps the circle as well but is kept
    // out by the mask.
    EXPECT_EQ(names, (std::vector<std::string>{"containing", "tie1", "tie2", "far"}));
    EXPECT_EQ(Physics2D::overlapCircle({0.0f, 0.0f}, 2.6f)->name(), "containing");
    // Both "containing" and "masked" hold this point; the older one wins until the mask leaves
    // just the other.
    EXPECT_EQ(Physics2D::overlapPoint({0.5f, 0.5f})->name(), "containing");
    EXPECT_EQ(Physics2D::overlapPoint({0.5f, 0.5f}, 1u << 3)->name(), "masked");
    EXPECT_EQ(Physics2D::overlapPoint({9.0f, 9.0f}), nullptr);
    EXPECT_EQ(Physics2D::overlapCircle({0, 0}, -1.0f), nullptr);
}

TEST_F(Physics2DTest, CollidersFollowTheirTransform) {
    BoxCollider2D* wall = box("wall", {3.0f, 0.0f}, {1.0f, 1.0f});
    GameObject* parent = createObject("board");
    BoxCollider2D* tile = box("tile", {0.0f, 5.0f}, {1.0f, 1.0f});
    tile->transform()->setParent(parent->transform());
    runFrames(1);
    wall->transform()->setPosition(Vector3(6.0f, 0.0f, 0.0f));
    // Moves only the parent. The tile's own local position is unchanged, yet its collider has to
    // end up at (2, 5).
    parent->transform()->setPosition(Vector3(2.0f, 0.0f, 0.0f));
    runFrames(1);
    // The wall's centre is at 6 and its near face at 5.5; the tile, at y = 5, is out of the ray's
    // way.
    EXPECT_NEAR(Physics2D::raycast({0, 0}, {1, 0}).distance, 5.5f, 1e-3f);
    EXPECT_EQ(Physics2D::overlapPoint({2.0f, 5.0f}), tile);
    wall->transform()->setPosition(Vector3(10.0f, 0.0f, 0.0f));
    // No frame runs here, so the new distance of 9.5 shows that the sync alone moves the collider.
    Physics2D::syncTransforms();
    EXPECT_NEAR(Physics2D::raycast({0, 0}, {1, 0}).distance, 9.5f, 1e-3f);
}

// A box that grows from nothing (a part scaled up from zero) is left out while its
// corners are closer than the world's slop, then takes part at its full size.
TEST_F(Physics2DTest, ABoxScaledNearlyToNothingIsLeftOutUntilItHasGrown) {
    BoxCollider2D* tile = box("tile", {3.0f, 0.0f}, {1.0f, 1.0f});
    // Goes from an empty box through sizes such as 0.014 by 0.001 up to 7 by 0.5, with a frame at
    // each so the world meets every size.
    for (float s : {0.0f, 0.0005f, 0.002f, 0.01f, 1.0f}) {
        tile->transform()->setLocalScale(Vector3(7.0f * s, 0.5f * s, 1.0f));
        runFrames(1);
    }
    EXPECT_EQ(Physics2D::overlapPoint({3.0f, 0.0f}), tile);
    // At full size the box spans x = -0.5 to 6.5, so a ray from -5 travels 4.5.
    EXPECT_NEAR(Physics2D::raycast({-5.0f, 0.0f}, {1, 0}).distance, 4.5f, 1e-3f);
}

TEST_F(Physics2DTest, CollidersMoveOverWhenABodyIsAddedOrRemoved) {
    GameObject* crate = createObject("crate");
    GameObject* part = createObject("part", crate);
    part->transform()->setLocalPosition(Vector3(1.0f, 0.0f, 0.0f));
    part->addComponent<CircleCollider2D>();
    runFrames(1);
    EXPECT_EQ(part->getComponent<CircleCollider2D>()->attachedRigidbody(), nullptr);
    auto* rb = crate->addComponent<Rigidbody2D>();
    // No frame has run since the body was added: the child's collider must belong to it at once.
    EXPECT_EQ(part->getComponent<CircleCollider2D>()->attachedRigidbody(), rb);
    runFrames(30);
    // Half a second of free fall is about 1.2 units.
    EXPECT_LT(part->transform()->position().y, -1.0f);  // the child collider falls with the body
    EXPECT_NE(Physics2D::overlapPoint(Vector2(part->transform()->position())), nullptr);
    destroyImmediate(rb);
    const float y = part->transform()->position().y;
    runFrames(10);
    // Ten frames without the body must not change the height at all, hence the exact comparison.
    EXPECT_FLOAT_EQ(part->transform()->position().y, y);  // static again
    EXPECT_EQ(Physics2D::overlapPoint(Vector2(part->transform()->position())),
              part->getComponent<Collider2D>());
}

TEST_F(Physics2DTest, HingeToAConnectedBodyKeepsThePivotsTogether) {
    Physics2D::setGravity(Vector2::zero);
    Rigidbody2D* base = ball("base", {0.0f, 0.0f});
    // A kinematic body keeps its set turning speed and is not pushed by the joint, so the arm
    // alone has to follow.
    base->setBodyType(RigidbodyType2D::Kinematic);
    base->setAngularVelocity(90.0f);
    GameObject* arm = createObject("arm");
    arm->transform()->setPosition(Vector3(2.0f, 0.0f, 0.0f));
    arm->addComponent<BoxCollider2D>()->setSize({2.0f, 0.2f});
    arm->addComponent<Rigidbody2D>();
    auto* hinge = arm->addComponent<HingeJoint2D>();
    hinge->setConnectedBody(base);
    // Each of these setters remakes the joint while both bodies are still at their starting
    // places. The pivot is then (2, 0) + (-1, 0) = (1, 0) in the world.
    hinge->setAnchor({-1.0f, 0.0f});
    runFrames(60);
    // The arm's pivot stays on the base's point (1, 0), which turned 90 degrees with it.
    const Vector3 pivot = arm->transform()->transformPoint(Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(pivot.x, 0.0f, 0.05f);
    EXPECT_NEAR(pivot.y, 1.0f, 0.05f);
    // The connected anchor was computed, not set: the pivot (1, 0) seen from the base at the
    // origin.
    EXPECT_NEAR(hinge->connectedAnchor().x, 1.0f, 1e-4f);
}

TEST_F(Physics2DTest, HingeMotorDrivesAtItsSpeedAndStopsAtLimits) {
    Physics2D::setGravity(Vector2::zero);
    GameObject* flipper = createObject("flipper");
    flipper->addComponent<BoxCollider2D>()->setSize({2.0f, 0.2f});
    auto* rb = flipper->addComponent<Rigidbody2D>();
    // Drag would slow the flipper once the motor is off and spoil the check that it keeps its
    // speed.
    rb->setAngularDrag(0.0f);
    auto* hinge = flipper->addComponent<HingeJoint2D>();
    hinge->setAnchor({-1.0f, 0.0f});
    hinge->setMotor({90.0f, 1000.0f});
    hinge->setUseMotor(true);
    // Half a second at 90 degrees per second, about 45 degrees of turn.
    runFrames(30);
    EXPECT_NEAR(hinge->jointSpeed(), 90.0f, 0.5f);
    // With no connected body the other side is the fixed world, so joint speed and body speed
    // agree.
    EXPECT_NEAR(rb->angularVelocity(), 90.0f, 0.5f);
    // The pivot stays where it was.
    const Vector3 pivot = flipper->transform()->transformPoint(Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(pivot.x, -1.0f, 0.01f);
    EXPECT_NEAR(pivot.y, 0.0f, 0.01f);
    // Motor off: nothing drives it; it keeps the speed it had (no drag, no gravity).
    hinge->setUseMotor(false);
    runFrames(10);
    EXPECT_NEAR(hinge->jointSpeed(), 90.0f, 1.0f);
    // Reversed against limits: it comes to rest at the lower limit.
    hinge->setLimits({-20.0f, 60.0f});
    hinge->setUseLimits(true);
    hinge->setMotor({-180.0f, 1000.0f});
    hinge->setUseMotor(true);
    // The flipper stands near 60 degrees by now. The 80 degrees down to -20 take under half a
    // second at 180 per second, so two seconds leave time to settle.
    runFrames(120);
    EXPECT_NEAR(hinge->jointAngle(), -20.0f, 1.0f);
}

TEST_F(Physics2DTest, ImpulsesForcesMassDragAndGravityScale) {
    Physics2D::setGravity(Vector2::zero);
    Rigidbody2D* a = ball("a", {0, 0});
    a->setMass(2.0f);
    Rigidbody2D* b = ball("b", {5, 0});
    b->setMass(2.0f);
    b->setDrag(1.0f);
    runFrames(1);
    EXPECT_NEAR(a->mass(), 2.0f, 1e-5f);
    a->addForce({4.0f, 0.0f}, ForceMode2D::Impulse);
    // Read without running a frame: 4 / 2 = 2 is applied at once, not at the next step.
    EXPECT_NEAR(a->velocity().x, 2.0f, 1e-5f);  // impulse / mass at once
    b->setVelocity({2.0f, 0.0f});
    runFrames(60);
    EXPECT_NEAR(a->velocity().x, 2.0f, 1e-4f);
    // With drag 1, the speed of 2 falls to about 0.74 in one second, while the ball without drag
    // keeps its speed.
    EXPECT_LT(b->velocity().x, 1.0f);
    a->setAngularVelocity(45.0f);
    EXPECT_NEAR(a->angularVelocity(), 45.0f, 1e-3f);
    Physics2D::setGravity({0.0f, -10.0f});
    a->setVelocity(Vector2::zero);
    a->setGravityScale(0.5f);
    runFrames(60);
    // Gravity of -10 at scale 0.5 for one second gives -5.
    EXPECT_NEAR(a->velocity().y, -5.0f, 0.05f);
}

TEST_F(Physics2DTest, TheFixedStepKeepsItsValueAcrossSceneLoads) {
    Time::setFixedDeltaTime(0.01);
    scenes().registerScene("Other", [](Scene&) {});
    scenes().loadScene("Other");
    runFrames(1);
    // The literal is the float 0.01f, about 2e-10 away from the double 0.01, a difference this
    // comparison would notice.
    EXPECT_DOUBLE_EQ(Time::fixedDeltaTime(), 0.01f);
}

// The body's angle and the transform's rotation follow each other both ways: a turning
// body turns its transform (about z only), a rotation set on the transform between steps
// moves the body, also on a child of a turned parent and from a transform tilted out of
// the plane (the body keeps the turn about z, and the step writes that back).
TEST_F(Physics2DTest, TheBodysAngleAndTheTransformsRotationFollowEachOther) {
    Physics2D::setGravity(Vector2::zero);
    GameObject* parent = createObject("parent");
    parent->transform()->setRotation(Quaternion::euler(0.0f, 0.0f, 30.0f));
    // The second pass hangs the ball below a parent turned by 30 degrees, where local and world
    // rotation differ; the checks are on world rotation in both.
    for (bool child : {false, true}) {
        SCOPED_TRACE(child);
        Rigidbody2D* rb = ball(child ? "child" : "root", {0.0f, 0.0f});
        if (child) rb->transform()->setParent(parent->transform());
        Transform* t = rb->transform();
        rb->setAngularDrag(0.0f);
        rb->setAngularVelocity(90.0f);
        runFrames(60);
        // deltaAngle compares around the circle, so 200 and -160 count as the same angle.
        EXPECT_NEAR(Mathf::deltaAngle(t->rotation().eulerAngles().z, rb->rotation()), 0.0f, 1e-2f);
        EXPECT_NEAR(Mathf::deltaAngle(rb->rotation(), 90.0f), 0.0f, 0.5f);
        // A quaternion with x and y at 0 is a turn about z alone.
        EXPECT_NEAR(t->rotation().x, 0.0f, 1e-6f);
        EXPECT_NEAR(t->rotation().y, 0.0f, 1e-6f);

        // Otherwise the next frame would add another 1.5 degrees to the rotation set below.
        rb->setAngularVelocity(0.0f);
        t->setRotation(Quaternion::euler(0.0f, 0.0f, 200.0f));
        runFrames(1);
        EXPECT_NEAR(Mathf::deltaAngle(rb->rotation(), 200.0f), 0.0f, 1e-2f);
        EXPECT_NEAR(Mathf::deltaAngle(t->rotation().eulerAngles().z, 200.0f), 0.0f, 1e-2f);

        // Tilted 20 degrees out of the plane. After the step the tilt is gone and the 45 degrees
        // about z remain, in the body and in the transform.
        t->setRotation(Quaternion::euler(20.0f, 0.0f, 45.0f));
        runFrames(1);
        EXPECT_NEAR(Mathf::deltaAngle(rb->rotation(), 45.0f), 0.0f, 1e-2f);
        EXPECT_NEAR(t->rotation().x, 0.0f, 1e-6f);
        EXPECT_NEAR(t->rotation().y, 0.0f, 1e-6f);
        EXPECT_NEAR(Mathf::deltaAngle(t->rotation().eulerAngles().z, 45.0f), 0.0f, 1e-2f);
        // Takes this ball out of the world before the next one is made at the same place.
        rb->gameObject()->setActive(false);
    }
}

// The contact interface may stand anywhere in a component class (first base, second base,
// below another class); every receiver of the object gets the callback, other components
// none, however many classes take part.
class ReceiverFirst : public ContactReceiver2D, public Behaviour {
    ENGINE_COMPONENT(test, ReceiverFirst)

  public:
    // Counts calls and does not log, so this class leaves no line in the expected log.
    int enters = 0;
    void onCollisionEnter2D(const Collision2D&) override { ++enters; }
};
// Inherits the contact interface through Recorder. Its own enters is a number that hides
// Recorder's list of the same name, and its override passes the call on so that the line is still
// logged.
class ReceiverDerived : public Recorder {
    ENGINE_COMPONENT(test, ReceiverDerived)

  public:
    int enters = 0;
    void onCollisionEnter2D(const Collision2D& c) override {
        ++enters;
        Recorder::onCollisionEnter2D(c);
    }
};
// A component without the interface. The test puts one before the receivers and one after them, so
// the search has to step over it in both places.
class NotAReceiver : public Behaviour {
    ENGINE_COMPONENT(test, NotAReceiver)
};

TEST_F(Physics2DTest, EveryContactReceiverOfTheObjectIsReachedWhereverItsInterfaceStands) {
    box("ground", {0.0f, -0.5f}, {20.0f, 1.0f});
    std::vector<std::string> log;
    Rigidbody2D* b = ball("ball", {0.0f, 1.0f});
    GameObject* o = b->gameObject();
    o->addComponent<NotAReceiver>();
    auto* first = o->addComponent<ReceiverFirst>();
    Recorder* plain = record(o, log, "plain");
    auto* derived = o->addComponent<ReceiverDerived>();
    derived->log = &log;
    derived->label = "derived";
    o->addComponent<NotAReceiver>();
    ASSERT_TRUE(runUntil([&] { return first->enters > 0; }, 240));
    // runUntil stops at the frame of the first touch, so each receiver must have been called
    // exactly once.
    EXPECT_EQ(first->enters, 1);
    EXPECT_EQ(derived->enters, 1);
    EXPECT_EQ(plain->enters.size(), 1u);
    // The receivers are called in the order they were added to the object.
    EXPECT_EQ(without(log, "Stay"), (std::vector<std::string>{"plain collisionEnter ground",
                                                              "derived collisionEnter ground"}));
}

// Receivers found on an object are kept between callbacks, and a collider found without any
// is passed over; one added or removed while a contact goes on (on the collider's object or
// on its body's) must still be heard of, or no longer, from the next callback on.
TEST_F(Physics2DTest, ReceiversAddedOrRemovedDuringAContactAreHeardFromTheNextCallback) {
    BoxCollider2D* ground = box("ground", {0.0f, -0.5f}, {20.0f, 1.0f});
    std::vector<std::string> log;
    GameObject* cart = createObject("cart");
    cart->transform()->setPosition(Vector3(0.0f, 1.0f, 0.0f));
    cart->addComponent<Rigidbody2D>();
    // The collider sits on the child and the body on the parent, so callbacks for this side go to
    // two objects.
    GameObject* wheel = createObject("wheel", cart);
    wheel->addComponent<CircleCollider2D>()->setRadius(0.5f);
    Recorder* first = record(ground->gameObject(), log, "ground");
    ASSERT_TRUE(runUntil([&] { return !first->enters.empty(); }, 240));
    runFrames(2);  // the wheel's side has been found without receivers
    record(wheel, log, "wheel");
    record(cart, log, "cart");
    // Drops the enter and the earlier stays, so the counts below cover just the two frames that
    // follow.
    log.clear();
    runFrames(2);
    auto count = [&](const std::string& line) { return std::count(log.begin(), log.end(), line); };
    // Two frames with three lines each. The ground names the wheel, which holds the collider, and
    // not the cart that holds the body.
    EXPECT_EQ(log.size(), 6u) << ::testing::PrintToString(log);
    EXPECT_EQ(count("ground collisionStay wheel"), 2);
    EXPECT_EQ(count("wheel collisionStay ground"), 2);
    EXPECT_EQ(count("cart collisionStay ground"), 2);
    destroyImmediate(first);
    log.clear();
    runFrames(1);
    // With the ground's recorder gone, two lines remain: the collider's own object is called
    // before the body's object.
    EXPECT_EQ(
        log, (std::vector<std::string>{"wheel collisionStay ground", "cart collisionStay ground"}));
}

// ---- determinism ----

std::uint64_t runWorld() {
    defaultSettings();
    EngineHarness h;
    Time::setFixedDeltaTime(1.0 / 60.0);
    // Seeded before the first random draw, so each run places the same shapes with the same sizes
    // and spins.
    Random::seed(77);
    auto* ground = h.createObject("ground");
    // Floor and right wall in one chain and the left wall in another: a bin 20 wide and 20 high,
    // open at the top, in which the bodies pile up.
    ground->addComponent<EdgeCollider2D>()->setPoints({{-10, 0}, {10, 0}, {10, 20}});
    ground->addComponent<EdgeCollider2D>()->setPoints({{-10, 20}, {-10, 0}});
    for (int i = 0; i < 60; ++i) {
        auto* o = h.createObject("body" + std::to_string(i));
        o->transform()->setPosition(
            Vector3(Random::range(-9.0f, 9.0f), Random::range(1.0f, 19.0f), 0.0f));
        if (i % 2 == 0)
            o->addComponent<CircleCollider2D>()->setRadius(Random::range(0.2f, 0.6f));
        else
            o->addComponent<BoxCollider2D>()->setSize(
                {Random::range(0.3f, 1.0f), Random::range(0.3f, 1.0f)});
        o->addComponent<Rigidbody2D>()->setAngularVelocity(Random::range(-90.0f, 90.0f));
    }
    // Steps the world directly, without frames: 1000 steps are about 16.7 simulated seconds,
    // enough for a long chain of contacts in which a small difference can grow.
    for (int i = 0; i < 1000; ++i) Physics2D::simulate(1.0f / 60.0f);
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&](float f) {
        std::uint32_t bits;
        // Hashes the bits of the float and not a rounded value, so even a difference in the last
        // digit changes the result.
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k) hash = (hash ^ ((bits >> (8 * k)) & 0xFF)) * 1099511628211ull;
    };
    // The hash depends on the order of the bodies too, so the search has to list them alike in
    // each run.
    for (Rigidbody2D* rb : findObjectsOfType<Rigidbody2D>()) {
        mix(rb->position().x);
        mix(rb->position().y);
        mix(rb->rotation());
        mix(rb->velocity().x);
        mix(rb->velocity().y);
        mix(rb->angularVelocity());
    }
    return hash;
}

TEST(Physics2DDeterminism, SameHashTwiceInOneProcess) {
    const std::uint64_t first = runWorld();
    // The second world is built after the first is gone; state left behind by the first would show
    // up as a different hash.
    EXPECT_EQ(runWorld(), first);
}

// Run by the test below in a child process; writes its hash where the parent asks.
TEST(Physics2DDeterminism, HashForParentProcess) {
    const std::uint64_t hash = runWorld();
    // When run on its own, without the variable, this is the test's sole check.
    EXPECT_NE(hash, 0u);
    if (const char* out = std::getenv("PHYSICS2D_HASH_FILE")) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the process ends.
        std::ofstream(out) << hash;
    }
}

TEST(Physics2DDeterminism, SameHashInAnotherProcess) {
    const std::uint64_t mine = runWorld();
    // The test name and the variable name must match the test above. The hash comes back as
    // decimal text, so the two are compared as strings.
    EXPECT_EQ(
        runTestInChildProcess("Physics2DDeterminism.HashForParentProcess", "PHYSICS2D_HASH_FILE"),
        std::to_string(mine));
}

}  // namespace
