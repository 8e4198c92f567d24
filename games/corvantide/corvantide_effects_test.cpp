// The tunnel shooter's effects: the star field and its surge at a level change, the
// flip-book of models, the clip swapper, the followers of the camera's view, the
// particle helpers, the pooled effects and the effect sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/particles/particle_system.h"
#include "engine/physics3d/collider.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/pool/object_factory.h"
#include "framework/presentation/sound/sound_controller.h"
#include "framework/presentation/sound/sound_scene.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/effects.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/frustrum_follower.h"
#include "games/corvantide/model_effects.h"
#include "games/corvantide/particle_helpers.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/starfield.h"
#include "games/corvantide/tuning.h"
#include "games/corvantide/tunnel_controller.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

// Counts the allocations of the thread that asks for it, so that a test can show that a
// per-step member allocates nothing. Sanitizer builds keep their own allocator.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANTIDE_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC reports the sanitizer through this macro, while the block above asks in Clang's way.
#define CORVANTIDE_UNDER_ASAN 1
#endif
#if !defined(CORVANTIDE_UNDER_ASAN)
#if defined(__GNUC__) && !defined(__clang__)
// The replacements below pair malloc with free; the compiler, seeing both inlined, takes
// them for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Both are per thread, so that work on other threads while a test counts does not add to its
// number.
thread_local bool gCounting = false;
thread_local long gAllocations = 0;
}  // namespace
// Replaces the global operator for the whole test program, but counts only between the switches of
// gCounting. A size of 0 asks for one byte, because malloc may answer 0 with null and this
// operator must not.
void* operator new(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Goes through the single-object form, so an array is counted once.
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// Memory from the operators above comes from malloc, so all four forms of delete must hand it to
// free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The compiler may pick the sized form; without it here the library's own would be used. The size
// is not needed.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Marks that the count works in this build; the allocation test is compiled only with it.
#define CORVANTIDE_COUNTS_ALLOCATIONS 1
#endif

namespace Corvantide {
namespace {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Vector3;

// ---- Members on their own objects ----

// Counts the physics steps.
class StepCounter : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, StepCounter)

  public:
    // Tests set it back to 0 to begin a measurement.
    int steps = 0;

  protected:
    // A frame may hold no physics step or several, so tests that depend on steps count them here
    // instead of assuming a number per frame.
    void fixedUpdate() override { ++steps; }
};

// Gives the tests single members on bare objects, without the game's scene, so that a test sets
// just the fields it is about.
class EffectsTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Some tests look for logged lines, which a higher log level would hold back.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        createObject("AnimationHelper")->addComponent<AnimationHelper>();
    }
    // Runs frames for about `seconds` of game time.
    void runSeconds(double seconds) {
        // Rounds to the nearest whole frame, so that a quotient such as 29.999 does not lose one.
        // At 60 frames a second, 0.5 seconds are 30 frames.
        runFrames(static_cast<int>(std::lround(seconds / EngineHarness::kDefaultStep)));
    }
    // A system that does nothing by itself: no emission, no play on awake.
    ParticleSystem* quietSystem(GameObject* object) {
        auto* system = object->addComponent<ParticleSystem>();
        system->main().playOnAwake = false;
        // A lifetime of 100 seconds outlasts the tests, so particles do not die unasked and their
        // number stays known.
        system->main().startLifetime = engine::MinMaxFloat(100.0f);
        // A start speed above 0 gives the acceleration test velocities to scale.
        system->main().startSpeed = engine::MinMaxFloat(2.0f);
        system->emission().rateOverTime = 0.0f;
        return system;
    }
    // Returns a copy of the particles at this moment, so that two calls can be compared across
    // frames.
    std::vector<engine::Particle> particlesOf(const ParticleSystem* system) {
        std::vector<engine::Particle> out;
        system->getParticles(out);
        return out;
    }
};

TEST_F(EffectsTest, StarfieldSpeedFollowsTheModeAndEachChangeStartsFromTheSpeedReached) {
    GameObject* o = createObject("Stars");
    auto* field = o->addComponent<Starfield>();
    field->particles = quietSystem(o);
    field->menuSpeed = 0.2f;
    field->gameSpeed = 1.0f;
    field->pauseSpeed = 0.0f;
    // One second is 60 frames, which sets the waits below.
    field->transitionTime = 1.0f;
    field->prewarm = false;
    runFrames(2);
    EXPECT_FLOAT_EQ(field->currentSpeed(), 0.2f);

    NotificationServer& bus = NotificationServer::instance();
    bus.postNotification("startGame");
    runSeconds(0.5);
    const float midway = field->currentSpeed();
    // Halfway from 0.2 to 1.0 an even change would stand at 0.6. The wide bounds allow for easing
    // but rule out a jump to either end.
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 0.9f);
    // A pause in the middle: the change to the pause speed starts where the first stopped.
    bus.postNotification("pauseStateChanged", engine::Value(true));
    // No frame has run since the notice, so a change that began at the old mode's full speed would
    // show here as a jump.
    EXPECT_NEAR(field->currentSpeed(), midway, 1e-4f);
    float last = midway;
    // Seventy frames cover the whole one-second change. The speed may fall or stand still, but not
    // rise on the way to 0.
    for (int i = 0; i < 70; ++i) {
        runFrames(1);
        EXPECT_LE(field->currentSpeed(), last + 1e-5f) << "frame " << i;
        last = field->currentSpeed();
    }
    EXPECT_NEAR(field->currentSpeed(), 0.0f, 1e-4f);

    struct Case {
        const char* note;
        engine::Value payload;
        float expected;
    };
    // The cases run in order on the same field, each starting from the speed the last one reached.
    const std::vector<Case> cases = {
        {"pauseStateChanged", engine::Value(false), 1.0f},
        {"playerDied", {}, 0.0f},
        {"continueGame", {}, 1.0f},
        {"endGame", {}, 0.2f},
    };
    for (const Case& c : cases) {
        bus.postNotification(c.note, c.payload);
        // A little longer than the change itself, so the final speed is compared and not one on
        // the way.
        runSeconds(1.2);
        EXPECT_NEAR(field->currentSpeed(), c.expected, 1e-4f) << c.note;
    }
}

