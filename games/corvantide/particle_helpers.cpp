/*
 * Drives particle systems from the engine's callbacks: some components set colours or speeds once
 * at start, some rewrite live particles step by step, and others decide when a system plays,
 * rewinds or goes back to a pool. Several find their system through orOwn, and colours come from
 * lists through randomEntry once the list is known to have entries. The per-step components read
 * particles into a buffer, change them there and write them back, so the system sees no change
 * before setParticles. Delays and rewinding run as AnimationHelper callbacks, which check again
 * that the system still exists.
 */
#include "games/corvantide/particle_helpers.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"

namespace Corvantide {

namespace {

// The list must not be empty, since there would be no index to return; the callers here test that
// first. The result refers into the list, so it is used or copied before the list changes.
template <class T>
const T& randomEntry(const std::vector<T>& list) {
    return list[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(list.size())))];
}

// The reference is resolved anew on each call, so one assigned later takes effect at the next use.
// The result is null when the reference is unset and the object has no system of its own, so
// callers test it.
engine::ParticleSystem* orOwn(const engine::Ref<engine::ParticleSystem>& set,
                              const engine::Component& self) {
    if (engine::ParticleSystem* system = set.get()) return system;
    return self.getComponent<engine::ParticleSystem>();
}

std::string colourText(const engine::Color& c) {
    return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a);
}

}  // namespace

// ---- Colours and speeds set once ----

void ParticlePlayBackSpeed::start() {
    // Entries present beforehand are dropped, so the list ends up holding exactly the systems
    // whose speed was set here.
    childParticleSystems.clear();
    for (engine::ParticleSystem* system : getComponentsInChildren<engine::ParticleSystem>(true)) {
        system->main().simulationSpeed = playBackSpeed;
        childParticleSystems.emplace_back(system);
    }
}

void ParticleStartColour::start() {
    engine::ParticleSystem* system = orOwn(sprayParticle, *this);
    if (system == nullptr || particleSprayColour.empty()) return;
    system->main().startColor = engine::MinMaxColor(randomEntry(particleSprayColour));
}

void ParticleRandomLifeTimeGradient::start() {
    auto* system = getComponent<engine::ParticleSystem>();
    if (system == nullptr || myGradients.empty()) return;
    // The module is switched on as well as given its gradient, for a system that was set up with
    // it off.
    system->colorOverLifetime().enabled = true;
    system->colorOverLifetime().color = randomEntry(myGradients);
}

// ---- The ship mount's firework and spray ----

engine::ParticleSystem* FireworksColourChange::trail() const {
    return orOwn(fireworkTrail, *this);
}

engine::ParticleSystem* FireworksColourChange::explosion() const {
    return orOwn(fireworkExplosion, *this);
}

// Trail and explosion are handled separately, so one that is missing does not keep the other from
// its colour. With both references unset, both names lead to the same system and it is simply set
// twice.
void FireworksColourChange::applyColour() {
    if (engine::ParticleSystem* t = trail()) t->main().startColor = engine::MinMaxColor(colorToUse);
    if (engine::ParticleSystem* e = explosion())
        e->main().startColor = engine::MinMaxColor(colorToUse);
}

void FireworksColourChange::start() {
    // The first colour needs both systems and a non-empty list; otherwise the systems keep the
    // colours they were set up with. A later release needs only the list.
    if (trail() == nullptr || explosion() == nullptr || particleSprayColour.empty()) return;
    colorToUse = randomEntry(particleSprayColour);
    applyColour();
}

void FireworksColourChange::shipMountDidTouchDown() {
    if (engine::ParticleSystem* t = trail()) t->play();
}

void FireworksColourChange::shipMountDidTouchUp() {
    if (engine::ParticleSystem* t = trail()) t->stop();
    // With an empty list the trail has still been stopped, but colorToUse and both systems keep
    // their colour.
    if (particleSprayColour.empty()) return;
    colorToUse = randomEntry(particleSprayColour);
    applyColour();
}

engine::ParticleSystem* ParticleSprayCan::spray() const {
    return orOwn(sprayParticle, *this);
}

void ParticleSprayCan::drawColour() {
    engine::ParticleSystem* system = spray();
    if (system == nullptr || particleSprayColour.empty()) return;
    system->main().startColor = engine::MinMaxColor(randomEntry(particleSprayColour));
    // The text is read back from the system, so the log shows what it holds; white gives
    // "RGBA(1.000, 1.000, 1.000, 1.000)".
    ZDebug::Log("SPRAY COLOUR: " + colourText(system->main().startColor.min));
}

// Draws the colour for the first press. Later presses use the one drawn at the release before
// them.
void ParticleSprayCan::start() {
    drawColour();
}

