#include "engine/ui/canvas_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

// Keeps the user-interface draws: their vertices (world space) and pictures.
class UiRecorder final : public RenderBackend {
  public:
    struct Draw {
        std::vector<DynamicVertex> vertices;
        std::size_t indices;
        const Image2D* texture;
        bool depthTest;
        bool blends;
    };
    std::vector<Draw> draws;
    bool drawsPixels() const override { return false; }
    void beginFrame(int, int) override { draws.clear(); }
    void setTarget(const RenderTexture*, int, int, int, int) override {}
    void clear(bool, const Color&, bool) override {}
    void drawMesh(const Mesh&, int, const Material&, const Matrix4x4&, const Matrix4x4&) override {}
    void drawDynamic(const DynamicVertex* v, std::size_t n, const std::uint32_t*,
                     std::size_t indexCount, const Image2D* texture, const Material& material,
                     const Matrix4x4&, bool depth) override {
        draws.push_back(Draw{std::vector<DynamicVertex>(v, v + n), indexCount, texture, depth,
                             material.shader()->blends()});
    }
    void endFrame() override {}
    bool readPixels(const RenderTexture*, int, int, std::vector<std::uint8_t>&) override {
        return false;
    }
};

// Two quads side by side over its rectangle: the left one in the tint, the right one at
// the tint's alpha times `veil`.
class HalfVeiled final : public Graphic {
    ENGINE_COMPONENT(engine, HalfVeiled)

  public:
    float veil = 0.5f;
    void populateMesh(const Rect& rect, const Color& tint, Mesh2D& out) const override {
        const float mid = rect.x + rect.width / 2;
        Color veiled = tint;
        veiled.a *= veil;
        for (const auto& [x0, x1, c] :
             {std::tuple{rect.x, mid, tint}, std::tuple{mid, rect.xMax(), veiled}}) {
            const auto base = static_cast<std::uint32_t>(out.vertices.size());
            out.vertices.push_back(Vertex2D{Vector2(x0, rect.y), Vector2(), c});
            out.vertices.push_back(Vertex2D{Vector2(x0, rect.yMax()), Vector2(), c});
            out.vertices.push_back(Vertex2D{Vector2(x1, rect.yMax()), Vector2(), c});
            out.vertices.push_back(Vertex2D{Vector2(x1, rect.y), Vector2(), c});
            for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + k);
        }
    }
};

class CanvasRendererTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::setSize(400, 200);
        auto backend = std::make_unique<UiRecorder>();
        recorder_ = backend.get();
        system_ = std::make_unique<RenderSystem>(std::move(backend));
        canvasObject_ = createObject("Canvas");
        canvasObject_->addComponent<RectTransform>();
        canvas_ = canvasObject_->addComponent<Canvas>();
    }
    void TearDown() override {
        system_.reset();
        Sprites::clear();
        EngineFixture::TearDown();
    }

    // A 20 x 10 image at a canvas position.
    Image* image(const std::string& name, GameObject* parent, const Color& color, Vector2 at) {
        GameObject* o = GameObject::create(name, parent->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setSizeDelta(Vector2(20, 10));
        rt->setAnchoredPosition(at);
        auto* i = o->addComponent<Image>();
        i->setColor(color);
        return i;
    }

    UiRecorder* recorder_ = nullptr;
    std::unique_ptr<RenderSystem> system_;
    GameObject* canvasObject_ = nullptr;
    Canvas* canvas_ = nullptr;
};

