// Particle systems: one update of 10,000 live particles, and their camera-facing quads.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/particles/particle_system.h"
#include "testing/engine_harness.h"

namespace {

using namespace engine;

// Fills one particle system with 10,000 particles, then times either a simulation step or the
// building of their quads. Emission over time is zero and a single burst supplies the particles,
// whose long lifetime is meant to keep the count steady while the loop runs. The harness creates
// the owning object, so it must outlive the returned pointer.
ParticleSystem* tenThousand(EngineHarness& h) {
    GameObject* o = h.createObject("fx");
    auto* ps = o->addComponent<ParticleSystem>();
    // Set before the burst, so that the limit has room for all of it.
    ps->main().maxParticles = 10000;
    ps->main().startLifetime = 1.0e6f;
    ps->main().gravityModifier = 1.0f;
    ps->main().playOnAwake = false;
    ps->colorOverLifetime().enabled = true;
    ps->shape().shapeType = ParticleSystemShapeType::Sphere;
    ps->emission().rateOverTime = 0.0f;
    ps->play();
    ps->emit(10000);
    return ps;
}

void BM_Particles_Update10000(benchmark::State& state) {
    EngineHarness h;
    ParticleSystem* ps = tenThousand(h);
    for (auto _ : state) ps->simulate(1.0f / 60.0f, false, false, false);
    state.counters["particles"] = ps->particleCount();
}
BENCHMARK(BM_Particles_Update10000)->Unit(benchmark::kMicrosecond);

void BM_Particles_Quads10000(benchmark::State& state) {
    EngineHarness h;
    ParticleSystem* ps = tenThousand(h);
    std::vector<ParticleVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (auto _ : state) {
        // Clearing keeps the vectors' capacity, so later iterations can reuse the storage instead
        // of growing it.
        vertices.clear();
        indices.clear();
        ps->buildQuads(Vector3::right, Vector3::up, vertices, indices);
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_Particles_Quads10000)->Unit(benchmark::kMicrosecond);

}  // namespace