TEST_F(EffectsTest, LevelTransitionSurgesByTheCurveClampedAndReturnsToItsBase) {
    GameObject* o = createObject("Stars");
    auto* field = o->addComponent<Starfield>();
    field->particles = quietSystem(o);
    field->menuSpeed = 2.0f;
    field->prewarm = false;
    runFrames(2);
    // Up to 1 at the middle, back to 0 at the end.
    const engine::AnimationCurve bump({engine::Keyframe(0.0f, 0.0f, 0.0f, 0.0f),
                                       engine::Keyframe(0.5f, 1.0f, 0.0f, 0.0f),
                                       engine::Keyframe(1.0f, 0.0f, 0.0f, 0.0f)});
    field->LevelTransition(3.0f, bump, 2.0f);
    // At its start the curve is 0, so the surge begins at the base speed without a jump.
    EXPECT_NEAR(field->currentSpeed(), 2.0f, 1e-4f);
    runSeconds(1.0);
    // After one of two seconds the curve is at 1, and the speed is the base of 2 times 3, which is
    // 6.
    EXPECT_NEAR(field->currentSpeed(), 6.0f, 0.05f);
    runSeconds(1.2);
    // After 2.2 seconds the surge is over and the base speed is back.
    EXPECT_NEAR(field->currentSpeed(), 2.0f, 1e-3f);
    // A curve above 1 counts as 1, below 0 as 0.
    field->LevelTransition(3.0f, engine::AnimationCurve::constant(0.0f, 1.0f, 5.0f), 1.0f);
    // The curve holds 5 all along. Taken as 1, it gives 2 x 3 = 6; unclamped, the speed would go
    // well past that.
    runSeconds(0.5);
    EXPECT_NEAR(field->currentSpeed(), 6.0f, 1e-3f);
    runSeconds(0.7);
    field->LevelTransition(3.0f, engine::AnimationCurve::constant(0.0f, 1.0f, -1.0f), 1.0f);
    runSeconds(0.5);
    EXPECT_NEAR(field->currentSpeed(), 6.0f, 1e-3f);
}

// Which of the frames are shown.
std::string shown(const std::vector<GameObject*>& frames) {
    std::string out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Asks the frame's own flag, so two frames visible at once would read "01" and fail a
        // comparison with a single digit.
        if (frames[i]->activeSelf()) out += std::to_string(i);
    }
    // A visible sign for no frame at all makes a failed comparison easier to read.
    return out.empty() ? "-" : out;
}

TEST_F(EffectsTest, FlipBookShowsFramesAtItsRateLoopingOrHidingTheLast) {
    struct Case {
        bool loops;
        std::vector<std::string> expected;  // mid-interval samples
    };
    // The first frame stands for two intervals: the samples at 0.1 and 0.3 seconds show 0, then
    // 0.5 shows 1. At 0.7 the looping book shows 2, while the other has already hidden everything.
    for (const Case& c : {Case{true, {"0", "0", "1", "2", "0", "1", "2"}},
                          Case{false, {"0", "0", "1", "-", "-", "-", "-"}}}) {
        GameObject* o = createObject("Flip");
        // Kept inactive while it is put together, so that the component wakes with its frames and
        // settings in place.
        o->setActive(false);
        std::vector<GameObject*> frames;
        auto* flip = o->addComponent<ModelSwapAnimation>();
        for (int i = 0; i < 3; ++i) {
            frames.push_back(GameObject::create("Frame" + std::to_string(i), o->transform()));
            flip->modelsToSwap.emplace_back(frames.back());
        }
        flip->fps = 5.0f;  // 0.2 s a frame
        flip->loops = c.loops;
        flip->playOnAwake = true;
        o->setActive(true);  // wakes: every frame hidden, then the book starts
        std::vector<std::string> seen;
        // Moves the samples to the middle of the 0.2 second intervals, where a frame of rounding
        // cannot change the result.
        runSeconds(0.1);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            seen.push_back(shown(frames));
            runSeconds(0.2);
        }
        EXPECT_EQ(seen, c.expected) << (c.loops ? "looping" : "once");
        engine::destroy(o);
        // Lets the destruction take effect before the next case builds its own book.
        runFrames(1);
    }
}

TEST_F(EffectsTest, FlipBookJumpsLogsAMissingFrameAndSharesMaterials) {
    GameObject* o = createObject("Flip");
    auto* flip = o->addComponent<ModelSwapAnimation>();
    std::vector<GameObject*> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(GameObject::create("Frame" + std::to_string(i), o->transform()));
        frames.back()->addComponent<engine::MeshRenderer>();
        flip->modelsToSwap.emplace_back(frames.back());
    }
    // Called by hand, so that the jumps can be tested from a known state without running frames.
    flip->prepModels();
    flip->moveToFrame(2);
    EXPECT_EQ(shown(frames), "2");
    // Index 7 is past the three frames.
    flip->moveToFrame(7);  // looping: back to the first
    EXPECT_EQ(shown(frames), "0");
    flip->loops = false;
    flip->moveToFrame(7);  // not looping: nothing new, the current frame stays
    EXPECT_EQ(shown(frames), "0");

    auto material = engine::Material::create("Unlit/Color");
    flip->changeMaterialOnAllFrames(material);
    flip->setAlphaOnAllFrames(0.25f);
    // The same material object comes back, not a copy, so the alpha set through the frames can be
    // read from it directly.
    EXPECT_EQ(flip->getFirstMaterial(), material);
    EXPECT_FLOAT_EQ(material->getFloat("_AlphaLevel"), 0.25f);

    // An empty reference at index 1 stands for a model that has gone missing. The local list of
    // frames stays as it was, so shown() can still be used.
    flip->modelsToSwap.insert(flip->modelsToSwap.begin() + 1, engine::Ref<GameObject>());
    engine::ConsoleCapture capture;
    flip->setFrame(1);
    // Exactly one error: a missing model must be reported, but not more than once for a call.
    EXPECT_EQ(capture.count(engine::LogType::Error), 1u);
    EXPECT_TRUE(capture.contains(
        engine::LogType::Error,
        "[ModelSwapAnimation] Missing a model at index '1' for SceneObject 'Flip'"));
    // Moving from a real frame to the gap hides the old one and shows nothing in its place.
    flip->setFrame(0);
    flip->setFrame(1);
    EXPECT_EQ(shown(frames), "-");
}

TEST_F(EffectsTest, SwapperPlaysARandomClipEachTimeItsObjectIsEnabled) {
    // A fixed seed makes the draws the same on each run.
    harness().seedRandom(7);
    const auto clip = [](const char* name, float endX) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        c->length = 0.5f;
        // The clips end at opposite places, so the resting position tells which one really moved
        // the object.
        c->positionX = engine::AnimationCurve::linear(0.0f, 0.0f, 0.5f, endX);
        return std::shared_ptr<const AnimationClip>(c);
    };
    GameObject* o = createObject("Swapper");
    // The swapper acts on being enabled, so the object stays off until its clips and player are
    // set.
    o->setActive(false);
    auto* player = o->addComponent<ClipPlayer>();
    auto* swapper = o->addComponent<AnimationSwapper>();
    swapper->AnimationsToPlay = {clip("left", -3.0f), clip("right", 3.0f)};
    swapper->myAnimation = player;
    std::set<std::string> played;
    // Twelve fair draws from two clips would miss one of them about once in 2048 tries, and the
    // seed makes the outcome repeatable.
    for (int i = 0; i < 12; ++i) {
        o->setActive(true);
        ASSERT_NE(player->clip, nullptr);
        EXPECT_TRUE(player->isPlaying());
        played.insert(player->clip->name);
        // Longer than the clip's 0.5 seconds, so it has ended by the checks below.
        runSeconds(0.7);
        // Played to its end once, then it rests there.
        EXPECT_FALSE(player->isPlaying());
        EXPECT_NEAR(o->transform()->localPosition().x, player->clip->name == "left" ? -3.0f : 3.0f,
                    1e-4f);
        // Switched off so that the next pass enables it afresh and causes a new draw.
        o->setActive(false);
    }
    EXPECT_EQ(played, (std::set<std::string>{"left", "right"}));
}