TEST_F(CanvasRendererTest, ElementsDrawInHierarchyOrderWithGroupAlphaAndSharedBatches) {
    Image* back = image("Back", canvasObject_, Color::red, Vector2(0, 0));
    Image* front = image("Front", back->gameObject(), Color(0, 1, 0, 0.5f), Vector2(50, 0));
    back->gameObject()->addComponent<CanvasGroup>()->setAlpha(0.5f);
    image("Hidden", canvasObject_, Color::blue, Vector2(0, 0))->gameObject()->setActive(false);
    image("Invisible", canvasObject_, Color(1, 1, 1, 0), Vector2(0, 0));
    runFrames(1);

    // Two plain quads, one batch, screen-space, no depth test.
    ASSERT_EQ(recorder_->draws.size(), 1u);
    const auto& d = recorder_->draws[0];
    EXPECT_EQ(d.indices, 12u);
    EXPECT_EQ(d.texture, nullptr);
    EXPECT_FALSE(d.depthTest);
    ASSERT_EQ(d.vertices.size(), 8u);
    EXPECT_EQ(d.vertices[0].color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(d.vertices[4].color, Color(0, 1, 0, 0.25f));
    // The back image around the screen centre (200, 100), 20 x 10 pixels.
    EXPECT_EQ(d.vertices[0].position, Vector3(190, 95, 0));
    EXPECT_EQ(d.vertices[2].position, Vector3(210, 105, 0));
    EXPECT_EQ(d.vertices[4].position, Vector3(240, 95, 0));
    (void)front;
}

TEST_F(CanvasRendererTest, APictureChangeStartsANewDrawAndAMissingSpriteDrawsPlain) {
    auto picture = std::make_shared<Texture2D>(2, 2);
    Sprites::add("dot", picture);
    image("Plain", canvasObject_, Color::white, Vector2(0, 0));
    image("Dot", canvasObject_, Color::white, Vector2(0, 0))->setSprite("dot");
    image("Dot2", canvasObject_, Color::white, Vector2(0, 0))->setSprite("dot");
    image("Missing", canvasObject_, Color::white, Vector2(0, 0))->setSprite("nothing");
    ConsoleCapture log;
    runFrames(2);
    ASSERT_EQ(recorder_->draws.size(), 3u);
    EXPECT_EQ(recorder_->draws[0].texture, nullptr);
    EXPECT_EQ(recorder_->draws[1].texture, &picture->image());
    EXPECT_EQ(recorder_->draws[1].indices, 12u);
    EXPECT_EQ(recorder_->draws[2].texture, nullptr);
    EXPECT_EQ(log.count(LogType::Warning), 1u);  // once, not every frame
}

// A meter: the fill cuts the quad and its picture from the left; out-of-range fills
// clamp, a fill of 0 draws nothing and a not-a-number fill is refused.
TEST_F(CanvasRendererTest, FillAmountCutsTheImageFromTheLeftClampedToZeroToOne) {
    auto picture = std::make_shared<Texture2D>(2, 2);
    Sprites::add("bar", picture);
    Image* meter = image("Meter", canvasObject_, Color::white, Vector2(0, 0));
    meter->setSprite("bar");
    struct Case {
        float set;
        float kept;
    };
    for (const Case c : {Case{0.25f, 0.25f}, Case{1.5f, 1.0f}, Case{-0.5f, 0.0f},
                         Case{0.75f, 0.75f}, Case{std::nanf(""), 0.75f}}) {
        SCOPED_TRACE(c.set);
        ConsoleCapture log;
        meter->setFillAmount(c.set);
        EXPECT_EQ(meter->fillAmount(), c.kept);
        EXPECT_EQ(log.count(LogType::Warning), std::isnan(c.set) ? 1u : 0u);
        runFrames(1);
        if (c.kept == 0.0f) {
            EXPECT_TRUE(recorder_->draws.empty());
            continue;
        }
        ASSERT_EQ(recorder_->draws.size(), 1u);
        const auto& v = recorder_->draws[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        // 20 pixels wide from x = 190; the right edge and the texture cut at the fill.
        EXPECT_EQ(v[0].position, Vector3(190, 95, 0));
        EXPECT_EQ(v[2].position, Vector3(190 + 20 * c.kept, 105, 0));
        EXPECT_EQ(v[2].uv, Vector2(c.kept, 1));
        EXPECT_EQ(v[3].uv, Vector2(c.kept, 0));
    }
}

// Buttons apart from each other, each with a label on it: the buttons share one draw and
// the labels the next, since no label lies on another button; the labels still come after
// the buttons they lie on.
TEST_F(CanvasRendererTest, ElementsApartShareADrawAcrossOtherKindsBetweenThem) {
    auto picture = std::make_shared<Texture2D>(2, 2);
    Sprites::add("letters", picture);
    for (float x : {-100.0f, 0.0f, 100.0f}) {
        Image* button = image("Button", canvasObject_, Color::red, Vector2(x, 0));
        image("Label", button->gameObject(), Color::white, Vector2(0, 0))->setSprite("letters");
    }
    runFrames(1);
    ASSERT_EQ(recorder_->draws.size(), 2u);
    EXPECT_EQ(recorder_->draws[0].texture, nullptr);
    EXPECT_EQ(recorder_->draws[0].indices, 18u);
    EXPECT_FALSE(recorder_->draws[0].blends);
    EXPECT_EQ(recorder_->draws[1].texture, &picture->image());
    EXPECT_EQ(recorder_->draws[1].indices, 18u);
    // Hierarchy order within each draw.
    EXPECT_EQ(recorder_->draws[0].vertices[0].position, Vector3(90, 95, 0));
    EXPECT_EQ(recorder_->draws[0].vertices[4].position, Vector3(190, 95, 0));
    EXPECT_EQ(recorder_->draws[1].vertices[8].position, Vector3(290, 95, 0));

    // A plain element over the middle label keeps its place above it: it cannot join the
    // buttons' draw, which comes before the labels.
    image("Badge", canvasObject_, Color::green, Vector2(5, 0));
    runFrames(1);
    ASSERT_EQ(recorder_->draws.size(), 3u);
    EXPECT_EQ(recorder_->draws[1].texture, &picture->image());
    EXPECT_EQ(recorder_->draws[2].texture, nullptr);
    EXPECT_EQ(recorder_->draws[2].vertices[0].color, Color::green);
}

// Untextured triangles whose corners are all opaque draw without blending, the others
// blended: an element with both is cut in two, in its own order.
TEST_F(CanvasRendererTest, OpaqueTrianglesDrawWithoutBlendingAndTranslucentOnesBlended) {
    GameObject* o = GameObject::create("Veiled", canvasObject_->transform());
    o->addComponent<RectTransform>()->setSizeDelta(Vector2(40, 10));
    auto* veiled = o->addComponent<HalfVeiled>();
    veiled->setColor(Color::red);
    runFrames(1);
    ASSERT_EQ(recorder_->draws.size(), 2u);
    EXPECT_FALSE(recorder_->draws[0].blends);
    EXPECT_EQ(recorder_->draws[0].indices, 6u);
    EXPECT_EQ(recorder_->draws[0].vertices[0].position, Vector3(180, 95, 0));
    EXPECT_TRUE(recorder_->draws[1].blends);
    EXPECT_EQ(recorder_->draws[1].indices, 6u);
    EXPECT_EQ(recorder_->draws[1].vertices[0].color, Color(1, 0, 0, 0.5f));

    // A canvas group below 1 makes every triangle translucent: one blended draw.
    auto* group = canvasObject_->addComponent<CanvasGroup>();
    group->setAlpha(0.5f);
    runFrames(1);
    ASSERT_EQ(recorder_->draws.size(), 1u);
    EXPECT_TRUE(recorder_->draws[0].blends);
    EXPECT_EQ(recorder_->draws[0].indices, 12u);

    // Triangles at alpha 0 in every corner show nothing and are left out.
    veiled->veil = 0.0f;
    runFrames(1);
    ASSERT_EQ(recorder_->draws.size(), 1u);
    EXPECT_EQ(recorder_->draws[0].indices, 6u);
    EXPECT_EQ(recorder_->draws[0].vertices.size(), 4u);
    group->setAlpha(1.0f);
    runFrames(1);
    ASSERT_EQ(recorder_->draws.size(), 1u);
    EXPECT_FALSE(recorder_->draws[0].blends);
}

// The screen is 400 x 200 pixels: an element wholly beside or above it is not drawn, one
// that reaches into it is.
TEST_F(CanvasRendererTest, ElementsWhollyOutsideTheScreenAreNotDrawn) {
    struct Case {
        Vector2 at;  // from the screen centre; the element is 20 x 10
        bool drawn;
    };
    Image* element = image("Element", canvasObject_, Color::red, Vector2(0, 0));
    for (const Case c :
         {Case{{0, 0}, true}, Case{{215, 0}, false}, Case{{205, 0}, true}, Case{{-215, 0}, false},
          Case{{0, 110}, false}, Case{{0, -104}, true}, Case{{500, 500}, false}}) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        element->gameObject()->getComponent<RectTransform>()->setAnchoredPosition(c.at);
        runFrames(1);
        EXPECT_EQ(recorder_->draws.size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(CanvasRendererTest, CanvasesDrawBySortingOrderAndCameraCanvasesWithTheirCamera) {
    image("Low", canvasObject_, Color::red, Vector2(0, 0));
    GameObject* top = createObject("Top");
    top->addComponent<RectTransform>();
    top->addComponent<Canvas>()->setSortingOrder(5);
    image("High", top, Color::green, Vector2(0, 0));
    canvas_->setSortingOrder(10);

    GameObject* cameraObject = createObject("Camera");
    auto* camera = cameraObject->addComponent<Camera>();
    camera->setClearFlags(CameraClearFlags::Nothing);
    GameObject* inCamera = createObject("CameraCanvas");
    inCamera->addComponent<RectTransform>();
    auto* c = inCamera->addComponent<Canvas>();
    c->setRenderMode(RenderMode::ScreenSpaceCamera);
    c->setWorldCamera(camera);
    c->setSortingOrder(100);
    image("Far", inCamera, Color::blue, Vector2(0, 0));
    runFrames(1);

    // The camera's canvas with the camera, then the overlays by sorting order: both
    // overlays in one draw call, the lower canvas's quad first.
    ASSERT_EQ(recorder_->draws.size(), 2u);
    EXPECT_EQ(recorder_->draws[0].vertices[0].color, Color::blue);
    EXPECT_NEAR(recorder_->draws[0].vertices[0].position.z, 100.0f, 1e-3f);  // plane distance
    ASSERT_EQ(recorder_->draws[1].vertices.size(), 8u);
    EXPECT_EQ(recorder_->draws[1].vertices[0].color, Color::green);
    EXPECT_EQ(recorder_->draws[1].vertices[4].color, Color::red);
}

}  // namespace
}  // namespace engine
