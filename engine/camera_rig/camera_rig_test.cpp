/*
 * These tests run the brain and its virtual cameras through stepped frames and compare the real
 * camera's transform and lens with values worked out by hand. The fixture puts a Camera and a
 * CameraBrain on one object, and each test then adds virtual cameras and advances time by whole
 * frames. The easing curves are checked separately, without a scene.
 */
#include <gtest/gtest.h>

#include "engine/camera_rig/camera_brain.h"
#include "engine/camera_rig/virtual_camera.h"
#include "engine/render/camera.h"
#include "testing/engine_fixture.h"

using namespace engine;

namespace {

class CameraRigTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Eight steps of 0.125 make one second, and the step is exact in binary, so elapsed times
        // add up without rounding error.
        harness().setStep(0.125);
        GameObject* o = createObject("Main Camera");
        camera = o->addComponent<Camera>();
        brain = o->addComponent<CameraBrain>();
        brain->defaultBlend = {CameraBlend::Style::EaseInOut, 1.0f};
    }
    VirtualCamera* vcam(const std::string& name, Vector3 at, int priority) {
        GameObject* o = createObject(name);
        o->transform()->setPosition(at);
        auto* v = o->addComponent<VirtualCamera>();
        v->setPriority(priority);
        return v;
    }
    Vector3 pose() const { return camera->transform()->position(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraRigTest, HighestPriorityIsLiveAndTheBlendIsHalfWayAtItsMidpoint) {
    VirtualCamera* a = vcam("a", {0, 0, 0}, 10);
    VirtualCamera* b = vcam("b", {8, 0, 0}, 1);
    b->setFieldOfView(40.0f);
    a->transform()->setRotation(Quaternion::euler(0, 0, 0));
    b->transform()->setRotation(Quaternion::euler(0, 90, 0));
    runFrames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), a);
    EXPECT_EQ(pose(), Vector3(0, 0, 0));  // the first live camera is cut to
    b->setPriority(20);
    // The switching frame sets the elapsed time to zero, so it still shows a's pose and does not
    // count towards the blend.
    runFrames(1);  // the switch is seen: the blend starts from a's pose
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    EXPECT_TRUE(brain->isBlending());
    // The eased weight at 0.5 is 0.25 * 2 = 0.5, so x is 4, the turn is 45 degrees and the view
    // lies midway between the default 60 and 40.
    runFrames(4);  // 0.5 s of a 1 s ease-in-out blend
    EXPECT_EQ(pose(), Vector3(4, 0, 0));
    EXPECT_NEAR(camera->transform()->eulerAngles().y, 45.0f, 0.01f);
    EXPECT_NEAR(camera->fieldOfView(), 50.0f, 1e-3f);
    // The weight is 0.5625 * 1.5 = 0.84375.
    runFrames(2);  // 0.75 s: eased, further than linear
    EXPECT_NEAR(pose().x, 8.0f * 0.84375f, 1e-4f);
    // The elapsed time reaches 1 s, which ends the blend and shows b's own pose.
    runFrames(2);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(pose(), Vector3(8, 0, 0));
    // Disabling the live camera goes back to the other one; a cut blend jumps.
    brain->defaultBlend.style = CameraBlend::Style::Cut;
    b->setEnabled(false);
    runFrames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), a);
    EXPECT_EQ(pose(), Vector3(0, 0, 0));
}

TEST_F(CameraRigTest, FollowWithDampingAndAimWithAMovableTrackedOffset) {
    GameObject* target = createObject("figure");
    VirtualCamera* v = vcam("gameplay", {0, 0, 0}, 10);
    v->setFollow(target->transform());
    v->setLookAt(target->transform());
    v->transposer().followOffset = {0, 5, -10};
    v->transposer().damping = {0, 0, 0};
    runFrames(1);
    EXPECT_EQ(pose(), Vector3(0, 5, -10));
    const Vector3 toTarget = (Vector3(0, 0, 0) - pose()).normalized();
    EXPECT_NEAR(Vector3::dot(camera->transform()->forward(), toTarget), 1.0f, 1e-5f);

    // The aiming stage's offset moves the point looked at.
    v->composer().damping = 0.0f;
    // The aim point rises to y = 5, the camera's own height, so the view becomes level.
    v->composer().trackedObjectOffset = {0, 5, 0};
    runFrames(1);
    EXPECT_NEAR(camera->transform()->forward().y, 0.0f, 1e-5f);

    // With damping the camera covers 99% of a jump of the target within the damping time.
    v->transposer().damping = {1, 1, 1};
    target->transform()->setPosition(Vector3(10, 0, 0));
    // After 0.5 s a tenth of the jump remains, which puts x near 9.
    runFrames(4);
    EXPECT_GT(pose().x, 5.0f);
    EXPECT_LT(pose().x, 10.0f);
    // After the full second a hundredth remains: 10 - 0.1 = 9.9.
    runFrames(4);
    EXPECT_NEAR(pose().x, 9.9f, 1e-3f);
}

TEST(CameraBlendTest, EasesAtTheirEnds) {
    struct Case {
        CameraBlend::Style style;
        float at25;
    };
    for (const Case& c :
         {Case{CameraBlend::Style::Linear, 0.25f}, Case{CameraBlend::Style::EaseInOut, 0.15625f},
          Case{CameraBlend::Style::EaseIn, 0.0625f}, Case{CameraBlend::Style::EaseOut, 0.4375f},
          Case{CameraBlend::Style::Cut, 1.0f}}) {
        CameraBlend b{c.style, 1.0f};
        EXPECT_FLOAT_EQ(b.weight(0.25f), c.at25);
        EXPECT_FLOAT_EQ(b.weight(1.0f), 1.0f);
        // A cut gives the new camera full weight even at fraction zero, so it has no zero start to
        // check.
        if (c.style != CameraBlend::Style::Cut) {
            EXPECT_FLOAT_EQ(b.weight(0.0f), 0.0f);
        }
    }
}

}  // namespace
