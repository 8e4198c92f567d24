// The tunnel shooter's enemies, their spawner and guns, the spikes, the coins and the
// screen shake, in the game scene built into the test scene (eight lanes, a tube 40 deep).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/ascii.h"
#include "engine/core/console.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/platform/window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/render/vector_graphics.h"
#include "engine/render/vector_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/collectable.h"
#include "games/corvantide/corvantide.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/enemy_gun.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/projectile.h"
#include "games/corvantide/scene_palette.h"
#include "games/corvantide/screen_shake.h"
#include "games/corvantide/spike.h"
#include "games/corvantide/tuning.h"
#include "games/corvantide/tunnel.h"
#include "games/corvantide/tunnel_controller.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

namespace Corvantide {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// One frame of the tests' clock in seconds. runSeconds divides by it to get a frame count, and
// timing tolerances are multiples of it: 2.5f * kStep is about 0.042 s. The expected times hold
// only while runFrames advances the clock by this same step.
constexpr float kStep = 1.0f / 60.0f;

// Builds the whole game scene anew for a test and gives it handles on the managers. A test first
// tunes the managers and templates, then calls startRound, then steps frames and checks object
// state, stored counters and the lines in posted. Tuning comes before startRound because the round
// is set up from those values. The gun, spike and window tests derive from this fixture and add
// only their own helpers.
class EnemiesFixture : public FrameworkFixture {
  protected:
    // The support objects (game state, clock, pool, menu) are in place before buildScene, and the
    // singletons are read only after the scene has run two frames. A test's own changes come after
    // all of this, so they override the settings made here.
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Warnings and errors reach the console, where the tests look for them.
        ZDebug::SetLogLevel(ZDebug::LogLevel::WarningAndAbove);
        // Class state is static and outlives a test, so it is reset here as well as in TearDown.
        // Otherwise a pause, a score or an active challenge left by one test would carry into the
        // next.
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        ChallengesMenu::shouldReturnToChallengesMenu = false;
        engine::Screen::setSize(1080, 1920);
        auto* state = createObject("GameState")->addComponent<GameStateController>();
        state->bootstrap([] {});
        createObject("CloudTime")->addComponent<CloudTime>();
        factory = createObject("ObjectFactory")->addComponent<ObjectFactory>();
        factory->checkForDoubleRepooling = true;
        factory->bootstrap([] {});
        GameObject* menu = createObject("MenuCanvas");
        menu->addComponent<engine::RectTransform>();
        menu->addComponent<engine::Canvas>();
        auto* menuController = menu->addComponent<MenuController>();
        menuController->panelHelper = menu->addComponent<PanelHelper>();
        runFrames(1);
        buildScene(scene());
        runFrames(2);
        control = CorvantideControl::instance();
        tunnels = TunnelController::instance();
        manager = EnemyManager::instance();
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use these three
        // pointers without checking them again.
        ASSERT_NE(control, nullptr);
        ASSERT_NE(tunnels, nullptr);
        ASSERT_NE(manager, nullptr);
        // The edits go to the template, so they must come before startRound, which starts the game
        // and picks up the current tube. Each range is pinned to a single value, which lets tests
        // write depths and lane numbers as literals, such as 40 for the far end.
        Tunnel* tube = tunnels->tunnelTemplate->getComponent<Tunnel>();
        tube->divisionsRange = Tovin::IntRange(8);
        tube->lengthRange = Tovin::FloatRange(40.0f, 40.0f);
        tube->rotateSpeedRange = Tovin::FloatRange(0.0f, 0.0f);
        // The tube's own spike clock stays out of the way of the spike tests.
        tunnels->spikeInterval = Tovin::FloatRange(1e6f, 1e6f);
        control->playtimeShouldBegin();
        // The ship stays alive whatever reaches the rim: these rounds are about the enemies.
        CorvantideControl::godMode = true;
        // Only the names in this list end up in posted. Counting any other notification through
        // count() gives 0 however often it is sent, so a test that needs one, such as playerDied,
        // adds its own observer.
        GameObject* observer = createObject("Observer");
        for (const char* name : {"PlaySoundKeyNotification", "enemyWasKilled", "spikeDestroyed",
                                 "challengeCompleted", "endGame"}) {
            // The name is captured as a pointer to a string literal, which stays valid after the
            // loop has ended. The vector it writes to belongs to the fixture.
            NotificationServer::instance().addObserver(
                observer, name, [this, name](const engine::Value& v) {
                    // A string payload is joined to the name with a space, giving lines such as
                    // "PlaySoundKeyNotification enemyhit". A payload of another kind is dropped,
                    // so a kill is recorded as plain "enemyWasKilled".
                    posted.push_back(v.kind() == engine::Value::Kind::String
                                         ? std::string(name) + " " + v.as<std::string>()
                                         : std::string(name));
                });
        }
    }
    void TearDown() override {
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // A round on the fixed tube, on its circle outline, with no scheduled spawns unless asked.
    void startRound(bool scheduled = false) {
        // Set before StartGame, so no scheduled spawn can slip in as the round starts. spawnAt and
        // SpawnEnemy still work while the schedule is disabled.
        manager->disable = !scheduled;
        control->StartGame();
        runFrames(1);
        tube = tunnels->currTunnel.get();
        ASSERT_NE(tube, nullptr);
        // The current and next shape get the same index, so the outline cannot lie part way
        // between two shapes. The shapes are recalculated before the loop so that the segments are
        // then placed on the new outline.
        tube->currShape = 0;
        tube->nextShape = 0;
        tunnels->RecalculateShapes(tube->rotation);
        for (std::size_t i = 0; i < tube->segments.size(); ++i)
            tube->PositionSegment(*tube->segments[i], static_cast<int>(i), false);
    }
    // Matches whole lines, so a sound must be given with its key. The list is not cleared during a
    // test, so counts are totals since SetUp: a later check of "still 2" means that nothing was
    // added in between.
    int count(const std::string& line) const {
        return static_cast<int>(std::count(posted.begin(), posted.end(), line));
    }
    // A key that was not written reads as 0, so a missing counter and a counter at zero look the
    // same here.
    static int stored(const std::string& key) {
        return GameStateController::playerIntForKey(key, 0);
    }
    // Rounds to the nearest frame instead of cutting off, because the float division can land just
    // under a whole number. 1.25 s gives 75 frames where truncation could give 74.
    void runSeconds(float seconds) { runFrames(static_cast<int>(std::lround(seconds / kStep))); }

    // A plain enemy that stays where it is put.
    GameObject* enemyTemplate(const std::string& name, float hp = 1.0f, int appearsOnLevel = 0) {
        // The template is configured completely before it is spawned. Tests go on to change its
        // Enemy component, and those changes reach the enemies spawned from it afterwards.
        GameObject* t = GameObject::createTemplate(name);
        t->setTag("Enemy");
        auto* enemy = t->addComponent<Enemy>();
        enemy->startingHP = hp;
        enemy->appearsOnLevel = appearsOnLevel;
        auto* m = t->addComponent<Movement>();
        // Halting at both ends keeps an enemy alive when it stands at the rim or the far end, so
        // tests can count live enemies without losing some to the field limits. No motion
        // component is added either.
        m->farEndBehaviour = FieldLimitBehaviour::Halt;
        m->playerEndBehaviour = FieldLimitBehaviour::Halt;
        auto* c = t->addComponent<engine::SphereCollider>();
        // A trigger on a kinematic body reports overlaps without being pushed by them. Two enemies
        // can therefore be put on the same point and stay there.
        c->setIsTrigger(true);
        c->setRadius(0.8f);
        t->addComponent<engine::Rigidbody>()->setIsKinematic(true);
        GameObject* sprite = GameObject::create("Sprite", t->transform());
        auto* svg = sprite->addComponent<engine::VectorRenderer>();
        // A colour clearly different from red, so that the hit flash and the return to the normal
        // colour can be told apart.
        svg->color = engine::Color(0.2f, 0.4f, 0.6f, 1.0f);
        enemy->sprite = sprite->transform();
        return t;
    }
    // Skips empty entries and returns the first template of that name, or null when there is none.
    // Callers pass the result straight on to spawnAt, so the name must match exactly, including
    // case.
    GameObject* templateNamed(const std::string& name) const {
        for (const auto& t : manager->enemyTemplates)
            if (t.get() != nullptr && t->name() == name) return t.get();
        return nullptr;
    }
    // Keeps the order of the list, so comparing the result with a vector checks the order of the
    // kinds as well as which ones are present.
    std::vector<std::string> names(const std::vector<engine::Ref<GameObject>>& list) const {
        std::vector<std::string> out;
        for (const auto& t : list) out.push_back(t->name());
        return out;
    }
    // A shot of the player's, from the pool, at a world position.
    Projectile* playerShot(const Vector3& at, float damage = 1.0f) {
        // The template is made on first use and then kept, because it is what the factory is asked
        // with: one template per test means the shots share one pool.
        if (shotTemplate == nullptr) {
            shotTemplate = GameObject::createTemplate("TestPlayerShot");
            shotTemplate->setTag("PlayerProjectile");
            shotTemplate->addComponent<Projectile>();
            auto* c = shotTemplate->addComponent<engine::SphereCollider>();
            c->setIsTrigger(true);
            c->setRadius(0.3f);
            shotTemplate->addComponent<engine::Rigidbody>()->setIsKinematic(true);
        }
        GameObject* o = factory->pooledObject(shotTemplate);
        o->transform()->setPosition(at);
        auto* p = o->getComponent<Projectile>();
        // Written on every call, since a pooled shot may come back from an earlier use with
        // another damage. The shot has no movement, so it stays where it was put until a collision
        // check finds it.
        p->damage = damage;
        return p;
    }
    // The edge value is a distance along the outline and the depth is a distance from the rim: 0
    // is the rim and 40 the far end. The spawn is immediate and depends on neither the schedule
    // nor the cap.
    Enemy* spawnAt(GameObject* t, float edge, float depth) {
        return manager->SpawnEnemyAtPoint(t, Vector2(edge, depth));
    }
    // The error lines of the game (the test's menu canvas does not hold the game's panels,
    // so the menu's complaints about them are left out).
    static std::vector<std::string> gameErrors(const engine::ConsoleCapture& console) {
        std::vector<std::string> out;
        for (const auto& line : console.lines()) {
            if (line.type == engine::LogType::Error &&
                line.text.find("[MenuController]") == std::string::npos)
                out.push_back(line.text);
        }
        return out;
    }
    static std::shared_ptr<Challenge> challenge(Challenge::Conditions conditions) {
        return std::make_shared<Challenge>("test", std::nullopt, std::move(conditions));
    }

    // These pointers own nothing; the objects belong to the scene and the base fixture's teardown
    // deals with them.
    ObjectFactory* factory = nullptr;
    CorvantideControl* control = nullptr;
    TunnelController* tunnels = nullptr;
    EnemyManager* manager = nullptr;
    // Null until startRound has run, and valid for that round's first tube. Code that plays
    // through several levels reads tunnels->currTunnel again, as the long shooting test does.
    Tunnel* tube = nullptr;
    GameObject* shotTemplate = nullptr;
    std::vector<std::string> posted;
};

// ---- The spawn schedule ----

TEST_F(EnemiesFixture, ScheduledSpawnsWaitTwoSecondsThenOneIntervalAndStopInPauses) {
    GameObject* plain = enemyTemplate("Plain");
    manager->enemyTemplates = {plain};
    // Equal ends leave the random draw a single result, and a level multiplier of 1 keeps that
    // result at 1 second. The times below can then be predicted to within a frame or two.
    manager->spawnInterval = Tovin::FloatRange(1.0f, 1.0f);
    manager->multiplySpawnRatePerLevel = 1.0f;
    startRound(true);
    std::vector<float> spawnTimes;
    std::size_t seen = 0;
    // 270 frames are 4.5 s, enough for the first spawn just after 2 s and a second one about a
    // second later.
    for (int i = 0; i < 60 * 4 + 30; ++i) {
        runFrames(1);
        // The enemies halt and nothing shoots them, so the live set only grows here, and a larger
        // size marks the frame of a spawn.
        if (manager->liveEnemies.size() > seen) {
            seen = manager->liveEnemies.size();
            spawnTimes.push_back(CorvantideControl::elapsedGameTime);
        }
    }
    ASSERT_GE(spawnTimes.size(), 2u);
    EXPECT_GT(spawnTimes[0], 2.0f);
    // The first spawn may come a frame or two after the 2 s mark but not before it, so the window
    // is one-sided: between 2 and about 2.042 s.
    EXPECT_LT(spawnTimes[0], 2.0f + 2.5f * kStep);
    EXPECT_NEAR(spawnTimes[1] - spawnTimes[0], 1.0f, 2.5f * kStep);
    // Edge points are lane centres at the far end.
    for (Enemy* e : manager->AllLiveEnemies()) {
        const Vector2 p = e->cylinderPosition();
        const float lane = p.x / tube->segmentWidth;
        // Dividing by the lane width gives the lane number, which must be whole. A point between
        // two lanes would give a fraction.
        EXPECT_NEAR(lane, std::round(lane), 1e-4f);
        EXPECT_FLOAT_EQ(p.y, 40.0f);
        EXPECT_EQ(e->gameObject()->name(), "Plain");
        EXPECT_EQ(e->transform()->parent(), manager->enemyParent.get());
    }
    EXPECT_EQ(count("PlaySoundKeyNotification enemyappear"), static_cast<int>(seen));
    EXPECT_EQ(manager->liveEnemies[0]->mainCam.get(),
              TunnelCamera::instance()->tunnelCam->transform());

    CorvantideControl::setPaused(true);
    const std::size_t before = manager->liveEnemies.size();
    // Five seconds of frames are five intervals, so a schedule that ran on frame time instead of
    // game time would add enemies here.
    runSeconds(5.0f);
    EXPECT_EQ(manager->liveEnemies.size(), before) << "game time stands still";
}

TEST_F(EnemiesFixture, TheCapSkipsADueSpawnAndTheNextAttemptWaitsAFullInterval) {
    GameObject* plain = enemyTemplate("Plain");
    manager->enemyTemplates = {plain};
    manager->spawnInterval = Tovin::FloatRange(1.0f, 1.0f);
    manager->multiplySpawnRatePerLevel = 1.0f;
    manager->maxEnemies = 1;
    startRound(true);
    ASSERT_TRUE(runUntil([&] { return manager->liveEnemies.size() == 1; }, 300));
    // The spawn has just set the time of the next attempt. When that value moves again an attempt
    // has come due, even though the live set shows no sign of it, and this is how the test notices
    // an attempt that spawned nothing.
    const float first = manager->nextSpawnTime;
    ASSERT_TRUE(runUntil([&] { return manager->nextSpawnTime > first; }, 120));
    EXPECT_EQ(manager->liveEnemies.size(), 1u) << "the attempt at the cap spawns nothing";
    // The new time is counted from the attempt, not from a later moment when room becomes free. A
    // blocked attempt therefore costs a full interval.
    EXPECT_NEAR(manager->nextSpawnTime - first, 1.0f, 2.5f * kStep);
    // Follow-ups and children are not held to the cap.
    EXPECT_NE(spawnAt(plain, 0.0f, 20.0f), nullptr);
    EXPECT_EQ(manager->liveEnemies.size(), 2u);
}

TEST_F(EnemiesFixture, TheTestEnemyIsTheOnlyKindAndCapsTheLiveSetAtOne) {
    GameObject* plain = enemyTemplate("Plain");
    GameObject* probe = enemyTemplate("Probe");
    manager->enemyTemplates = {plain};
    // The probe is not in enemyTemplates, so it can only appear through this field, and the
    // ordinary kind has to stay away.
    manager->TestEnemy = probe;
    // After the first 2 s about 3 s remain, which is time for some fifteen attempts at 0.2 s. One
    // live enemy at the end therefore shows a cap and not a slow schedule.
    manager->spawnInterval = Tovin::FloatRange(0.2f, 0.2f);
    manager->multiplySpawnRatePerLevel = 1.0f;
    startRound(true);
    runSeconds(5.0f);
    ASSERT_EQ(manager->liveEnemies.size(), 1u);
    EXPECT_EQ(manager->liveEnemies[0]->gameObject()->name(), "Probe");
}

TEST_F(EnemiesFixture, DensityAndAHeadStartRetuneTheIntervalsAndTheKinds) {
    manager->spawnInterval = Tovin::FloatRange(4.0f, 8.0f);
    // The range is scaled by this factor to the power of the level. Level 1 turns 4 to 8 into 2 to
    // 4; a start at level 3 difficulty multiplies by 0.125 and gives 0.5 to 1.
    manager->multiplySpawnRatePerLevel = 0.5f;
    struct Case {
        Challenge::Conditions conditions;
        float density;
        float min;  // the level-1 interval range
        float max;
        std::vector<std::string> kinds;
    };
    // Density leaves the range as it is and is kept apart in densityModifier. The lower-case
    // "zapper" matches no template, because names are compared with case, and so falls back to the
    // level's usual kinds.
    const std::vector<Case> cases = {
        {{}, 1.0f, 2.0f, 4.0f, {"FormationFlyer", "Weaver"}},
        {{{"enemyDensity", engine::Value(2.0f)}}, 2.0f, 2.0f, 4.0f, {"FormationFlyer", "Weaver"}},
        {{{"startWithLevelDifficulty", engine::Value(3)}},
         1.0f,
         0.5f,
         1.0f,
         {"FormationFlyer", "Weaver", "Hopper", "Gunner"}},
        {{{"singleEnemyType", engine::Value("Zapper")}}, 1.0f, 2.0f, 4.0f, {"Zapper"}},
        {{{"singleEnemyType", engine::Value("zapper")}},
         1.0f,
         2.0f,
         4.0f,
         {"FormationFlyer", "Weaver"}},
    };
    for (const Case& c : cases) {
        ChallengeManager::activeChallenge = challenge(c.conditions);
        // The notification alone retunes the manager, so the cases need no round. The challenge is
        // set first, because the handler reads it.
        NotificationServer::instance().postNotification("startGame");
        EXPECT_FLOAT_EQ(manager->densityModifier, c.density);
        EXPECT_FLOAT_EQ(manager->currSpawnInterval.min, c.min);
        EXPECT_FLOAT_EQ(manager->currSpawnInterval.max, c.max);
        EXPECT_EQ(names(manager->templatesForThisLevel), c.kinds);
        // The wait before the first spawn stays 2 s whatever the interval range or density.
        EXPECT_FLOAT_EQ(manager->nextSpawnTime, CorvantideControl::elapsedGameTime + 2.0f);
    }
    // Levels bring the later kinds in; a single kind stays the only one at every level.
    ChallengeManager::activeChallenge.reset();
    NotificationServer::instance().postNotification("startGame");
    NotificationServer::instance().postNotification("nextLevel", engine::Value(7));
    EXPECT_EQ(manager->templatesForThisLevel.size(), 8u);
    // 4 * 0.5^7 is 0.03125, so the interval keeps shrinking at level 7 and is not held at a lower
    // limit by then.
    EXPECT_FLOAT_EQ(manager->currSpawnInterval.min, 4.0f * std::pow(0.5f, 7.0f));
    ChallengeManager::activeChallenge =
        challenge({{"singleEnemyType", engine::Value("FormationFlyer")}});
    manager->StartLevel(9);
    EXPECT_EQ(names(manager->templatesForThisLevel), std::vector<std::string>{"FormationFlyer"});
}

TEST_F(EnemiesFixture, EveryChallengeOfOneKindNamesAnEnemyOfTheScene) {
    // A name no template bears would let every kind come down the tube.
    int singleKindChallenges = 0;
    for (const std::shared_ptr<Challenge>& c : ChallengeManager::builtInChallenges()) {
        const auto it = c->conditions.find("singleEnemyType");
        // Challenges without this condition put no limit on the kinds, so they have nothing to
        // check.
        if (it == c->conditions.end()) continue;
        ++singleKindChallenges;
        SCOPED_TRACE(c->name);
        ChallengeManager::activeChallenge = c;
        manager->StartLevel(1);
        ASSERT_EQ(names(manager->templatesForThisLevel),
                  std::vector<std::string>{it->second.as<std::string>()});
    }
    // Pins the number of challenges checked, so that the loop cannot pass by finding none. Adding
    // or removing a challenge of one kind means changing this number.
    EXPECT_EQ(singleKindChallenges, 2);
}

TEST_F(EnemiesFixture, ADensityOfTwoDoublesTheDrawnInterval) {
    GameObject* plain = enemyTemplate("Plain");
    manager->enemyTemplates = {plain};
    manager->spawnInterval = Tovin::FloatRange(1.0f, 1.0f);
    manager->multiplySpawnRatePerLevel = 1.0f;
    ChallengeManager::activeChallenge = challenge({{"enemyDensity", engine::Value(2.0f)}});
    startRound(true);
    ASSERT_TRUE(runUntil([&] { return manager->liveEnemies.size() == 1; }, 300));
    // The drawn interval of 1 s is multiplied by the density of 2. The value is read in the frame
    // of the spawn itself, before the clock moves on, so the tolerance can be far smaller than a
    // frame.
    EXPECT_NEAR(manager->nextSpawnTime - CorvantideControl::elapsedGameTime, 2.0f, 1e-4f);
}

TEST_F(EnemiesFixture, PatternsStepAlongTheOutlineAndReversedRunsMirrorEveryDelta) {
    GameObject* file = enemyTemplate("File");
    // Each step is a delay in seconds and a move along the outline. The moves add up from the
    // previous enemy: starting at 10 the enemies stand at 10, 11 and 13, or mirrored at 10, 9 and
    // 7.
    file->getComponent<Enemy>()->spawnPattern = {{0.5f, 1.0f}, {0.5f, 2.0f}};
    startRound();
    for (bool reversed : {false, true}) {
        // Only empties the manager's list; the enemies are not killed or given back. That is
        // enough here, since the checks look at nothing but the list.
        manager->liveEnemies.clear();
        manager->SpawnEnemy(file, 10.0f, reversed, 0);
        // The two delays add up to 1 s, so 1.2 s sees the whole pattern through.
        runSeconds(1.2f);
        ASSERT_EQ(manager->liveEnemies.size(), 3u);
        std::vector<float> xs;
        for (Enemy* e : manager->liveEnemies) xs.push_back(e->cylinderPosition().x);
        const float s = reversed ? -1.0f : 1.0f;
        EXPECT_NEAR(xs[0], 10.0f, 1e-4f);
        EXPECT_NEAR(xs[1], 10.0f + s * 1.0f, 1e-4f);
        EXPECT_NEAR(xs[2], 10.0f + s * 3.0f, 1e-4f);
    }

    // A step due during a pause is lost with the rest; a level change cancels the steps.
    manager->liveEnemies.clear();
    manager->SpawnEnemy(file, 10.0f, false, 0);
    CorvantideControl::setPaused(true);
    // 0.6 s takes the frames past the first step's 0.5 s while the game is paused. After the pause
    // there is time for both steps, yet only the leading enemy is there: a pause ends the pattern
    // and does not postpone it.
    runSeconds(0.6f);
    CorvantideControl::setPaused(false);
    runSeconds(1.2f);
    EXPECT_EQ(manager->liveEnemies.size(), 1u);
    manager->liveEnemies.clear();
    manager->SpawnEnemy(file, 10.0f, false, 0);
    // Starting a level while the steps are still pending must drop them, or followers of the old
    // level would appear in the new one.
    manager->StartLevel(2);
    runSeconds(1.2f);
    EXPECT_EQ(manager->liveEnemies.size(), 1u);
}

// ---- Hits and deaths ----

TEST_F(EnemiesFixture, PlayerShotsHitOnceAndReturnAndALethalHitKills) {
    GameObject* plain = enemyTemplate("Plain", 3.0f);
    startRound();
    // Both enemies stand on the same point, so one shot overlaps both in the same frame.
    Enemy* a = spawnAt(plain, 0.0f, 20.0f);
    Enemy* b = spawnAt(plain, 0.0f, 20.0f);
    runFrames(1);
    const Vector3 at = a->transform()->position();
    // One shot over two enemies: only one of them is hit.
    Projectile* shot = playerShot(at);
    runFrames(2);
    EXPECT_TRUE(shot->isWaitingInPool());
    // Which of the two is hit depends on the order of contacts, so the sum is checked: 3 + 3 - 1 =
    // 5. A shot that hit both would leave 4.
    EXPECT_FLOAT_EQ(a->hp + b->hp, 5.0f);
    Enemy* hit = a->hp < 3.0f ? a : b;
    EXPECT_EQ(hit->svg->color, engine::Color(1, 0, 0, 1)) << "flashes red";
    EXPECT_EQ(count("PlaySoundKeyNotification enemyhit"), 1);
    runSeconds(manager->hitFlashDuration + 0.1f);
    EXPECT_EQ(hit->svg->color, hit->normalColor);

    // A collider of another tag does nothing.
    GameObject* other = createObject("Other");
    // A trigger on the same spot with the wrong tag. It shows that the enemy goes by the tag and
    // not merely by contact.
    other->setTag("EnemyProjectile");
    other->addComponent<engine::SphereCollider>()->setIsTrigger(true);
    other->transform()->setPosition(at);
    runFrames(2);
    EXPECT_FLOAT_EQ(a->hp + b->hp, 5.0f);
    engine::destroy(other);

    // A hit that brings the hit points exactly to 0 kills.
    const int score = CorvantideControl::playerScore();
    // The enemy hit before has 2 points left and the shot takes exactly 2. The check relies on the
    // same enemy being met first again. The score rises by 3, the starting hit points, not by the
    // 2 of the last shot.
    playerShot(at, 2.0f);
    runFrames(2);
    EXPECT_TRUE(hit->dead);
    EXPECT_EQ(CorvantideControl::playerScore(), score + 3);
    EXPECT_EQ(count("enemyWasKilled"), 1);
}

TEST_F(EnemiesFixture, AKillByThePlayerScoresNotifiesCountsInOrderAndOthersDoNot) {
    // 2.6 makes the rounding visible: the score gets 3, while the level's running total of killed
    // hit points keeps the exact 2.6.
    GameObject* plain = enemyTemplate("Spiky", 2.6f);
    startRound();
    Enemy* e = spawnAt(plain, 0.0f, 20.0f);
    // The observer records the state from inside the notification. Die adds the score first, then
    // posts, and only afterwards marks the enemy dead and takes it off the live list, so observers
    // still see it as live.
    bool liveAndNotDeadWhenNotified = false;
    int scoreWhenNotified = -1;
    NotificationServer::instance().addObserver(createObject("Order"), "enemyWasKilled", [&] {
        liveAndNotDeadWhenNotified = manager->isLive(e) && !e->dead;
        scoreWhenNotified = CorvantideControl::playerScore();
    });
    e->Die(true);
    EXPECT_TRUE(liveAndNotDeadWhenNotified);
    EXPECT_EQ(scoreWhenNotified, 3) << "2.6 hit points round to 3";
    EXPECT_TRUE(e->dead);
    EXPECT_FALSE(manager->isLive(e));
    EXPECT_TRUE(e->isWaitingInPool());
    EXPECT_EQ(stored("enemies killed"), 1);
    // The key is built from the object's name in lower case, hence "spiky" for a template called
    // "Spiky".
    EXPECT_EQ(stored("enemy type spiky killed"), 1);
    EXPECT_FLOAT_EQ(control->enemyHPKilledThisLevel, 2.6f);
    EXPECT_EQ(count("PlaySoundKeyNotification enemyexplode"), 1);

    // The game's own kinds explode with the effects' templates.
    Enemy* drifter = spawnAt(templateNamed("FormationFlyer"), 0.0f, 20.0f);
    ASSERT_FALSE(drifter->deathExplosionTemplates.empty());
    const int before = control->explosionParent->childCount();
    drifter->Die(false);
    EXPECT_EQ(control->explosionParent->childCount(), before + 1);

    // The second call asks for credit, so if the dead flag were not checked it would show up in
    // the score, the notifications and the counters.
    Enemy* f = spawnAt(plain, 0.0f, 20.0f);
    f->Die(false);
    f->Die(true);  // already dead: nothing
    EXPECT_EQ(CorvantideControl::playerScore(), 3);
    EXPECT_EQ(count("enemyWasKilled"), 1);
    EXPECT_EQ(stored("enemies killed"), 1);
    // Three deaths played the sound, two of them without credit. The explosion sound goes with any
    // death, while score and counters go with kills by the player.
    EXPECT_EQ(count("PlaySoundKeyNotification enemyexplode"), 3);
}

TEST_F(EnemiesFixture, AKillThatCompletesAChallengeEndsEveryEnemyOnceAndReleasesNoChildren) {
    engine::ConsoleCapture console;
    GameObject* child = enemyTemplate("Child");
    GameObject* parent = enemyTemplate("Parent");
    parent->getComponent<Enemy>()->numSpawnedEnemiesOnDeath = Tovin::IntRange(2, 2);
    parent->getComponent<Enemy>()->spawnEnemyOnDeathTemplates = {child};
    // With a goal of one, the first kill completes the challenge inside its own notification. The
    // round then ends and kills the live enemies while the first one is still in the middle of Die
    // and still on the list.
    ChallengeManager::activeChallenge = challenge({{"defeatEnemyNumber", engine::Value(1)}});
    startRound();
    Enemy* killed = spawnAt(parent, 0.0f, 20.0f);
    spawnAt(parent, 10.0f, 20.0f);
    spawnAt(parent, 20.0f, 20.0f);
    killed->Die(true);
    EXPECT_EQ(count("challengeCompleted"), 1);
    // Without protection against that nested call the killed enemy would die twice, giving four
    // sounds and returning one object to the pool a second time.
    EXPECT_EQ(count("PlaySoundKeyNotification enemyexplode"), 3) << "each enemy explodes once";
    EXPECT_EQ(factory->pooledObjectsCount(parent), 3) << "each back in the pool once";
    EXPECT_EQ(factory->activeObjectsCount(child), 0) << "no children after the round ended";
    EXPECT_FALSE(console.contains("more than once"));
    EXPECT_TRUE(manager->liveEnemies.empty());
    EXPECT_EQ(stored("enemies killed"), 1);
}

TEST_F(EnemiesFixture, ChildrenStandEvenlyAroundTheParentAndIgnoreTheCap) {
    GameObject* child = enemyTemplate("Child");
    GameObject* parent = enemyTemplate("Parent");
    startRound();
    Enemy* e = spawnAt(parent, 12.0f, 20.0f);
    struct Case {
        int count;
        std::vector<float> xs;
    };
    for (const Case& c :
         std::vector<Case>{{1, {12.0f}}, {2, {10.0f, 14.0f}}, {3, {10.0f, 12.0f, 14.0f}}}) {
        // The children are spread from 2 to the left of the parent to 2 to the right, both ends
        // included: two stand at 10 and 14, three at 10, 12 and 14. A single child has no spread
        // and stands on the parent.
        const std::vector<Vector2> points = e->SpawnedEnemyPositions(2.0f, c.count);
        ASSERT_EQ(points.size(), c.xs.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.xs[i], 1e-5f) << c.count << " children, #" << i;
            EXPECT_FLOAT_EQ(points[i].y, 20.0f);
        }
    }
    e->numSpawnedEnemiesOnDeath = Tovin::IntRange(3, 3);
    e->spawnEnemyOnDeathTemplates = {child};
    // A cap of 1 is well below the three children, so their arrival shows that releasing children
    // does not consult it.
    manager->maxEnemies = 1;
    e->Die(true);
    ASSERT_EQ(manager->liveEnemies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->liveEnemies[i]->gameObject()->name(), "Child");
        EXPECT_NEAR(manager->liveEnemies[i]->cylinderPosition().x, 10.0f + 2.0f * i, 1e-5f);
    }

    // A kill that completes the level starts the transition inside its notification:
    // it releases none, and the enemies caught by the transition die without credit.
    Enemy* g = spawnAt(parent, 12.0f, 20.0f);
    g->numSpawnedEnemiesOnDeath = Tovin::IntRange(3, 3);
    g->spawnEnemyOnDeathTemplates = {child};
    // Sets the goal so that this one death reaches it exactly: what has been killed so far plus
    // the enemy's own starting hit points.
    control->currEnemyHPPerLevel = control->enemyHPKilledThisLevel + g->startingHP;
    g->Die(true);
    ASSERT_TRUE(tunnels->inLevelTransition);
    // These three are the children of the first parent, still live for the moment. Had the second
    // parent released its own there would be six.
    EXPECT_EQ(manager->liveEnemies.size(), 3u);
    EXPECT_EQ(factory->activeObjectsCount(child), 3);
    ASSERT_TRUE(runUntil([&] { return !tunnels->inLevelTransition; }, 600));
    EXPECT_TRUE(manager->liveEnemies.empty());
    // Only the two parents count. The three children swept away by the transition add no kill.
    EXPECT_EQ(count("enemyWasKilled"), 2);
}

