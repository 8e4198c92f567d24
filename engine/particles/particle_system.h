#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// One live particle. Positions and velocities are in the system's simulation space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    float startSize = 1.0f;
    Color startColor = Color::white;
    std::uint32_t randomSeed = 0;

    // 0 when born, 1 when it dies.
    float ageFraction() const {
        return startLifetime > 0.0f ? 1.0f - remainingLifetime / startLifetime : 1.0f;
    }
};

// A value drawn uniformly between min and max (equal for a constant).
struct MinMaxFloat {
    float min = 0.0f;
    float max = 0.0f;
    constexpr MinMaxFloat() = default;
    constexpr MinMaxFloat(float constant) : min(constant), max(constant) {}
    constexpr MinMaxFloat(float min_, float max_) : min(min_), max(max_) {}
};

// A colour blended between min and max by one uniform draw.
struct MinMaxColor {
    Color min = Color::white;
    Color max = Color::white;
    constexpr MinMaxColor() = default;
    constexpr MinMaxColor(const Color& constant) : min(constant), max(constant) {}
    constexpr MinMaxColor(const Color& min_, const Color& max_) : min(min_), max(max_) {}
};

// `count` particles at `time` seconds into each cycle, repeated cycleCount times every
// repeatInterval seconds.
struct ParticleBurst {
    float time = 0.0f;
    int count = 30;
    int cycleCount = 1;
    float repeatInterval = 0.01f;
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
// Sphere: from inside a sphere, outwards. Hemisphere: the half towards +z. Cone: from a
// disc in the xy plane, within `angle` of +z. Circle: from a disc in the xy plane, outwards in it.
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Circle };

// A vertex of the camera-facing quads that a renderer draws (positions in world space).
struct ParticleVertex {
    Vector3 position;
    Color color;
    Vector2 uv;
};

// A particle system simulated on the CPU in the per-frame phase, on scaled time times
// the simulation speed. Children: play, stop, clear, pause and simulate act on the systems
// of active objects below this one too when withChildren is set. Its random source is its
// own: with useAutoRandomSeed off, the same seed gives the same particles. With
// playOnAwake it starts in its first per-frame call after being enabled, so settings made
// right after adding it count.
class ParticleSystem : public Component {
    ENGINE_COMPONENT(engine, ParticleSystem)

  public:
    struct MainModule {
        float duration = 5.0f;  // seconds of one cycle, above 0
        bool loop = true;
        MinMaxFloat startLifetime{5.0f};
        MinMaxFloat startSpeed{5.0f};
        MinMaxFloat startSize{1.0f};
        MinMaxColor startColor{Color::white};
        // Multiplies a gravity of 9.81 units per second squared along -y (world).
        float gravityModifier = 0.0f;
        float simulationSpeed = 1.0f;
        int maxParticles = 1000;
        bool playOnAwake = true;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;  // particles per second
        std::vector<ParticleBurst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float angle = 25.0f;  // degrees, cone
        float radius = 1.0f;
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;  // multiplies the start colour over the particle's life
    };

    MainModule& main() { return main_; }
    const MainModule& main() const { return main_; }
    EmissionModule& emission() { return emission_; }
    const EmissionModule& emission() const { return emission_; }
    ShapeModule& shape() { return shape_; }
    ColorOverLifetimeModule& colorOverLifetime() { return colorOverLifetime_; }
    const ColorOverLifetimeModule& colorOverLifetime() const { return colorOverLifetime_; }

    std::uint32_t randomSeed() const { return randomSeed_; }
    void setRandomSeed(std::uint32_t seed) { randomSeed_ = seed; }
    bool useAutoRandomSeed() const { return useAutoRandomSeed_; }
    void setUseAutoRandomSeed(bool automatic) { useAutoRandomSeed_ = automatic; }

    void play(bool withChildren = true);
    void pause(bool withChildren = true);
    void stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes every live particle.
    void clear(bool withChildren = true);
    // Emits count particles now (also while stopped).
    void emit(int count);
    // Advances by t seconds at once (in fixed steps of Time::fixedDeltaTime() when
    // fixedTimeStep is set), from the start when restart is set, and leaves the system
    // paused. A restarted simulation with the same seed gives the same particles.
    void simulate(float t, bool withChildren = true, bool restart = true,
                  bool fixedTimeStep = true);

    // Playing: emitting, or a finished cycle's particles still living.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    bool isAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }

    // Copies the live particles; answers their number.
    int getParticles(std::vector<Particle>& out) const;
    // Replaces the live particles by the first `size` of the list (all when -1), at most
    // maxParticles; particles with no lifetime left are dropped.
    void setParticles(const std::vector<Particle>& particles, int size = -1);

    // The particle's colour now: start colour times the colour over lifetime.
    Color currentColor(const Particle& p) const;
    // Appends one camera-facing quad per live particle: four vertices (world positions,
    // current colours, uvs (0,0) (1,0) (1,1) (0,1)) and six indices (two triangles, counter-
    // clockwise seen from the camera) per particle. cameraRight and cameraUp are the
    // camera's world axes.
    void buildQuads(const Vector3& cameraRight, const Vector3& cameraUp,
                    std::vector<ParticleVertex>& vertices,
                    std::vector<std::uint32_t>& indices) const;

    // The world box around the live particles' quads (centre, half size); false, with
    // the system's position and no size, when there are none.
    bool worldBounds(Vector3& center, Vector3& extents) const;

  protected:
    void onEnable() override;
    void update() override;

  private:
    enum class State { Stopped, Playing, Paused };

    std::vector<ParticleSystem*> family(bool withChildren);
    void restart();
    void advance(float dt);
    // A new particle, aged by `age` seconds (it was due that long ago).
    void emitOne(float age = 0.0f);
    // Room for count more particles (as far as maxParticles allows), so that a burst grows
    // the list once: a pooled effect's first burst would otherwise grow it several times.
    void reserveFor(int count);
    void burstsBetween(float from, float to);
    bool validate();
    float draw();  // uniform in [0, 1)
    float draw(const MinMaxFloat& range) { return range.min + (range.max - range.min) * draw(); }

    MainModule main_;
    EmissionModule emission_;
    ShapeModule shape_;
    ColorOverLifetimeModule colorOverLifetime_;
    std::uint32_t randomSeed_ = 0;
    bool useAutoRandomSeed_ = true;
    bool seeded_ = false;
    std::uint32_t rng_ = 0;

    State state_ = State::Stopped;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    bool autoPlayPending_ = false;
    std::vector<Particle> particles_;
};

}  // namespace engine
