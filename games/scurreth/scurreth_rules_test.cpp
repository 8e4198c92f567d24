// The falling-boulder prototype's rules on a small scene of the test: the spawn timer, the
// pool, a reused boulder's start, and the character's fall and jumps through the input
// queue.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "games/scurreth/scurreth_boulder.h"
#include "games/scurreth/scurreth_factory.h"
#include "games/scurreth/scurreth_player_controller.h"
#include "testing/framework/framework_fixture.h"

namespace Scurreth {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

class ScurrethRulesTest : public FrameworkFixture {
  protected:
    void TearDown() override {
        engine::Input::reset();
        FrameworkFixture::TearDown();
    }
    GameObject* boulderType(const char* name, float mass) {
        GameObject* type = GameObject::createTemplate(name);
        type->addComponent<engine::CircleCollider2D>()->setRadius(0.5f);
        type->addComponent<engine::Rigidbody2D>()->setMass(mass);
        auto* boulder = type->addComponent<ScurrethBoulder>();
        boulder->minSize = 0.5f;
        boulder->maxSize = 0.8f;
        return type;
    }
    // A factory with its pool filled, the spawn point at (2, 3), boulders of mass 2.
    ScurrethFactory* factory(int count) {
        GameObject* spawn = createObject("Spawn");
        spawn->transform()->setPosition(Vector3(2.0f, 3.0f, 0.0f));
        GameObject* object = createObject("Factory");
        object->transform()->setPosition(Vector3(0.0f, 20.0f, 0.0f));
        auto* f = object->addComponent<ScurrethFactory>();
        f->numberOfBoulders = count;
        f->boulderSpawnPoint = spawn->transform();
        f->boulderTypes = {boulderType("Pebble", 2.0f), boulderType("Rock", 2.0f)};
        f->cacheBoulders();
        return f;
    }
    static int active(const ScurrethFactory& f) {
        int n = 0;
        for (const auto& b : f.boulders) n += b->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    void release() {
        engine::Input::queueEvent(engine::InputEvent::mouseDown(Vector2(100.0f, 100.0f)));
        runFrames(1);
        engine::Input::queueEvent(engine::InputEvent::mouseUp(Vector2(100.0f, 100.0f)));
        runFrames(1);
    }
};

TEST_F(ScurrethRulesTest, ThePoolHoldsEveryBoulderInactiveAtTheFactorysOrigin) {
    ScurrethFactory* f = factory(20);
    ASSERT_EQ(f->boulders.size(), 20u);
    std::set<std::string> kinds;
    for (const auto& slot : f->boulders) {
        ScurrethBoulder* b = slot.get();
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->gameObject()->activeSelf());
        EXPECT_EQ(b->transform()->parent(), f->transform());
        EXPECT_EQ(b->transform()->localPosition(), Vector3());
        const float s = b->transform()->localScale().x;
        EXPECT_GE(s, 0.5f);
        EXPECT_LE(s, 0.8f);
        EXPECT_EQ(b->transform()->localScale(), Vector3(s, s, s));
        EXPECT_NE(b->rigidBody.get(), nullptr);
        kinds.insert(b->gameObject()->name());
    }
    EXPECT_EQ(kinds.size(), 2u) << "both types are drawn";
    EXPECT_EQ(f->timer, 0.0f);
}

// One attempt on the first frame after more than the spawn time has gathered; a long frame
// still spawns one boulder and its excess time is dropped; a full pool only restarts the
// timer.
TEST_F(ScurrethRulesTest, TheSpawnTimerReleasesOneBoulderPerAttemptWhileThePoolHasOne) {
    ScurrethFactory* f = factory(3);
    harness().setStep(0.1);
    runFrames(2);  // 0.2 s
    EXPECT_EQ(active(*f), 0);
    runFrames(1);  // 0.3 s: more than 0.25
    EXPECT_EQ(active(*f), 1);
    EXPECT_EQ(f->timer, 0.0f);
    harness().setStep(0.3);  // one long frame: one boulder, the timer starts again from 0
    runFrames(1);
    EXPECT_EQ(active(*f), 2);
    EXPECT_EQ(f->timer, 0.0f);
    harness().setStep(0.1);
    runFrames(2);
    EXPECT_EQ(active(*f), 2);
    runFrames(1);
    EXPECT_EQ(active(*f), 3);
    // The pool is empty: attempts find nothing and only restart the timer.
    runFrames(3);
    EXPECT_EQ(active(*f), 3);
    EXPECT_EQ(f->timer, 0.0f);
    // A boulder back in the pool is the next one out.
    f->boulders[1]->returnToPool();
    runFrames(3);
    EXPECT_EQ(active(*f), 3);
    EXPECT_TRUE(f->boulders[1]->gameObject()->activeSelf());
}

TEST_F(ScurrethRulesTest, ASpawnPushesTheBoulderLeftByAnImpulseAndAReusedOneStartsAtRest) {
    ScurrethFactory* f = factory(1);
    f->boulderSpawnTime = 1000.0f;  // the test spawns by hand
    ScurrethBoulder* b = f->boulders[0].get();
    f->spawnAttempt();
    ASSERT_TRUE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->transform()->position(), Vector3(2.0f, 3.0f, 0.0f));
    // An impulse between -3.5 and -6.5 on a body of mass 2.
    const Vector2 first = b->rigidBody->velocity();
    EXPECT_GE(first.x, -3.25f);
    EXPECT_LE(first.x, -1.75f);
    EXPECT_EQ(first.y, 0.0f);