TEST_F(EffectsTest, FollowersPinToTheViewOnTheNextFrameAndStayWithoutAHit) {
    engine::Screen::setSize(400, 800);
    GameObject* cameraObject = createObject("Camera");
    auto* camera = cameraObject->addComponent<engine::Camera>();
    GameObject* wall = createObject("Wall");
    wall->transform()->setPosition(Vector3(0.0f, 0.0f, 20.0f));
    // The box is 1 thick around z = 20, so its near face lies at 19.5, where the marker is
    // expected.
    wall->addComponent<engine::BoxCollider>()->setSize(Vector3(200.0f, 200.0f, 1.0f));
    // The follower's mask has to hold bit 8 for its ray to meet this wall.
    wall->setLayer(8);

    GameObject* marker = createObject("Marker");
    auto* markerRenderer = marker->addComponent<engine::MeshRenderer>();
    auto* follower = marker->addComponent<FrustrumFollower>();
    follower->playerCamera = camera;
    follower->viewportPosition = engine::Vector2(0.5f, 0.5f);
    follower->playerInputMask = 1u << 8;
    runFrames(1);
    // The marker's own picture is switched off once it starts; it serves as a position.
    EXPECT_FALSE(markerRenderer->enabledSelf());
    NotificationServer::instance().postNotification("CameraPositionWasChanged");
    EXPECT_EQ(marker->transform()->position(), Vector3::zero) << "moves on the next frame";
    runFrames(1);
    // A ray through the middle of the view meets the near face straight ahead, hence x = 0 and z =
    // 19.5.
    EXPECT_NEAR(marker->transform()->position().z, 19.5f, 1e-3f);
    EXPECT_NEAR(marker->transform()->position().x, 0.0f, 1e-3f);

    // Another layer: no hit, the marker stays where it was.
    follower->playerInputMask = 1u << 9;
    // The camera moves and a second kind of notice asks for a new placing, so the marker would
    // have reason to move if the ray still hit.
    cameraObject->transform()->setPosition(Vector3(0.0f, 0.0f, -5.0f));
    NotificationServer::instance().postNotification("GameWillBeginNotification");
    runFrames(1);
    EXPECT_NEAR(marker->transform()->position().z, 19.5f, 1e-3f);

    GameObject* corner = createObject("Corner");
    auto* atDistance = corner->addComponent<FrustrumFollowerAtADistance>();
    atDistance->theCamera = camera;
    atDistance->distance = 10.0f;
    runFrames(1);  // placed when it starts: the top-right corner, 10 in front
    // The camera itself works out the expected corner, so the test does not depend on its field of
    // view.
    const Vector3 expected = camera->viewportToWorldPoint(Vector3(1.0f, 1.0f, 10.0f));
    EXPECT_NEAR((corner->transform()->position() - expected).magnitude(), 0.0f, 1e-3f);
    EXPECT_GT(corner->transform()->position().x, 0.0f);
    EXPECT_GT(corner->transform()->position().y, 0.0f);
    // The screen size is shared by the whole process and would carry over into later tests.
    engine::Screen::reset();
}

// ---- Particle helpers ----

TEST_F(EffectsTest, AcceleratorScalesVelocitiesByItsFactorTimesTheStep) {
    struct Case {
        float perStep;  // ParticleAcceleration x step length
    };
    // A factor of 1 must leave the velocities alone, and 0.5 must halve them at each step.
    for (const Case c : {Case{1.0f}, Case{0.5f}}) {
        GameObject* o = createObject("Accelerated");
        ParticleSystem* system = quietSystem(o);
        auto* counter = o->addComponent<StepCounter>();
        auto* accelerator = o->addComponent<ParticleAccelerator>();
        // Divided by the step length, so that the member's own multiplication by it gives back the
        // wanted factor.
        accelerator->ParticleAcceleration = c.perStep / engine::Time::fixedDeltaTime();
        accelerator->m_particleSystem = system;  // set, as scene data would
        system->emit(10);
        const auto before = particlesOf(system);
        runFrames(1);
        // The first frame lets the components start; measuring begins after it, with the counter
        // and the snapshot taken together.
        counter->steps = 0;
        const auto start = particlesOf(system);
        runFrames(6);
        const auto after = particlesOf(system);
        // The same number of particles lets the two lists be compared index by index.
        ASSERT_EQ(after.size(), before.size());
        ASSERT_GT(counter->steps, 1);
        // The factor applies once for each step, so it is raised to the steps really taken: 0.5
        // over six steps leaves 1/64 of the speed.
        const float scale = std::pow(c.perStep, static_cast<float>(counter->steps));
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR((after[i].velocity - start[i].velocity * scale).magnitude(), 0.0f, 1e-4f)
                << c.perStep;
        }
        engine::destroy(o);
        runFrames(1);
    }
}

TEST_F(EffectsTest, RandomStartColoursPaintEveryParticleOrFlickerBetweenSteps) {
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    const Color blue(0.0f, 0.0f, 1.0f, 1.0f);
    // Red is the awkward part: 0.3 x 255 is 76.5, between two bytes.
    const Color odd(0.3f, 0.6f, 0.2f, 1.0f);  // not a whole byte: rounded to one
    {
        GameObject* o = createObject("One");
        ParticleSystem* system = quietSystem(o);
        // With a single colour in the list the random draw has one possible result.
        o->addComponent<ParticleRandStartColour>()->particleColours = {odd};
        system->emit(50);
        runFrames(3);
        // Both sides are turned into bytes before comparing, since the exact fraction does not
        // survive the rounding.
        for (const engine::Particle& p : particlesOf(system))
            EXPECT_EQ(engine::Color32(p.startColor), engine::Color32(odd));
        EXPECT_EQ(particlesOf(system).front().startColor.g, engine::Color(engine::Color32(odd)).g);
    }
    GameObject* o = createObject("Two");
    ParticleSystem* system = quietSystem(o);
    o->addComponent<ParticleRandStartColour>()->particleColours = {red, blue};
    system->emit(50);
    runFrames(2);
    // The reference for all later frames; changes are counted against it and not against the frame
    // before.
    const auto first = particlesOf(system);
    int changed = 0;
    for (int i = 0; i < 5; ++i) {
        runFrames(1);
        const auto now = particlesOf(system);
        for (std::size_t k = 0; k < now.size(); ++k) {
            // Red and blue consist of whole bytes, so here the comparison can be exact.
            EXPECT_TRUE(now[k].startColor == red || now[k].startColor == blue);
            if (!(now[k].startColor == first[k].startColor)) ++changed;
        }
    }
    EXPECT_GT(changed, 0) << "the colours flicker from step to step";
    // No colours: the particles keep theirs.
    GameObject* none = createObject("None");
    ParticleSystem* plain = quietSystem(none);
    // Left without colours on purpose, the list must not be drawn from.
    none->addComponent<ParticleRandStartColour>();
    plain->emit(5);
    runFrames(2);
    for (const engine::Particle& p : particlesOf(plain)) EXPECT_EQ(p.startColor, Color::white);
}

