/*
 * Checks how a camera converts points between world, viewport and screen space, and the state
 * around that: its matrices, the choice of main camera and the refusal of unusable settings. The
 * fixture resets the screen before each test, so the expected numbers rest on a 1080 by 1920
 * screen and a new camera's defaults. Known points pin the formulas down; round trips with moved
 * and turned cameras then cover poses whose numbers are hard to write by hand. In viewport and
 * screen points, z is the distance ahead of the camera, not a depth buffer value.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/math/vector4.h"
#include "engine/render/screen.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public EngineFixture {
  protected:
    // The screen size is static state and one test changes it, so it goes back to its default
    // before each test.
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::reset();
    }

    // The name matters beyond tracing: it appears in the camera's warnings, which the last test
    // matches.
    Camera* makeCamera(const std::string& name, bool orthographic = false) {
        Camera* camera = createObject(name)->addComponent<Camera>();
        camera->setOrthographic(orthographic);
        return camera;
    }
};

TEST_F(CameraTest, KnownPointsOnAPortraitScreen) {
    const float aspect = 1080.0f / 1920.0f;
    Camera* ortho = makeCamera("Ortho", true);
    Camera* persp = makeCamera("Persp");
    // At 90 degrees the half height equals the distance, as tan 45 is 1: at distance 4 the top
    // edge is at y = 4.
    persp->setFieldOfView(90);
    EXPECT_NEAR(ortho->aspect(), aspect, 1e-6f);

    struct Case {
        const char* name;
        Camera* camera;
        Vector3 world;
        Vector3 viewport;
    };
    // The orthographic rows use the default size of 5 as half the view's height. For the
    // perspective ones, y = -2 at distance 4 is -0.5 of the half height, so (-0.5 + 1) / 2 = 0.25;
    // at distance 8 it is -0.25, which gives 0.375.
    const Case cases[] = {
        {"orthographic centre", ortho, {0, 0, 10}, {0.5f, 0.5f, 10}},
        {"orthographic top-right", ortho, {5 * aspect, 5, 1}, {1, 1, 1}},
        {"orthographic bottom-left", ortho, {-5 * aspect, -5, 3}, {0, 0, 3}},
        {"perspective top-right at 4", persp, {4 * aspect, 4, 4}, {1, 1, 4}},
        {"perspective below centre", persp, {0, -2, 4}, {0.5f, 0.25f, 4}},
        {"perspective, farther is nearer the centre", persp, {0, -2, 8}, {0.5f, 0.375f, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(c.camera->worldToViewportPoint(c.world), c.viewport, 1e-4f);
        // Pixels count from the bottom left like the viewport, so x and y scale by the screen size
        // and z passes through.
        Vector3 screen(c.viewport.x * 1080, c.viewport.y * 1920, c.viewport.z);
        expectNear(c.camera->worldToScreenPoint(c.world), screen, 1e-2f);
        expectNear(c.camera->viewportToWorldPoint(c.viewport), c.world, 1e-4f);
        expectNear(c.camera->screenToWorldPoint(screen), c.world, 1e-4f);
        expectNear(c.camera->screenToViewportPoint(screen), c.viewport, 1e-6f);
        expectNear(c.camera->viewportToScreenPoint(c.viewport), screen, 1e-3f);
    }

    // The aspect follows the screen.
    Screen::setSize(1920, 1080);
    // The camera was made before the resize, so this fails if the aspect is fixed at creation.
    // Half the width is now about 8.89.
    expectNear(ortho->worldToViewportPoint(Vector3(5 * 1920.0f / 1080.0f, 5, 1)), {1, 1, 1}, 1e-4f);
}

TEST_F(CameraTest, MovedAndTurnedCamerasConvertBothWays) {
    struct Case {
        const char* name;
        bool orthographic;
        Vector3 position;
        Vector3 angles;
    };
    const Case cameras[] = {
        {"orthographic, turned about y", true, {2, 3, -4}, {0, 90, 0}},
        {"orthographic, tilted and rolled", true, {-1, 0, 7}, {30, 0, 45}},
        {"perspective, yawed and pitched", false, {10, -5, 2}, {-20, 135, 0}},
        {"perspective, rolled", false, {0, 0, 0}, {0, 0, 90}},
    };
    // The last point lies outside the view on both axes: the conversions must carry on past the
    // edges and not clamp.
    const Vector3 viewportPoints[] = {
        {0.5f, 0.5f, 10}, {0, 0, 1}, {1, 0.25f, 3.5f}, {-0.5f, 2, 20}};
    for (const Case& c : cameras) {
        SCOPED_TRACE(c.name);
        Camera* camera = makeCamera(c.name, c.orthographic);
        // Both are set on each camera; its mode decides which one counts, and the expected half
        // height below follows that.
        camera->setOrthographicSize(3);
        camera->setFieldOfView(50);
        camera->transform()->setPosition(c.position);
        camera->transform()->setEulerAngles(c.angles);
        const Transform* t = camera->transform();

        // The view's centre lies straight ahead, its right edge to the camera's right.
        expectNear(camera->viewportToWorldPoint({0.5f, 0.5f, 6}), c.position + t->forward() * 6,
                   1e-4f);
        // Half of the 50 degree field of view is 25, so at distance 6 the perspective half height
        // is about 2.8; the orthographic one is 3 at any distance.
        float halfHeight = c.orthographic ? 3.0f : 6.0f * std::tan(25.0f * Mathf::Deg2Rad);
        Vector3 rightEdge =
            c.position + t->forward() * 6 + t->right() * (halfHeight * camera->aspect());
        expectNear(camera->worldToViewportPoint(rightEdge), {1, 0.5f, 6}, 1e-4f);
        Vector3 topEdge = c.position + t->forward() * 6 + t->up() * halfHeight;
        expectNear(camera->worldToViewportPoint(topEdge), {0.5f, 1, 6}, 1e-4f);

        for (const Vector3& v : viewportPoints) {
            Vector3 world = camera->viewportToWorldPoint(v);
            expectNear(camera->worldToViewportPoint(world), v, 1e-4f);
            Vector3 screen = camera->viewportToScreenPoint(v);
            // The outside point at y = 2 is 3840 pixels up, hence a wider tolerance than for
            // viewport values.
            expectNear(camera->worldToScreenPoint(camera->screenToWorldPoint(screen)), screen,
                       2e-2f);
        }
    }
}

TEST_F(CameraTest, MatricesAgreeWithTheConversions) {
    for (bool orthographic : {true, false}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Camera* camera = makeCamera("Camera", orthographic);
        camera->transform()->setPosition(Vector3(1, 2, -3));
        camera->transform()->setEulerAngles(Vector3(15, -40, 5));
        Matrix4x4 view = camera->worldToCameraMatrix();
        Matrix4x4 projection = camera->projectionMatrix();

        for (const Vector3& v :
             {Vector3(0.5f, 0.5f, 10), Vector3(0.1f, 0.9f, 2), Vector3(1, 0, 50)}) {
            Vector3 world = camera->viewportToWorldPoint(v);
            // Camera space looks down -z: the distance ahead comes out negated.
            EXPECT_NEAR(view.multiplyPoint3x4(world).z, -v.z, 1e-3f);
            // Dividing by w gives -1 to 1 across the view, mapped here to 0 to 1: a viewport x of
            // 0.1 must come out as -0.8, and (-0.8 + 1) * 0.5 = 0.1.
            Vector4 clip = projection * (view * Vector4(world, 1.0f));
            EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f, v.x, 1e-4f);
            EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f, v.y, 1e-4f);
        }
        destroyImmediate(camera->gameObject());
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* untagged = makeCamera("Untagged");
    Camera* disabled = makeCamera("Disabled");
    disabled->gameObject()->setTag("MainCamera");
    disabled->setEnabled(false);
    Camera* inactive = makeCamera("Inactive");
    inactive->gameObject()->setTag("MainCamera");
    inactive->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);

    Camera* first = makeCamera("First");
    first->gameObject()->setTag("MainCamera");
    Camera* second = makeCamera("Second");
    second->gameObject()->setTag("MainCamera");
    EXPECT_EQ(Camera::main(), first);

    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->setEnabled(true);  // enabled again, it now comes after the second
    EXPECT_EQ(Camera::main(), second);
    destroyImmediate(second->gameObject());
    EXPECT_EQ(Camera::main(), first);

    // It was made before First yet must come after it: the order is that of becoming enabled and
    // active, not of creation.
    inactive->gameObject()->setActive(true);
    EXPECT_EQ(Camera::main(), first);
    // Enabled since before the others, so the tag alone puts it ahead of them.
    untagged->gameObject()->setTag("MainCamera");  // the tag is read at each call
    EXPECT_EQ(Camera::main(), untagged);
}

TEST_F(CameraTest, RefusesProjectionsWithoutAView) {
    Camera* camera = makeCamera("Camera");
    ConsoleCapture log;
    // NAN compares false with any bound, so a check written as fov <= 0 || fov >= 180 would let it
    // through.
    for (float fov : {0.0f, -10.0f, 180.0f, 200.0f, NAN}) camera->setFieldOfView(fov);
    for (float size : {0.0f, -1.0f, INFINITY}) camera->setOrthographicSize(size);
    // Still the defaults: a refused value changes nothing.
    EXPECT_EQ(camera->fieldOfView(), 60.0f);
    EXPECT_EQ(camera->orthographicSize(), 5.0f);
    // One warning for each refused value, five fields of view and three sizes.
    EXPECT_EQ(log.count(LogType::Warning), 8u);
    EXPECT_TRUE(log.contains(LogType::Warning, "[Camera] Camera: refused field of view 180"));
}

}  // namespace
}  // namespace engine