    // It falls and spins for a second, then leaves the view and returns.
    b->rigidBody->setAngularVelocity(200.0f);
    runFrames(60);
    ASSERT_LT(b->rigidBody->velocity().y, -5.0f);
    b->returnToPool();
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->transform()->localPosition(), Vector3());
    runFrames(5);

    // Spawned again, it moves by its new impulse alone: no fall and no spin kept.
    f->spawnAttempt();
    const Vector2 again = b->rigidBody->velocity();
    EXPECT_EQ(again.y, 0.0f);
    EXPECT_GE(again.x, -3.25f);
    EXPECT_LE(again.x, -1.75f);
    EXPECT_EQ(b->rigidBody->angularVelocity(), 0.0f);
    runFrames(1);
    EXPECT_GT(b->rigidBody->velocity().y, -0.5f) << "one step of gravity, not a second's fall";
}

TEST_F(ScurrethRulesTest, TheFirstReleaseStartsTheFallAndLaterOnesJumpOnlyAfterATouch) {
    GameObject* ground = createObject("Ground");
    ground->transform()->setPosition(Vector3(0.0f, -1.0f, 0.0f));
    ground->transform()->setLocalScale(Vector3(60.0f, 1.0f, 1.0f));
    ground->addComponent<engine::BoxCollider2D>();
    GameObject* world = createObject("World");
    GameObject* spawn = createObject("Spawn", world);
    spawn->transform()->setLocalPosition(Vector3(0.0f, 1.0f, 0.0f));
    GameObject* character = createObject("Character", world);
    character->transform()->setLocalPosition(Vector3(3.0f, 4.0f, 0.0f));
    character->transform()->setLocalEulerAngles(Vector3(0.0f, 0.0f, 40.0f));
    character->addComponent<engine::BoxCollider2D>()->setSize(Vector2(0.6f, 0.9f));
    auto* body = character->addComponent<engine::Rigidbody2D>();
    auto* player = character->addComponent<ScurrethPlayerController>();
    player->playerRigidBody = body;
    player->spawnPoint = spawn->transform();
    player->jumpForce = Vector2(9.0f, 9.0f);
    runFrames(1);  // start: reset

    EXPECT_EQ(character->transform()->localPosition(), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(character->transform()->localEulerAngles().z, 0.0f, 1e-4f);
    EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Static);
    EXPECT_FALSE(player->started);
    EXPECT_EQ(player->jumpForce, Vector2(2.5f, 5.0f));
    runFrames(30);
    EXPECT_EQ(character->transform()->localPosition().y, 1.0f) << "it waits";

    // The first release only starts the fall: no impulse.
    release();
    EXPECT_TRUE(player->started);
    EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Dynamic);
    EXPECT_FALSE(player->canJump);
    EXPECT_LE(body->velocity().y, 0.0f);
    EXPECT_EQ(body->velocity().x, 0.0f);
    // A release in the air before any touch does nothing.
    release();
    EXPECT_LE(body->velocity().y, 0.0f);

    // Landing enables one jump: an impulse of (2.5, 5) on mass 1.
    runFrames(40);
    ASSERT_TRUE(player->canJump);
    release();
    EXPECT_FALSE(player->canJump);
    EXPECT_GT(body->velocity().y, 4.0f);
    EXPECT_GT(body->velocity().x, 2.0f);
    // Space jumps too, but not again before the next touch.
    runFrames(3);
    const float rising = body->velocity().y;
    engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::Space));
    runFrames(1);
    engine::Input::queueEvent(engine::InputEvent::keyUp(engine::KeyCode::Space));
    EXPECT_LT(body->velocity().y, rising);
    ASSERT_TRUE(runUntil([&] { return player->canJump; }, 120));
    engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::Space));
    runFrames(1);
    engine::Input::queueEvent(engine::InputEvent::keyUp(engine::KeyCode::Space));
    EXPECT_GT(body->velocity().y, 4.0f);

    // Out of view the character waits at its spawn point again; a touch before it left
    // still counts for a jump later.
    ASSERT_TRUE(runUntil([&] { return player->canJump; }, 120));
    character->sendMessage("OnBecameInvisible");
    EXPECT_FALSE(player->started);
    EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Static);
    EXPECT_EQ(character->transform()->localPosition(), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(player->canJump);
}

}  // namespace
}  // namespace Scurreth
