/*
 * Checks the shake by the camera's position after whole frames. The fixture makes one physics step
 * fall in each frame of 1/64 s, so a single frame applies a single offset. Shakes start through
 * posted notifications rather than direct calls, which also covers the subscription made on
 * enabling. Exact comparisons with the base work because a resting shake adds a zero offset.
 */
#include "framework/presentation/motion/camera_shake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::Vector3;

class CameraShakeTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // A frame step of one physics step, both exact in binary: one physics step a frame.
        engine::Time::setFixedDeltaTime(1.0 / 64.0);
        harness().setStep(1.0 / 64.0);
        camera = createObject("Camera");
        // The position must be set before the component is added, since enabling captures it as
        // the base.
        camera->transform()->setPosition(base);
        shake = camera->addComponent<CameraShake>();
        runFrames(1);
    }

    static void post(float strength, float duration) {
        NotificationServer::instance().postNotification(
            "ShakeShake", engine::Value::of(ShakeParams(strength, duration)));
    }
    // The displacement as seen on the camera, with strength and magnitude already multiplied in.
    Vector3 offset() const { return camera->transform()->position() - base; }

    const Vector3 base = Vector3(1, 2, -10);
    engine::GameObject* camera = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(CameraShakeTest, ShakesWithinTheStrengthThenDampsAndRestsAtTheBase) {
    post(0.25f, 0.25f);
    // The routine adds the current frame's delta before its first draw, so its clock starts one
    // delta before now.
    const double start = engine::Time::timeAsDouble() - engine::Time::deltaTimeAsDouble();
    bool moved = false;
    // 24 frames are 0.375 s, past the 0.25 s shake, so the last ones cover the rest at the base.
    for (int frame = 0; frame < 24; ++frame) {
        // The routine's elapsed time when it drew the offset the physics step now applies.
        const double elapsed = engine::Time::timeAsDouble() - start;
        runFrames(1);
        const Vector3 o = offset();
        SCOPED_TRACE(elapsed);
        EXPECT_FLOAT_EQ(o.z, 0.0f);
        const double damper = 1.0 - std::clamp(4.0 * elapsed / 0.25 - 3.0, 0.0, 1.0);
        // Strength 0.25 times magnitude 0.1 gives 0.025. At elapsed 14/64 the damper is 0.5 and
        // the bound 0.0125; the 1e-6 allows for float rounding.
        const double bound = 0.025 * damper + 1e-6;
        EXPECT_LE(std::fabs(o.x), bound);
        EXPECT_LE(std::fabs(o.y), bound);
        if (o.x != 0.0f || o.y != 0.0f) moved = true;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(camera->transform()->position(), base);
    EXPECT_EQ(shake->routineCount(), 0u);
}

TEST_F(CameraShakeTest, StopShakeReturnsTheCameraToItsBaseAtTheNextPhysicsStep) {
    post(1.0f, 10.0f);
    runFrames(3);
    // Without this the test would also pass for a shake that never moved the camera.
    ASSERT_NE(offset(), Vector3(0, 0, 0));
    NotificationServer::instance().postNotification("StopShake");
    runFrames(1);
    EXPECT_EQ(camera->transform()->position(), base);
    EXPECT_EQ(shake->routineCount(), 0u);
}

TEST_F(CameraShakeTest, ThePlayersToggleDecidesAndAMissingKeyCountsAsOn) {
    EXPECT_FALSE(engine::Preferences::hasKey("QXV_shake_is_on"));
    EXPECT_TRUE(CameraShake::isShakeOn());
    CameraShake::toggleShake();
    // The fallback -1 tells a stored 0 from a missing key.
    EXPECT_EQ(engine::Preferences::getInt("QXV_shake_is_on", -1), 0);
    post(1.0f, 1.0f);
    runFrames(5);
    EXPECT_EQ(camera->transform()->position(), base);

    CameraShake::toggleShake();
    EXPECT_EQ(engine::Preferences::getInt("QXV_shake_is_on", -1), 1);
    post(1.0f, 1.0f);
    runFrames(5);
    EXPECT_NE(camera->transform()->position(), base);
}

TEST_F(CameraShakeTest, StandsStillAtTimeScaleZero) {
    post(1.0f, 0.5f);
    runFrames(2);
    engine::Time::setTimeScale(0.0f);
    runFrames(1);
    const Vector3 held = camera->transform()->position();
    ASSERT_NE(held, base);
    runFrames(100);
    // No physics steps run and the shake's clock stands: the camera holds its place.
    EXPECT_EQ(camera->transform()->position(), held);
    EXPECT_EQ(shake->routineCount(), 1u);
    engine::Time::setTimeScale(1.0f);
    // 40 frames are 0.625 s, enough to finish the 0.5 s shake once time runs again.
    runFrames(40);
    EXPECT_EQ(camera->transform()->position(), base);
}

TEST_F(CameraShakeTest, OtherPayloadsAndEmptyDurationsStartNoShake) {
    post(1.0f, 10.0f);
    runFrames(2);
    engine::ConsoleCapture capture;
    ZDebug::SetLogLevel(ZDebug::LogLevel::All);
    // The 10 s shake is still running here, so a camera at its base proves the cancel and not a
    // natural end.
    NotificationServer::instance().postNotification("ShakeShake", engine::Value("0.5"));
    EXPECT_TRUE(capture.contains(engine::LogType::Warning,
                                 "[CameraShake] ShakeShake needs a ShakeParams payload"));
    runFrames(1);
    EXPECT_EQ(camera->transform()->position(), base) << "the running shake was cancelled";

    // The loop condition is false at once for 0 and -1, so the routine ends without drawing an
    // offset.
    for (float duration : {0.0f, -1.0f}) {
        post(1.0f, duration);
        runFrames(1);
        EXPECT_EQ(camera->transform()->position(), base);
        EXPECT_EQ(shake->routineCount(), 0u);
    }
}

TEST_F(CameraShakeTest, HoldsTheCameraAndCapturesANewBaseOnEachEnabling) {
    camera->transform()->setPosition(Vector3(5, 5, 5));
    runFrames(1);
    EXPECT_EQ(camera->transform()->position(), base) << "moves by others are undone";

    shake->setEnabled(false);
    camera->transform()->setPosition(Vector3(5, 5, 5));
    EXPECT_EQ(NotificationServer::instance().observerCount("ShakeShake"), 0u);
    // Enabling captures (5, 5, 5) as the new base, and the observer count of 1 shows that the
    // handler is back and not doubled.
    shake->setEnabled(true);
    runFrames(1);
    EXPECT_EQ(camera->transform()->position(), Vector3(5, 5, 5));
    EXPECT_EQ(NotificationServer::instance().observerCount("ShakeShake"), 1u);
}

}  // namespace