// The coin drop's and the children's log lines are made only when shown; shown, they
// read as they always have. A pooled enemy given another name counts its kills under it.
TEST_F(EnemiesFixture, KillLogLinesKeepTheirTextWhenShownAndTheKillKeyFollowsTheName) {
    GameObject* parent = enemyTemplate("Parent");
    startRound();
    Enemy* e = spawnAt(parent, 12.0f, 20.0f);
    GameObject* coinTemplate = CollectableManager::instance()->collectableTemplates[0].get();
    struct Case {
        ZDebug::LogLevel level;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{ZDebug::LogLevel::All, true},
                                           {ZDebug::LogLevel::WarningAndAbove, false}}) {
        ZDebug::SetLogLevel(c.level);
        // Made anew for each case, so the counts start at 0 and the lines of the shown case cannot
        // leak into the hidden one.
        engine::ConsoleCapture console;
        // -0.125 lies exactly halfway between two values of two decimals, so the expected "-0.12"
        // also fixes how the log text rounds.
        CollectableManager::instance()->DropCollectable(coinTemplate, Vector2(0.0f, 20.0f),
                                                        Vector2(1.0f, -0.125f));
        e->SpawnedEnemyPositions(2.0f, 2);
        EXPECT_EQ(console.count("Spawned collectable; motion: (1.00, -0.12)"), c.shown ? 1u : 0u);
        EXPECT_EQ(console.count("adding death spawn position; origin: (12.00, 20.00); point: "
                                "(10.00, 20.00)"),
                  c.shown ? 1u : 0u);
        EXPECT_EQ(console.count("adding death spawn position; origin: (12.00, 20.00); point: "
                                "(14.00, 20.00)"),
                  c.shown ? 1u : 0u);
    }
    ZDebug::SetLogLevel(ZDebug::LogLevel::WarningAndAbove);
    e->Die(true);
    Enemy* again = spawnAt(parent, 12.0f, 20.0f);
    ASSERT_EQ(again, e) << "the pool hands the same enemy out again";
    // Renamed after spawning and before dying. The kill goes to the new name, so the key must be
    // made from the name at death and not one remembered from creation.
    again->gameObject()->setName("Renamed");
    again->Die(true);
    EXPECT_EQ(stored("enemy type parent killed"), 1);
    EXPECT_EQ(stored("enemy type renamed killed"), 1);
}