TEST_F(EffectsTest, RewindPlaysForwardThenBackToTheStartAndStops) {
    GameObject* o = createObject("Rewound");
    auto* system = o->addComponent<ParticleSystem>();
    system->main().playOnAwake = false;
    system->main().duration = 5.0f;
    // Five seconds exceed the whole run forward and back, so the number of particles depends on
    // emission alone.
    system->main().startLifetime = engine::MinMaxFloat(5.0f);
    system->emission().rateOverTime = 20.0f;
    auto* rewind = o->addComponent<ParticleRewind>();
    // Two seconds forward at 20 particles a second make about 40 at the turn.
    rewind->rewindTime = 2.0f;
    rewind->myParticleSystem = system;
    runFrames(1);  // starts: stopped, seeded
    EXPECT_TRUE(system->isStopped());
    system->play();
    runSeconds(1.0);
    EXPECT_TRUE(system->isPlaying());
    runSeconds(1.0);  // two seconds forward: about forty particles
    const int atTurn = system->particleCount();
    EXPECT_NEAR(atTurn, 40, 3);
    runSeconds(1.0);  // a second back: about half of them
    // While time runs backward the system counts as paused, not as playing.
    EXPECT_TRUE(system->isPaused());
    // Three seconds in, two forward and one back leave the system's time at 1, with about 20
    // particles.
    EXPECT_NEAR(system->time(), 1.0f, 0.1f);
    EXPECT_NEAR(system->particleCount(), 20, 3);
    // The last second back, plus a margin so that the start is surely reached.
    runSeconds(1.1);
    EXPECT_TRUE(system->isStopped());
    EXPECT_EQ(system->particleCount(), 0);
    // The member's own clock is back at the full rewind time, ready for another use.
    EXPECT_FLOAT_EQ(rewind->playbackTime, 2.0f);
    // Nothing brings it back afterwards.
    runSeconds(2.5);
    EXPECT_TRUE(system->isStopped());
    EXPECT_EQ(system->particleCount(), 0);
}

// Counts the plays of a system: each begins a new short burst.
int countPlays(EffectsTest& test, ParticleSystem* system, int frames,
               const std::function<void(int)>& runFrames) {
    (void)test;
    int plays = 0;
    // Begins with the present state, so a system already playing is not taken for a new play.
    bool was = system->isPlaying();
    for (int i = 0; i < frames; ++i) {
        runFrames(1);
        // Counts a change from stopped to playing between two frames. A play that follows another
        // without a stopped frame in between would go unseen, so bursts must end before the next
        // begins.
        if (system->isPlaying() && !was) ++plays;
        was = system->isPlaying();
    }
    return plays;
}

TEST_F(EffectsTest, RandomDelayWithEqualBoundsEmitsAtAFixedPeriodUntilDeactivated) {
    GameObject* o = createObject("Delayed");
    auto* system = o->addComponent<ParticleSystem>();
    system->main().playOnAwake = false;
    system->main().loop = false;
    // A tenth of a second, well under the half second between plays, so the system is seen stopped
    // in between.
    system->main().duration = 0.1f;
    system->main().startLifetime = engine::MinMaxFloat(0.1f);
    system->emission().rateOverTime = 0.0f;
    system->emission().bursts = {engine::ParticleBurst{0.0f, 3, 1, 0.01f}};
    auto* delay = o->addComponent<ParticleRandomDelay>();
    // Equal bounds take the chance out of the delay and make the plays countable.
    delay->minTimeBetweenEmit = 0.5f;
    delay->maxTimeBetweenEmit = 0.5f;
    runFrames(1);
    o->sendMessage("enemyDidReset");
    // Passes the fixture's frame runner to the counting function, which stands outside the class.
    const auto run = [this](int n) { runFrames(n); };
    // 2.6 s: plays at 0.5, 1.0, 1.5, 2.0 and 2.5.
    EXPECT_EQ(countPlays(*this, system, 156, run), 5);
    EXPECT_FLOAT_EQ(delay->timeBetweenEmit, 0.5f);
    o->sendMessage("deactitvateSecondaryTerrainFeatures");
    // Two seconds would hold four more plays if the deactivation had not ended the cycle.
    EXPECT_EQ(countPlays(*this, system, 120, run), 0);
    // A zero delay plays once a frame instead of looping inside one call.
    delay->minTimeBetweenEmit = 0.0f;
    delay->maxTimeBetweenEmit = 0.0f;
    o->sendMessage("actitvateSecondaryTerrainFeatures");
    // A loop inside one call would keep these frames from ever returning, so coming back is what
    // is tested.
    runFrames(3);
    delay->deactitvateSecondaryTerrainFeatures();
}

TEST_F(EffectsTest, ColourMembersDrawFromTheirListsAndKeepTheColourWithoutOne) {
    const Color green(0.0f, 1.0f, 0.0f, 1.0f);
    engine::ConsoleCapture capture;
    GameObject* o = createObject("Spray");
    ParticleSystem* system = quietSystem(o);
    auto* spray = o->addComponent<ParticleSprayCan>();
    // One colour in the list makes the random draw certain.
    spray->particleSprayColour = {green};
    runFrames(1);
    EXPECT_EQ(system->main().startColor.min, green);
    EXPECT_TRUE(capture.contains("SPRAY COLOUR: RGBA(0.000, 1.000, 0.000, 1.000)"));
    o->sendMessage("shipMountDidTouchDown");
    EXPECT_TRUE(system->isPlaying());
    // The release draws a new colour; with an empty list there is none to draw, and green has to
    // stay.
    spray->particleSprayColour.clear();
    o->sendMessage("shipMountDidTouchUp");
    // Emission is what stops on release; living particles may still be in the air.
    EXPECT_FALSE(system->isEmitting());
    EXPECT_EQ(system->main().startColor.min, green);

    GameObject* f = createObject("Firework");
    ParticleSystem* trail = quietSystem(f);
    GameObject* burstObject = createObject("Burst", f);
    ParticleSystem* burst = quietSystem(burstObject);
    auto* firework = f->addComponent<FireworksColourChange>();
    // The explosion is a second system on a child, which must be coloured along with the trail.
    firework->fireworkExplosion = burst;
    firework->particleSprayColour = {green};
    runFrames(1);
    EXPECT_EQ(trail->main().startColor.min, green);
    EXPECT_EQ(burst->main().startColor.min, green);
    firework->shipMountDidTouchDown();
    EXPECT_TRUE(trail->isPlaying());
    firework->shipMountDidTouchUp();
    EXPECT_FALSE(trail->isEmitting());

    GameObject* plain = createObject("Plain");
    ParticleSystem* untouched = quietSystem(plain);
    // Neither this component nor the next is given colours, so the system's white start and its
    // disabled gradient must survive.
    plain->addComponent<ParticleStartColour>();
    plain->addComponent<ParticleRandomLifeTimeGradient>();
    auto* speed = plain->addComponent<ParticlePlayBackSpeed>();
    speed->playBackSpeed = 2.5f;
    runFrames(1);
    EXPECT_EQ(untouched->main().startColor.min, Color::white);
    EXPECT_FALSE(untouched->colorOverLifetime().enabled);
    EXPECT_FLOAT_EQ(untouched->main().simulationSpeed, 2.5f);
    // The system on the object itself is in the list, though there are no children here.
    EXPECT_EQ(speed->childParticleSystems.size(), 1u);
}

