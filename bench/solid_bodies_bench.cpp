// The 3D layer's solid bodies against raw Bullet: 1,000 spheres falling on a box floor,
// the same scene both ways, two seconds from the drop (falling, landing, piling up), timed
// per 60 Hz step; "vs_raw" is the engine's step time over raw Bullet's in the same run.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <ctime>
#include <memory>
#include <vector>

#include "engine/physics3d/collider.h"
#include "engine/physics3d/physics.h"
#include "engine/physics3d/rigidbody.h"
#include "testing/engine_harness.h"

namespace {

using namespace engine;

constexpr int kSpheres = 1000;
constexpr int kSteps = 120;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kRadius = 0.25f;

// Sphere i of a 10 × 10 × 10 block above the floor, a little offset per layer so that the
// pile does not stand in perfect columns.
btVector3 start(int i) {
    const int x = i % 10, z = (i / 10) % 10, y = i / 100;
    const float shift = (y % 2) * 0.2f;
    return btVector3(-4.5f + x * 0.9f + shift, 1.0f + y * 0.7f, -4.5f + z * 0.9f + shift);
}

// CPU time of this thread: the machine is shared, and wall time would count the others.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The scene in raw Bullet.
struct RawScene {
    RawScene()
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;  // as the engine's
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setFriction(0.6f);
        world.addCollisionObject(&floor);
        btVector3 inertia;
        sphere.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kSpheres; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &sphere, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), start(i));
            info.m_friction = 0.6f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            bodies.back()->forceActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
        }
    }
    ~RawScene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&floor);
    }
    void step() { world.stepSimulation(kStep, 0); }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btCollisionObject floor;
    btSphereShape sphere{kRadius};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// The same through the engine's 3D layer (solid bodies, a static box collider).
struct EngineScene {
    EngineScene() {
        Physics::setGravity({0, -9.81f, 0});
        GameObject* floor = h.createObject("floor");
        floor->transform()->setPosition(Vector3(0, -0.5f, 0));
        floor->addComponent<BoxCollider>()->setSize({40, 1, 40});
        for (int i = 0; i < kSpheres; ++i) {
            GameObject* o = h.createObject("sphere");
            const btVector3 p = start(i);
            o->transform()->setPosition(Vector3(p.x(), p.y(), p.z()));
            o->addComponent<SphereCollider>()->setRadius(kRadius);
            o->addComponent<Rigidbody>()->setIsSolid(true);
        }
    }
    void step() { Physics::simulate(kStep); }

    EngineHarness h;
};

// Both scenes step in turns, so a change in the machine's load falls on both alike. Time
// per iteration: both runs of kSteps steps, set-up included; the counters give the CPU time
// of one step of each and their ratio.
void BM_Solid3D_1000SpheresEngineVsRawBullet(benchmark::State& state) {
    double raw = 0.0, ours = 0.0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        RawScene rawScene;
        EngineScene engineScene;
        for (int s = 0; s < kSteps; ++s) {
            double t = cpuSeconds();
            rawScene.step();
            raw += cpuSeconds() - t;
            t = cpuSeconds();
            engineScene.step();
            ours += cpuSeconds() - t;
        }
        steps += kSteps;
    }
    state.counters["raw_step_ms"] = raw / static_cast<double>(steps) * 1e3;
    state.counters["engine_step_ms"] = ours / static_cast<double>(steps) * 1e3;
    state.counters["vs_raw"] = ours / raw;
}
BENCHMARK(BM_Solid3D_1000SpheresEngineVsRawBullet)->Unit(benchmark::kMillisecond);

}  // namespace