TEST_F(EnemiesFixture, ASpikeDestroyedUnderFailOnSpikeDeathKillsTheShip) {
    int deaths = 0;
    // playerDied is not among the names the fixture records, so the test counts it with an
    // observer of its own.
    NotificationServer::instance().addObserver(createObject("Deaths"), "playerDied",
                                               [&] { ++deaths; });
    startRound();
    Spike* s = tube->segments[0]->spike->getComponent<Spike>();
    for (bool fatal : {false, true}) {
        ChallengeManager::activeChallenge = challenge({{"failOnSpikeDeath", engine::Value(fatal)}});
        // The first pass leaves the spike vanished, and a vanished spike takes no hits, so state
        // and length are set by hand again. A length of 0.5 is short enough for one hit to use up.
        s->state = Spike::State::Inactive;
        s->length = 0.5f;
        s->HitPlayerProjectile();
        EXPECT_EQ(s->state, Spike::State::Vanished);
        EXPECT_EQ(deaths, fatal ? 1 : 0);
    }
}

TEST_F(EnemiesFixture, AnEnemyActiveInThePoolOrDestroyedInPlayIsReported) {
    engine::ConsoleCapture console;
    GameObject* plain = enemyTemplate("Plain");
    startRound();
    Enemy* e = spawnAt(plain, 0.0f, 20.0f);
    e->Die(false);
    e->gameObject()->setActive(true);  // a fault: active while it waits in the pool
    // The enemy itself looks for this condition while frames run, so it needs a little time before
    // the message appears.
    runSeconds(0.2f);
    EXPECT_TRUE(console.contains(engine::LogType::Error, "I'm active but still in the pool!"));
    Enemy* f = spawnAt(plain, 0.0f, 20.0f);
    engine::destroy(f->gameObject());
    // destroy takes effect only as the frame runs, so the error can be looked for no sooner than
    // after one frame.
    runFrames(1);
    EXPECT_TRUE(
        console.contains(engine::LogType::Error, "Enemy was destroyed. Hierarchy: /Enemies/Plain"));
    EXPECT_FALSE(manager->isLive(f));

    // The application quitting in the middle of a round destroys its enemies as it should.
    engine::ConsoleCapture quitting;
    Enemy* g = spawnAt(plain, 0.0f, 20.0f);
    engine::Application::quit();
    // Destroyed at once, without a frame in between, so the check sees the enemy go while the
    // application is already marked as quitting.
    engine::destroyImmediate(g->gameObject());
    EXPECT_FALSE(quitting.contains(engine::LogType::Error, "Enemy was destroyed"));
}