void ParticleSprayCan::shipMountDidTouchDown() {
    if (engine::ParticleSystem* system = spray()) system->play();
}

void ParticleSprayCan::shipMountDidTouchUp() {
    if (engine::ParticleSystem* system = spray()) system->stop();
    drawColour();
}

// ---- Per-step members: their buffers are made once and reused ----

void ParticleRandStartColour::start() {
    if (myParticleSystem.get() == nullptr)
        myParticleSystem = getComponent<engine::ParticleSystem>();
    // This sets aside capacity only; the size comes from getParticles, and indexing below count
    // relies on that call having filled the buffer.
    buffer_.reserve(kBufferSize);
}

void ParticleRandStartColour::fixedUpdate() {
    engine::ParticleSystem* system = myParticleSystem.get();
    if (system == nullptr) return;
    const int count = system->getParticles(buffer_);
    if (!particleColours.empty()) {
        // With 1200 live particles the first 1000 are recoloured, and the other 200 are written
        // back as they were read.
        const int treated = std::min(count, kBufferSize);
        for (int i = 0; i < treated; ++i) {
            const engine::Color32 drawn(randomEntry(particleColours));
            buffer_[static_cast<std::size_t>(i)].startColor = engine::Color(drawn);
        }
    }
    system->setParticles(buffer_, count);
}

void ParticleAccelerator::fixedUpdate() {
    if (m_particleSystem.get() == nullptr)
        m_particleSystem = getComponent<engine::ParticleSystem>();
    if (m_particleSystem.get() == nullptr) return;
    // The limit is taken from maxParticles once, at the first step that finds a system. If
    // maxParticles is raised later, particles beyond the old limit are written back with their
    // velocity unchanged.
    if (!bufferMade_) {
        bufferMade_ = true;
        bufferSize_ = std::max(0, m_particleSystem->main().maxParticles);
        buffer_.reserve(static_cast<std::size_t>(bufferSize_));
    }
    engine::ParticleSystem* system = m_particleSystem.get();
    const int count = system->getParticles(buffer_);
    // The product is a plain multiplier applied again at each step: with a step of 0.02 s, a
    // ParticleAcceleration of 50 gives 1 and leaves velocities as they are, while 25 halves them.
    const float factor = ParticleAcceleration * engine::Time::fixedDeltaTime();
    const int treated = std::min(count, bufferSize_);
    for (int i = 0; i < treated; ++i) buffer_[static_cast<std::size_t>(i)].velocity *= factor;
    system->setParticles(buffer_, count);
}

void ParticlePositionSpaceSwitch::start() {
    if (m_particleSystem.get() == nullptr)
        m_particleSystem = getComponent<engine::ParticleSystem>();
    buffer_.reserve(kBufferSize);
}

void ParticlePositionSpaceSwitch::lateUpdate() {
    engine::ParticleSystem* system = m_particleSystem.get();
    if (system == nullptr) return;
    const int count = system->getParticles(buffer_);
    const float frame = engine::Time::deltaTime();
    const engine::Transform* own = transform();
    const int treated = std::min(count, kBufferSize);
    for (int i = 0; i < treated; ++i) {
        engine::Particle& p = buffer_[static_cast<std::size_t>(i)];
        // With a frame of 0.02 s this takes particles with 0.04 s or less to live.
        if (frame >= p.remainingLifetime * 0.5f) p.position = own->transformPoint(p.position);
    }
    system->setParticles(buffer_, count);
}

// ---- Motion ----

void ParticleOrbit::update() {
    engine::Transform* target = orbitTarget.get();
    if (target == nullptr) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform* self = transform();
    const engine::Vector3 aim =
        target->position() + engine::Vector3(orbitXoffSet, orbitYoffSet, orbitZoffSet);
    const engine::Vector3 toward = aim - self->position();
    // When the object sits exactly on the aim point there is no direction to look along, so it
    // keeps its rotation and only moves on.
    if (toward.sqrMagnitude() > 0.0f) {
        // The slerp covers a share of the remaining turn: orbitSpeed 1 and a frame of 0.02 s give
        // 2 percent of it.
        self->setLocalRotation(engine::Quaternion::slerp(
            self->localRotation(), engine::Quaternion::lookRotation(toward), orbitSpeed * dt));
    }
    // Moving after the turn uses the new forward axis. orbitSize acts as a speed here: 3 moves the
    // object 0.06 units in a frame of 0.02 s.
    self->translate(engine::Vector3::forward * (orbitSize * dt), engine::Space::Self);
}

// ---- Delayed and rewound playback ----

void ParticleRandomDelay::enemyDidReset() {
    actitvateSecondaryTerrainFeatures();
}

