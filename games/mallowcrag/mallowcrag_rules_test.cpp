// The hammer game's rules on hand-computed values, on small scenes of the components
// involved: the combo and its window, the best score and its markers, the knock, the spawn
// cooldown and circle, the spin, the head's travel and the links, the camera shake and the
// floor's glow.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/primitive_mesh.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/animation/animation_helper.h"
#include "games/mallowcrag/cameras.h"
#include "games/mallowcrag/player.h"
#include "games/mallowcrag/score.h"
#include "games/mallowcrag/shake_params.h"
#include "games/mallowcrag/zombie.h"
#include "testing/framework/framework_fixture.h"

using engine::Vector3;

namespace Mallowcrag {
namespace {

class MallowcragRulesTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Frames and physics steps of 1/64 s: times add up exactly.
        harness().setStep(1.0 / 64.0);
        engine::Time::setFixedDeltaTime(1.0 / 64.0);
        createObject("AnimationHelper")->addComponent<AnimationHelper>();
        createObject("HighScore")->addComponent<HighScoreTracker>();
    }
    static void post(const char* name, const engine::Value& payload = {}) {
        NotificationServer::instance().postNotification(name, payload);
    }
    engine::Text* text(engine::GameObject* parent, const char* name) {
        return createObject(name, parent)->addComponent<engine::Text>();
    }
    ScorePanel* scorePanel() {
        engine::GameObject* object = createObject("GameplayPanel");
        object->setActive(false);
        auto* panel = object->addComponent<ScorePanel>();
        panel->scoreDisplay = text(object, "Score");
        panel->scorePop = text(object, "Pop");
        panel->comboFill = createObject("Fill", object)->addComponent<engine::Image>();
        panel->highScoreIndicator = createObject("Best", object)->addComponent<engine::Image>();
        object->setActive(true);
        return panel;
    }
};

// ---- Score and combo ----------------------------------------------------------------------