TEST_F(EnemiesFixture, RoundEndNotificationsEndEveryEnemyWithoutCredit) {
    GameObject* plain = enemyTemplate("Plain");
    startRound();
    // Both notifications have to end the enemies on their own; control's own round-end methods are
    // not called here.
    for (const char* end : {"playerDied", "quitGame"}) {
        Enemy* a = spawnAt(plain, 0.0f, 20.0f);
        Enemy* b = spawnAt(plain, 5.0f, 20.0f);
        NotificationServer::instance().postNotification(end);
        EXPECT_TRUE(a->dead && b->dead) << end;
    }
    EXPECT_EQ(count("enemyWasKilled"), 0);
    EXPECT_EQ(CorvantideControl::playerScore(), 0);
    // Four enemies were spawned but two objects exist: the second pass reused those the first gave
    // back. Four here would mean that the pool was not used again.
    EXPECT_EQ(factory->pooledObjectsCount(plain), 2);
}

// ---- Guns ----

class EnemyGunsTest : public EnemiesFixture {
  protected:
    // A slow shot that halts at both ends, so it is still there to be counted and inspected later.
    // Its LinearMovement is also what shots() searches for.
    GameObject* shot() {
        GameObject* t = GameObject::createTemplate("TestEnemyShot");
        t->setTag("EnemyProjectile");
        t->addComponent<Projectile>();
        auto* m = t->addComponent<Movement>();
        m->farEndBehaviour = FieldLimitBehaviour::Halt;
        m->playerEndBehaviour = FieldLimitBehaviour::Halt;
        auto* l = t->addComponent<LinearMovement>();
        l->yMotion = Tovin::FloatRange(1.0f, 1.0f);
        return t;
    }
    template <class G>
    G* armed(GameObject* enemy) {
        // The gun is a child of the enemy template, so it has to be added before the enemy is
        // spawned. The returned pointer is the template's gun and serves for tuning; the gun that
        // fires is reached through the spawned enemy's guns list.
        auto* gun = GameObject::create("Gun", enemy->transform())->addComponent<G>();
        gun->bulletTemplate = shot();
        enemy->getComponent<Enemy>()->autoEnableGuns = true;
        return gun;
    }
    std::vector<LinearMovement*> shots() const {
        std::vector<LinearMovement*> out;
        // Finds shots by where the guns put them, under projectileParent. A shot left anywhere
        // else would be missed here.
        for (LinearMovement* l :
             control->projectileParent->gameObject()->getComponentsInChildren<LinearMovement>())
            out.push_back(l);
        return out;
    }
};

