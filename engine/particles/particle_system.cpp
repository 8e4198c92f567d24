/*
 * Simulates a set of particles on the CPU and turns them into quads for drawing. Starting a system
 * seeds its random generator and releases the bursts due at time 0; update then calls advance once
 * per frame, which ages and moves the live particles before it creates new ones through emitOne.
 * simulate drives the same advance by hand and leaves the system paused, so that update does not
 * move it further. The play state, the emitting flag, the cycle time and the emission debt
 * together decide what a step does. Settings are checked by validate when a system is played,
 * simulated or told to emit, and the steps after that rely on it.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;

bool finiteRange(const MinMaxFloat& r) {
    return std::isfinite(r.min) && std::isfinite(r.max);
}
}  // namespace

// Gives a value from 0 up to but not including 1. The top 24 bits fit a float exactly, so the
// largest result is 16777215/16777216 and never rounds up to 1. The state must not be 0, as
// xorshift would then stay at 0. From state 1 the next state is 270369, which gives 1056/16777216.
float ParticleSystem::draw() {
    // xorshift32: small and the same everywhere.
    std::uint32_t x = rng_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng_ = x;
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

// Writes the replacement into the settings themselves, so a bad value is reported once and not
// again on the next call. Returns false if anything was replaced.
bool ParticleSystem::validate() {
    bool ok = true;
    // Replaces a bad value by its default, with one warning.
    auto check = [&](bool valid, const char* what, auto reset) {
        if (valid) return;
        Console::warning(std::string("[ParticleSystem] ") + what + " on '" + name() +
                             "' is not valid; default used",
                         this);
        reset();
        ok = false;
    };
    const MainModule d;
    // A duration of 0 would make the spans in advance 0 long, and a looping system would then
    // never finish its step.
    check(std::isfinite(main_.duration) && main_.duration > 0.0f, "duration",
          [&] { main_.duration = d.duration; });
    check(finiteRange(main_.startLifetime) && main_.startLifetime.min >= 0.0f &&
              main_.startLifetime.max >= 0.0f,
          "startLifetime", [&] { main_.startLifetime = d.startLifetime; });
    check(
        finiteRange(main_.startSize) && main_.startSize.min >= 0.0f && main_.startSize.max >= 0.0f,
        "startSize", [&] { main_.startSize = d.startSize; });
    check(finiteRange(main_.startSpeed), "startSpeed", [&] { main_.startSpeed = d.startSpeed; });
    check(std::isfinite(main_.gravityModifier), "gravityModifier",
          [&] { main_.gravityModifier = 0.0f; });
    check(std::isfinite(main_.simulationSpeed) && main_.simulationSpeed >= 0.0f, "simulationSpeed",
          [&] { main_.simulationSpeed = 1.0f; });
    check(main_.maxParticles >= 0, "maxParticles", [&] { main_.maxParticles = d.maxParticles; });
    check(std::isfinite(emission_.rateOverTime) && emission_.rateOverTime >= 0.0f, "rateOverTime",
          [&] { emission_.rateOverTime = 0.0f; });
    check(std::isfinite(shape_.radius) && shape_.radius >= 0.0f, "shape radius",
          [&] { shape_.radius = 1.0f; });
    check(std::isfinite(shape_.angle), "shape angle", [&] { shape_.angle = 25.0f; });
    return ok;
}

// Lists the systems a call applies to. This system is put in front if the search did not return
// it, so it is covered in any case and not listed twice.
std::vector<ParticleSystem*> ParticleSystem::family(bool withChildren) {
    if (!withChildren || gameObject() == nullptr) return {this};
    std::vector<ParticleSystem*> all = getComponentsInChildren<ParticleSystem>();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), this);
    return all;
}

// Rewinds the cycle and the generator but leaves live particles, the state and the emitting flag
// to the caller. The seed is chosen once, so later restarts repeat the same random sequence.
void ParticleSystem::restart() {
    if (!seeded_) {
        if (useAutoRandomSeed_) randomSeed_ = Random::nextUInt();
        seeded_ = true;
    }
    // The product wraps modulo 2^32 and sets neighbouring seeds far apart. Exactly one seed ends
    // at 0, which the generator cannot leave, so that case gets another start value.
    rng_ = randomSeed_ * 2654435761u + 0x9E3779B9u;
    if (rng_ == 0) rng_ = 0x6D2B79F5u;
    time_ = 0.0f;
    emitDebt_ = 0.0f;
}

// A paused system goes on where it was, and one still emitting is left alone. One that has
// finished emitting but still has live particles starts a new cycle and keeps them.
void ParticleSystem::play(bool withChildren) {
    for (ParticleSystem* ps : family(withChildren)) {
        ps->validate();
        if (ps->state_ == State::Paused) {
            ps->state_ = State::Playing;
            continue;
        }
        if (ps->state_ == State::Playing && ps->emitting_) continue;
        ps->restart();
        ps->state_ = State::Playing;
        ps->emitting_ = true;
        // Bursts at time 0 come out at once.
        ps->burstsBetween(-1.0f, 0.0f);
    }
}

void ParticleSystem::pause(bool withChildren) {
    for (ParticleSystem* ps : family(withChildren)) {
        if (ps->state_ == State::Playing) ps->state_ = State::Paused;
    }
}

// Particles that are not cleared live on: advance halts for Paused but not for Stopped, so they
// age and move until they die.
void ParticleSystem::stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : family(withChildren)) {
        ps->state_ = State::Stopped;
        ps->emitting_ = false;
        ps->time_ = 0.0f;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->particles_.clear();
    }
}

void ParticleSystem::clear(bool withChildren) {
    for (ParticleSystem* ps : family(withChildren)) ps->particles_.clear();
}

// Works in any state and does not change it, so a stopped system can be used for single puffs. A
// system seeded before continues its random sequence; a full one adds nothing.
void ParticleSystem::emit(int count) {
    if (count < 0) {
        Console::warning("[ParticleSystem] emit needs a count of 0 or more; nothing emitted", this);
        return;
    }
    if (!seeded_) restart();
    validate();
    reserveFor(count);
    for (int i = 0; i < count; ++i) emitOne();
}

// The time goes to advance unscaled, whereas update multiplies by simulationSpeed. Without a
// restart, the simulation continues from the current particles and cycle time.
void ParticleSystem::simulate(float t, bool withChildren, bool restartIt, bool fixedTimeStep) {
    if (!std::isfinite(t) || t < 0.0f) {
        Console::warning("[ParticleSystem] simulate needs a time of 0 or more; nothing simulated",
                         this);
        return;
    }
    for (ParticleSystem* ps : family(withChildren)) {
        ps->validate();
        if (restartIt) {
            ps->particles_.clear();
            ps->restart();
            ps->emitting_ = true;
            ps->state_ = State::Playing;
            ps->burstsBetween(-1.0f, 0.0f);
        } else if (ps->state_ == State::Stopped) {
            ps->state_ = State::Playing;
            ps->emitting_ = true;
        }
        // advance does nothing while paused, so the state has to be Playing for the loop below,
        // even if an earlier simulate left it paused.
        ps->state_ = State::Playing;
        // The lower bound keeps a fixed step of 0 from looping forever. With a fixed step of 0.02,
        // a time of 0.05 runs as 0.02, 0.02 and 0.01.
        const float step =
            fixedTimeStep ? std::max(1e-4f, static_cast<float>(Time::fixedDeltaTime())) : t;
        float left = t;
        // The small threshold drops what rounding leaves over, which would otherwise cost one
        // more, meaningless step.
        while (left > 1e-7f) {
            const float dt = std::min(step, left);
            ps->advance(dt);
            left -= dt;
        }
        ps->state_ = State::Paused;
    }
}

// A system that has stopped emitting still counts as alive while it holds particles. Its own state
// is looked at first, which often saves the search through the children.
bool ParticleSystem::isAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem* ps) {
        return ps->isEmitting() || !ps->particles_.empty();
    };
    if (alive(this)) return true;
    if (!withChildren || gameObject() == nullptr) return false;
    for (const ParticleSystem* ps : gameObject()->getComponentsInChildren<ParticleSystem>()) {
        if (alive(ps)) return true;
    }
    return false;
}

// Replaces the content of out with a copy; edits to it take effect when handed back through
// setParticles.
int ParticleSystem::getParticles(std::vector<Particle>& out) const {
    out = particles_;
    return static_cast<int>(out.size());
}

// A negative size takes the whole list. Dead entries are skipped and use up no room: with
// maxParticles 2 and lifetimes 0, 1, 2, 3, the particles with 1 and 2 are kept.
void ParticleSystem::setParticles(const std::vector<Particle>& list, int size) {
    const std::size_t n =
        size < 0 ? list.size() : std::min(list.size(), static_cast<std::size_t>(size));
    particles_.clear();
    for (std::size_t i = 0; i < n && static_cast<int>(particles_.size()) < main_.maxParticles;
         ++i) {
        if (list[i].remainingLifetime > 0.0f) particles_.push_back(list[i]);
    }
}

// Computed anew from the particle's age and never stored, so startColor stays the unchanged base
// of the product.
Color ParticleSystem::currentColor(const Particle& p) const {
    Color c = p.startColor;
    if (colorOverLifetime_.enabled) {
        const Color k = colorOverLifetime_.color.evaluate(p.ageFraction());
        c = Color(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
    }
    return c;
}

// Starting waits for the next update, so settings made between enabling and that update still
// count.
void ParticleSystem::onEnable() {
    autoPlayPending_ = true;
}

void ParticleSystem::update() {
    if (autoPlayPending_) {
        autoPlayPending_ = false;
        // Children are left out here because each system has its own pending flag and playOnAwake
        // setting.
        if (main_.playOnAwake && state_ == State::Stopped) play(false);
    }
    advance(static_cast<float>(Time::deltaTime()) * main_.simulationSpeed);
}

// age tells how long before the end of the current step the particle was due. A full system
// returns before any draw, so refused particles do not advance the random sequence.
void ParticleSystem::emitOne(float age) {
    if (static_cast<int>(particles_.size()) >= main_.maxParticles) return;
    Particle p;
    p.startLifetime = draw(main_.startLifetime);
    p.remainingLifetime = p.startLifetime;
    const float speed = draw(main_.startSpeed);
    p.startSize = draw(main_.startSize);
    p.startColor = Color::lerp(main_.startColor.min, main_.startColor.max, draw());
    p.randomSeed = rng_;
    // Such a particle would have died within the step already. A lifetime of 0 always ends here,
    // even with age 0.
    if (age >= p.startLifetime) return;

    Vector3 pos, dir(0.0f, 0.0f, 1.0f);
    if (shape_.enabled) {
        auto unitDirection = [this] {
            // Uniform on the sphere: z uniform, angle uniform.
            const float z = draw() * 2.0f - 1.0f;
            const float a = draw() * 2.0f * Mathf::PI;
            // Rounding could push the difference slightly below 0, whose square root would be NaN.
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            return Vector3(r * std::cos(a), r * std::sin(a), z);
        };
        auto inDisc = [this](float radius) {
            // The square root spreads points evenly over the area: a quarter of them must lie
            // within half the radius, and a draw of 0.25 gives just that half.
            const float r = radius * std::sqrt(draw());
            const float a = draw() * 2.0f * Mathf::PI;
            return Vector3(r * std::cos(a), r * std::sin(a), 0.0f);
        };
        switch (shape_.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                dir = unitDirection();
                if (shape_.shapeType == ParticleSystemShapeType::Hemisphere)
                    dir.z = std::fabs(dir.z);
                // The cube root does for the volume what the square root does for a disc: a draw
                // of 0.125 lands at half the radius, which encloses an eighth of the volume.
                pos = dir * (shape_.radius * std::cbrt(draw()));
                break;
            }
            case ParticleSystemShapeType::Cone: {
                pos = inDisc(shape_.radius);
                const float spread = Mathf::clamp(shape_.angle, 0.0f, 90.0f) * Mathf::Deg2Rad;
                // The offset as a fraction of the radius makes the direction lean outwards with
                // distance from the axis. At an angle of 45 the rim leans 45 degrees, half way out
                // about 27, and the centre goes straight on. A radius of 0 sends all particles
                // straight ahead.
                const Vector3 out = shape_.radius > 0.0f ? pos / shape_.radius : Vector3();
                dir = (Vector3(0.0f, 0.0f, 1.0f) + out * std::tan(spread)).normalized();
                break;
            }
            case ParticleSystemShapeType::Circle: {
                pos = inDisc(shape_.radius);
                // Needed when the point is the exact centre, as with radius 0, where there is no
                // outward direction. Drawing it regardless keeps the number of draws per particle
                // the same.
                const float a = draw() * 2.0f * Mathf::PI;
                dir = pos.sqrMagnitude() > 0.0f ? pos.normalized()
                                                : Vector3(std::cos(a), std::sin(a), 0.0f);
                break;
            }
        }
    }
    // World particles are converted once at birth and then no longer follow the object. Others
    // stay in its own axes and are converted when drawn or measured.
    if (main_.simulationSpace == ParticleSystemSimulationSpace::World && gameObject() != nullptr) {
        p.position = transform()->transformPoint(pos);
        p.velocity = transform()->transformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    // Moves the particle to where it would be by now: one due 0.01 s ago at speed 5 starts 0.05
    // along its path. This keeps a stream evenly spaced within a long frame.
    p.remainingLifetime -= age;
    p.position += p.velocity * age;
    particles_.push_back(p);
}

// Limited by the room left under maxParticles, so a huge count does not allocate memory that
// emitOne would never fill.
void ParticleSystem::reserveFor(int count) {
    const int room = std::min(count, main_.maxParticles - static_cast<int>(particles_.size()));
    if (room > 0) particles_.reserve(particles_.size() + static_cast<std::size_t>(room));
}

void ParticleSystem::burstsBetween(float from, float to) {
    // Bursts whose time lies in (from, to] of the current cycle.
    for (const ParticleBurst& b : emission_.bursts) {
        // A cycle count below 1 still fires once. Time 0.5 with 3 cycles and interval 0.25 gives
        // 0.5, 0.75 and 1.0; with a duration of 1 the last is left out.
        for (int k = 0; k < std::max(1, b.cycleCount); ++k) {
            const float at = b.time + static_cast<float>(k) * std::max(0.0f, b.repeatInterval);
            // The open lower end keeps a burst on the border of two steps from firing twice. For
            // the same reason callers pass -1 as the start to include bursts at exactly 0.
            if (at > from && at <= to && at < main_.duration) {
                reserveFor(b.count);
                for (int i = 0; i < b.count; ++i) emitOne(std::max(0.0f, to - at));
            }
        }
    }
}

void ParticleSystem::advance(float dt) {
    // Written as a negation so that a NaN step is refused too.
    if (state_ == State::Paused || !(dt > 0.0f)) return;
    // Live particles age and move.
    Vector3 gravity(0.0f, -kGravity * main_.gravityModifier * dt, 0.0f);
    // Gravity points down in the world, but local particles move in the object's axes, so the
    // vector is turned into them; otherwise a tilted object would tilt the fall.
    if (main_.simulationSpace == ParticleSystemSimulationSpace::Local && gameObject() != nullptr &&
        main_.gravityModifier != 0.0f) {
        gravity = transform()->inverseTransformDirection(gravity);
    }
    // Survivors are moved forward in place and keep their order. The write index never passes the
    // read index, so no unread particle is overwritten.
    std::size_t out = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0.0f) continue;
        p.velocity += gravity;
        p.position += p.velocity * dt;
        if (out != i) particles_[out] = p;
        ++out;
    }
    particles_.resize(out);

    // Survivors have moved, but nothing new is created. A playing system whose emission is over
    // turns to Stopped once its last particle is gone.
    if (state_ != State::Playing || !emitting_) {
        if (state_ == State::Playing && particles_.empty()) state_ = State::Stopped;
        return;
    }
    // The step is split at the end of the cycle: with duration 1, time 0.9 and a step of 0.3, the
    // spans are 0.1 and then 0.2 of the next cycle. New particles are added after the movement
    // above, so emitOne alone accounts for their age.
    float remaining = dt;
    while (remaining > 0.0f && emitting_) {
        const float span = std::min(remaining, main_.duration - time_);
        const float from = time_;
        time_ += span;
        remaining -= span;
        if (emission_.enabled) {
            // Particle k of this span was due when the debt reached k; it has aged since.
            const float rate = emission_.rateOverTime;
            // The debt is the fraction of a particle carried over between spans. With rate 10,
            // debt 0.5 and a span of 0.25 the sum is 3, so three particles were due 0.05, 0.15 and
            // 0.25 into the span. With rate 0 the debt stays below 1 and the division is never
            // reached.
            const float debt = emitDebt_;
            emitDebt_ += rate * span;
            const int n = static_cast<int>(emitDebt_);
            emitDebt_ -= static_cast<float>(n);
            for (int k = 1; k <= n; ++k) {
                const float due = from + (static_cast<float>(k) - debt) / rate;
                emitOne(Mathf::clamp(time_ - due, 0.0f, span));
            }
            burstsBetween(from, time_);
        }
        // The tolerance catches a time that rounding left just short of the end.
        if (time_ >= main_.duration - 1e-6f) {
            if (main_.loop) {
                time_ = 0.0f;
                // The next span excludes its start, so bursts at time 0 have to be released here.
                // The emission debt is kept, which leaves the rate even across the loop.
                if (emission_.enabled) burstsBetween(-1.0f, 0.0f);
            } else {
                time_ = main_.duration;
                emitting_ = false;
            }
        }
    }
}

// Appends to both buffers without clearing them, so several systems can share one pair. Indices
// count from the current end of the vertices: the second quad in empty buffers gets 4, 5, 6 and 4,
// 6, 7.
void ParticleSystem::buildQuads(const Vector3& right, const Vector3& up,
                                std::vector<ParticleVertex>& vertices,
                                std::vector<std::uint32_t>& indices) const {
    const bool local =
        main_.simulationSpace == ParticleSystemSimulationSpace::Local && gameObject() != nullptr;
    const Matrix4x4 toWorld = local ? transform()->localToWorldMatrix() : Matrix4x4::identity;
    vertices.reserve(vertices.size() + particles_.size() * 4);
    indices.reserve(indices.size() + particles_.size() * 6);
    for (const Particle& p : particles_) {
        // The matrix is applied to the centre alone, so the object's scale moves the quads apart
        // but does not change their size.
        const Vector3 c = local ? toWorld.multiplyPoint3x4(p.position) : p.position;
        const float h = p.startSize * 0.5f;
        const Vector3 r = right * h, u = up * h;
        const Color color = currentColor(p);
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({c - r - u, color, {0.0f, 0.0f}});
        vertices.push_back({c + r - u, color, {1.0f, 0.0f}});
        vertices.push_back({c + r + u, color, {1.0f, 1.0f}});
        vertices.push_back({c - r + u, color, {0.0f, 1.0f}});
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    }
}

// Without particles it returns false and gives a box of no size at the object's position, or at
// the origin if there is no object.
bool ParticleSystem::worldBounds(Vector3& center, Vector3& extents) const {
    center = gameObject() != nullptr ? transform()->position() : Vector3();
    extents = Vector3();
    if (particles_.empty()) return false;
    const bool local =
        main_.simulationSpace == ParticleSystemSimulationSpace::Local && gameObject() != nullptr;
    const Matrix4x4 toWorld = local ? transform()->localToWorldMatrix() : Matrix4x4::identity;
    Vector3 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::max());
    // The box starts inside out, so the first particle sets both corners.
    Vector3 hi = lo * -1.0f;
    for (const Particle& p : particles_) {
        const Vector3 c = local ? toWorld.multiplyPoint3x4(p.position) : p.position;
        // A quad turned any way stays within half its diagonal of its centre.
        const float r = std::fabs(p.startSize) * 0.7072f;
        // The factor is rounded up from half the square root of 2, so the box is never too tight:
        // size 2 gives 1.4144 for a true 1.41421.
        lo = Vector3(std::min(lo.x, c.x - r), std::min(lo.y, c.y - r), std::min(lo.z, c.z - r));
        hi = Vector3(std::max(hi.x, c.x + r), std::max(hi.y, c.y + r), std::max(hi.z, c.z + r));
    }
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
    return true;
}

}  // namespace engine