TEST_F(MallowcragRulesTest, HitsWithinTheWindowScoreOneToFiveTimesAndTheWindowRestarts) {
    ScorePanel* panel = scorePanel();
    std::vector<int> combos;
    NotificationServer::instance().addObserver(
        createObject("Combo"), "ComboUpdate",
        [&](const engine::Value& v) { combos.push_back(v.as<int>()); });
    const int gap = 19;  // 0.3 s
    int expected = 0;
    for (int hit = 1; hit <= 6; ++hit) {
        post("ScoreEvent", 1);
        const int points = std::min(hit, 5);
        expected += points;
        EXPECT_EQ(panel->score, expected) << "hit " << hit;
        EXPECT_EQ(panel->scorePop->text(), "+" + std::to_string(points));
        EXPECT_EQ(panel->scoreDisplay->text(), std::to_string(expected));
        EXPECT_FLOAT_EQ(panel->comboFill->fillAmount(), 1.0f) << "each hit fills the window again";
        runFrames(gap);
        EXPECT_LT(panel->comboFill->fillAmount(), 1.0f);
        EXPECT_GT(panel->comboFill->fillAmount(), 0.9f);
    }
    EXPECT_EQ(combos, (std::vector<int>{1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(expected, 20);

    // A hit's points scale with the multiplier too.
    post("ScoreEvent", 3);
    EXPECT_EQ(panel->score, 35);
    // 2.5 s is 160 frames; the last value past the end goes out one frame later and the
    // window closes in the frame after that: a hit 161 frames on still counts as the next.
    runFrames(161);
    EXPECT_EQ(panel->multiplier, 5);
    EXPECT_NE(panel->scorePop->text(), "");
    post("ScoreEvent", 1);
    EXPECT_EQ(panel->score, 40);
    runFrames(162);
    EXPECT_EQ(panel->multiplier, 0);
    EXPECT_EQ(panel->scorePop->text(), "");
    EXPECT_FLOAT_EQ(panel->comboFill->fillAmount(), 0.0f);
    post("ScoreEvent", 1);
    EXPECT_EQ(panel->score, 41) << "after the window the combo starts at 1";

    // After the figure's death hits score nothing, and the round's score is recorded.
    post("PlayerDied");
    post("ScoreEvent", 1);
    EXPECT_EQ(panel->score, 41);
    EXPECT_EQ(HighScoreTracker::instance()->lastRegisteredScore, 41);
    EXPECT_EQ(engine::Preferences::getInt("HSKey"), 41);
}

TEST_F(MallowcragRulesTest, AScoreEventWithoutWholePointsIsLoggedAndIgnored) {
    ScorePanel* panel = scorePanel();
    post("ScoreEvent", "three");
    post("ScoreEvent");
    EXPECT_EQ(panel->score, 0);
    EXPECT_EQ(panel->multiplier, 0);
}

// The in-round marker shows once the score passes the stored best, the game-over marker on
// a tie too; the stored best changes only when a round ends above it, saved at once.
TEST_F(MallowcragRulesTest, BestScoreMarkersAndTheStoredBest) {
    HighScoreTracker* tracker = HighScoreTracker::instance();
    EXPECT_EQ(tracker->GetMostRecentScore(), 0) << "no round yet: the stored best";
    EXPECT_TRUE(HighScoreTracker::IsHighScore(0)) << "a first round of 0 ties the best";
    EXPECT_FALSE(HighScoreTracker::IsAboveHighScore(0));

    engine::Preferences::setInt("HSKey", 3);
    ScorePanel* panel = scorePanel();
    EXPECT_FALSE(panel->highScoreIndicator->gameObject()->activeSelf());
    post("ScoreEvent", 1);  // 1
    post("ScoreEvent", 1);  // 3: equal to the best
    EXPECT_EQ(panel->score, 3);
    EXPECT_FALSE(panel->highScoreIndicator->gameObject()->activeSelf());
    post("ScoreEvent", 1);  // 6: above it
    EXPECT_TRUE(panel->highScoreIndicator->gameObject()->activeSelf());

    struct Case {
        int stored;
        int round;
        int storedAfter;
        bool marker;
    };
    const Case cases[] = {{3, 2, 3, false}, {3, 3, 3, true}, {3, 4, 4, true}, {0, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " / " + std::to_string(c.round));
        engine::Preferences::setInt("HSKey", c.stored);
        ASSERT_TRUE(engine::Preferences::save());
        tracker->RegisterRoundScore(c.round);
        engine::Preferences::reload();  // what the file holds
        EXPECT_EQ(engine::Preferences::getInt("HSKey"), c.storedAfter);
        EXPECT_EQ(tracker->GetMostRecentScore(), c.round);

        engine::GameObject* object = createObject("GameOverPanel");
        object->setActive(false);
        auto* over = object->addComponent<GameOverPanel>();
        over->scoreText = text(object, "Score");
        over->highScoreIndicator = createObject("Best", object)->addComponent<engine::Image>();
        object->setActive(true);
        EXPECT_EQ(over->highScoreIndicator->enabled(), c.marker);
        EXPECT_NE(over->scoreText->text().find(std::to_string(c.round)), std::string::npos);
        engine::destroyImmediate(object);
    }
}

// ---- Zombies ------------------------------------------------------------------------------

TEST_F(MallowcragRulesTest, TheKnockScalesWithTheHeadsReachAndNeverPushesDown) {
    struct Case {
        Vector3 from, at;
        float alpha;
        Vector3 force;
    };
    const Case cases[] = {
        {{0, 0, 0}, {2, 0, 0}, 1.0f, {9, 0, 0}},        // fully out
        {{0, 0, 0}, {0, 0, -3}, 0.0f, {0, 0, -14}},     // fully in
        {{0, 0, 0}, {3, 0, 4}, 0.5f, {6.9f, 0, 9.2f}},  // halfway: 11.5
        {{0, 0, 0}, {0, 3, 4}, 1.0f, {0, 5.4f, 7.2f}},  // upward is kept
        {{0, 2, 0}, {0, 0, 2}, 1.0f, {0, 0, 6.3640f}},  // downward is cut: 9 / sqrt(2) left
        {{1, 1, 1}, {1, 1, 1}, 0.3f, {0, 0, 0}},        // the head on the zombie: no push
    };
    for (const Case& c : cases) {
        const Vector3 f = Zombie::knockForce(c.from, c.at, c.alpha);
        EXPECT_NEAR(f.x, c.force.x, 1e-3f);
        EXPECT_NEAR(f.y, c.force.y, 1e-3f);
        EXPECT_NEAR(f.z, c.force.z, 1e-3f);
    }
}

// A hit from the zombie's own position leaves it where it is (no NaN), and a hit knocks the
// zombie into a flight, disables its collider and hides it four seconds later.
TEST_F(MallowcragRulesTest, AHitKnocksTheZombieAwayAndHidesItLater) {
    engine::GameObject* object = createObject("Zombie");
    object->setActive(false);
    auto* zombie = object->addComponent<Zombie>();
    zombie->riseUpSpeed = 2.0f;
    auto* body = object->addComponent<engine::Rigidbody>();
    body->setIsKinematic(true);
    body->setUseGravity(false);
    zombie->body = body;
    auto* collider = object->addComponent<engine::SphereCollider>();
    zombie->collider = collider;
    object->transform()->setPosition(Vector3(0, 0, 4));
    object->setActive(true);
    runFrames(80);  // risen
    ASSERT_TRUE(zombie->isMoving);
    const Vector3 at = object->transform()->position();

    zombie->Hit(at, 0.5f);
    runFrames(5);
    EXPECT_TRUE(zombie->isDead);
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(body->isKinematic());
    const Vector3 p = object->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(p, at);
    EXPECT_EQ(body->velocity(), Vector3());

    // A second zombie hit from one unit away, fully in: 14 units a second away from the head.
    engine::GameObject* second = engine::instantiate(object);
    auto* z2 = second->getComponent<Zombie>();
    second->transform()->setPosition(Vector3(0, 0, 4));
    runFrames(2);
    ASSERT_TRUE(z2->isMoving);
    z2->Hit(second->transform()->position() - Vector3(1, 0, 0), 0.0f);
    runFrames(1);
    EXPECT_NEAR(z2->body->velocity().x, 14.0f, 1e-3f);
    EXPECT_TRUE(second->activeSelf());
    runFrames(static_cast<int>(Zombie::kKnockedLifetime * 64.0f) + 2);
    EXPECT_FALSE(second->activeSelf());
}

TEST_F(MallowcragRulesTest, TheSpawnCooldownRampsDownThenDrawsFromThePostRampRange) {
    auto* spawner = createObject("Spawner")->addComponent<ZombieController>();
    // A straight ramp from 0 to 1.
    spawner->spawnCooldownCurve = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    struct Case {
        int count;
        float wait;
    };
    // t = (count - 5) / 25; wait = 4 - 3 t.
    const Case cases[] = {{0, 4.0f}, {1, 4.0f}, {5, 4.0f}, {6, 3.88f}, {15, 2.8f}, {29, 1.12f}};
    for (const Case& c : cases) {
        spawner->spawnCount = c.count;
        EXPECT_NEAR(spawner->CurrentCooldown(), c.wait, 1e-4f) << c.count;
    }
    for (int count : {30, 31, 100}) {
        spawner->spawnCount = count;
        for (int i = 0; i < 50; ++i) {
            const float wait = spawner->CurrentCooldown();
            EXPECT_GE(wait, 1.0f);
            EXPECT_LE(wait, 1.4f);
        }
    }
    // The spawn points lie on the horizontal circle, all round it.
    int quadrants[4] = {0, 0, 0, 0};
    for (int i = 0; i < 400; ++i) {
        const Vector3 p = spawner->spawnPoint();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_NEAR(p.magnitude(), 5.0f, 1e-4f);
        ++quadrants[(p.x >= 0 ? 0 : 1) + (p.z >= 0 ? 0 : 2)];
    }
    for (int q : quadrants) EXPECT_GT(q, 60);
}

// ---- The figure and its hammer -------------------------------------------------------------

struct Figure {
    PlayerController* player;
    PlayerHammerControl* hammer;
};

Figure figure(engine::GameObject* object) {
    auto* hammer = object->addComponent<PlayerHammerControl>();
    auto* player = object->addComponent<PlayerController>();
    player->theHammer = hammer;
    hammer->spacing = 0.25f;
    hammer->zPosition = 0.3f;
    hammer->minHammerZ = 0.5f;
    hammer->maxHammerZ = 2.5f;
    hammer->extensionSpeed = 3.2f;   // 0.05 a frame
    hammer->retractionSpeed = 6.4f;  // 0.1 a frame
    engine::GameObject* link = engine::GameObject::create("Link", object->transform());
    hammer->hammerLinkBase = link->transform();
    engine::GameObject* head = engine::GameObject::create("Head", object->transform());
    head->addComponent<engine::SphereCollider>()->setIsTrigger(true);
    hammer->hammerHead = head->transform();
    return {player, hammer};
}

TEST_F(MallowcragRulesTest, TheSpinStaysWithinItsBoundsWhateverTheCurveSays) {
    const Figure f = figure(createObject("Player"));
    f.hammer->Setup();
    struct Case {
        float curveValue;
        float speed;
    };
    for (const Case& c : {Case{-1.0f, 150.0f}, Case{0.0f, 150.0f}, Case{0.5f, 1075.0f},
                          Case{1.0f, 2000.0f}, Case{2.0f, 2000.0f}}) {
        f.player->speedCurve = engine::AnimationCurve::constant(0.0f, 1.0f, c.curveValue);
        EXPECT_NEAR(f.player->GetCurrentRotationSpeed(), c.speed, 1e-2f) << c.curveValue;
    }
    // The curve reads the head's reach: halfway out on a straight curve.
    f.player->speedCurve = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
    f.hammer->hammerHead->setLocalPosition(Vector3(0, 0.25f, 1.5f));
    EXPECT_NEAR(f.hammer->HammerPositionAlpha(), 0.5f, 1e-5f);
    EXPECT_NEAR(f.player->GetCurrentRotationSpeed(), 1075.0f, 1e-1f);
    // A frame of spin turns the figure by speed × frame time about its axis.
    f.hammer->isPlaying = false;
    f.player->isRotating = true;
    f.player->rotationDirection = -Vector3::up;
    runFrames(1);
    EXPECT_NEAR(f.player->transform()->eulerAngles().y, 360.0f - 1075.0f / 64.0f, 1e-2f);
}

TEST_F(MallowcragRulesTest, TheHeadStopsExactlyOnItsBoundsAndTheLinksFollowIt) {
    const Figure f = figure(createObject("Player"));
    f.hammer->Setup();
    engine::Transform* head = f.hammer->hammerHead.get();
    ASSERT_EQ(f.hammer->hammerLinks.size(), 10u);
    EXPECT_FALSE(f.hammer->hammerLinkBase->gameObject()->activeSelf());
    EXPECT_NEAR(f.hammer->hammerLinks[3]->localPosition().z, 0.3f + 3 * 0.25f, 1e-5f);
    EXPECT_NEAR(head->localPosition().z, 0.5f, 1e-6f);
    auto shownLinks = [&] {
        int n = 0;
        for (const auto& link : f.hammer->hammerLinks)
            n += link->gameObject()->activeSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shownLinks(), 2) << "ceil((0.5 - 0.3) / 0.25) = 1: links 0 and 1";

    // Holding: 0.05 a frame; the step that would pass the end stops on it.
    engine::Input::queueEvent(engine::InputEvent::keyDown(engine::KeyCode::Space));
    runFrames(10);
    EXPECT_NEAR(head->localPosition().z, 1.0f, 1e-4f);
    EXPECT_EQ(shownLinks(), 4);  // ceil(0.7 / 0.25) = 3
    runFrames(60);
    EXPECT_FLOAT_EQ(head->localPosition().z, 2.5f);
    EXPECT_EQ(shownLinks(), 10);
    EXPECT_FLOAT_EQ(f.hammer->HammerPositionAlpha(), 1.0f);
    // Letting go: 0.1 a frame back to the start, and no further.
    engine::Input::queueEvent(engine::InputEvent::keyUp(engine::KeyCode::Space));
    runFrames(5);
    EXPECT_NEAR(head->localPosition().z, 2.0f, 1e-4f);
    runFrames(40);
    EXPECT_FLOAT_EQ(head->localPosition().z, 0.5f);
    EXPECT_FLOAT_EQ(f.hammer->HammerPositionAlpha(), 0.0f);

    // The head at the first link: only link 0; the head hidden: none.
    head->setLocalPosition(Vector3(0, 0.25f, 0.3f));
    f.hammer->UpdateActiveLinks();
    EXPECT_EQ(shownLinks(), 1);
    EXPECT_TRUE(f.hammer->hammerLinks[0]->gameObject()->activeSelf());
    f.hammer->Cleanup();
    EXPECT_EQ(shownLinks(), 0);
    EXPECT_FALSE(head->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(head->localPosition().z, 0.5f);

    // A second set-up makes no new links; the death freezes the head where it is.
    f.hammer->Setup();
    EXPECT_EQ(f.hammer->hammerLinks.size(), 10u);
    engine::Input::queueEvent(engine::InputEvent::mouseDown(engine::Vector2(10, 10)));
    runFrames(4);
    f.hammer->Death();
    const float z = head->localPosition().z;
    runFrames(10);
    EXPECT_FLOAT_EQ(head->localPosition().z, z);
    EXPECT_FALSE(head->getComponent<engine::Collider>()->enabled());
    engine::Input::queueEvent(engine::InputEvent::mouseUp(engine::Vector2(10, 10)));
}

// The head strikes only while the hammer is driven: after the figure's death (the same
// physics step may still bring the head's contacts) a zombie scores nothing and stays.
TEST_F(MallowcragRulesTest, TheHeadStrikesOnlyWhileTheHammerPlays) {
    const Figure f = figure(createObject("Player"));
    f.hammer->Setup();
    auto* hit = f.hammer->hammerHead->gameObject()->addComponent<HammerCollision>();
    hit->hammerControl = f.hammer;
    engine::GameObject* object = createObject("Zombie");
    object->setActive(false);
    auto* zombie = object->addComponent<Zombie>();
    zombie->body = object->addComponent<engine::Rigidbody>();
    zombie->collider = object->addComponent<engine::SphereCollider>();
    object->transform()->setPosition(Vector3(0, 0, 3));
    object->setActive(true);
    engine::GameObject* stone = createObject("Stone");
    auto* notZombie = stone->addComponent<engine::SphereCollider>();
    int scores = 0;
    NotificationServer::instance().addObserver(createObject("Scores"), "ScoreEvent",
                                               [&] { ++scores; });

    hit->onTriggerEnter(notZombie);
    EXPECT_EQ(scores, 0) << "not a zombie";
    f.hammer->Death();
    hit->onTriggerEnter(zombie->collider.get());
    EXPECT_EQ(scores, 0);
    EXPECT_FALSE(zombie->isDead);
    f.hammer->Setup();
    hit->onTriggerEnter(zombie->collider.get());
    EXPECT_EQ(scores, 1);
    EXPECT_TRUE(zombie->isDead);
}

// ---- Camera shake and floor glow -----------------------------------------------------------

TEST_F(MallowcragRulesTest, TheShakeDampsOverItsLastQuarterAndRestartsFromTheRestingOffset) {
    struct Case {
        float elapsed, duration, damper;
    };
    for (const Case& c :
         {Case{0.0f, 2.0f, 1.0f}, Case{1.5f, 2.0f, 1.0f}, Case{1.75f, 2.0f, 0.5f},
          Case{2.0f, 2.0f, 0.0f}, Case{2.5f, 2.0f, 0.0f}, Case{0.2f, 0.25f, 0.8f}}) {
        EXPECT_NEAR(CameraShake::damper(c.elapsed, c.duration), c.damper, 1e-5f)
            << c.elapsed << " of " << c.duration;
    }

    engine::GameObject* rig = createObject("Rig");
    auto* camera = rig->addComponent<engine::VirtualCamera>();
    const Vector3 rest(0.0f, 0.7f, 0.0f);
    camera->composer().trackedObjectOffset = rest;
    rig->setActive(false);
    auto* shake = rig->addComponent<CameraShake>();
    shake->virtualCamera = camera;
    rig->setActive(true);

    post("ShakeShake", engine::Value::of(ShakeParams(1.0f, 0.25f)));
    EXPECT_TRUE(shake->doShake);
    float largest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        runFrames(1);
        const Vector3 off = camera->composer().trackedObjectOffset - rest;
        EXPECT_EQ(off.z, 0.0f);
        EXPECT_LE(std::fabs(off.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(off.y), 0.5f + 1e-5f);
        largest = std::max(largest, std::fabs(off.x) + std::fabs(off.y));
    }
    EXPECT_GT(largest, 0.05f);
    // A new shake during the running one starts from the resting offset, not a shaken one.
    post("ShakeShake", engine::Value::of(ShakeParams(0.75f, 2.0f)));
    EXPECT_EQ(shake->basePosition, rest);
    EXPECT_FLOAT_EQ(shake->shakeWeighting, 0.75f);
    runFrames(20);
    EXPECT_LE(std::fabs((camera->composer().trackedObjectOffset - rest).x), 0.375f + 1e-5f);
    runFrames(120);
    EXPECT_FALSE(shake->doShake);
    EXPECT_EQ(camera->composer().trackedObjectOffset, rest);

    // Switched off, a shake only cancels the running one.
    post("ShakeShake", engine::Value::of(ShakeParams(1.0f, 2.0f)));
    runFrames(3);
    shake->toggleShake();
    EXPECT_EQ(engine::Preferences::getInt("QXV_shake_is_on", 1), 0);
    post("ShakeShake", engine::Value::of(ShakeParams(1.0f, 2.0f)));
    EXPECT_FALSE(shake->doShake);
    EXPECT_EQ(camera->composer().trackedObjectOffset, rest);
    runFrames(3);
    EXPECT_EQ(camera->composer().trackedObjectOffset, rest);
}

TEST_F(MallowcragRulesTest, TheFloorGlowsTowardsAColourSetByTheCombo) {
    engine::GameObject* floor = createObject("Floor");
    floor->setActive(false);
    auto* renderer = floor->addComponent<engine::MeshRenderer>();
    auto shared = engine::Material::create("Lit/Diffuse");
    renderer->setSharedMaterial(shared);
    auto* glow = floor->addComponent<FloorComboHighlight>();
    glow->floorRenderer = renderer;
    glow->baseColor = engine::Color(1, 1, 1, 1);
    glow->maxColor = engine::Color(1, 0, 0, 1);
    glow->comboAmountMin = 2;
    glow->comboAmountMax = 4;
    glow->highlightDuration = 0.5f;
    glow->highlightCurve = engine::AnimationCurve::constant(0.0f, 1.0f, 1.0f);
    floor->setActive(true);
    EXPECT_EQ(glow->comboAmountHigh, 2);
    ASSERT_NE(glow->material, nullptr);
    EXPECT_NE(glow->material, shared.get()) << "the floor's own material";

    struct Case {
        int combo;
        float green;
    };
    for (const Case& c : {Case{2, 1.0f}, Case{3, 0.5f}, Case{4, 0.0f}, Case{5, 0.0f}}) {
        post("ComboUpdate", c.combo);
        runFrames(2);
        EXPECT_NEAR(glow->material->getColor(engine::Material::kColourFill).g, c.green, 1e-5f)
            << c.combo;
    }
    // Below the least combo nothing changes.
    glow->material->setColor(engine::Material::kColourFill, engine::Color(0, 0, 1, 1));
    runFrames(40);  // the last glow has ended
    glow->material->setColor(engine::Material::kColourFill, engine::Color(0, 0, 1, 1));
    post("ComboUpdate", 1);
    runFrames(2);
    EXPECT_EQ(glow->material->getColor(engine::Material::kColourFill), engine::Color(0, 0, 1, 1));
    EXPECT_EQ(shared->getColor(engine::Material::kColourFill), engine::Color(1, 1, 1, 1));
}

}  // namespace
}  // namespace Mallowcrag
