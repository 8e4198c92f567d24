/*
 * Steps particle systems through frames of 0.125 s and compares live counts, colours, motion,
 * quads and draw calls with values worked out by hand. The fixture's system helper builds a
 * motionless, seeded emitter that runs only when told to, and the tests built on it change just
 * the settings they need. Frames add up within a test, so an expected value depends on all the
 * steps before it.
 */
#include "engine/particles/particle_system.h"

#include <gtest/gtest.h>

#include "engine/core/console.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "testing/engine_fixture.h"

using namespace engine;

namespace {

class ParticleSystemTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // 0.125 is exact in binary, so summed frame times land exactly on burst times, lifetimes
        // and cycle ends. With a step such as 0.1, rounding could move a birth or death into the
        // next frame.
        harness().setStep(0.125);
    }
    // A system that emits `rate` particles a second of `lifetime` seconds, from one point.
    ParticleSystem* system(const std::string& name, float rate, float lifetime,
                           GameObject* parent = nullptr) {
        GameObject* o = createObject(name, parent);
        auto* ps = o->addComponent<ParticleSystem>();
        ps->main().startLifetime = lifetime;
        ps->main().startSpeed = 0.0f;
        // Nothing starts by itself, so a test can set up bursts, colours or children before its
        // own play, emit or simulate call.
        ps->main().playOnAwake = false;
        ps->emission().rateOverTime = rate;
        ps->shape().enabled = false;
        ps->setUseAutoRandomSeed(false);
        ps->setRandomSeed(7);
        return ps;
    }
};

TEST_F(ParticleSystemTest, CountsFollowRateLifetimeBurstsAndDuration) {
    ParticleSystem* ps = system("fx", 8.0f, 1.0f);
    ps->emission().bursts = {{0.0f, 5}, {0.5f, 3, 2, 0.25f}};
    ps->main().duration = 1.5f;
    ps->main().loop = false;
    ps->play();
    EXPECT_EQ(ps->particleCount(), 5);  // the burst at time 0
    struct Step {
        int frames;
        // Live particles expected after these frames, which follow on from those of the earlier
        // steps.
        int count;
    };
    // Frames of 0.125 s: one particle a frame; bursts of 5 at 0 and of 3 at 0.5 and 0.75;
    // everything lives 1 s; emission ends at 1.5 s.
    const Step steps[] = {{3, 8}, {1, 12}, {2, 17}, {2, 14}, {4, 11}, {2, 6}, {6, 0}};
    for (const Step& s : steps) {
        runFrames(s.frames);
        EXPECT_EQ(ps->particleCount(), s.count) << "at " << ps->time();
    }
    // A system that does not loop stops by itself once its cycle is over and its last particle has
    // died.
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->isAlive());
}

TEST_F(ParticleSystemTest, LoopingKeepsASteadyCountAndSimulationSpeedScalesTime) {
    ParticleSystem* ps = system("fx", 16.0f, 0.5f);
    ps->main().duration = 0.75f;
    ps->main().simulationSpeed = 2.0f;
    ps->play();
    runFrames(20);
    EXPECT_EQ(ps->particleCount(), 8);  // 0.5 s of life at 16 a second
    EXPECT_TRUE(ps->isEmitting());
    // 20 frames × 0.125 s × speed 2 give 5 s, which is six whole cycles (4.5 s) and 0.5 s of the
    // seventh.
    EXPECT_NEAR(ps->time(), 0.5f, 1e-4f);  // 5 s of system time in cycles of 0.75 s
}

TEST_F(ParticleSystemTest, ColourOverLifetimeMultipliesTheStartColour) {
    ParticleSystem* ps = system("fx", 0.0f, 2.0f);
    ps->main().startColor = MinMaxColor(Color(1.0f, 0.5f, 1.0f, 1.0f));
    ps->colorOverLifetime().enabled = true;
    // Colour and alpha have separate keys, each a value and its time. Both fall from 1 to 0 over
    // the life, so one factor k fits red, green and alpha alike.
    ps->colorOverLifetime().color.setKeys({{Color::white, 0.0f}, {Color::black, 1.0f}},
                                          {{1.0f, 0.0f}, {0.0f, 1.0f}});
    ps->emit(1);
    std::vector<Particle> ps1;
    ps->play();  // rate 0: only the particle emitted above
    struct Case {
        int frames;
        float k;
    };
    // The frames accumulate: 0, 4 and 12 in all, so ages of 0, 0.5 and 1.5 s in a life of 2 s. The
    // fractions 0, 0.25 and 0.75 leave factors of 1, 0.75 and 0.25.
    for (const Case& c : {Case{0, 1.0f}, Case{4, 0.75f}, Case{8, 0.25f}}) {
        runFrames(c.frames);
        ASSERT_EQ(ps->getParticles(ps1), 1);
        const Color col = ps->currentColor(ps1[0]);
        EXPECT_NEAR(col.r, c.k, 1e-4f);
        EXPECT_NEAR(col.g, 0.5f * c.k, 1e-4f);
        EXPECT_NEAR(col.a, c.k, 1e-4f);
    }
}