TEST_F(EnemyGunsTest, APlainGunKeepsItsRateWaitsInPausesAndStopsAtDeath) {
    GameObject* t = enemyTemplate("Gunship");
    auto* gun = armed<EnemyGun>(t);
    gun->firingRate = 2.0f;
    gun->fireAlongTunnel = true;
    startRound();
    Enemy* e = spawnAt(t, 5.0f, 20.0f);
    // At two shots a second they come at 0.5 and 1 s, and the next is due at 1.5 s. 1.25 s lies in
    // the middle, so a frame of drift cannot change the count.
    runSeconds(1.25f);
    EXPECT_EQ(count("PlaySoundKeyNotification enemyfire"), 2) << "at 0.5 s and 1 s";
    ASSERT_EQ(shots().size(), 2u);
    // Negative y leads toward the rim. The shot also keeps the enemy's edge value of 5, so it runs
    // straight down the lane it was fired in.
    EXPECT_EQ(*shots()[0]->direction, Vector2(0.0f, -1.0f));
    auto* shotMovement = shots()[0]->getComponent<Movement>();
    EXPECT_EQ(shotMovement->currCylinderPoint.x, 5.0f);
    EXPECT_EQ(shots()[0]->transform()->parent(), control->projectileParent.get());

    CorvantideControl::setPaused(true);
    runSeconds(2.0f);
    EXPECT_EQ(count("PlaySoundKeyNotification enemyfire"), 2);
    CorvantideControl::setPaused(false);

    // Limits: too far from the rim, no shot.
    e->guns[0]->maxDistanceFromEdge = 10.0f;
    runSeconds(1.0f);
    EXPECT_EQ(count("PlaySoundKeyNotification enemyfire"), 2);
    // The limit is lifted again before the death, so distance plays no part in what follows.
    e->guns[0]->maxDistanceFromEdge = std::numeric_limits<float>::infinity();
    e->Die(false);
    EXPECT_FALSE(e->guns[0]->canFire);
}

