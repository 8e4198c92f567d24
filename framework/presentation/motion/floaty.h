#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

// Bobs its object about its rest position on three sine waves (table sines), on the
// scaled clock. With randomTweakage the waves start at a random phase and every rate and
// amplitude varies by up to a tenth. Keeps running on the lowest device quality.
class JXFloatyNoRotation : public engine::Behaviour {
    ENGINE_COMPONENT(, JXFloatyNoRotation)

  public:
    // Radians per second of each axis's wave, and its amplitude in local units.
    engine::Vector3 speed = engine::Vector3(1, 1, 1);
    engine::Vector3 magnitude = engine::Vector3(1, 1, 1);
    engine::Vector3 pos;
    float phase = 0.0f;
    bool randomTweakage = true;
    bool enableSecondaryMovement = true;
    // The last position written.
    engine::Vector3 position;

    // Off puts the object at its parent's origin (not at its rest position).
    virtual void activateSecondaryMovement(bool isActive);

  protected:
    void start() override;
    void update() override;
    // Steps the waves and writes the position; false when the motion is off.
    bool stepWaves();
    void tweak(engine::Vector3& v);
    static void tweak(float& v);
    engine::Ref<engine::Transform> m_transform;
};

// The floating motion that also rocks its object about z, and switches itself off on the
// lowest device quality.
class JXFloaty : public JXFloatyNoRotation {
    ENGINE_COMPONENT(, JXFloaty)

  public:
    // Radians per second of the z rocking, and its amplitude in degrees.
    float rotationSpeed = 0.0f;
    float rotationMagnitude = 0.0f;
    engine::Vector3 rot;

    void activateSecondaryMovement(bool isActive) override;

  protected:
    void start() override;
    void update() override;
};
