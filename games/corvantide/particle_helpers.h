#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/particles/particle_system.h"
#include "engine/ui/event_system.h"
#include "framework/presentation/pool/behaviour_that_pools.h"

// Small components that tune the particle systems of effects: colours drawn from lists,
// speeds, accelerations, orbits, delayed and rewound playback, a switch of particles to
// world space, and the poolable effect. A member's "own system" is the particle system on
// its object. None of them reads game state.
namespace Corvantide {

// Sets the simulation speed of every system on its object and below once, at start.
class ParticlePlayBackSpeed : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticlePlayBackSpeed)

  public:
    float playBackSpeed = 1.0f;
    std::vector<engine::Ref<engine::ParticleSystem>> childParticleSystems;

  protected:
    void start() override;
};

// Gives a system a start colour drawn from a list, once, at start.
class ParticleStartColour : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticleStartColour)

  public:
    std::vector<engine::Color> particleSprayColour;
    engine::Ref<engine::ParticleSystem> sprayParticle;  // the own system when unset

  protected:
    void start() override;
};

// Gives the own system a colour over lifetime drawn from a list, once, at start.
class ParticleRandomLifeTimeGradient : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticleRandomLifeTimeGradient)

  public:
    std::vector<engine::Gradient> myGradients;

  protected:
    void start() override;
};

// A firework on the ship's mount: the trail plays while the mount is touched; on release
// both the trail and the explosion take a new colour from the list.
class FireworksColourChange : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, FireworksColourChange)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(shipMountDidTouchDown),
                    ENGINE_MESSAGE(shipMountDidTouchUp))

  public:
    std::vector<engine::Color> particleSprayColour;
    engine::Color colorToUse = engine::Color::white;
    engine::Ref<engine::ParticleSystem> fireworkTrail;      // the own system when unset
    engine::Ref<engine::ParticleSystem> fireworkExplosion;  // the own system when unset

    void shipMountDidTouchDown();
    void shipMountDidTouchUp();

  protected:
    void start() override;

  private:
    engine::ParticleSystem* trail() const;
    engine::ParticleSystem* explosion() const;
    void applyColour();
};

// A spray on the ship's mount: plays while touched; each release draws a new colour,
// logged as "SPRAY COLOUR: RGBA(r, g, b, a)".
class ParticleSprayCan : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticleSprayCan)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(shipMountDidTouchDown),
                    ENGINE_MESSAGE(shipMountDidTouchUp))

  public:
    std::vector<engine::Color> particleSprayColour;
    engine::Ref<engine::ParticleSystem> sprayParticle;  // the own system when unset

    void shipMountDidTouchDown();
    void shipMountDidTouchUp();

  protected:
    void start() override;

  private:
    engine::ParticleSystem* spray() const;
    void drawColour();
};

// Every physics step, each live particle (up to the buffer's 1000) takes a start colour
// drawn anew from the list, rounded to 8 bits a channel.
class ParticleRandStartColour : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticleRandStartColour)

  public:
    static constexpr int kBufferSize = 1000;
    std::vector<engine::Color> particleColours;
    engine::Ref<engine::ParticleSystem> myParticleSystem;

    const std::vector<engine::Particle>& buffer() const { return buffer_; }

  protected:
    void start() override;
    void fixedUpdate() override;

  private:
    std::vector<engine::Particle> buffer_;
};

// Every physics step, multiplies each live particle's velocity by
// ParticleAcceleration times the step's length.
class ParticleAccelerator : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticleAccelerator)

  public:
    float ParticleAcceleration = 1.0f;
    engine::Ref<engine::ParticleSystem> m_particleSystem;

    const std::vector<engine::Particle>& buffer() const { return buffer_; }

  protected:
    void fixedUpdate() override;

  private:
    std::vector<engine::Particle> buffer_;
    int bufferSize_ = 0;
    bool bufferMade_ = false;
};

// Each late frame, a particle that will die within two frame times is moved by the
// component's transform (local to world), so that a local-space effect leaves its last
// particles where the object put them.
class ParticlePositionSpaceSwitch : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticlePositionSpaceSwitch)

  public:
    static constexpr int kBufferSize = 1000;
    engine::Ref<engine::ParticleSystem> m_particleSystem;

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    std::vector<engine::Particle> buffer_;
};

// Turns its object toward a point near a target and moves it along its own forward axis,
// so that it circles the target.
class ParticleOrbit : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticleOrbit)

  public:
    engine::Ref<engine::Transform> orbitTarget;
    float orbitXoffSet = 0.0f;
    float orbitYoffSet = 0.0f;
    float orbitZoffSet = 0.0f;
    float orbitSize = 1.0f;
    float orbitSpeed = 1.0f;

  protected:
    void update() override;
};

// Plays a system again and again after random delays between the minimum and the
// maximum, from an activation until a deactivation.
class ParticleRandomDelay : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticleRandomDelay)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(enemyDidReset),
                    ENGINE_MESSAGE(actitvateSecondaryTerrainFeatures),
                    ENGINE_MESSAGE(deactitvateSecondaryTerrainFeatures))

  public:
    float maxTimeBetweenEmit = 1.0f;
    float minTimeBetweenEmit = 1.0f;
    engine::Ref<engine::ParticleSystem> particleToPlay;  // the own system when unset
    float timeBetweenEmit = 0.0f;

    void enemyDidReset();
    void actitvateSecondaryTerrainFeatures();
    void deactitvateSecondaryTerrainFeatures();

  private:
    void scheduleNext(engine::ParticleSystem* system);
};

// Plays its system forward for rewindTime seconds, then backward to its start one frame
// at a time (a re-simulation from a fixed seed), then stops it.
class ParticleRewind : public engine::Behaviour {
    ENGINE_COMPONENT(Corvantide, ParticleRewind)

  public:
    float rewindTime = 1.0f;
    float playbackTime = 0.0f;
    engine::Ref<engine::ParticleSystem> myParticleSystem;

  protected:
    void start() override;
    void update() override;

  private:
    void rewindStep();
};

// The pooled effect of an effect template: plays when handed out, stops when given back.
class PoolableParticleSystem : public BehaviourThatPools {
    ENGINE_COMPONENT(Corvantide, PoolableParticleSystem)
    ENGINE_MESSAGES(BehaviourThatPools, ENGINE_MESSAGE(startSystem))

  public:
    engine::Ref<engine::ParticleSystem> theSystem;
    std::string soundEvent;

    bool OnEnterPool(BehaviourObjectPool& pool) override;
    void OnExitPool(BehaviourObjectPool& pool) override;
    // Plays the system with its children and posts the sound key (when there is one).
    void startSystem();
};

// Catches pointer clicks on its user-interface area, so they reach nothing behind it.
// Its onClick list is scene data that a click does not raise.
class TapCollector : public engine::Behaviour, public engine::IPointerClickHandler {
    ENGINE_COMPONENT(Corvantide, TapCollector)

  public:
    engine::Event onClick;
    int clicksCaught = 0;

    void onPointerClick(engine::PointerEventData& data) override;
};

}  // namespace Corvantide