TEST_F(EffectsTest, PositionSwitchMovesDyingParticlesToWorldSpace) {
    GameObject* o = createObject("Switch");
    // An offset of 10 makes local and world positions differ in x.
    o->transform()->setPosition(Vector3(10.0f, 0.0f, 0.0f));
    ParticleSystem* system = quietSystem(o);
    o->addComponent<ParticlePositionSpaceSwitch>();
    std::vector<engine::Particle> list(2);
    list[0].position = Vector3(1.0f, 2.0f, 3.0f);
    list[0].startLifetime = 10.0f;
    list[0].remainingLifetime = 10.0f;
    // The two particles are alike except for the time left, so any difference afterwards comes
    // from that.
    list[1] = list[0];
    list[1].remainingLifetime = 0.02f;  // dies within two frames
    system->setParticles(list);
    // Paused, the system neither moves nor removes the particles during the frame; what changes is
    // the component's doing.
    system->pause();
    runFrames(1);
    const auto after = particlesOf(system);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].position, Vector3(1.0f, 2.0f, 3.0f));
    // The local x of 1 plus the object's 10 gives 11. The particle with a long life keeps its
    // local place.
    EXPECT_EQ(after[1].position, Vector3(11.0f, 2.0f, 3.0f));
}

TEST_F(EffectsTest, OrbitTurnsTowardItsTargetAndCircles) {
    GameObject* centre = createObject("Centre");
    GameObject* o = createObject("Orbiter");
    // Starts at the orbit's own size from the centre.
    o->transform()->setPosition(Vector3(5.0f, 0.0f, 0.0f));
    auto* orbit = o->addComponent<ParticleOrbit>();
    orbit->orbitTarget = centre->transform();
    orbit->orbitSize = 5.0f;
    orbit->orbitSpeed = 2.0f;
    float nearest = 100.0f;
    float farthest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        runFrames(1);
        // The centre stands at the origin, so the length of the position is the distance to it.
        const float d = o->transform()->position().magnitude();
        // The first two seconds are left out while the motion settles.
        if (i > 120) {
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
    }
    // It keeps chasing the centre: it neither flies off nor stands still.
    EXPECT_LT(farthest, 6.0f);
    // A path that ended on the centre would stay below this distance.
    EXPECT_GT(farthest, 0.2f);
}

#if defined(CORVANTIDE_COUNTS_ALLOCATIONS)
TEST_F(EffectsTest, PerStepMembersAllocateNothingPerStep) {
    GameObject* o = createObject("Busy");
    ParticleSystem* system = quietSystem(o);
    // Room for more than the 400 emitted, so the limit does not cut them short.
    system->main().maxParticles = 500;
    auto* colours = o->addComponent<ParticleRandStartColour>();
    colours->particleColours = {Color::white, Color::black};
    auto* accelerator = o->addComponent<ParticleAccelerator>();
    accelerator->ParticleAcceleration = 50.0f;
    auto* space = o->addComponent<ParticlePositionSpaceSwitch>();
    auto* counter = o->addComponent<StepCounter>();
    system->emit(400);
    // Buffers that are made once and then kept must not count, so they are given time to appear
    // first.
    runFrames(3);  // the buffers are made
    // Counts only while the frames run: the switch is on between the reset and the return, which
    // keeps the test's own work out.
    const auto allocationsIn = [this](int frames) {
        gAllocations = 0;
        gCounting = true;
        runFrames(frames);
        gCounting = false;
        return gAllocations;
    };
    counter->steps = 0;
    const long withMembers = allocationsIn(10);
    // Guards against an empty proof: without physics steps the members would allocate nothing for
    // want of work.
    EXPECT_GT(counter->steps, 5);
    // The same frames are measured again with the three members off. The engine's own allocations
    // appear in both numbers and cancel out.
    colours->setEnabled(false);
    accelerator->setEnabled(false);
    space->setEnabled(false);
    runFrames(1);
    const long without = allocationsIn(10);
    EXPECT_EQ(withMembers, without) << "the members allocated while stepping";
    // All particles are still alive, so both measurements handled the same load.
    EXPECT_EQ(system->particleCount(), 400);
}
#endif

// ---- The pooled effect and the tap catcher ----

TEST_F(EffectsTest, PoolableEffectPlaysWhenHandedOutAndStopsClearedWhenGivenBack) {
    auto* factory = createObject("Factory")->addComponent<ObjectFactory>();
    factory->bootstrap([] {});
    // The pool makes copies of this template; the template itself is not what gets played.
    GameObject* t = GameObject::createTemplate("Boom");
    auto* system = t->addComponent<ParticleSystem>();
    system->main().playOnAwake = false;
    system->main().loop = false;
    system->emission().rateOverTime = 0.0f;
    // All 12 particles come in a burst at time 0, so they can be counted right after the object is
    // handed out.
    system->emission().bursts = {engine::ParticleBurst{0.0f, 12, 1, 0.01f}};
    auto* pooledTemplate = t->addComponent<PoolableParticleSystem>();
    pooledTemplate->theSystem = system;
    pooledTemplate->soundEvent = "enemyexplode";

    GameObject* a = factory->pooledObject(t);
    ASSERT_NE(a, nullptr);
    auto* effect = a->getComponent<PoolableParticleSystem>();
    ASSERT_NE(effect->theSystem.get(), nullptr);
    // The template's field pointed to the template's system; in the copy it must point to the
    // copy's, or all copies would share one.
    EXPECT_EQ(effect->theSystem->gameObject(), a) << "the copy plays its own system";
    EXPECT_TRUE(effect->theSystem->isPlaying());
    EXPECT_EQ(effect->theSystem->particleCount(), 12);

    std::vector<std::string> keys;
    NotificationServer::instance().addObserver(
        a, "PlaySoundKeyNotification",
        [&keys](const engine::Value& v) { keys.push_back(v.as<std::string>()); });
    // The observer was added after the first play, so the list holds the sound of this call alone.
    effect->startSystem();
    EXPECT_EQ(keys, std::vector<std::string>{"enemyexplode"});

    effect->returnSelfToPool();
    EXPECT_TRUE(effect->isWaitingInPool());
    EXPECT_TRUE(effect->theSystem->isStopped());
    // Stopping alone would leave living particles, which would reappear when the object is used
    // again.
    EXPECT_EQ(effect->theSystem->particleCount(), 0);
    // With one object waiting, the pool has no need to make another.
    GameObject* again = factory->pooledObject(t);
    EXPECT_EQ(again, a) << "the same object is used again";
    // The second hand-out starts the effect afresh, after it was stopped and cleared.
    EXPECT_TRUE(effect->theSystem->isPlaying());
}