void ParticleRandomDelay::actitvateSecondaryTerrainFeatures() {
    // Ends the chain already waiting, so a second activation or an enemy reset starts the delay
    // afresh instead of running two chains side by side.
    stopAllRoutines();
    engine::ParticleSystem* system = orOwn(particleToPlay, *this);
    if (system == nullptr) return;
    scheduleNext(system);
}

// Cancels the plays still to come; a system that is already playing is not stopped here.
void ParticleRandomDelay::deactitvateSecondaryTerrainFeatures() {
    stopAllRoutines();
}

// Waits, plays, then calls itself for the next delay, so one pending callback at a time carries
// the chain. The callback holds a reference rather than the raw pointer: if the system is gone by
// then, it returns without scheduling and the chain ends.
void ParticleRandomDelay::scheduleNext(engine::ParticleSystem* system) {
    timeBetweenEmit = engine::Random::range(minTimeBetweenEmit, maxTimeBetweenEmit);
    engine::Ref<engine::ParticleSystem> ref = system;
    auto emit = [this, ref] {
        engine::ParticleSystem* s = ref.get();
        if (s == nullptr) return;
        s->play();
        scheduleNext(s);
    };
    // A delay too short for the helper to wait would run at once and schedule itself
    // again inside the call, forever: such a delay waits one frame instead.
    if (timeBetweenEmit <= 0.001f)
        AnimationHelper::playOnNextFrame(this, emit);
    else
        AnimationHelper::playAfterDelay(this, timeBetweenEmit, emit);
}

void ParticleRewind::start() {
    if (myParticleSystem.get() == nullptr)
        myParticleSystem = getComponent<engine::ParticleSystem>();
    engine::ParticleSystem* system = myParticleSystem.get();
    if (system == nullptr) return;
    system->stop(true);
    // A fixed seed makes each re-simulation produce the same particles, so successive steps look
    // like one effect running backward.
    system->setUseAutoRandomSeed(false);
    system->setRandomSeed(1);
    playbackTime = rewindTime;
}

void ParticleRewind::update() {
    engine::ParticleSystem* system = myParticleSystem.get();
    if (system == nullptr) return;
    // While the effect plays, one step is queued per frame, each due rewindTime later. With
    // rewindTime 1 and frames of 0.02 s, about 50 are queued before the first runs; its simulate
    // leaves the system paused, so queuing ends, and those steps bring playbackTime from 1 to
    // about 0. A stopped system resets the time for its next play.
    if (system->isPlaying())
        AnimationHelper::playAfterDelay(this, rewindTime, [this] { rewindStep(); });
    else if (system->isStopped())
        playbackTime = rewindTime;
}

void ParticleRewind::rewindStep() {
    engine::ParticleSystem* system = myParticleSystem.get();
    // Steps still due after the rewind has ended (or after something stopped the effect)
    // would bring it back: they do nothing.
    if (system == nullptr || system->isStopped()) return;
    const float frame = engine::Time::deltaTime();
    playbackTime -= frame;
    ZDebug::LogPink(fmt::format("playbackTime: {}", playbackTime - frame));
    // Each step rebuilds the effect from its beginning up to playbackTime, since particles cannot
    // be run backward; the old ones are cleared first, and a time below zero is held at zero.
    system->clear(true);
    system->simulate(std::max(0.0f, playbackTime), true, true);
    // Within half a frame of the start counts as the start, so rounding in the sum of
    // frame times cannot leave the effect paused a hair before its end.
    if (playbackTime <= frame * 0.5f)
        system->stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
}

// ---- The pooled effect and the tap catcher ----

bool PoolableParticleSystem::OnEnterPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnEnterPool(pool);
    // Cleared as well as stopped: a world-space effect handed out again elsewhere must not
    // show the old particles at the old place.
    if (engine::ParticleSystem* system = theSystem.get())
        system->stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    return true;
}

void PoolableParticleSystem::OnExitPool(BehaviourObjectPool& pool) {
    BehaviourThatPools::OnExitPool(pool);
    if (engine::ParticleSystem* system = theSystem.get()) system->play(true);
}

// The sound does not depend on the system: with theSystem unset, a non-empty key is still posted.
void PoolableParticleSystem::startSystem() {
    if (engine::ParticleSystem* system = theSystem.get()) system->play(true);
    if (!soundEvent.empty())
        NotificationServer::instance().postNotification("PlaySoundKeyNotification",
                                                        engine::Value(soundEvent));
}

// The count is the only effect of a click; the event data is not read.
void TapCollector::onPointerClick(engine::PointerEventData&) {
    ++clicksCaught;
}

}  // namespace Corvantide