TEST_F(ParticleSystemTest, StartRangesAndSeedGiveRepeatableParticles) {
    ParticleSystem* ps = system("fx", 50.0f, 3.0f);
    ps->main().startSize = MinMaxFloat(0.5f, 1.5f);
    ps->main().startSpeed = MinMaxFloat(1.0f, 2.0f);
    ps->main().startColor = MinMaxColor(Color::red, Color::blue);
    ps->shape().enabled = true;
    // One second at 50 a second gives 50 particles, and none is lost because each lives 3 s.
    ps->simulate(1.0f);
    EXPECT_TRUE(ps->isPaused());
    std::vector<Particle> first, again;
    ps->getParticles(first);
    ASSERT_EQ(first.size(), 50u);
    for (const Particle& p : first) {
        EXPECT_GE(p.startSize, 0.5f);
        EXPECT_LE(p.startSize, 1.5f);
        // Red and blue both have no green, so no blend of the two may show any.
        EXPECT_NEAR(p.startColor.g, 0.0f, 1e-6f);
        const float speed = p.velocity.magnitude();
        // The speed is measured back from the velocity vector, so the limits allow for rounding.
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 2.0f + 1e-4f);
    }
    // simulate restarts by default, which has to rewind the random source as well as the particles
    // for the positions to match exactly.
    ps->simulate(1.0f);
    ps->getParticles(again);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].position, first[i].position);
    ps->setRandomSeed(8);
    ps->simulate(1.0f);
    ps->getParticles(again);
    EXPECT_NE(again[0].startSize, first[0].startSize);
    // Not restarting continues where it stood.
    ps->simulate(0.5f, true, false);
    // The 50 particles from the last restart plus 0.5 s × 50 = 25 new ones; the oldest is 1.5 s
    // old and still alive.
    EXPECT_EQ(ps->particleCount(), 75);
}

TEST_F(ParticleSystemTest, PlayStopAndClearReachTheChildren) {
    ParticleSystem* parent = system("parent", 8.0f, 5.0f);
    ParticleSystem* child = system("child", 8.0f, 5.0f, parent->gameObject());
    parent->play();
    EXPECT_TRUE(child->isPlaying());
    runFrames(5);
    EXPECT_EQ(child->particleCount(), 5);
    parent->stop();
    EXPECT_FALSE(child->isEmitting());
    runFrames(5);
    // The oldest particles are about 1.25 s old here, well within their 5 s, so only a clear could
    // have removed them.
    EXPECT_EQ(child->particleCount(), 5);  // stopped systems let their particles live
    EXPECT_TRUE(parent->isAlive());
    parent->clear();
    EXPECT_EQ(child->particleCount(), 0);
    // The child was stopped along with its parent above, so it must still be stopped after a play
    // that leaves children out.
    parent->play(false);
    EXPECT_FALSE(child->isPlaying());
    runFrames(2);
    parent->stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(parent->particleCount(), 0);
}