TEST_F(EffectsTest, TapCollectorCatchesAClickThatWouldReachTheButtonBehind) {
    engine::Screen::setSize(400, 800);
    createObject("EventSystem")->addComponent<engine::EventSystem>();
    GameObject* canvas = createObject("Canvas");
    canvas->addComponent<engine::RectTransform>();
    canvas->addComponent<engine::Canvas>();
    // Anchors in opposite corners and no extra size stretch an object over the whole canvas, so
    // the button and the catcher lie on the same spot.
    const auto fill = [](GameObject* o) {
        auto* rect = o->addComponent<engine::RectTransform>();
        rect->setAnchorMin(engine::Vector2(0.0f, 0.0f));
        rect->setAnchorMax(engine::Vector2(1.0f, 1.0f));
        rect->setSizeDelta(engine::Vector2(0.0f, 0.0f));
        o->addComponent<engine::Image>();
    };
    GameObject* buttonObject = createObject("Button", canvas);
    fill(buttonObject);
    int pressed = 0;
    buttonObject->addComponent<engine::Button>()->onClick().addListener([&pressed] { ++pressed; });
    // Created after the button, it comes later in the canvas and therefore lies in front.
    GameObject* catcher = createObject("Catcher", canvas);
    fill(catcher);
    auto* tap = catcher->addComponent<TapCollector>();
    int raised = 0;
    tap->onClick.addListener([&raised] { ++raised; });
    // Gives the layout and the event system time to settle before the first click.
    runFrames(2);
    // The middle of the 400 by 800 screen, which both objects cover.
    const engine::Vector2 at(200.0f, 400.0f);
    engine::Input::queueEvent(engine::InputEvent::mouseDown(at));
    // Press and release are kept in different frames, so that the event system sees them one after
    // the other.
    runFrames(1);
    engine::Input::queueEvent(engine::InputEvent::mouseUp(at));
    runFrames(2);
    EXPECT_EQ(tap->clicksCaught, 1);
    EXPECT_EQ(raised, 0) << "a click does not raise the scene's list";
    EXPECT_EQ(pressed, 0) << "the click is caught before the button";
    // Without the catcher the same click reaches the button.
    catcher->setActive(false);
    engine::Input::queueEvent(engine::InputEvent::mouseDown(at));
    runFrames(1);
    engine::Input::queueEvent(engine::InputEvent::mouseUp(at));
    runFrames(2);
    EXPECT_EQ(pressed, 1);
    engine::Screen::reset();
}

// ---- In the game scene ----

class EffectsSceneTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        // The round's state is static, so what an earlier test left behind has to go before the
        // scene is built.
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        ChallengesMenu::shouldReturnToChallengesMenu = false;
        engine::Screen::setSize(1080, 1920);
        // What the boot scene gives a game scene: the sound manager, the saved state and
        // the menu.
        SoundScene::build(scene());
        // Lets the new components start before they are looked up.
        runFrames(1);
        sound = engine::findObjectOfType<SoundController>();
        ASSERT_NE(sound, nullptr);
        sound->bootstrap();
        auto* state = createObject("GameState")->addComponent<GameStateController>();
        // The game loads its saved values at boot, so the saved state has to be ready by then.
        state->bootstrap([] {});
        GameObject* menu = createObject("MenuCanvas");
        menu->addComponent<engine::RectTransform>();
        menu->addComponent<engine::Canvas>();
        auto* menuController = menu->addComponent<MenuController>();
        menuController->panelHelper = menu->addComponent<PanelHelper>();
        createObject("EventSystem")->addComponent<engine::EventSystem>();
        runFrames(1);
        // Built last, as the game's own scene relies on the sound, the state and the menu set up
        // above.
        buildScene(scene());
        runFrames(2);
        control = CorvantideControl::instance();
        ASSERT_NE(control, nullptr);
        // These rounds are about the effects: no enemies come down the tube.
        EnemyManager::instance()->disable = true;
        // The test boots the game itself, after enemies have been switched off.
        control->playtimeShouldBegin();
        stars = Starfield::instance();
        ASSERT_NE(stars, nullptr);
    }
    void TearDown() override {
        engine::Input::reset();
        // Reset here as well, so that tests of other fixtures in the same process find fresh
        // values.
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }
    void runSeconds(double seconds) {
        runFrames(static_cast<int>(std::lround(seconds / EngineHarness::kDefaultStep)));
    }

    SoundController* sound = nullptr;
    CorvantideControl* control = nullptr;
    Starfield* stars = nullptr;
};

TEST_F(EffectsSceneTest, EverySoundKeyOfTheGameHasAPlayableClip) {
    // The keys are written out by hand, so a key renamed on one side alone makes the test fail.
    const std::vector<std::string> posted = {"playerfire",
                                             "playerexplode",
                                             "changelanes",
                                             "enemyappear",
                                             "enemyhit",
                                             "enemyexplode",
                                             "enemyfire",
                                             "spikewarning",
                                             "spikeactivate",
                                             "spikeactivehit",
                                             "spikedeath",
                                             "spikepushback",
                                             "spikevanish",
                                             "shapechange",
                                             "nextlevel",
                                             "gameover",
                                             std::string(Tuning::kCoinSoundKey)};
    // Equal numbers catch a sound file that has no key in this list, which the loop could not
    // notice.
    ASSERT_EQ(Effects::soundFiles().size(), posted.size());
    for (const std::string& key : posted) {
        ASSERT_TRUE(SoundController::soundEventExists(key)) << key;
        SoundEvent* event = sound->library->eventForKey(key);
        ASSERT_EQ(event->clipList.size(), 1u) << key;
        // The length limits catch a clip that is all but empty or far too long for an effect.
        EXPECT_GT(event->clipList[0]->length(), 0.02f) << key;
        EXPECT_LT(event->clipList[0]->length(), 2.0f) << key;
        // A null result would mean that the event exists but no voice plays it.
        EXPECT_NE(sound->playEvent(key), nullptr) << key;
    }
    // The boot scene's own sounds are still there.
    EXPECT_TRUE(SoundController::soundEventExists("UI_Button_Press"));
    // A posted key reaches a voice.
    NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                    engine::Value(std::string("enemyexplode")));
    EXPECT_GE(sound->eventPlayingCount("enemyexplode"), 1);
}

