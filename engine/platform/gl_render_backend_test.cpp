// The OpenGL backend drawing real pixels. Needs a display: CTest runs these under
// xvfb-run (Mesa's software renderer); they skip without one.

#include "engine/render/gl_render_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/png.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/render/vector_renderer.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

constexpr int kSize = 64;

class GlRenderTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display (CTest runs this under xvfb-run)";
        }
        window_ = Window::open("gl test", kSize, kSize);
        if (!window_)
            GTEST_SKIP() << "no display or no OpenGL 3.3 (CTest runs this under xvfb-run)";
        auto backend = GlRenderBackend::create(nullptr);
        ASSERT_NE(backend, nullptr);
        system_ = std::make_unique<RenderSystem>(std::move(backend));
        target_ = std::make_shared<RenderTexture>(kSize, kSize);
        GameObject* o = createObject("Camera");
        o->transform()->setPosition(Vector3(0, 0, -10));
        camera_ = o->addComponent<Camera>();
        camera_->setOrthographic(true);
        camera_->setOrthographicSize(1.0f);  // the target spans -1 .. 1 both ways
        camera_->setBackgroundColor(Color::blue);
        camera_->setTargetTexture(target_);
    }
    void TearDown() override {
        // Meshes and textures free their GPU copies while the context is alive.
        system_.reset();
        EngineFixture::TearDown();
        window_.reset();
    }

    // A rectangle from (x0, y0) to (x1, y1) in world units.
    MeshRenderer* rect(const std::string& name, float x0, float y0, float x1, float y1, float z,
                       std::shared_ptr<Material> material) {
        auto mesh = std::make_shared<Mesh>();
        mesh->setVertices({{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}});
        mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        mesh->setTriangles({0, 1, 2, 0, 2, 3});
        auto* r = createObject(name)->addComponent<MeshRenderer>();
        r->setMesh(mesh);
        r->setSharedMaterial(std::move(material));
        return r;
    }

    // A camera before the test's one that clears its target to black and draws nothing.
    void clearingCameraUnder() {
        auto* under = createObject("Under")->addComponent<Camera>();
        under->setDepth(-1);
        under->setCullingMask(0);
        under->setBackgroundColor(Color::black);
        under->setTargetTexture(target_);
    }

    Color32 pixel(int x, int y) {
        std::vector<std::uint8_t> rgba;
        if (!target_->readPixels(rgba)) return Color32();
        const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 4;
        return Color32(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderSystem> system_;
    std::shared_ptr<RenderTexture> target_;
    Camera* camera_ = nullptr;
};

bool near(Color32 a, Color32 b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

TEST_F(GlRenderTest, BuiltInShadersDrawIntoARenderTexture) {
    auto red = Material::create("Unlit/Color");
    red->setColor(Color::red);
    rect("LeftRed", -1, -1, 0, 1, 0, red);

    // Vertex colours times the material colour.
    auto vertexColour = Material::create("Unlit/VertexColor");
    vertexColour->setColor(Color(1, 1, 1, 1));
    auto* greenTop = rect("RightTopGreen", 0, 0, 1, 1, 0, vertexColour);
    {
        auto mesh = std::make_shared<Mesh>(*greenTop->mesh());
        mesh->setColors(std::vector<Color>(4, Color::green));
        greenTop->setMesh(mesh);
    }
    // A 2 x 1 texture: left half white, right half black, nearest enough at the centres.
    auto texture = std::make_shared<Texture2D>();
    ASSERT_TRUE(texture->setPixels(2, 1, {255, 255, 255, 255, 0, 0, 0, 255}));
    auto textured = Material::create("Unlit/Texture");
    textured->setMainTexture(texture);
    textured->setColor(Color(1, 1, 0, 1));
    rect("RightBottomTexture", 0, -1, 1, 0, 0, textured);
    runFrames(1);

    EXPECT_TRUE(near(pixel(16, 32), Color32(255, 0, 0, 255)));
    EXPECT_TRUE(near(pixel(48, 48), Color32(0, 255, 0, 255)));
    EXPECT_TRUE(near(pixel(34, 16), Color32(255, 255, 0, 255)));  // white texel × yellow
    EXPECT_TRUE(near(pixel(62, 16), Color32(0, 0, 0, 255)));      // black texel
}

// A first camera draws a green left half and a red right half into a render texture; the
// test's camera then draws a quad whose material samples it, in the same frame.
TEST_F(GlRenderTest, AMaterialSamplesARenderTextureDrawnEarlierInTheFrame) {
    constexpr int kLayer = 8;
    auto picture = std::make_shared<RenderTexture>(16, 16);
    GameObject* sourceObject = createObject("SourceCamera");
    sourceObject->transform()->setPosition(Vector3(100, 0, -10));
    auto* source = sourceObject->addComponent<Camera>();
    source->setOrthographic(true);
    source->setOrthographicSize(1.0f);
    source->setBackgroundColor(Color::black);
    source->setTargetTexture(picture);
    source->setCullingMask(1 << kLayer);
    source->setDepth(-1);  // both draw into textures: the lower depth goes first
    camera_->setCullingMask(1);

    auto green = Material::create("Unlit/Color");
    green->setColor(Color::green);
    rect("Green", 99, -1, 100, 1, 0, green)->gameObject()->setLayer(kLayer);
    auto red = Material::create("Unlit/Color");
    red->setColor(Color::red);
    rect("Red", 100, -1, 101, 1, 0, red)->gameObject()->setLayer(kLayer);

    auto sampling = Material::create("Unlit/Texture");
    sampling->setRenderTexture("_MainTex", picture);
    EXPECT_EQ(sampling->mainRenderTexture(), picture);
    rect("Screen", -1, -1, 1, 1, 0, sampling);
    runFrames(1);
    EXPECT_TRUE(near(pixel(8, 32), Color32(0, 255, 0, 255)));
    EXPECT_TRUE(near(pixel(56, 32), Color32(255, 0, 0, 255)));

    // The picture follows what its camera draws in later frames.
    green->setColor(Color::white);
    runFrames(1);
    EXPECT_TRUE(near(pixel(8, 32), Color32(255, 255, 255, 255)));

    // A picture on the same property replaces the render texture.
    auto texture = std::make_shared<Texture2D>();
    ASSERT_TRUE(texture->setPixels(1, 1, {0, 0, 255, 255}));
    sampling->setMainTexture(texture);
    EXPECT_EQ(sampling->mainRenderTexture(), nullptr);
    runFrames(1);
    EXPECT_TRUE(near(pixel(8, 32), Color32(0, 0, 255, 255)));
}

TEST_F(GlRenderTest, AMaterialSamplingItsOwnTargetDrawsWhiteWithOneWarning) {
    auto sampling = Material::create("Unlit/Texture");
    sampling->setRenderTexture("_MainTex", target_);
    sampling->setColor(Color(1, 1, 0, 1));
    rect("Screen", -1, -1, 1, 1, 0, sampling);
    ConsoleCapture capture;
    runFrames(2);
    EXPECT_TRUE(near(pixel(32, 32), Color32(255, 255, 0, 255)));
    EXPECT_EQ(capture.count("samples the render texture being drawn into"), 1u);
}

// "_TintColor" multiplies every unlit shader's colour; changing it on a shared material
// recolours everything drawn with it at once.
TEST_F(GlRenderTest, TheTintColourMultipliesTheUnlitShaders) {
    auto tint = Material::create("Unlit/Color");
    tint->setColor(Color(1, 1, 0, 1));
    tint->setColor("_TintColor", Color(0, 1, 1, 1));
    rect("LeftTinted", -1, -1, 0, 1, 0, tint);
    auto texture = std::make_shared<Texture2D>(1, 1);  // white
    auto textured = Material::create("Unlit/Texture");
    textured->setMainTexture(texture);
    textured->setColor("_TintColor", Color(1, 0, 1, 1));
    rect("RightTopTextured", 0, 0, 1, 1, 0, textured);
    rect("RightBottomUntinted", 0, -1, 1, 0, 0, Material::create("Unlit/Color"));
    runFrames(1);
    EXPECT_TRUE(near(pixel(16, 32), Color32(0, 255, 0, 255)));      // yellow × cyan
    EXPECT_TRUE(near(pixel(48, 48), Color32(255, 0, 255, 255)));    // white texel × magenta
    EXPECT_TRUE(near(pixel(48, 16), Color32(255, 255, 255, 255)));  // unset: white

    tint->setColor("_TintColor", Color(0.5f, 0.5f, 0.5f, 1));
    runFrames(1);
    EXPECT_TRUE(near(pixel(16, 32), Color32(128, 128, 0, 255)));
}

// A line from x = -1 to 1 (the target's 64 pixels) with a four-texel texture, two white
// texels then two black: stretched once without a scale; with the scale (4, 1) a
// repeating texture shows it four times (16 pixels each), a clamping one once and then
// its last texel.
TEST_F(GlRenderTest, ALineRepeatsItsMaterialsTextureByTheTextureScale) {
    auto texture = std::make_shared<Texture2D>();
    ASSERT_TRUE(texture->setPixels(
        4, 1, {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    auto material = Material::create("Unlit/Texture");
    material->setMainTexture(texture);
    auto* line = createObject("Line")->addComponent<LineRenderer>();
    line->setPositions({{-1, 0, 0}, {1, 0, 0}});
    line->startWidth = line->endWidth = 0.25f;
    line->widthMultiplier = 2.0f;  // half a unit wide: pixels 24 to 40 up
    line->setSharedMaterial(material);
    auto white = [&](int x) { return pixel(x, 32).r > 220; };
    auto black = [&](int x) { return pixel(x, 32).r < 35; };

    runFrames(1);
    EXPECT_TRUE(white(16));
    EXPECT_TRUE(black(48));
    EXPECT_TRUE(near(pixel(16, 44), Color32(0, 0, 255, 255)));  // above the line's width

    material->setMainTextureScale(Vector2(4, 1));
    runFrames(1);
    EXPECT_TRUE(white(4));
    EXPECT_TRUE(black(12));
    EXPECT_TRUE(black(20));  // clamped: the last texel from the first repeat on
    EXPECT_TRUE(black(52));

    texture->setWrapMode(TextureWrapMode::Repeat);
    runFrames(1);
    for (int period = 0; period < 4; ++period) {
        EXPECT_TRUE(white(16 * period + 4)) << period;
        EXPECT_TRUE(black(16 * period + 12)) << period;
    }
}

// A box turned 45 degrees about y, a cylinder and a sphere, lit by a light shining along
// +x with a dim ambient colour: the sides facing the light are bright, the sides away
// from it darken to the ambient colour. The picture is 192 x 96, 32 pixels a unit.
TEST_F(GlRenderTest, LitShapesAreBrightTowardsTheLightAndDarkAwayFromIt) {
    auto picture = std::make_shared<RenderTexture>(192, 96);
    camera_->setTargetTexture(picture);
    camera_->setOrthographicSize(1.5f);  // x from -3 to 3, y from -1.5 to 1.5
    auto lit = Material::create("Lit/Diffuse");
    lit->setVector("_LightDirection", Vector4(1, 0, 0, 0));
    lit->setColor("_AmbientColor", Color(0.1f, 0.1f, 0.1f, 1));
    auto shape = [&](const char* name, std::shared_ptr<Mesh> mesh, float x,
                     std::shared_ptr<Material> material) {
        auto* r = createObject(name)->addComponent<MeshRenderer>();
        r->setMesh(std::move(mesh));
        r->setSharedMaterial(std::move(material));
        r->transform()->setPosition(Vector3(x, 0, 0));
        return r;
    };
    shape("Box", PrimitiveMesh::box(), -2, lit)->transform()->setEulerAngles(Vector3(0, 45, 0));
    auto red = std::make_shared<Material>(*lit);
    red->setColor("_ColourFill", Color::red);
    shape("Cylinder", PrimitiveMesh::cylinder(), 0, red)
        ->transform()
        ->setLocalScale(Vector3(1, 0.5f, 1));
    shape("Sphere", PrimitiveMesh::sphere(), 2, lit);
    // A quad with no normals takes the full light: its colour (and the ambient's).
    auto green = Material::create("Lit/Diffuse");
    green->setColor(Color::green);
    rect("NoNormals", -0.5f, 1.2f, 0.5f, 1.4f, 0, green);
    runFrames(1);

    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(picture->readPixels(rgba));
    auto at = [&](float x, float y) {
        const int px = static_cast<int>((x + 3.0f) * 32.0f);
        const int py = static_cast<int>((y + 1.5f) * 32.0f);
        const std::size_t i = (static_cast<std::size_t>(py) * 192 + px) * 4;
        return Color32(rgba[i], rgba[i + 1], rgba[i + 2], 255);
    };
    // The box: the face turned towards -x takes cos 45 of the light, the other only the
    // ambient colour.
    EXPECT_NEAR(at(-2.35f, 0).r, (0.1 + 0.707) * 255, 8);
    EXPECT_NEAR(at(-1.65f, 0).r, 0.1 * 255, 4);
    // The red cylinder: bright red on the left, the ambient red on the right.
    EXPECT_NEAR(at(-0.35f, 0).r, (0.1 + 0.7) * 255, 12);
    EXPECT_LT(at(-0.35f, 0).g, 3);
    EXPECT_NEAR(at(0.35f, 0).r, 0.1 * 255, 4);
    // The sphere darkens from its left edge to its middle, and stays dark beyond.
    const int left = at(1.6f, 0).r, middleLeft = at(1.8f, 0).r, middle = at(2.0f, 0).r;
    EXPECT_NEAR(left, (0.1 + 0.8) * 255, 14);
    EXPECT_NEAR(middleLeft, (0.1 + 0.4) * 255, 14);
    EXPECT_GT(left, middleLeft);
    EXPECT_GT(middleLeft, middle + 40);
    EXPECT_NEAR(at(2.3f, 0).r, 0.1 * 255, 4);
    EXPECT_NEAR(at(2.0f, 0.3f).r, at(2.0f, -0.3f).r, 3);  // the light has no up or down
    EXPECT_TRUE(near(at(0, 1.3f), Color32(0, 255, 0, 255)));
    EXPECT_TRUE(near(at(-2, 1.3f), Color32(0, 0, 255, 255)));  // the background

    // The light is the material's: a light along -x turns the sphere's bright side over.
    lit->setVector("_LightDirection", Vector4(-1, 0, 0, 0));
    runFrames(1);
    ASSERT_TRUE(picture->readPixels(rgba));
    EXPECT_GT(at(2.4f, 0).r, at(1.6f, 0).r + 150);

    // A zero direction has no way to shine: the default light, from the upper left.
    lit->setVector("_LightDirection", Vector4());
    runFrames(1);
    ASSERT_TRUE(picture->readPixels(rgba));
    EXPECT_GT(at(1.7f, 0).r, at(2.3f, 0).r + 60);
    EXPECT_GT(at(2.0f, 0.3f).r, at(2.0f, -0.3f).r + 60);
}

TEST_F(GlRenderTest, TransparentBlendsOverOpaqueAndDepthKeepsTheNearest) {
    auto red = Material::create("Unlit/Color");
    red->setColor(Color::red);
    auto green = Material::create("Unlit/Color");
    green->setColor(Color::green);
    // Green in front of red on the left, drawn in the "wrong" order: depth decides.
    rect("NearGreen", -1, -1, 0, 1, -1, green);
    rect("FarRed", -1, -1, 0, 1, 1, red);
    // Half-transparent white over the whole right half (background blue).
    auto glass = Material::create("Unlit/Transparent");
    glass->setColor(Color(1, 1, 1, 0.5f));
    rect("Glass", 0, -1, 1, 1, 0, glass);
    runFrames(1);

    EXPECT_TRUE(near(pixel(16, 32), Color32(0, 255, 0, 255)));
    const Color32 blended = pixel(48, 32);
    EXPECT_NEAR(blended.r, 128, 3);
    EXPECT_NEAR(blended.g, 128, 3);
    EXPECT_EQ(blended.b, 255);
}

TEST_F(GlRenderTest, ViewportRectAndCullingMaskLimitWhatACameraDraws) {
    camera_->setRect(Rect(0.5f, 0.0f, 0.5f, 1.0f));  // the right half only
    auto red = Material::create("Unlit/Color");
    red->setColor(Color::red);
    rect("Everywhere", -5, -5, 5, 5, 0, red);
    auto* hidden = rect("Hidden", -5, -5, 5, 5, -1, Material::create("Unlit/Color"));
    hidden->gameObject()->setLayer(5);
    camera_->setCullingMask(~(1 << 5));
    // Another camera clears the whole target first.
    clearingCameraUnder();
    runFrames(1);

    EXPECT_TRUE(near(pixel(16, 32), Color32(0, 0, 0, 255)));    // left: only cleared
    EXPECT_TRUE(near(pixel(48, 32), Color32(255, 0, 0, 255)));  // right: red, not white
}

// A camera that clears and draws nothing depth-tested leaves its depth clear for later:
// a camera after it that clears nothing still finds the depth cleared, frame after frame.
// A rectangle moved further back in the second frame shows there, though the first
// frame's nearer depth would hide it.
TEST_F(GlRenderTest, ACameraAfterOneThatClearedFindsTheDepthCleared) {
    camera_->setClearFlags(CameraClearFlags::Nothing);
    clearingCameraUnder();
    auto red = Material::create("Unlit/Color");
    red->setColor(Color::red);
    MeshRenderer* square = rect("Square", -0.5f, -0.5f, 0.5f, 0.5f, -2, red);
    runFrames(1);
    EXPECT_TRUE(near(pixel(32, 32), Color32(255, 0, 0, 255)));
    EXPECT_TRUE(near(pixel(4, 4), Color32(0, 0, 0, 255)));

    auto green = Material::create("Unlit/Color");
    green->setColor(Color::green);
    square->setSharedMaterial(green);
    square->transform()->setPosition(Vector3(0, 0, 3));
    runFrames(1);
    EXPECT_TRUE(near(pixel(32, 32), Color32(0, 255, 0, 255)));
}

TEST_F(GlRenderTest, TheWindowFrameIsReadAndWrittenAsPng) {
    camera_->setTargetTexture(nullptr);
    camera_->setBackgroundColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    const std::string path = Application::persistentDataPath() + "/frame.png";
    system_->requestScreenshot(path);
    runFrames(1);
    ASSERT_TRUE(system_->lastScreenshotWritten());
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(Png::read(path, w, h, rgba));
    EXPECT_EQ(w, Screen::width());
    EXPECT_EQ(h, Screen::height());
    EXPECT_TRUE(near(Color32(rgba[0], rgba[1], rgba[2], 255), Color32(0, 255, 0, 255)));
}

// A burst of red particles at (0.5, 0.5) shows there and nowhere else; a camera whose
// mask leaves out their layer does not draw them.
TEST_F(GlRenderTest, ParticlesDrawAsCameraFacingQuadsWhereTheyAre) {
    GameObject* o = createObject("Sparks");
    o->transform()->setPosition(Vector3(0.5f, 0.5f, 0.0f));
    auto* sparks = o->addComponent<ParticleSystem>();
    sparks->main().playOnAwake = false;
    sparks->main().startSpeed = 0.0f;
    sparks->main().startSize = 0.5f;
    sparks->main().startLifetime = 10.0f;
    sparks->main().startColor = Color::red;
    sparks->shape().radius = 0.01f;
    sparks->emit(12);
    o->addComponent<ParticleSystemRenderer>();
    runFrames(1);

    EXPECT_TRUE(near(pixel(48, 48), Color32(255, 0, 0, 255)));  // world (0.5, 0.5)
    EXPECT_TRUE(near(pixel(16, 16), Color32(0, 0, 255, 255)));  // background
    EXPECT_TRUE(near(pixel(48, 16), Color32(0, 0, 255, 255)));

    o->setLayer(6);
    camera_->setCullingMask(~(1 << 6));
    runFrames(1);
    EXPECT_TRUE(near(pixel(48, 48), Color32(0, 0, 255, 255)));
}

// A vector image in the world: its shapes tinted and blended by the transparent material,
// which can be read and replaced.
TEST_F(GlRenderTest, AVectorRendererShowsItsImageWithAReplaceableMaterial) {
    auto* shape = createObject("Button")->addComponent<VectorRenderer>();
    shape->setImageName("button");    // 400 x 120, a white body
    shape->setPixelsPerUnit(200.0f);  // 2 x 0.6 world units around the origin
    shape->color = Color(1, 0, 0, 0.5f);
    EXPECT_EQ(shape->material()->renderQueue(), 3000);
    runFrames(1);
    // Below the highlight two shapes stack, each half-transparent red times its colour:
    // the grey (168) edge shape over the blue background, then the white body.
    const Color32 body = pixel(32, 27);
    EXPECT_NEAR(body.r, 0.5 * 255 + 0.25 * 168, 3);
    EXPECT_NEAR(body.g, 0, 3);
    EXPECT_NEAR(body.b, 0.25 * 255, 3);
    EXPECT_TRUE(near(pixel(32, 60), Color32(0, 0, 255, 255)));  // above the shape

    auto green = Material::create("Unlit/Color");
    green->setColor(Color::green);
    shape->setSharedMaterial(green);
    runFrames(1);
    EXPECT_TRUE(near(pixel(32, 27), Color32(0, 255, 0, 255)));
    EXPECT_TRUE(near(pixel(32, 60), Color32(0, 0, 255, 255)));
}

TEST(PngTest, WritesAtomicallyAndReadsBackBottomUp) {
    EngineHarness harness;
    const std::string path = Application::persistentDataPath() + "/picture.png";
    // 2 x 2: bottom row red, green; top row blue, white.
    const std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,
                                            0,   0, 255, 255, 255, 255, 255, 128};
    ASSERT_TRUE(Png::writeAtomically(path, 2, 2, rgba));
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Png::read(path, w, h, back));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, rgba);

    ConsoleCapture log;
    EXPECT_FALSE(Png::writeAtomically(Application::persistentDataPath() + "/no/such/folder/x.png",
                                      2, 2, rgba));
    EXPECT_FALSE(Png::writeAtomically(path, 3, 2, rgba));  // pixels do not match the size
    EXPECT_EQ(log.count(LogType::Error), 2u);
    // The earlier picture is untouched.
    ASSERT_TRUE(Png::read(path, w, h, back));
    EXPECT_EQ(back, rgba);

    EXPECT_FALSE(Png::read(Application::persistentDataPath() + "/missing.png", w, h, back));
    EXPECT_TRUE(back.empty());
}

}  // namespace
}  // namespace engine