TEST_F(EnemyGunsTest, ARadialGunFansItsShotsAndCanBlowItsEnemyUp) {
    RadialGun gun;
    // Over a full circle the first and the last of eight shots would coincide. The angle is
    // therefore lowered by one gap, 360 / 8 = 45, to 315, which seven gaps of 45 fill exactly,
    // from -157.5 to 157.5 degrees.
    gun.sprayAngle = 360.0f;
    gun.numBullets = 8;
    const std::vector<Vector2> dirs = gun.volleyDirections(Vector2(0.0f, -1.0f));
    ASSERT_EQ(dirs.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const float a = engine::Mathf::Rad2Deg * std::atan2(dirs[i].y, dirs[i].x) -
                        (engine::Mathf::Rad2Deg * std::atan2(-1.0f, 0.0f));
        const float expected = -157.5f + 45.0f * static_cast<float>(i);
        // The difference of two atan2 results can be off by a full turn. The remainder folds it
        // back, so that -202.5 and 157.5 count as the same direction.
        EXPECT_NEAR(std::remainder(a - expected, 360.0f), 0.0f, 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(gun.sprayAngle, 315.0f) << "lowered once";
    // A second volley must not lower the angle again. At 315 it is no longer a full circle, so it
    // is left alone.
    EXPECT_EQ(gun.volleyDirections(Vector2(0.0f, -1.0f)).size(), 8u);
    EXPECT_FLOAT_EQ(gun.sprayAngle, 315.0f) << "and for good";

    GameObject* t = enemyTemplate("Bomb");
    auto* radial = armed<RadialGun>(t);
    radial->firingRate = 1.0f;
    radial->numBullets = 5;
    radial->sprayAngle = 90.0f;
    radial->fireAlongTunnel = true;
    radial->timeInterval = 0.1f;
    radial->explodeEnemyOnFire = true;
    startRound();
    Enemy* e = spawnAt(t, 0.0f, 20.0f);
    // The volley starts at 1 s and continues at 1.1 and 1.2 s, so 1.25 s has seen three of the
    // five shots. The enemy has to live on until the volley is complete.
    runSeconds(1.0f + 0.25f);
    EXPECT_EQ(count("PlaySoundKeyNotification enemyfire"), 3) << "one every 0.1 s";
    EXPECT_FALSE(e->dead);
    // The last shot falls at about 1.4 s, and the next volley is not due before 2 s, so five is
    // the whole count and the death belongs to this volley.
    runSeconds(0.5f);
    EXPECT_EQ(count("PlaySoundKeyNotification enemyfire"), 5);
    EXPECT_TRUE(e->dead);
    EXPECT_EQ(count("enemyWasKilled"), 0) << "no credit for blowing itself up";
}

TEST_F(EnemyGunsTest, AZapGunWarnsThenHoldsTheLaneAndNotAfterTheRound) {
    GameObject* t = enemyTemplate("Zap");
    auto* zap = armed<ZapGun>(t);
    // A rate of 0.5 puts the first zap cycle at 2 s. The warning lasts until 2.5 s and the zap
    // until 3.5 s; the checks at 2.1, 2.6 and 3.6 s each fall 0.1 s after a change.
    zap->firingRate = 0.5f;
    zap->warningDuration = 0.5f;
    zap->zapDuration = 1.0f;
    GameObject* warning = GameObject::create("Warning", zap->gameObject()->transform());
    warning->setActive(false);
    zap->zapWarning = warning;
    startRound();
    Enemy* e = spawnAt(t, 0.0f, 20.0f);
    // The list holds guns by their base type. The cast is sound because the template was armed
    // with a ZapGun and nothing else.
    ZapGun* gun = static_cast<ZapGun*>(e->guns[0].get());
    TunnelSegment* lane = tube->segments[0].get();
    runSeconds(2.1f);
    ASSERT_TRUE(gun->zapWarning->activeSelf());
    // The warning is stretched to the tube's length of 40 and starts at the rim, so it marks the
    // full lane that is about to be zapped.
    EXPECT_EQ(gun->zapWarning->transform()->localScale(), Vector3(1.0f, 1.0f, 40.0f));
    const Vector3 rim = tube->EdgePointToPosition(0.0f, 0.0f);
    EXPECT_LT((gun->zapWarning->transform()->position() - rim).magnitude(), 1e-3f);
    EXPECT_NE(lane->currentState(), SegmentState::Zap);
    runSeconds(0.5f);
    EXPECT_FALSE(gun->zapWarning->activeSelf());
    EXPECT_EQ(lane->currentState(), SegmentState::Zap);
    runSeconds(1.0f);
    EXPECT_NE(lane->currentState(), SegmentState::Zap);

    // A warning that runs out after the round ended fires nothing.
    ASSERT_TRUE(runUntil([&] { return gun->zapWarning->activeSelf(); }, 240));
    // Ends play without ending the round through control, so the enemy and its gun stay alive and
    // the warning can run out. The lane must then stay as it was.
    CorvantideControl::inGameplay = false;
    runSeconds(0.6f);
    EXPECT_NE(lane->currentState(), SegmentState::Zap);
}

// ---- Spikes ----

class SpikesTest : public EnemiesFixture {
  protected:
    Spike* spike(int lane) {
        return tube->segments[static_cast<std::size_t>(lane)]->spike->getComponent<Spike>();
    }
};

TEST_F(SpikesTest, EveryLaneHasASpikeThatWarnsGrowsAndStopsShortOfTheRim) {
    startRound();
    for (const auto& segment : tube->segments) {
        ASSERT_NE(segment->spike.get(), nullptr);
        EXPECT_EQ(segment->spike->getComponent<Spike>()->state, Spike::State::Dormant);
    }
    Spike* s = spike(2);
    // The spike stops at 40 - 5 = 35. At a speed of 20 that takes 1.75 s, so the 3 s further down
    // leave it time to finish.
    s->stopBuffer = 5.0f;
    s->activeSpeed = 20.0f;
    tube->segments[2]->spike->sendMessage("ActivateIfDormant");
    EXPECT_EQ(s->state, Spike::State::Warning);
    EXPECT_TRUE(s->activeHead->gameObject()->activeSelf());
    EXPECT_EQ(count("PlaySoundKeyNotification spikewarning"), 1);
    // A spike that is already warning ignores the message, which would otherwise restart the
    // warning and play its sound again.
    tube->segments[2]->spike->sendMessage("ActivateIfDormant");
    EXPECT_EQ(count("PlaySoundKeyNotification spikewarning"), 1) << "only a dormant one";
    s->HitPlayerProjectile();
    EXPECT_EQ(s->state, Spike::State::Warning) << "a warning spike is not hit";

    runSeconds(s->warningDuration + 0.1f);
    EXPECT_EQ(s->state, Spike::State::Active);
    EXPECT_TRUE(s->line->enabled());
    EXPECT_TRUE(s->hitCollider->enabled());
    runSeconds(3.0f);
    EXPECT_EQ(s->state, Spike::State::Inactive);
    EXPECT_FLOAT_EQ(s->length, 35.0f) << "the tube's 40 less the buffer";
    // The line, the head and the box collider are checked against the same 35, because they are
    // separate objects that must follow the one length.
    EXPECT_EQ(s->line->positions()[1], Vector3(0.0f, 0.0f, -35.0f));
    EXPECT_EQ(s->inactiveHead->localPosition(), Vector3(0.0f, 0.0f, -35.0f));
    EXPECT_FLOAT_EQ(s->lineCollider->size().z, 35.0f);
    EXPECT_EQ(s->lineCollider->center(), Vector3(0.0f, 0.0f, 17.5f));
    // Once stopped, the active head slides back to the base and hides.
    runSeconds(35.0f / s->headRetreatSpeed + 0.2f);
    EXPECT_FALSE(s->activeHead->gameObject()->activeSelf());
}

TEST_F(SpikesTest, HitsStopPushBackAndDestroyASpike) {
    startRound();
    Spike* s = spike(1);
    // One hit point means that the first hit stops the spike. Different push-back values for the
    // two states make it visible which of them was applied.
    s->hp = 1;
    s->activePushback = 2.0f;
    s->inactivePushback = 3.0f;
    s->Activate();
    // Set by hand to skip the warning, during which hits are ignored.
    s->state = Spike::State::Active;
    s->length = 10.0f;
    s->HitPlayerProjectile();
    EXPECT_EQ(s->state, Spike::State::Inactive);
    // The hit that stops the spike applies both push-backs: 10 - 2 - 3 = 5. Later hits apply only
    // the inactive one: 5 - 3 = 2, and then 2 - 3 is held at 0, which makes the spike vanish.
    EXPECT_FLOAT_EQ(s->length, 5.0f) << "the stopping hit pushes back twice";
    EXPECT_EQ(count("PlaySoundKeyNotification spikedeath"), 1);
    EXPECT_EQ(count("PlaySoundKeyNotification spikepushback"), 1);
    s->HitPlayerProjectile();
    EXPECT_FLOAT_EQ(s->length, 2.0f);
    s->HitPlayerProjectile();
    EXPECT_FLOAT_EQ(s->length, 0.0f) << "never below 0";
    EXPECT_EQ(s->state, Spike::State::Vanished);
    EXPECT_FALSE(s->line->enabled());
    EXPECT_FALSE(s->inactiveHead->gameObject()->activeSelf());
    EXPECT_EQ(count("spikeDestroyed"), 1);
    EXPECT_EQ(count("PlaySoundKeyNotification spikevanish"), 1);
    EXPECT_EQ(stored("spikes destroyed"), 1);
    s->HitPlayerProjectile();
    EXPECT_EQ(count("spikeDestroyed"), 1) << "a vanished spike takes no hits";

    // Indestructible spikes take no hits at all.
    ChallengeManager::activeChallenge = challenge({{"indestructibleSpikes", engine::Value(true)}});
    Spike* hard = spike(3);
    // An active spike of some length would lose both hit points and length to an ordinary hit, so
    // unchanged values show that the challenge blocks it.
    hard->state = Spike::State::Active;
    hard->length = 10.0f;
    const int hp = hard->hp;
    hard->HitPlayerProjectile();
    EXPECT_EQ(hard->hp, hp);
    EXPECT_FLOAT_EQ(hard->length, 10.0f);
}

TEST_F(SpikesTest, APlayerShotAtTheTipHitsItOnceAndGoesBack) {
    startRound();
    Spike* s = spike(0);
    // The spike stops at 40 - 20 = 20, which takes 0.2 s at this speed. It is at rest in the
    // inactive state within the 0.5 s after its warning.
    s->stopBuffer = 20.0f;
    s->activeSpeed = 100.0f;
    s->Activate();
    runSeconds(s->warningDuration + 0.5f);
    ASSERT_EQ(s->state, Spike::State::Inactive);
    const float before = s->length;
    // At this point the shot overlaps both the tip's collider and the body's box. Were both
    // contacts counted, the length would drop by two push-backs.
    Projectile* shot = playerShot(s->hitCollider->transform()->position());
    runFrames(2);
    EXPECT_TRUE(shot->isWaitingInPool());
    EXPECT_FLOAT_EQ(s->length, before - s->inactivePushback)
        << "tip and body both touched: one hit";
}

// ---- Coins ----

TEST_F(EnemiesFixture, KillsDropCoinsThatHeadForTheRimAndPayTwoEach) {
    CollectableManager* drops = CollectableManager::instance();
    ASSERT_NE(drops, nullptr);
    // The enemy's own factor multiplies this rate: 0.5 * 2 = 1, so the drop is certain and the
    // count does not depend on luck.
    drops->dropRate = 0.5f;
    GameObject* plain = enemyTemplate("Rich");
    plain->getComponent<Enemy>()->multiplyCollectableDropRate = 2.0f;
    startRound();
    for (int i = 0; i < 10; ++i) spawnAt(plain, 3.0f * i, 20.0f)->Die(true);
    std::vector<Collectable*> coins =
        drops->collectableParent->gameObject()->getComponentsInChildren<Collectable>();
    EXPECT_EQ(coins.size(), 10u) << "a drop chance of 1";

    // The drop keeps the sideways motion and heads for the rim at least as fast.
    GameObject* coinTemplate = drops->collectableTemplates[0].get();
    struct Case {
        Vector2 motion;
        Vector2 direction;
    };
    // The first motion leads away from the rim and is turned to y = -1. The second already heads
    // for the rim faster than sideways and is kept. Without any motion the coin goes straight to
    // the rim.
    for (const Case& c : std::vector<Case>{{{1.0f, 0.5f}, {1.0f, -1.0f}},
                                           {{-0.5f, -2.0f}, {-0.5f, -2.0f}},
                                           {{0.0f, 0.0f}, {0.0f, -1.0f}}}) {
        Collectable* coin = drops->DropCollectable(coinTemplate, Vector2(0.0f, 20.0f), c.motion);
        LinearMovement* l = coin->getComponentInChildren<LinearMovement>();
        ASSERT_TRUE(l->direction.has_value());
        // Compared as unit vectors, so the test fixes where the coin heads and leaves its speed
        // open.
        const Vector2 d = l->direction->normalized();
        EXPECT_NEAR(d.x, c.direction.normalized().x, 1e-5f);
        EXPECT_NEAR(d.y, c.direction.normalized().y, 1e-5f);
    }

    // The ship's trigger picks one up.
    Collectable* coin = drops->DropCollectable(coinTemplate, Vector2(0.0f, 10.0f), Vector2());
    // The coin's world position is read below to place the ship's trigger on it, so the coin first
    // gets a frame to settle.
    runFrames(1);
    GameObject* ship = createObject("ShipTrigger");
    ship->setTag("Player");
    ship->addComponent<engine::SphereCollider>()->setIsTrigger(true);
    ship->addComponent<engine::Rigidbody>()->setIsKinematic(true);
    ship->transform()->setPosition(coin->transform()->position());
    const int wallet = CorvantideControl::coins();
    runFrames(2);
    EXPECT_EQ(CorvantideControl::coins(), wallet + 2);
    EXPECT_TRUE(coin->isWaitingInPool());
    EXPECT_EQ(count("PlaySoundKeyNotification " + std::string(Tuning::kCoinSoundKey)), 1);
    // The trigger is removed, with a frame for the removal to take effect, so that it cannot pick
    // up more coins before the round's end is checked.
    engine::destroy(ship);
    runFrames(1);

    // The coins still in play go back at the round's end.
    control->FullGameOver();
    EXPECT_TRUE(
        drops->collectableParent->gameObject()->getComponentsInChildren<Collectable>().empty());
}

TEST_F(EnemiesFixture, CoinsMoveTowardTheRimOnlyWhilePlayRuns) {
    CollectableManager* drops = CollectableManager::instance();
    startRound();
    Collectable* coin = drops->DropCollectable(drops->collectableTemplates[0].get(),
                                               Vector2(0.0f, 30.0f), Vector2(0.0f, -0.1f));
    runSeconds(1.0f);
    const float depth = coin->movement->currCylinderPoint.y;
    EXPECT_LT(depth, 30.0f);
    CorvantideControl::setPaused(true);
    runSeconds(1.0f);
    EXPECT_FLOAT_EQ(coin->movement->currCylinderPoint.y, depth);
}

// A chaser finds the ship when it first moves: while the ship's object is out of play it
// has nothing to head for and stands, as a scene search for the ship would find none.
TEST_F(EnemiesFixture, AChaserHeadsForTheShipOnlyWhileTheShipIsInPlay) {
    // The chasing movement needs only a position from its entity, so this stand-alone point serves
    // instead of a spawned enemy.
    struct Point : ITunnelEntity {
        Vector2 at;
        Vector2 cylinderPosition() const override { return at; }
    };
    startRound();
    PlayerUnit* ship = PlayerUnit::instance();
    ASSERT_NE(ship, nullptr);
    Point chaser;
    // The same edge value as the ship, so the way to it is purely down the tube and the sideways
    // part must come out as 0.
    chaser.at = Vector2(ship->currEdgePoint, 20.0f);
    GameObject* object = createObject("Chaser");
    auto* chase = object->addComponent<ObjectRelativeMovement>();
    chase->entity = &chaser;
    // The motion is given relative to the target: a positive y means toward the ship, which comes
    // out as a negative y in tube coordinates.
    chase->relativeMotion = Vector2(0.0f, 6.0f);
    const Vector2 toShip = chase->currentMotion();
    EXPECT_LT(toShip.y, 0.0f);  // down the tube, toward the rim where the ship rides
    EXPECT_NEAR(toShip.x, 0.0f, 1e-4f);

    ship->gameObject()->setActive(false);
    // The target is looked up once per active life and then kept, so the chaser has to be switched
    // off and on before it notices that the ship is gone. The same is done further down when the
    // ship is back.
    object->setActive(false);  // a new life of the chaser looks for its target again
    object->setActive(true);
    EXPECT_EQ(chase->currentMotion(), Vector2());

    ship->gameObject()->setActive(true);
    object->setActive(false);
    object->setActive(true);
    EXPECT_EQ(chase->currentMotion(), toShip);
}

// ---- The screen shake ----

TEST_F(EnemiesFixture, TheShakeWeighsSourcesByDistanceAndTakesTheLargerOfTwo) {
    ScreenShake* shake = ScreenShake::instance();
    ASSERT_NE(shake, nullptr);
    EXPECT_NE(shake->transform()->getComponentInChildren<engine::Camera>(), nullptr)
        << "it carries the game camera";
    // The weight is 1 / (1 + distance / half scale). Sideways, 4 gives 0.5 and 12 gives 1 / (1 +
    // 3) = 0.25; halving once per 4 units would give 0.125 instead. Depth is weighed with its own
    // scale of 10.
    shake->xyHalfScaleDist = 4.0f;
    shake->zHalfScaleDist = 10.0f;
    shake->damping = 1.0f;
    PlayerUnit* ship = PlayerUnit::instance();
    ship->transform()->setPosition(Vector3(0.0f, -10.0f, 0.0f));
    const Vector3 at = ship->transform()->position();
    struct Case {
        Vector3 offset;
        float intensity;
    };
    for (const Case& c : std::vector<Case>{{{0.0f, 0.0f, 0.0f}, 1.0f},
                                           {{4.0f, 0.0f, 0.0f}, 0.5f},
                                           {{0.0f, 0.0f, 10.0f}, 0.5f},
                                           {{0.0f, 12.0f, 0.0f}, 0.25f}}) {
        shake->currIntensity = 0.0f;
        shake->Shake(1.0f, at + c.offset);
        EXPECT_NEAR(shake->currIntensity, c.intensity, 1e-5f);
    }
    // Two deaths in one frame: the larger weighted intensity, not the sum.
    shake->currIntensity = 0.0f;
    // This source is 4 to the side and counts as 0.4. The next, at the ship itself, counts in full
    // as 0.6, so the raw 0.8 is not what is compared.
    shake->Shake(0.8f, at + Vector3(4.0f, 0.0f, 0.0f));
    shake->Shake(0.6f, at);
    EXPECT_NEAR(shake->currIntensity, 0.6f, 1e-5f);
    shake->Shake(0.2f, at);
    EXPECT_NEAR(shake->currIntensity, 0.6f, 1e-5f);

    // It moves its object, decays at the damping rate, and settles back at rest.
    runFrames(6);
    // With a damping of 1 per second, six frames take off 0.1 and leave 0.5. The rest is gone
    // after another half second, well inside the 2 s below.
    EXPECT_NEAR(shake->currIntensity, 0.6f - 6.0f * kStep, 1e-4f);
    EXPECT_GT(shake->transform()->localPosition().magnitude(), 0.0f);
    runSeconds(2.0f);
    EXPECT_EQ(shake->currIntensity, 0.0f);
    EXPECT_LT(shake->transform()->localPosition().magnitude(), 1e-3f);
}

TEST_F(EnemiesFixture, ADeathShakesTheCameraByItsAmplitude) {
    GameObject* plain = enemyTemplate("Boom");
    plain->getComponent<Enemy>()->deathShakeAmplitude = 2.0f;
    startRound();
    ScreenShake* shake = ScreenShake::instance();
    // Placed at depth 0 on the ship's own edge point, and the ship is then moved exactly onto it.
    // The distance is 0, so the full amplitude of 2 arrives unweighted.
    Enemy* e = spawnAt(plain, PlayerUnit::currentEdgePoint(), 0.0f);
    shake->currIntensity = 0.0f;
    PlayerUnit::instance()->transform()->setPosition(e->transform()->position());
    e->Die(false);
    EXPECT_NEAR(shake->currIntensity, 2.0f, 1e-4f);
}

// ---- The game's own pictures ----

TEST_F(EnemiesFixture, EveryPictureOfTheGamesEnemiesShotsSpikesAndCoinsLoadsWhole) {
    // Shapes per picture, as drawn in its file: a refused shape would lower the count.
    const std::vector<std::pair<std::string, std::size_t>> pictures = {
        {"corvantide_enemy_drifter", 2u},  {"corvantide_enemy_weaver", 3u},
        {"corvantide_enemy_hopper", 2u},   {"corvantide_enemy_gunner", 3u},
        {"corvantide_enemy_splitter", 2u}, {"corvantide_enemy_spinner", 3u},
        {"corvantide_enemy_zapper", 1u},   {"corvantide_enemy_bomber", 4u},
        {"corvantide_enemy_shot", 2u},     {"corvantide_coin", 3u},
        {"corvantide_spike_head", 2u}};
    // Checks three things in turn: the picture is found by its name, it kept the expected number
    // of shapes, and those shapes produced triangles to draw.
    for (const auto& [name, shapes] : pictures) {
        const engine::VectorImageData* image = engine::VectorLibrary::get(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->shapeCount, shapes) << name;
        EXPECT_FALSE(image->indices.empty()) << name;
    }
    // Each kind of the game draws its own picture in its own colour.
    std::set<std::string> images;
    // Sets drop duplicates, so two kinds sharing a picture or a colour would make a set smaller
    // than the list of templates. The colour is packed without its alpha, so kinds differing only
    // in transparency would count as equal.
    std::set<std::uint32_t> colours;
    for (const auto& t : manager->enemyTemplates) {
        auto* svg = t->getComponentInChildren<engine::VectorRenderer>(true);
        ASSERT_NE(svg, nullptr) << t->name();
        images.insert(svg->imageName());
        const engine::Color32 c(svg->color);
        colours.insert(static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b);
    }
    EXPECT_EQ(images.size(), manager->enemyTemplates.size());
    EXPECT_EQ(colours.size(), manager->enemyTemplates.size());
}

// ---- The game's own enemies at play ----

TEST_F(EnemiesFixture, TheGamesEnemiesComeDownTheTubeAndDieAtTheRimWithoutCredit) {
    engine::ConsoleCapture console;
    startRound(true);
    // The first kinds of the game reach the rim within some seconds and are given back.
    runSeconds(30.0f);
    EXPECT_GT(count("PlaySoundKeyNotification enemyappear"), 5);
    EXPECT_GT(count("PlaySoundKeyNotification enemyexplode"), 3);
    EXPECT_EQ(count("enemyWasKilled"), 0);
    // The slack of 2 allows for enemies that follow in a pattern, which are not held to the cap.
    EXPECT_LE(static_cast<int>(manager->liveEnemies.size()), manager->maxEnemies + 2);
    for (Enemy* e : manager->liveEnemies) {
        EXPECT_FALSE(e->dead);
        EXPECT_TRUE(e->gameObject()->activeInHierarchy());
        EXPECT_LT(e->cylinderPosition().y, 40.001f);
    }
    EXPECT_EQ(gameErrors(console), std::vector<std::string>{});
}

// Ten minutes of seeded play with shots fired up random lanes from the rim (no ship):
// levels pass, every kind of the game meets the shots, and the books stay straight.
TEST_F(EnemiesFixture, TenMinutesOfShootingKeepThePoolsAndTheCountersStraight) {
    engine::ConsoleCapture console;
    // Fixes the random draws for lanes, kinds and intervals, so a failure comes back at the same
    // frame on the next run.
    harness().seedRandom(2024);
    GameObject* shot = GameObject::createTemplate("SoakShot");
    shot->setTag("PlayerProjectile");
    auto* projectile = shot->addComponent<Projectile>();
    // A shot at 40 units a second crosses the tube of 40 in 1 s and dies at its far end, so the
    // lifespan is only a second limit.
    projectile->lifespan = 3.0f;
    auto* m = shot->addComponent<Movement>();
    m->farEndBehaviour = FieldLimitBehaviour::Die;
    m->playerEndBehaviour = FieldLimitBehaviour::Die;
    shot->addComponent<LinearMovement>()->yMotion = Tovin::FloatRange(40.0f, 40.0f);
    auto* c = shot->addComponent<engine::SphereCollider>();
    c->setIsTrigger(true);
    c->setRadius(0.4f);
    shot->addComponent<engine::Rigidbody>()->setIsKinematic(true);
    // Low goals make the levels pass quickly, which brings the later kinds into play and runs many
    // level changes within the ten minutes.
    control->initialEnemyHPPerLevel = 15.0f;
    control->additionalEnemyHPPerLevel = 5.0f;
    tunnels->spikeInterval = Tovin::FloatRange(2.0f, 3.0f);
    startRound(true);
    int maxLevel = 1;
    for (int frame = 0; frame < 60 * 600; ++frame) {
        // Ten shots a second, and only while play runs, so no shot is put into a tube that is
        // paused or between rounds.
        if (frame % 6 == 0 && CorvantideControl::inUnpausedGameplay()) {
            // Read again for each shot, since the current tube can change with the level and its
            // lane width with it.
            Tunnel* current = tunnels->currTunnel.get();
            GameObject* o = factory->pooledObject(shot);
            o->transform()->setParent(control->projectileParent.get());
            Movement* sm = o->getComponent<Movement>();
            const int lane = engine::Random::range(0, current->divisions);
            sm->currCylinderPoint = Vector2(lane * current->segmentWidth, 0.0f);
            sm->initFrame = engine::Time::frameCount();
            // The pooled shot still stands where its last use left it. It is moved to the rim
            // before the next frame, or it could hit something at the old place.
            sm->UpdatePosition();
        }
        runFrames(1);
        maxLevel = std::max(maxLevel, control->level);
        // No enemy is live twice, or live while it waits in the pool.
        const std::set<Enemy*> unique(manager->liveEnemies.begin(), manager->liveEnemies.end());
        // Checked in every frame with fatal assertions, so the run stops at the first frame where
        // the books go wrong and names it.
        ASSERT_EQ(unique.size(), manager->liveEnemies.size()) << "frame " << frame;
        for (Enemy* e : manager->liveEnemies)
            ASSERT_FALSE(e->isWaitingInPool() || e->dead) << "frame " << frame;
    }
    EXPECT_GE(maxLevel, 8);
    const int kills = count("enemyWasKilled");
    EXPECT_GT(kills, 20);
    EXPECT_EQ(stored("enemies killed"), kills);
    // The kinds' own counters must add up to the total. A kill filed under an unexpected name
    // would show here as a shortfall.
    int perKind = 0;
    for (const auto& t : manager->enemyTemplates)
        perKind += stored("enemy type " + engine::ascii::toLower(t->name()) + " killed");
    EXPECT_EQ(perKind, kills);
    // Makes sure that spikes were destroyed at all, so the comparison below is not just 0 against
    // 0.
    EXPECT_GT(count("spikeDestroyed"), 0);
    EXPECT_EQ(stored("spikes destroyed"), count("spikeDestroyed"));
    EXPECT_EQ(gameErrors(console), std::vector<std::string>{});
}

}  // namespace
}  // namespace Corvantide