TEST_F(EffectsSceneTest, ExplosionTemplatesArePooledAtTheTargetAndGivenBack) {
    const auto deaths = Effects::deathExplosionTemplates(scene());
    const auto hits = Effects::hitEffectTemplates(scene());
    ASSERT_EQ(deaths.size(), 2u);
    ASSERT_EQ(hits.size(), 1u);
    GameObject* target = createObject("Target");
    target->transform()->setPosition(Vector3(2.0f, -3.0f, 15.0f));
    for (const auto* list : {&deaths, &hits}) {
        for (const auto& t : *list) {
            // A list of one template fixes the random choice, so each effect gets its turn.
            control->ExplosionOnTransform(target->transform(), {t});
            runFrames(1);
            PoolableParticleSystem* live = nullptr;
            for (auto* p : engine::findObjectsOfType<PoolableParticleSystem>()) {
                // The name picks the right effect, and the test for activity leaves out copies
                // that wait in the pool.
                if (p->name() == t->name() && p->gameObject()->activeInHierarchy()) live = p;
            }
            ASSERT_NE(live, nullptr) << t->name();
            EXPECT_EQ(live->transform()->position(), Vector3(2.0f, -3.0f, 15.0f));
            ASSERT_NE(live->theSystem.get(), nullptr);
            EXPECT_TRUE(live->theSystem->isPlaying()) << t->name();
            EXPECT_GT(live->theSystem->particleCount(), 0) << t->name();
            // Its particles are where the target was, not where the pool kept it.
            std::vector<engine::Particle> particles;
            live->theSystem->getParticles(particles);
            // The particle's place is local to the effect, so it is turned into a world position
            // first; near the target it lies around z = 15.
            EXPECT_LT(live->transform()->transformPoint(particles[0].position).z, 20.0f);
            if (t->name() == "ExplosionNeon") {
                // It swirls one way or the other as it bursts.
                runSeconds(Tuning::kSwirlSeconds + 0.1);
                const float z = live->transform()->localEulerAngles().z;
                // Angles are read from 0 to 360, so a turn of -30 appears as 330. Both directions
                // are accepted, since the swirl may go either way.
                EXPECT_TRUE(std::abs(z - Tuning::kSwirlDegrees) < 0.5f ||
                            std::abs(z - (360.0f - Tuning::kSwirlDegrees)) < 0.5f)
                    << z;
            }
            // ExplosionOnTransform gives the effect back after 3 seconds; the extra 0.2 is a
            // margin.
            runSeconds(3.2);
            EXPECT_TRUE(live->isWaitingInPool()) << t->name();
            EXPECT_TRUE(live->theSystem->isStopped());
        }
    }
}

TEST_F(EffectsSceneTest, TheShipExplodesWhenItDies) {
    PlayerUnit* ship = PlayerUnit::instance();
    ASSERT_NE(ship, nullptr);
    ASSERT_EQ(ship->deathExplosionTemplates.size(), 2u);
    control->StartGame();
    // A few frames of play, so that the ship dies in a running round.
    runFrames(5);
    ship->Die();
    runFrames(1);
    int live = 0;
    for (auto* p : engine::findObjectsOfType<PoolableParticleSystem>()) {
        // Effects waiting in the pool are objects too and must not be counted.
        if (!p->gameObject()->activeInHierarchy()) continue;
        ++live;
        EXPECT_EQ(p->transform()->position(), ship->transform()->position());
        EXPECT_TRUE(p->theSystem->isPlaying());
    }
    // One of the ship's two templates is drawn for a death, not both.
    EXPECT_EQ(live, 1);
}

TEST_F(EffectsSceneTest, StarsRunFasterInPlayAndSurgeAndRingsWarpThroughALevelChange) {
    EXPECT_NEAR(stars->currentSpeed(), Tuning::kStarMenuSpeed, 1e-4f);
    EXPECT_GT(stars->particles->particleCount(), 100) << "the field starts full";
    control->StartGame();
    // Time for the change from the menu's speed to the game's to finish.
    runSeconds(1.0);
    EXPECT_NEAR(stars->currentSpeed(), Tuning::kStarGameSpeed, 1e-4f);
    // Posted by hand, which saves the test from earning a level through kills.
    NotificationServer::instance().postNotification("nextLevel", engine::Value(2));
    // The flag is up as soon as the post returns, with no frame in between, so play is halted at
    // once.
    ASSERT_TRUE(TunnelController::instance()->inLevelTransition);
    GameObject* rings = nullptr;
    for (GameObject* root : scene().rootGameObjects())
        if (root->name() == "WarpRings") rings = root;
    ASSERT_NE(rings, nullptr);
    // Writes down which rings are visible, so two at once would show up as two digits.
    const auto shownRing = [rings] {
        std::string out;
        for (int i = 0; i < rings->transform()->childCount(); ++i) {
            if (rings->transform()->getChild(i)->gameObject()->activeSelf())
                out += std::to_string(i);
        }
        return out.empty() ? std::string("-") : out;
    };
    ParticleSystem* implosion = nullptr;
    for (GameObject* root : scene().rootGameObjects())
        if (root->name() == "LevelImplosion") implosion = root->getComponent<ParticleSystem>();
    ASSERT_NE(implosion, nullptr);
    int implosionPeak = 0;
    std::vector<std::string> ringsSeen;
    float peak = 0.0f;
    // Three seconds, enough for the whole transition; the last checks need it to be over.
    for (int i = 0; i < 60 * 3; ++i) {
        runFrames(1);
        // The largest number is kept, because at the end the count is back at 0 and would not show
        // that anything was emitted.
        implosionPeak = std::max(implosionPeak, implosion->particleCount());
        peak = std::max(peak, stars->currentSpeed());
        // A state is noted when it differs from the last one, which turns 180 frames into the
        // short sequence compared below.
        if (ringsSeen.empty() || ringsSeen.back() != shownRing()) ringsSeen.push_back(shownRing());
    }
    // The implosion went out and came back in, and is stopped.
    EXPECT_GT(implosionPeak, 100);
    EXPECT_TRUE(implosion->isStopped());
    EXPECT_EQ(implosion->particleCount(), 0);
    // The warp's flip-book: each ring once, one at a time, then nothing.
    EXPECT_EQ(ringsSeen, (std::vector<std::string>{"0", "1", "2", "3", "4", "-"}));
    // At the height of the surge the stars run at the game's speed times the zoom.
    EXPECT_NEAR(peak, Tuning::kStarGameSpeed * Tuning::kStarfieldZoom, 0.05f);
    EXPECT_NEAR(stars->currentSpeed(), Tuning::kStarGameSpeed, 1e-3f);
    // With the flag down again, inUnpausedGameplay() lets the round go on.
    EXPECT_FALSE(TunnelController::instance()->inLevelTransition);
}

TEST_F(EffectsSceneTest, CometsCircleLevelAboveTheFarEndOfTheTube) {
    GameObject* comet = nullptr;
    for (GameObject* root : scene().rootGameObjects())
        if (root->name() == "Comet1") comet = root;
    ASSERT_NE(comet, nullptr);
    const Vector3 centre(0.0f, Tuning::kCometHeight, Tuning::kCometZ);
    std::set<int> quadrants;
    // Twelve seconds of flight, long enough for a comet to pass through all four quarters.
    for (int i = 0; i < 60 * 12; ++i) {
        runFrames(1);
        const Vector3 d = comet->transform()->position() - centre;
        // The path need not be a perfect circle; a quarter of the radius either way is allowed.
        EXPECT_NEAR(d.magnitude(), Tuning::kCometRadius, Tuning::kCometRadius * 0.25f) << i;
        EXPECT_NEAR(d.y, 0.0f, 0.01f);
        // Numbers the quarter from the two signs: x above 0 adds 1 and z above 0 adds 2, so (3, 0,
        // -2) is quarter 1.
        quadrants.insert((d.x > 0.0f ? 1 : 0) + (d.z > 0.0f ? 2 : 0));
    }
    EXPECT_EQ(quadrants.size(), 4u) << "it goes round";
    EXPECT_GT(comet->getComponent<ParticleSystem>()->particleCount(), 20);
}

