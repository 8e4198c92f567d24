/*
 * Moves an object about a rest position that the start takes from its transform. An update adds
 * the frame time to one phase shared by the waves and computes the position afresh from the rest
 * position, so the offsets do not add up. The start must run first, since the updates move nothing
 * while no transform is held.
 */
#include "framework/presentation/motion/floaty.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "framework/core/util/sin_cos_lut.h"
#include "framework/services/device/device_info.h"

namespace {
float tableSine(float radians) {
    return SinCosLUT::GetDefaultInstance().Sin(radians);
}
}  // namespace

// A value of 2 ends between 1.8 and 2.2; 0 stays 0.
void JXFloatyNoRotation::tweak(float& v) {
    v += engine::Random::range(-0.1f * v, 0.1f * v);
}

void JXFloatyNoRotation::tweak(engine::Vector3& v) {
    tweak(v.x);
    tweak(v.y);
    tweak(v.z);
}

void JXFloatyNoRotation::start() {
    m_transform = transform();
    pos = transform()->localPosition();
    if (randomTweakage) {
        phase = engine::Random::range(-25.0f, 25.0f);
        tweak(speed);
        tweak(magnitude);
    }
}

// Stores the result in position only; the caller moves the transform.
bool JXFloatyNoRotation::stepWaves() {
    if (!enableSecondaryMovement) return false;
    engine::Transform* t = m_transform.get();
    if (t == nullptr) return false;
    phase += engine::Time::deltaTime();
    position = engine::Vector3(pos.x + tableSine(phase * speed.x) * magnitude.x,
                               pos.y + tableSine(phase * speed.y) * magnitude.y,
                               pos.z + tableSine(phase * speed.z) * magnitude.z);
    return true;
}

void JXFloatyNoRotation::update() {
    if (stepWaves()) m_transform->setLocalPosition(position);
}

void JXFloatyNoRotation::activateSecondaryMovement(bool isActive) {
    enableSecondaryMovement = isActive;
    if (!isActive) transform()->setLocalPosition(engine::Vector3(0, 0, 0));
}

// Repeats the base start rather than calling it, so a change to one has to be made in both.
void JXFloaty::start() {
    m_transform = transform();
    pos = transform()->localPosition();
    rot = transform()->localEulerAngles();
    if (randomTweakage) {
        phase = engine::Random::range(-25.0f, 25.0f);
        tweak(speed);
        tweak(magnitude);
        tweak(rotationSpeed);
        tweak(rotationMagnitude);
    }
}

void JXFloaty::update() {
    if (DeviceInfo::deviceQuality() == QualityLevel::Low) {
        setEnabled(false);
        return;
    }
    if (!stepWaves()) return;
    // Replaces the resting z angle, while x and y keep the values from the start.
    rot.z = tableSine(phase * rotationSpeed) * rotationMagnitude;
    m_transform->setLocalPosition(position);
    m_transform->setLocalEulerAngles(rot);
}

void JXFloaty::activateSecondaryMovement(bool isActive) {
    enableSecondaryMovement = isActive;
    if (isActive) return;
    transform()->setLocalPosition(engine::Vector3(0, 0, 0));
    rot.z = 0.0f;
    transform()->setLocalEulerAngles(engine::Vector3(rot.x, rot.y, 0.0f));
}
