/*
 * Checks the endless motions: pulsing, floating and spinning. The fixture fixes the frame step at
 * 0.25 s, so the expected angles, phases and scales follow from a count of frames. A test creates
 * an object, adds a motion component, sets its fields and then runs frames; the first frame also
 * starts the component, so fields that its start reads are set before it. Random starts and tweaks
 * are switched off where an exact value is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/animation_curve.h"
#include "engine/render/vector_graphics.h"
#include "engine/render/vector_renderer.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/core/util/sin_cos_lut.h"
#include "framework/presentation/motion/floaty.h"
#include "framework/presentation/motion/pulsate.h"
#include "framework/presentation/motion/spinners.h"
#include "framework/services/device/device_info.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Device quality, pause flag and game speed are shared by the whole process, so a value left
// behind would change the motions in later tests.
class ContinuousMotionTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        harness().setStep(0.25);
        savedQuality = DeviceInfo::sharedDeviceInfo().quality;
    }
    void TearDown() override {
        DeviceInfo::sharedDeviceInfo().quality = savedQuality;
        GameStateController::gameIsPaused = false;
        GameStateController::gameSpeed = 1.0f;
        FrameworkFixture::TearDown();
    }

    // The object's z angle in (-180, 180].
    static float zAngle(GameObject* o) {
        // An angle reported as 350 reads as -10, so a small backward turn compares as a small
        // negative number.
        float z = o->transform()->localEulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }

    QualityLevel savedQuality = QualityLevel::High;
};

// One row of the spinner test. The expected turn is -10 degrees per second over one second, times
// the factors that the spinner obeys; the time scale acts on the frame time itself and so on both
// kinds.
struct SpinnerCase {
    const char* name;
    bool simple;  // SimpleSpinner (follows the game state) or JXSpinner
    bool paused;
    float gameSpeed;
    float timeScale;
    float expectedDegrees;  // after 1 s of frames
};

// At double game speed the four frames give -10 * 4 * 0.25 * 2 = -20 degrees. The paused JXSpinner
// row also sets the game speed to 2 and still expects -10, which shows that it follows neither
// value.
TEST_F(ContinuousMotionTest, SpinnersTurnBySpeedAndFollowTheGameStateOnlyWhenSimple) {
    const SpinnerCase cases[] = {
        {"simple", true, false, 1.0f, 1.0f, -10.0f},
        {"simple at double game speed", true, false, 2.0f, 1.0f, -20.0f},
        {"simple while paused", true, true, 1.0f, 1.0f, 0.0f},
        {"jx while paused", false, true, 2.0f, 1.0f, -10.0f},
        {"simple at time scale 0", true, false, 1.0f, 0.0f, 0.0f},
        {"jx at time scale 0", false, false, 1.0f, 0.0f, 0.0f},
    };
    for (const SpinnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = createObject(c.name);
        JXSpinner* spinner =
            c.simple ? o->addComponent<SimpleSpinner>() : o->addComponent<JXSpinner>();
        // A random start near -180 would let the turn cross the wrap in zAngle: from -175, ten
        // degrees further back reads as 175, a difference of 350.
        spinner->randomStart = false;
        runFrames(1);  // start
        const float before = zAngle(o);
        GameStateController::gameIsPaused = c.paused;
        GameStateController::gameSpeed = c.gameSpeed;
        engine::Time::setTimeScale(c.timeScale);
        runFrames(4);
        EXPECT_NEAR(zAngle(o) - before, c.expectedDegrees, 1e-3);
        // Back to normal before the next row, whose start frame runs ahead of its own settings.
        engine::Time::setTimeScale(1.0f);
        GameStateController::gameIsPaused = false;
        GameStateController::gameSpeed = 1.0f;
        engine::destroyImmediate(o);
    }
}

// The order of the steps matters: the spinner caches the first renderer it finds, while a failed
// search caches nothing and is repeated on the next call.
TEST_F(ContinuousMotionTest, SpinnerAssetIsTheImageOfTheFirstVectorRendererFoundAndCached) {
    engine::VectorImageData star;
    star.name = "spinner_test_star";
    engine::VectorLibrary::add(star);

    GameObject* spinning = createObject("Spinning");
    auto* spinner = spinning->addComponent<SimpleSpinner>();
    EXPECT_EQ(spinner->asset(), nullptr) << "no vector renderer anywhere";

    GameObject* hidden = createObject("Hidden", spinning);
    hidden->addComponent<engine::VectorRenderer>()->setImageName("spinner_test_star");
    hidden->setActive(false);
    EXPECT_EQ(spinner->asset(), nullptr) << "inactive children are not searched";

    GameObject* shown = createObject("Shown", spinning);
    auto* renderer = shown->addComponent<engine::VectorRenderer>();
    EXPECT_EQ(spinner->asset(), nullptr) << "a renderer that names no image shows none";
    renderer->setImageName("spinner_test_star");
    // The previous call already cached this renderer. Its name is read anew on each call, so the
    // star is now found.
    const engine::VectorImageData* found = spinner->asset();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "spinner_test_star");

    // The renderer is cached: one added on the object itself later is not looked at.
    spinning->addComponent<engine::VectorRenderer>()->setImageName("spinner_test_other");
    EXPECT_EQ(spinner->asset(), found);
}

TEST_F(ContinuousMotionTest, OnTheLowestQualityOnlyPulsateAndFloatyStop) {
    DeviceInfo::sharedDeviceInfo().quality = QualityLevel::Low;
    GameObject* pulse = createObject("Pulse");
    auto* pulsate = pulse->addComponent<Pulsate>();
    pulsate->scaleMagnitude = engine::AnimationCurve::linear(0, 2, 10, 3);
    GameObject* floaty = createObject("Floaty");
    auto* rocking = floaty->addComponent<JXFloaty>();
    GameObject* plain = createObject("Plain");
    plain->addComponent<JXFloatyNoRotation>();
    GameObject* spin = createObject("Spin");
    spin->addComponent<SimpleSpinner>()->randomStart = false;
    GameObject* jx = createObject("Jx");
    jx->addComponent<JXSpinner>()->randomStart = false;

    // The first update of Pulsate and of JXFloaty disables the component before it writes to the
    // transform, which is why scale and position keep their initial values.
    runFrames(5);
    EXPECT_FALSE(pulsate->enabled());
    EXPECT_FALSE(rocking->enabled());
    EXPECT_EQ(pulse->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(floaty->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_NE(plain->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_NE(zAngle(spin), 0.0f);
    EXPECT_NE(zAngle(jx), 0.0f);
}

TEST_F(ContinuousMotionTest, RelativePulseMultipliesTheBaseAndStopResetsToOne) {
    GameObject* o = createObject("Pulse");
    o->transform()->setLocalScale(Vector3(2, 2, 2));
    auto* pulse = o->addComponent<Pulsate>();
    pulse->relativeScale = true;
    // Base 2 times 0.5 gives 1 on each of the three frames; multiplying the current scale instead
    // would have shrunk it to 0.25.
    pulse->scaleMagnitude = engine::AnimationCurve::constant(0, 1, 0.5f);
    runFrames(3);
    EXPECT_EQ(o->transform()->localScale(), Vector3(1, 1, 1));
    pulse->stopAnimation();
    EXPECT_EQ(o->transform()->localScale(), Vector3(1, 1, 1));

    // An absolute pulse follows the curve at its growing position, and stands still at
    // time scale 0.
    GameObject* a = createObject("Absolute");
    auto* absolute = a->addComponent<Pulsate>();
    // The curve's value is its position plus 1, and a frame moves the position by 0.25 * 2 = 0.5.
    absolute->scaleMagnitude = engine::AnimationCurve::linear(0, 1, 10, 11);
    absolute->speed = 2.0f;
    runFrames(1);  // start, then the first frame at position 0
    runFrames(2);  // positions 0.5 and 1.0
    EXPECT_FLOAT_EQ(a->transform()->localScale().x, 2.0f);
    engine::Time::setTimeScale(0.0f);
    runFrames(5);
    // The scale is written before the position advances, so the frame that showed position 1.0
    // left 1.5 behind.
    EXPECT_FLOAT_EQ(absolute->lerpValue, 1.5f);
    engine::Time::setTimeScale(1.0f);
}

TEST_F(ContinuousMotionTest, FloatyFollowsTableSinesFromPhaseZeroWithoutTweaks) {
    GameObject* o = createObject("Floaty");
    o->transform()->setLocalPosition(Vector3(1, 2, 3));
    auto* floaty = o->addComponent<JXFloaty>();
    floaty->randomTweakage = false;
    floaty->speed = Vector3(1, 2, 3);
    floaty->magnitude = Vector3(0.5f, 1, 2);
    floaty->rotationSpeed = 1.0f;
    floaty->rotationMagnitude = 10.0f;
    runFrames(1);  // start and the first step: phase 0.25
    runFrames(1);  // phase 0.5
    const SinCosLUT& lut = SinCosLUT::GetDefaultInstance();
    EXPECT_FLOAT_EQ(floaty->phase, 0.5f);
    const Vector3 p = o->transform()->localPosition();
    EXPECT_FLOAT_EQ(p.x, 1 + lut.Sin(0.5f) * 0.5f);
    // Phase 0.5 times speed 2 gives the angle 1.0; the z axis gets 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(p.y, 2 + lut.Sin(1.0f) * 1.0f);
    EXPECT_FLOAT_EQ(p.z, 3 + lut.Sin(1.5f) * 2.0f);
    EXPECT_NEAR(zAngle(o), lut.Sin(0.5f) * 10.0f, 1e-3);

    // With no amplitude the object returns to the rest position taken at the start, so the offsets
    // have not added up over the frames.
    floaty->magnitude = Vector3(0, 0, 0);
    floaty->rotationMagnitude = 0.0f;
    runFrames(1);
    EXPECT_EQ(o->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_NEAR(zAngle(o), 0.0f, 1e-4);
}

TEST_F(ContinuousMotionTest, SwitchingTheFloatingOffPutsTheObjectAtItsParentsOrigin) {
    for (bool rocking : {true, false}) {
        SCOPED_TRACE(rocking);
        GameObject* o = createObject("Floaty");
        o->transform()->setLocalPosition(Vector3(3, 0, 0));
        // Held by the base type, so the switch-off below has to reach the override in JXFloaty.
        JXFloatyNoRotation* floaty =
            rocking ? o->addComponent<JXFloaty>() : o->addComponent<JXFloatyNoRotation>();
        runFrames(2);
        floaty->activateSecondaryMovement(false);
        EXPECT_EQ(o->transform()->localPosition(), Vector3(0, 0, 0));
        runFrames(2);
        EXPECT_EQ(o->transform()->localPosition(), Vector3(0, 0, 0)) << "stays off";
        engine::destroyImmediate(o);
    }
}

}  // namespace