TEST_F(EffectsSceneTest, SkyGlintSparklesInItsCornerOfTheViewDuringARound) {
    GameObject* glint = nullptr;
    for (GameObject* root : scene().rootGameObjects())
        if (root->name() == "SkyGlint") glint = root;
    ASSERT_NE(glint, nullptr);
    auto* system = glint->getComponent<ParticleSystem>();
    // Longer than the longest delay of 4 seconds, so a glint would have come if the menu allowed
    // it.
    runSeconds(5.0);
    EXPECT_EQ(system->particleCount(), 0) << "no glints in the menu";
    control->StartGame();
    // Pinned again on the next frame, where the camera is then (it moves on afterwards).
    runFrames(2);
    engine::Camera* camera = TunnelCamera::instance()->tunnelCam.get();
    // In view coordinates x and y are shares of the screen and z is the distance from the camera,
    // which is how the three settings are given.
    const Vector3 view = camera->worldToViewportPoint(glint->transform()->position());
    EXPECT_NEAR(view.x, Tuning::kGlintViewportX, 0.02f);
    EXPECT_NEAR(view.y, Tuning::kGlintViewportY, 0.02f);
    EXPECT_NEAR(view.z, Tuning::kGlintDistance, 1.0f);
    int plays = 0;
    bool was = false;
    // The longest delay is 4 s: a glint comes within it.
    for (int i = 0; i < 60 * 4 + 30; ++i) {
        runFrames(1);
        if (system->isPlaying() && !was) ++plays;
        was = system->isPlaying();
    }
    EXPECT_GE(plays, 1);
    // An upper bound as well, so that constant sparkling fails the test too.
    EXPECT_LE(plays, 3);
}

TEST_F(EffectsSceneTest, ShipSpraysWhileTheScreenIsHeldAndChangesColourOnRelease) {
    GameObject* sprayObject = nullptr;
    for (auto* c : engine::findObjectsOfType<ParticleSprayCan>()) sprayObject = c->gameObject();
    ASSERT_NE(sprayObject, nullptr);
    ASSERT_NE(sprayObject->transform()->parent(), nullptr);
    // The spray has to hang on the ship to move with it.
    EXPECT_EQ(sprayObject->transform()->parent()->gameObject()->name(), "Player");
    auto* system = sprayObject->getComponent<ParticleSystem>();
    control->StartGame();
    // The head-up display slides in; wait until its touch collector answers the centre.
    const engine::Vector2 centre(540.0f, 960.0f);
    // A press made too early would land on something else, so the test waits for the right object
    // and gives up after a limit.
    ASSERT_TRUE(harness().runUntil(
        [&centre] {
            GameObject* hit = engine::EventSystem::raycast(centre);
            return hit != nullptr && hit->name() == "TouchCollector";
        },
        300));
    // Before the press nothing may come out, or the check after it would prove nothing.
    EXPECT_FALSE(system->isEmitting());
    engine::ConsoleCapture capture;
    engine::Input::queueEvent(engine::InputEvent::mouseDown(centre));
    runFrames(10);
    EXPECT_TRUE(system->isEmitting());
    EXPECT_GT(system->particleCount(), 3);
    engine::Input::queueEvent(engine::InputEvent::mouseUp(centre));
    runFrames(2);
    // New particles stop on release, though those already sprayed may still be seen.
    EXPECT_FALSE(system->isEmitting());
    // The new colour is random, so only the beginning of the line is compared.
    EXPECT_TRUE(capture.contains(engine::LogType::Info, "SPRAY COLOUR: RGBA("));
}

// ---- On screen (needs a display: CTest runs this under xvfb-run) ----

using CorvantideWindowEffectsTest = ::testsupport::WindowFixture<EffectsSceneTest>;

TEST_F(CorvantideWindowEffectsTest, StarFieldAndAnExplosionShowFromTheGameCamera) {
    // The canvases would cover the sky and the explosion in the pictures.
    for (engine::Canvas* c : engine::findObjectsOfType<engine::Canvas>())
        c->gameObject()->setActive(false);
    TunnelCamera* rig = TunnelCamera::instance();
    ASSERT_NE(rig, nullptr);
    // Taken before the explosion, this picture serves both to find the stars and to compare with
    // the later one.
    const std::vector<std::uint8_t> before = cameraPicture(*rig->tunnelCam, 2);
    ASSERT_FALSE(before.empty());

    // An explosion in front of the camera, below the axis.
    GameObject* where = createObject("Where");
    const Vector3 blast(0.0f, -4.0f, 12.0f);
    where->transform()->setPosition(blast);
    // Either death effect may be drawn; the checks below hold for both.
    control->ExplosionOnTransform(where->transform(), Effects::deathExplosionTemplates(scene()));
    const std::vector<std::uint8_t> rgba = cameraPicture(*rig->tunnelCam, 6);
    ASSERT_FALSE(rgba.empty());
    // With this variable set, its value is the path where the picture is kept for a look by eye;
    // otherwise nothing is written.
    if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
        engine::Png::writeAtomically(keep, kWidth, kHeight, rgba);

    const auto at = [](const std::vector<std::uint8_t>& image, int x, int y) {
        return pixelAt(image, x, y);
    };
    // Stars: small bright spots in the sky, bluish white.
    int starPixels = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const engine::Color32 c = at(before, x, y);
            // The thresholds fall from blue to red, which fits a bluish white and leaves out the
            // dark sky.
            if (c.b > 150 && c.g > 120 && c.r > 100) ++starPixels;
        }
    }
    EXPECT_GT(starPixels, 20) << "no stars";
    // An upper limit too, as a screen that is bright all over would pass the first check.
    EXPECT_LT(starPixels, kWidth * kHeight / 4) << "the sky is not all stars";
    // The explosion: bright pixels around its place that were not there before (more than
    // the few stars that move through the box between the two pictures).
    const Vector3 s = rig->tunnelCam->worldToScreenPoint(blast);
    int changed = 0;
    // A box of 61 by 61 pixels, 3721 in all, around the place where the explosion should appear.
    for (int y = static_cast<int>(s.y) - 30; y <= static_cast<int>(s.y) + 30; ++y) {
        for (int x = static_cast<int>(s.x) - 30; x <= static_cast<int>(s.x) + 30; ++x) {
            // The box may reach past the picture's edge; those pixels do not exist.
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
            const engine::Color32 a = at(before, x, y);
            const engine::Color32 b = at(rgba, x, y);
            // The sum of the three channel differences, from 0 for the same colour to 765 for
            // black against white.
            const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            const bool bright = std::max({b.r, b.g, b.b}) > 150;
            // The pixel has to have changed clearly and be bright now, so one that a star has just
            // left does not count.
            if (d > 60 && bright) ++changed;
        }
    }
    EXPECT_GT(changed, 60) << "no explosion around (" << s.x << ", " << s.y << ")";
}

}  // namespace
}  // namespace Corvantide