TEST_F(ParticleSystemTest, GravityAndParticlesWrittenBack) {
    ParticleSystem* ps = system("fx", 0.0f, 10.0f);
    ps->main().gravityModifier = 1.0f;
    ps->play();
    ps->emit(2);
    std::vector<Particle> list;
    ps->getParticles(list);
    list[0].velocity = Vector3(1.0f, 0.0f, 0.0f);
    list[1].remainingLifetime = 0.0f;  // dropped
    // The list is a copy, so the edits count only once written back. The dead second entry goes,
    // and the survivor keeps index 0.
    ps->setParticles(list);
    EXPECT_EQ(ps->particleCount(), 1);
    runFrames(8);
    ps->getParticles(list);
    // 8 frames make 1 s, so gravity adds -9.81 to the y velocity while the x velocity of 1 carries
    // the particle 1 unit.
    EXPECT_NEAR(list[0].velocity.y, -9.81f, 1e-3f);
    EXPECT_NEAR(list[0].position.x, 1.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, QuadsFaceTheCamera) {
    ParticleSystem* ps = system("fx", 0.0f, 10.0f);
    ps->gameObject()->transform()->setPosition(Vector3(1.0f, 2.0f, 3.0f));
    ps->main().startSize = 2.0f;
    ps->emit(1);
    std::vector<ParticleVertex> v;
    std::vector<std::uint32_t> idx;
    ps->buildQuads(Vector3::right, Vector3::up, v, idx);
    ASSERT_EQ(v.size(), 4u);
    // With the shape off, the particle sits at the object's position (1, 2, 3). Size 2 reaches 1
    // unit to each side, so corner 0 is (0, 1, 3) and corner 2, diagonally opposite, is (2, 3, 3).
    EXPECT_EQ(v[0].position, Vector3(0.0f, 1.0f, 3.0f));
    EXPECT_EQ(v[2].position, Vector3(2.0f, 3.0f, 3.0f));
    EXPECT_EQ(v[2].uv, Vector2(1.0f, 1.0f));
    EXPECT_EQ(idx, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

// The renderer draws the live particles in one draw call, and only when their box stands in
// the camera's view (a system far away is culled, an empty one draws nothing).
TEST_F(ParticleSystemTest, TheRendererDrawsTheLiveParticlesWhereTheCameraSeesThem) {
    // This local hides the fixture's helper of the same name, so the particle object is set up by
    // hand below.
    RenderSystem system(std::make_unique<NullRenderBackend>());
    GameObject* eye = createObject("Camera");
    eye->transform()->setPosition(Vector3(0, 0, -10));
    auto* camera = eye->addComponent<Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(5.0f);
    GameObject* o = createObject("Sparks");
    auto* sparks = o->addComponent<ParticleSystem>();
    sparks->main().playOnAwake = false;
    sparks->main().startSpeed = 0.0f;
    sparks->main().simulationSpace = ParticleSystemSimulationSpace::World;
    auto* renderer = o->addComponent<ParticleSystemRenderer>();
    EXPECT_EQ(renderer->material()->renderQueue(), 3000);
    runFrames(1);
    EXPECT_EQ(system.lastFrameStats().drawCalls, 0);

    sparks->emit(5);
    runFrames(1);
    EXPECT_EQ(system.lastFrameStats().drawCalls, 1);
    EXPECT_EQ(system.lastFrameStats().culled, 0);

    // World-space particles stay where they were born when the system moves away; moved
    // out of the view themselves, they are culled.
    o->transform()->setPosition(Vector3(100, 0, 0));
    runFrames(1);
    EXPECT_EQ(system.lastFrameStats().drawCalls, 1);
    std::vector<Particle> live;
    sparks->getParticles(live);
    // Positions are in world space here, so writing them moves the particles themselves, and the
    // renderer's box with them.
    for (Particle& p : live) p.position = Vector3(100, 0, 0);
    sparks->setParticles(live);
    runFrames(1);
    EXPECT_EQ(system.lastFrameStats().drawCalls, 0);
    EXPECT_EQ(system.lastFrameStats().culled, 1);
}

TEST_F(ParticleSystemTest, BadSettingsAreReportedAndReplaced) {
    ParticleSystem* ps = system("fx", 10.0f, 1.0f);
    // main() hands out a plain reference, so bad values are stored unchecked and only play() finds
    // and replaces them.
    ps->main().duration = std::nanf("");
    ps->main().startSize = -1.0f;
    ConsoleCapture capture;
    ps->play();
    EXPECT_FLOAT_EQ(ps->main().duration, 5.0f);
    EXPECT_FLOAT_EQ(ps->main().startSize.min, 1.0f);
    EXPECT_TRUE(capture.contains(LogType::Warning, "duration on 'fx'"));
    EXPECT_TRUE(capture.contains(LogType::Warning, "startSize on 'fx'"));
    // No frame has run since play, so the count of 0 shows that the refused call added nothing.
    ps->emit(-3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(capture.contains(LogType::Warning, "emit needs a count"));
}

}  // namespace