// ---- Enemies, spikes and coins on screen (needs a display: CTest runs this under xvfb-run) ----

namespace Corvantide {
namespace {

using CorvantideWindowEnemiesTest = ::testsupport::WindowFixture<EnemiesFixture>;

// Lays out two enemies, a coin and a spike on separate lanes, draws them with the game camera and
// compares single pixels with the palette. Because the game is paused, steps that play would carry
// out are called by hand before the picture is taken.
TEST_F(CorvantideWindowEnemiesTest, EnemiesSpikesAndCoinsShowInTheirColours) {
    startRound();
    CorvantideControl::setPaused(true);  // everything stands where it is put
    // The canvases are hidden so that no menu or score text covers the pixels to be read.
    for (engine::Canvas* c : engine::findObjectsOfType<engine::Canvas>())
        c->gameObject()->setActive(false);
    const float w = tube->segmentWidth;
    Enemy* drifter = spawnAt(templateNamed("FormationFlyer"), 0.0f, 12.0f);
    Enemy* gunner = spawnAt(templateNamed("Gunner"), 2.0f * w, 12.0f);
    Collectable* coin = CollectableManager::instance()->DropCollectable(
        CollectableManager::instance()->collectableTemplates[0].get(), Vector2(6.0f * w, 10.0f),
        Vector2());
    runFrames(1);
    // Movement stands still during the pause, so the coin is moved once by hand to get its
    // orientation.
    coin->movement->Move();  // turned to its flight
    Spike* spike = tube->segments[4]->spike->getComponent<Spike>();
    spike->Activate();
    // The spike is put straight into its active state. The position update and the enabling of the
    // line, which otherwise come with growing, are therefore done here.
    spike->state = Spike::State::Active;
    spike->length = 20.0f;
    spike->UpdatePosition();
    spike->line->setEnabled(true);
    TunnelCamera* rig = TunnelCamera::instance();
    // Faced toward the camera as in play.
    for (Enemy* e : {drifter, gunner}) {
        // In the pause nothing turns the sprites, and one seen at an angle would not have its
        // coloured band where the samples are taken.
        e->sprite->setRotation(engine::Quaternion::lookRotation(
            rig->tunnelCam->transform()->forward(),
            TunnelController::UpDirectionForEdgePoint(e->cylinderPosition().x)));
    }
    // One frame of play lifts and turns the spike's drawn parts.
    CorvantideControl::setPaused(false);
    // With no speed the single unpaused frame updates the spike's parts without lengthening it
    // beyond 20.
    spike->activeSpeed = 0.0f;
    runFrames(1);
    CorvantideControl::setPaused(true);
    const std::vector<std::uint8_t> rgba = cameraPicture(*rig->tunnelCam, 3);
    ASSERT_FALSE(rgba.empty());
    const auto pixel = [&](const Vector3& world) { return pixelAt(rgba, *rig->tunnelCam, world); };
    const auto near = [](engine::Color32 a, const engine::Color& b) {
        const engine::Color32 c(b);
        // Allows each channel to be off by 8 of 255, which absorbs small differences from blending
        // and rounding but still tells the palette colours apart.
        return std::abs(a.r - c.r) <= 8 && std::abs(a.g - c.g) <= 8 && std::abs(a.b - c.b) <= 8;
    };
    // The outer band of each sprite (its centre holds a darker shape).
    const auto band = [](engine::Transform* sprite, float size) {
        // The point lies 0.4 of the size up and 0.36 to the right of the centre, following the
        // sprite's own axes. For a size of 1.7 that is 0.68 and 0.612.
        return sprite->position() + sprite->up() * ((0.5f - 0.1f) * size) +
               sprite->right() * (0.36f * size);
    };
    EXPECT_TRUE(near(pixel(band(drifter->sprite.get(), 1.7f)), Palette::kDrifter));
    EXPECT_TRUE(near(pixel(band(gunner->sprite.get(), 1.7f) + gunner->sprite->up() * 0.3f),
                     Palette::kGunner));
    engine::Transform* coinSprite = coin->transform()->getChild(0);
    EXPECT_TRUE(near(pixel(coinSprite->position() + coinSprite->up() * 0.48f), Palette::kCoin));
    EXPECT_TRUE(near(pixel(band(spike->activeHead.get(), Tuning::kSpikeHeadSize)),
                     Palette::kSpikeActiveHead));
    // The picture is written only when the variable names a file. The colour checks above are not
    // fatal, so it is also kept when one of them has failed.
    if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
        engine::Png::writeAtomically(keep, kWidth, kHeight, rgba);
}

}  // namespace
}  // namespace Corvantide
