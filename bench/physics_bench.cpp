// Physics hot paths: one 2D world step with 500 moving circles (and the same scene in raw
// Box2D beside it), one 3D step with 1,000 colliders and their trigger checks.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <time.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics3d/collider.h"
#include "engine/physics3d/contact.h"
#include "engine/physics3d/physics.h"
#include "engine/physics3d/rigidbody.h"
#include "testing/engine_harness.h"

namespace {

using namespace engine;

// 500 circles in a closed box. Bouncing: no gravity, no friction, elastic, so they never
// come to rest. Settling: under gravity, they pile up and may fall asleep.
void buildCirclesInABox(EngineHarness& h, bool bouncing) {
    Random::seed(3);
    Physics2D::setGravity(bouncing ? Vector2::zero : Vector2(0.0f, -9.81f));
    GameObject* walls = h.createObject("walls");
    walls->addComponent<EdgeCollider2D>()->setPoints(
        {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}, {-20, -20}});
    for (int i = 0; i < 500; ++i) {
        GameObject* o = h.createObject("circle");
        o->transform()->setPosition(
            Vector3(-19.0f + (i % 25) * 1.5f, -19.0f + (i / 25) * 1.5f, 0.0f));
        auto* c = o->addComponent<CircleCollider2D>();
        c->setRadius(0.5f);
        if (bouncing) c->setSharedMaterial({0.0f, 1.0f});
        auto* rb = o->addComponent<Rigidbody2D>();
        if (bouncing) {
            rb->setAngularDrag(0.0f);
            rb->setVelocity({Random::range(-5.0f, 5.0f), Random::range(-5.0f, 5.0f)});
        }
    }
    for (int i = 0; i < 60; ++i) Physics2D::simulate(1.0f / 60.0f);
}

void circlesInABox(benchmark::State& state, bool bouncing) {
    EngineHarness h;
    buildCirclesInABox(h, bouncing);
    for (auto _ : state) Physics2D::simulate(1.0f / 60.0f);
    Physics2D::setGravity(Vector2(0.0f, -9.81f));
}

void BM_Physics2D_500CirclesBouncing(benchmark::State& state) {
    circlesInABox(state, true);
}
BENCHMARK(BM_Physics2D_500CirclesBouncing)->Unit(benchmark::kMicrosecond);

void BM_Physics2D_500CirclesSettling(benchmark::State& state) {
    circlesInABox(state, false);
}
BENCHMARK(BM_Physics2D_500CirclesSettling)->Unit(benchmark::kMicrosecond);

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The bouncing scene in raw Box2D: the same box of four edges, 500 circles of the same
// size, material and start, the same iterations.
struct RawCircles {
    RawCircles() : world(b2Vec2(0.0f, 0.0f)) {
        Random::seed(3);
        b2BodyDef wallsDef;
        b2Body* walls = world.CreateBody(&wallsDef);
        const b2Vec2 corners[] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}, {-20, -20}};
        for (int i = 0; i < 4; ++i) {
            b2EdgeShape edge;
            edge.SetTwoSided(corners[i], corners[i + 1]);
            walls->CreateFixture(&edge, 0.0f);
        }
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        for (int i = 0; i < 500; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(-19.0f + (i % 25) * 1.5f, -19.0f + (i / 25) * 1.5f);
            const float vx = Random::range(-5.0f, 5.0f);
            const float vy = Random::range(-5.0f, 5.0f);
            def.linearVelocity.Set(vx, vy);
            b2Body* body = world.CreateBody(&def);
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.density = 1.0f;
            fixture.friction = 0.0f;
            fixture.restitution = 1.0f;
            body->CreateFixture(&fixture);
        }
        for (int i = 0; i < 60; ++i) step();
    }
    void step() { world.Step(1.0f / 60.0f, 8, 3); }
    b2World world;
};

// Both bouncing scenes, stepped in turns, so a change in the machine's load falls on both
// alike: the counters give the CPU time of one step of each and the engine's ratio to raw
// Box2D (the anchor of this benchmark).
void BM_Physics2D_500CirclesEngineVsRawBox2D(benchmark::State& state) {
    RawCircles raw;
    EngineHarness h;
    buildCirclesInABox(h, true);
    double rawSeconds = 0.0, ourSeconds = 0.0;
    for (auto _ : state) {
        double t = cpuSeconds();
        raw.step();
        rawSeconds += cpuSeconds() - t;
        t = cpuSeconds();
        Physics2D::simulate(1.0f / 60.0f);
        ourSeconds += cpuSeconds() - t;
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["raw_step_us"] = rawSeconds / steps * 1e6;
    state.counters["engine_step_us"] = ourSeconds / steps * 1e6;
    state.counters["vs_raw"] = ourSeconds / rawSeconds;
    Physics2D::setGravity(Vector2(0.0f, -9.81f));
}
BENCHMARK(BM_Physics2D_500CirclesEngineVsRawBox2D)->Unit(benchmark::kMicrosecond);

class TriggerCount : public Behaviour, public ContactReceiver {
    ENGINE_COMPONENT(Bench, TriggerCount)

  public:
    int events = 0;
    void onTriggerEnter(Collider*) override { ++events; }
    void onTriggerExit(Collider*) override { ++events; }
};

// 500 static trigger boxes and 500 kinematic spheres moving among them, on a 60 × 60 field.
void BM_Physics3D_1000CollidersWithTriggers(benchmark::State& state) {
    EngineHarness h;
    Random::seed(5);
    for (int i = 0; i < 500; ++i) {
        GameObject* o = h.createObject("zone");
        o->transform()->setPosition(
            Vector3(Random::range(-30.0f, 30.0f), 0.0f, Random::range(-30.0f, 30.0f)));
        auto* b = o->addComponent<BoxCollider>();
        b->setIsTrigger(true);
        o->addComponent<TriggerCount>();
    }
    std::vector<Transform*> movers;
    std::vector<Vector3> velocity;
    for (int i = 0; i < 500; ++i) {
        GameObject* o = h.createObject("mover");
        o->transform()->setPosition(
            Vector3(Random::range(-30.0f, 30.0f), 0.0f, Random::range(-30.0f, 30.0f)));
        o->addComponent<SphereCollider>()->setRadius(0.5f);
        o->addComponent<Rigidbody>()->setIsKinematic(true);
        movers.push_back(o->transform());
        velocity.push_back(Vector3(Random::range(-3.0f, 3.0f), 0.0f, Random::range(-3.0f, 3.0f)));
    }
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < movers.size(); ++i) {
            Vector3 p = movers[i]->position() + velocity[i] * dt;
            if (std::fabs(p.x) > 30.0f) velocity[i].x = -velocity[i].x;
            if (std::fabs(p.z) > 30.0f) velocity[i].z = -velocity[i].z;
            movers[i]->setPosition(p);
        }
        state.ResumeTiming();
        Physics::simulate(dt);
    }
}
BENCHMARK(BM_Physics3D_1000CollidersWithTriggers)->Unit(benchmark::kMicrosecond);

}  // namespace
