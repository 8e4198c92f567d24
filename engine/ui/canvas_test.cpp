/*
 * Checks how a root Canvas takes its size, scale and place from the screen or a camera, and how a
 * CanvasScaler works out that scale. The scaler's arithmetic is tested on its own with screen
 * sizes passed in as arguments. The canvas tests build a canvas through makeCanvas, hang stretched
 * or anchored children below it and compare their world corners with pixels or viewport points.
 * Screen is static state shared by the tests, so the fixture resets it first, and the expected
 * numbers rely on that reset giving 1080 x 1920. Whether a test runs a frame before it reads a
 * value matters: some changes must show at once, others in the next late-frame step.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

constexpr float kTolerance = 1e-3f;

// Corners 0 and 2 are opposite ones, bottom-left and top-right, so they are enough to span the
// rectangle. This holds for elements that are not rotated, as in the overlay tests that use it.
Rect worldRect(const RectTransform& rt) {
    auto c = rt.worldCorners();
    return Rect::minMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
}

class CanvasTest : public EngineFixture {
  protected:
    // The screen size outlives a test, so without the reset a size set by one test would change
    // the numbers in the next.
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::reset();
    }

    // A root canvas scaled with the screen against a portrait reference.
    Canvas* makeCanvas(float match) {
        // The Canvas goes on last, so the RectTransform and the scaler's settings are in place
        // when it first lays itself out. Several tests read the result without running a frame.
        GameObject* object = createObject("Canvas");
        object->addComponent<RectTransform>();
        scaler_ = object->addComponent<CanvasScaler>();
        scaler_->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler_->setReferenceResolution(Vector2(1080, 1920));
        scaler_->setMatchWidthOrHeight(match);
        return object->addComponent<Canvas>();
    }

    // A child stretched over its parent.
    RectTransform* stretched(const std::string& name, Transform* parent) {
        GameObject* object = GameObject::create(name, parent);
        RectTransform* rt = object->addComponent<RectTransform>();
        // With the anchors on the parent's opposite corners, the size delta is what is added to
        // the parent's size. Zero therefore makes the child exactly as large as its parent at
        // every screen size.
        rt->setAnchorMin(Vector2(0, 0));
        rt->setAnchorMax(Vector2(1, 1));
        rt->setSizeDelta(Vector2(0, 0));
        return rt;
    }

    // The scaler of the canvas that makeCanvas built last; its game object owns it.
    CanvasScaler* scaler_ = nullptr;
};

// Matching blends the width ratio w/1080 and the height ratio h/1920 as powers: (w/1080)^(1-match)
// * (h/1920)^match. Expand takes the smaller ratio and ignores match.
TEST(CanvasScalerMath, ScaleFactorForScreenSizes) {
    struct Case {
        const char* name;
        CanvasScaler::ScaleMode mode;
        float match;
        bool expand;
        float width, height;
        float expected;
    };
    using Mode = CanvasScaler::ScaleMode;
    // At 2160 x 1920 the ratios are 2 and 1, so a match of 0.25 gives 2^0.75, about 1.68, where a
    // linear blend would give 1.75. Landscape at 0.5 multiplies the roots of 16/9 and 9/16, which
    // is exactly 1. Expand at 960 x 540 compares 0.889 with 0.281 and takes the latter.
    const Case cases[] = {
        {"reference screen", Mode::ScaleWithScreenSize, 0, false, 1080, 1920, 1},
        {"twice the reference", Mode::ScaleWithScreenSize, 0.3f, false, 2160, 3840, 2},
        {"landscape, match width", Mode::ScaleWithScreenSize, 0, false, 1920, 1080, 1920.0f / 1080},
        {"landscape, match height", Mode::ScaleWithScreenSize, 1, false, 1920, 1080,
         1080.0f / 1920},
        {"landscape, halfway", Mode::ScaleWithScreenSize, 0.5f, false, 1920, 1080, 1},
        {"wider, a quarter towards height", Mode::ScaleWithScreenSize, 0.25f, false, 2160, 1920,
         std::pow(2.0f, 0.75f)},
        {"expand, landscape: the height ratio", Mode::ScaleWithScreenSize, 0, true, 960, 540,
         540.0f / 1920},
        {"expand, a tall phone: the width ratio", Mode::ScaleWithScreenSize, 1, true, 1080, 2400,
         1},
        {"expand, the reference's shape", Mode::ScaleWithScreenSize, 0.5f, true, 540, 960, 0.5f},
        {"constant pixel size ignores the screen", Mode::ConstantPixelSize, 1, true, 640, 480,
         1.5f},
    };
    // A bare harness is enough here, since scaleFactorFor is given the screen size and no canvas
    // is involved. The reference resolution stays at its default of 1080 x 1920.
    EngineHarness harness;
    CanvasScaler* scaler = harness.createObject("Scaler")->addComponent<CanvasScaler>();
    // Set for every row, so the rows that scale with the screen also show that they ignore it. The
    // constant pixel size row must return it unchanged.
    scaler->setScaleFactor(1.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One scaler serves all rows, so mode, match and screen match mode are set again on each
        // pass; otherwise a row would inherit them from the one before.
        scaler->setUiScaleMode(c.mode);
        scaler->setMatchWidthOrHeight(c.match);
        scaler->setScreenMatchMode(c.expand ? CanvasScaler::ScreenMatchMode::Expand
                                            : CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
        EXPECT_NEAR(scaler->scaleFactorFor(c.width, c.height), c.expected, 1e-5f);
    }
}

// Bad resolutions and scale factors are refused and leave the old value standing, while a match
// outside 0 to 1 is clamped to the nearer end. Both kinds of correction log one warning per call.
TEST(CanvasScalerMath, RefusesValuesThatBreakTheScale) {
    EngineHarness harness;
    CanvasScaler* scaler = harness.createObject("Scaler")->addComponent<CanvasScaler>();
    ConsoleCapture log;
    scaler->setReferenceResolution(Vector2(0, 1920));
    scaler->setReferenceResolution(Vector2(1080, -5));
    // NaN compares false with everything, so a check for "zero or less" would let it through. This
    // call holds the setter to a test that catches it.
    scaler->setReferenceResolution(Vector2(NAN, 10));
    scaler->setScaleFactor(0);
    EXPECT_EQ(scaler->referenceResolution(), Vector2(1080, 1920));
    EXPECT_EQ(scaler->scaleFactor(), 1.0f);
    EXPECT_EQ(log.count(LogType::Warning), 4u);

    // Clamped rather than dropped: 1.5 reads back as 1 and -1 as 0. The two warnings bring the
    // total from four to six.
    scaler->setMatchWidthOrHeight(1.5f);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 1.0f);
    scaler->setMatchWidthOrHeight(-1.0f);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 0.0f);
    EXPECT_EQ(log.count(LogType::Warning), 6u);
}

// With match 1 the height decides: 1080 / 1920 = 0.5625. The canvas is then 1920 units high and
// 1920 / 0.5625 = 3413.33 units wide, and its transform's scale turns units back into pixels.
TEST_F(CanvasTest, OverlayCanvasCoversTheScreenInPixels) {
    Screen::setSize(1920, 1080);
    Canvas* canvas = makeCanvas(1.0f);
    RectTransform* rt = canvas->rectTransform();
    const float factor = 1080.0f / 1920.0f;

    EXPECT_TRUE(canvas->isRootCanvas());
    EXPECT_NEAR(canvas->scaleFactor(), factor, 1e-5f);
    EXPECT_NEAR(rt->rect().width, 1920 / factor, kTolerance);
    EXPECT_NEAR(rt->rect().height, 1920, kTolerance);
    // World space is pixels for an overlay, so the canvas sits at the centre of the 1920 x 1080
    // screen.
    EXPECT_EQ(canvas->transform()->position(), Vector3(960, 540, 0));
    EXPECT_NEAR(canvas->transform()->lossyScale().x, factor, 1e-5f);

    // A full-screen panel spans the screen's pixels; parked two canvas widths to the
    // right it stands off screen.
    RectTransform* panel = stretched("Panel", canvas->transform());
    Rect world = worldRect(*panel);
    EXPECT_NEAR(world.xMin(), 0, kTolerance);
    EXPECT_NEAR(world.yMin(), 0, kTolerance);
    EXPECT_NEAR(world.xMax(), 1920, kTolerance);
    EXPECT_NEAR(world.yMax(), 1080, kTolerance);
    // Local positions are in canvas units. Two widths are 6826.67 units, which times 0.5625 is
    // 3840 pixels, so the left edge moves from 0 to 3840.
    panel->transform()->setLocalPosition(Vector3(rt->rect().width * 2.0f, 0, 0));
    EXPECT_NEAR(worldRect(*panel).xMin(), 3840, 0.01f);
}

// A new screen size reaches the canvas in the late step of the next frame or through
// forceUpdateCanvases, and children anchored inside it follow without being touched.
TEST_F(CanvasTest, FollowsTheScreenOnTheNextLateFrameOrWhenForced) {
    Canvas* canvas = makeCanvas(0.0f);
    RectTransform* panel = stretched("Panel", canvas->transform());
    RectTransform* corner = nullptr;
    {
        GameObject* object = GameObject::create("Corner", panel->transform());
        corner = object->addComponent<RectTransform>();
        // Anchors and pivot all sit on the bottom-right corner, so the anchored position is the
        // gap from that corner: 10 units in from the right and 10 up.
        corner->setAnchorMin(Vector2(1, 0));
        corner->setAnchorMax(Vector2(1, 0));
        corner->setPivot(Vector2(1, 0));
        corner->setSizeDelta(Vector2(100, 100));
        corner->setAnchoredPosition(Vector2(-10, 10));
    }
    // At match 0 a screen 1080 wide has scale 1, so the gap of 10 units is 10 pixels.
    EXPECT_NEAR(worldRect(*corner).xMax(), 1080 - 10, kTolerance);

    Screen::setSize(1440, 2560);  // scale 4/3 at match 0
    runFrames(1);
    EXPECT_NEAR(canvas->scaleFactor(), 1440.0f / 1080.0f, 1e-5f);
    Rect world = worldRect(*panel);
    EXPECT_NEAR(world.xMax(), 1440, 0.01f);
    EXPECT_NEAR(world.yMax(), 2560, 0.01f);
    Rect c = worldRect(*corner);
    // Offsets and sizes scale with the canvas: 10 units become 13.33 pixels and the 100-unit
    // square becomes 133.33 wide. The right edge lands at 1426.67.
    EXPECT_NEAR(c.xMax(), 1440 - 10 * 4.0f / 3.0f, 0.01f);
    EXPECT_NEAR(c.yMin(), 10 * 4.0f / 3.0f, 0.01f);
    EXPECT_NEAR(c.width, 100 * 4.0f / 3.0f, 0.01f);

    Screen::setSize(1920, 1080);
    // No frame runs here, so the new layout can come from this call alone. The scale is now 1920 /
    // 1080 = 1.78 and the gap is 17.78 pixels.
    Canvas::forceUpdateCanvases();
    EXPECT_NEAR(worldRect(*panel).xMax(), 1920, 0.01f);
    EXPECT_NEAR(worldRect(*corner).xMax(), 1920 - 10 * 1920.0f / 1080.0f, 0.01f);

    // A scaler change applies at once.
    scaler_->setUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    // The scaler's own factor was left at 1, so a unit is now a pixel: the canvas is 1920 units
    // wide and the corner element measures 100 pixels again.
    EXPECT_NEAR(canvas->rectTransform()->rect().width, 1920, kTolerance);
    EXPECT_NEAR(worldRect(*corner).width, 100, kTolerance);
}

// A camera canvas must lie on the plane at its plane distance and exactly fill the view there.
// Projecting the panel's corners back through the same camera checks position, rotation and scale
// together, whatever the projection.
TEST_F(CanvasTest, CameraCanvasFillsTheCameraView) {
    struct Case {
        const char* name;
        bool orthographic;
        Vector3 cameraPosition;
        Vector3 cameraAngles;
    };
    const Case cases[] = {
        {"orthographic, straight ahead", true, {0, 0, -10}, {0, 0, 0}},
        {"perspective, moved and turned", false, {3, -2, 5}, {10, 30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* cameraObject = createObject(std::string("Camera ") + c.name);
        Camera* camera = cameraObject->addComponent<Camera>();
        camera->setOrthographic(c.orthographic);
        camera->transform()->setPosition(c.cameraPosition);
        camera->transform()->setEulerAngles(c.cameraAngles);

        Canvas* canvas = makeCanvas(0.5f);
        canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->setPlaneDistance(10);
        canvas->setWorldCamera(camera);
        RectTransform* panel = stretched("Panel", canvas->transform());

        // The panel's corners fall on the corners of the camera's view, 10 units ahead.
        auto corners = panel->worldCorners();
        // Viewport coordinates run from 0 to 1 across the view, with z as the distance ahead of
        // the camera. The order is that of worldCorners: bottom-left, top-left, top-right,
        // bottom-right.
        const Vector3 expected[4] = {{0, 0, 10}, {0, 1, 10}, {1, 1, 10}, {1, 0, 10}};
        for (int i = 0; i < 4; ++i) {
            Vector3 v = camera->worldToViewportPoint(corners[i]);
            EXPECT_NEAR(v.x, expected[i].x, kTolerance) << "corner " << i;
            EXPECT_NEAR(v.y, expected[i].y, kTolerance) << "corner " << i;
            EXPECT_NEAR(v.z, expected[i].z, kTolerance) << "corner " << i;
        }

        // Moving the camera takes the canvas along in the next late-frame step.
        camera->transform()->setPosition(c.cameraPosition + Vector3(1, 2, 3));
        runFrames(1);
        // One corner is enough after the move: if the canvas had stayed behind, its top-right
        // corner would no longer project to (1, 1).
        Vector3 v = camera->worldToViewportPoint(panel->worldCorners()[2]);
        EXPECT_NEAR(v.x, 1, kTolerance);
        EXPECT_NEAR(v.y, 1, kTolerance);

        // Without a camera it is an overlay.
        canvas->setWorldCamera(nullptr);
        // The fallback applies without a frame and puts the canvas at the centre of the 1080 x
        // 1920 screen.
        EXPECT_EQ(canvas->transform()->position(), Vector3(540, 960, 0));
        // Destroyed at once, so the next pass starts without this canvas.
        destroyImmediate(canvas->gameObject());
    }
}

// Only a root canvas in a screen mode has its rectangle driven. A nested canvas reports its root's
// mode and scale but keeps its own size, and a world canvas keeps both size and place.
TEST_F(CanvasTest, NestedAndWorldCanvasesAreNotDriven) {
    Canvas* root = makeCanvas(0.0f);
    Screen::setSize(2160, 3840);
    Canvas::forceUpdateCanvases();

    GameObject* nestedObject = GameObject::create("Nested", root->transform());
    RectTransform* nestedRt = nestedObject->addComponent<RectTransform>();
    nestedRt->setSizeDelta(Vector2(300, 200));
    Canvas* nested = nestedObject->addComponent<Canvas>();
    // The mode is stored although it has no effect while the canvas is nested: renderMode still
    // answers with the root's overlay mode below, and the stored value shows once the root is
    // disabled.
    nested->setRenderMode(RenderMode::WorldSpace);
    runFrames(1);

    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root);
    EXPECT_EQ(nested->renderMode(), RenderMode::ScreenSpaceOverlay);
    // Taken from the root: 2160 / 1080 = 2 at match 0. The nested rectangle still measures its own
    // 300 units.
    EXPECT_NEAR(nested->scaleFactor(), 2.0f, 1e-5f);
    EXPECT_NEAR(nestedRt->rect().width, 300, kTolerance);

    // Disabling the root makes the nested canvas a root of its own, in world mode.
    root->setEnabled(false);
    EXPECT_TRUE(nested->isRootCanvas());
    EXPECT_EQ(nested->renderMode(), RenderMode::WorldSpace);
    EXPECT_EQ(nested->scaleFactor(), 1.0f);

    // Set up inactive, as a scene builder would, so that it is never an overlay.
    GameObject* worldObject = createObject("WorldCanvas");
    worldObject->setActive(false);
    RectTransform* worldRt = worldObject->addComponent<RectTransform>();
    worldRt->setSizeDelta(Vector2(4, 3));
    worldObject->transform()->setPosition(Vector3(1, 2, 3));
    Canvas* world = worldObject->addComponent<Canvas>();
    world->setRenderMode(RenderMode::WorldSpace);
    // Activation comes after the render mode is set. An active overlay would be fitted to the
    // screen, which would overwrite the 4 x 3 size and the position checked below.
    worldObject->setActive(true);
    runFrames(1);
    EXPECT_NEAR(worldRt->rect().width, 4, kTolerance);
    EXPECT_EQ(worldObject->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(CanvasTest, CanvasWithoutRectTransformWarnsOnce) {
    ConsoleCapture log;
    GameObject* object = createObject("Bare");
    object->addComponent<Canvas>();
    // Three frames, so that a warning repeated on each layout attempt would raise the count above
    // one.
    runFrames(3);
    EXPECT_EQ(log.count(LogType::Warning), 1u);
    EXPECT_TRUE(log.contains(LogType::Warning, "[Canvas] Bare has no RectTransform"));

    // Added later, it is laid out from then on.
    RectTransform* rt = object->addComponent<RectTransform>();
    runFrames(1);
    // There is no scaler, so the scale is 1 and the canvas takes the screen's 1080 pixels as its
    // width.
    EXPECT_NEAR(rt->rect().width, 1080, kTolerance);
    EXPECT_EQ(log.count(LogType::Warning), 1u);
}

// Without a scaler the canvas uses its own scale factor. Negative and infinite values are refused
// with a warning each, and the old factor of 1 stays.
TEST_F(CanvasTest, RefusesAScaleFactorThatIsNotPositive) {
    GameObject* object = createObject("Canvas");
    object->addComponent<RectTransform>();
    Canvas* canvas = object->addComponent<Canvas>();
    ConsoleCapture log;
    canvas->setScaleFactor(-2);
    canvas->setScaleFactor(INFINITY);
    EXPECT_EQ(log.count(LogType::Warning), 2u);
    EXPECT_EQ(canvas->scaleFactor(), 1.0f);
    canvas->setScaleFactor(2);
    // 1080 pixels at a scale of 2 make 540 units, and this shows without running a frame.
    EXPECT_NEAR(canvas->rectTransform()->rect().width, 540, kTolerance);
}

}  // namespace
}  // namespace engine
