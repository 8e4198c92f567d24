#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/render/vector_graphics.h"
#include "engine/render/vector_renderer.h"
#include "testing/engine_fixture.h"

// Counts heap allocations while `counting` is on, for the steady-frame check. (g++ cannot
// see that the replaced new and delete pair up.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Every form is replaced, so that whatever a library allocates pairs with a free here.
namespace {
void* counted(std::size_t size, std::size_t alignment = 0) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    if (size == 0) size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    return p;
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = counted(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = counted(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace engine {
namespace {

// Records what the render system hands the backend.
class RecordingBackend final : public RenderBackend {
  public:
    struct Draw {
        std::string what;  // "clear", "mesh", "dynamic", "target"
        Color color;
        std::uint64_t material = 0;
        const void* target = nullptr;
        std::size_t indices = 0;
        const Image2D* texture = nullptr;
        bool depthTest = true;
    };
    std::vector<Draw> draws;

    bool drawsPixels() const override { return false; }
    void beginFrame(int, int) override {
        draws.clear();
        stats_ = RenderStats{};
    }
    void setTarget(const RenderTexture* target, int, int, int, int) override {
        draws.push_back(Draw{"target", Color(), 0, target});
    }
    void clear(bool clearColor, const Color& color, bool) override {
        draws.push_back(Draw{clearColor ? "clear" : "depth", color});
    }
    void drawMesh(const Mesh& mesh, int subMesh, const Material& material, const Matrix4x4&,
                  const Matrix4x4&) override {
        draws.push_back(
            Draw{"mesh", material.color(), material.id(), nullptr, mesh.triangles(subMesh).size()});
        ++stats_.drawCalls;
    }
    void drawDynamic(const DynamicVertex*, std::size_t, const std::uint32_t*,
                     std::size_t indexCount, const Image2D* texture, const Material& material,
                     const Matrix4x4&, bool depthTest) override {
        draws.push_back(Draw{"dynamic", material.color(), material.id(), nullptr, indexCount,
                             texture, depthTest});
        ++stats_.drawCalls;
    }
    void endFrame() override {}
    bool readPixels(const RenderTexture*, int, int, std::vector<std::uint8_t>&) override {
        return false;
    }

    std::vector<Draw> only(const std::string& what) const {
        std::vector<Draw> out;
        for (const Draw& d : draws) {
            if (d.what == what) out.push_back(d);
        }
        return out;
    }
};

std::shared_ptr<Mesh> quad(float half = 0.5f) {
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices({{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}});
    mesh->setTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

class RenderSystemTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::setSize(200, 100);
        auto backend = std::make_unique<RecordingBackend>();
        backend_ = backend.get();
        system_ = std::make_unique<RenderSystem>(std::move(backend));
    }
    void TearDown() override {
        system_.reset();
        EngineFixture::TearDown();
    }

    // An orthographic camera at z = -10 looking down +z.
    Camera* camera(const std::string& name, float depth, const Color& background) {
        GameObject* o = createObject(name);
        o->transform()->setPosition(Vector3(0, 0, -10));
        auto* c = o->addComponent<Camera>();
        c->setOrthographic(true);
        c->setDepth(depth);
        c->setBackgroundColor(background);
        return c;
    }

    MeshRenderer* meshAt(const std::string& name, const Vector3& position,
                         std::shared_ptr<Material> material, int layer = 0) {
        GameObject* o = createObject(name);
        o->setLayer(layer);
        o->transform()->setPosition(position);
        auto* r = o->addComponent<MeshRenderer>();
        r->setMesh(quad());
        r->setSharedMaterial(std::move(material));
        return r;
    }

    RecordingBackend* backend_ = nullptr;
    std::unique_ptr<RenderSystem> system_;
};

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderWithTheirMasksAndTargets) {
    Camera* front = camera("Front", 5, Color::red);
    front->setClearFlags(CameraClearFlags::Depth);
    front->setCullingMask(1 << 3);
    Camera* back = camera("Back", -1, Color::blue);
    back->setCullingMask(1 << 0);
    Camera* toTexture = camera("ToTexture", 10, Color::green);
    auto texture = std::make_shared<RenderTexture>(32, 32);
    toTexture->setTargetTexture(texture);

    auto shared = Material::create("Unlit/Color");
    auto* onDefault = meshAt("Default", Vector3(), shared, 0);
    auto* onThree = meshAt("Three", Vector3(), shared, 3);
    onDefault->material()->setColor(Color::yellow);
    onThree->material()->setColor(Color::cyan);
    runFrames(1);

    // Texture camera first, then the screen's by depth; each camera clears as it says and
    // draws only the layers of its mask.
    std::vector<std::string> sequence;
    for (const auto& d : backend_->draws) {
        if (d.what == "target") {
            sequence.push_back(d.target == texture.get() ? "texture" : "screen");
        } else if (d.what == "mesh") {
            sequence.push_back(d.color == Color::yellow ? "layer0" : "layer3");
        } else {
            sequence.push_back(d.what);
        }
    }
    EXPECT_EQ(sequence,
              (std::vector<std::string>{"texture", "clear", "layer0", "layer3", "screen", "clear",
                                        "layer0", "screen", "depth", "layer3", "screen"}));
    EXPECT_EQ(backend_->only("clear")[0].color, Color::green);
    EXPECT_EQ(backend_->only("clear")[1].color, Color::blue);
    EXPECT_EQ(system_->lastFrameStats().cameras, 3);
}

// A render texture's depth buffer is 0, 16 or 24 bits; a release frees the GPU side at
// once and the camera that next draws into it makes it again; discarded contents and a
// release both make the next use start from a new picture (a new revision).
TEST_F(RenderSystemTest, RenderTexturesKeepTheirDepthAndAreMadeAgainAfterARelease) {
    for (const auto& [asked, kept] :
         std::vector<std::pair<int, int>>{{0, 0}, {16, 16}, {24, 24}, {8, 24}, {-1, 24}})
        EXPECT_EQ(RenderTexture(8, 8, asked).depth(), kept) << asked;
    auto texture = std::make_shared<RenderTexture>(32, 32, 16);
    EXPECT_TRUE(texture->isCreated());
    std::uint64_t revision = texture->revision();
    texture->discardContents();
    EXPECT_GT(texture->revision(), revision);
    revision = texture->revision();
    texture->release();
    EXPECT_FALSE(texture->isCreated());
    EXPECT_GT(texture->revision(), revision);
    runFrames(1);
    EXPECT_FALSE(texture->isCreated());  // no camera draws into it yet
    camera("ToTexture", 0, Color::green)->setTargetTexture(texture);
    runFrames(1);
    EXPECT_TRUE(texture->isCreated());
    ASSERT_FALSE(backend_->only("target").empty());
    EXPECT_EQ(backend_->only("target")[0].target, texture.get());
}

TEST_F(RenderSystemTest, WithoutACameraTheScreenIsClearedBlack) {
    runFrames(1);
    ASSERT_EQ(backend_->only("clear").size(), 1u);
    EXPECT_EQ(backend_->only("clear")[0].color, Color::black);
}

TEST_F(RenderSystemTest, OpaqueSortsByMaterialThenNearFirstTransparentFarFirst) {
    camera("Main", 0, Color::black);
    auto a = Material::create("Unlit/Color");
    a->setColor(Color::red);
    auto b = Material::create("Unlit/Color");
    b->setColor(Color::green);
    auto glass = Material::create("Unlit/Transparent");
    glass->setColor(Color(1, 1, 1, 0.5f));
    auto late = Material::create("Unlit/Color");
    late->setColor(Color::magenta);
    late->setRenderQueue(RenderQueue::Transparent + 100);

    meshAt("LateOpaque", Vector3(0, 0, 1), late);
    meshAt("GlassNear", Vector3(0, 0, 1), glass)->setSortingOrder(0);
    meshAt("GlassFar", Vector3(0, 0, 5), glass);
    meshAt("BFar", Vector3(0, 0, 8), b);
    meshAt("ANear", Vector3(0, 0, 2), a);
    meshAt("AFar", Vector3(0, 0, 6), a);
    meshAt("BNear", Vector3(0, 0, 3), b);
    runFrames(1);

    std::vector<std::string> order;
    for (const auto& d : backend_->only("mesh")) {
        order.push_back(d.material == a->id()       ? "A"
                        : d.material == b->id()     ? "B"
                        : d.material == glass->id() ? "glass"
                                                    : "late");
    }
    // Opaque: one material after the other (fewest state changes), near first within
    // each; transparent far to near; a raised queue last.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A", "B", "B", "glass", "glass", "late"}));
}

TEST_F(RenderSystemTest, RenderersOutsideTheViewAreCulled) {
    Camera* main = camera("Main", 0, Color::black);
    main->setOrthographicSize(5);  // 20 x 10 units at aspect 2
    auto m = Material::create("Unlit/Color");
    meshAt("Inside", Vector3(0, 0, 0), m);
    meshAt("Edge", Vector3(10.4f, 0, 0), m);  // half a unit wide: still overlaps
    meshAt("Right", Vector3(11, 0, 0), m);
    meshAt("Behind", Vector3(0, 0, -20), m);
    meshAt("BeyondFar", Vector3(0, 0, 2000), m);
    runFrames(1);
    EXPECT_EQ(backend_->only("mesh").size(), 2u);
    EXPECT_EQ(system_->lastFrameStats().culled, 3);
}

TEST_F(RenderSystemTest, SubMeshesDrawWithTheirMaterialsAndLinesAndSpritesAsDynamicGeometry) {
    camera("Main", 0, Color::black);
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh->setSubMeshCount(2);
    ASSERT_TRUE(mesh->setTriangles({0, 1, 2}, 0));
    ASSERT_TRUE(mesh->setTriangles({0, 2, 3, 0, 1, 2}, 1));
    auto first = Material::create("Unlit/Color");
    auto second = Material::create("Unlit/VertexColor");
    auto* r = createObject("Two")->addComponent<MeshRenderer>();
    r->setMesh(mesh);
    r->setSharedMaterials({first, second});

    auto* line = createObject("Line")->addComponent<LineRenderer>();
    line->setPositions({{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    line->loop = true;
    auto sprite = std::make_shared<Texture2D>(4, 2);
    auto* spriteRenderer = createObject("Sprite")->addComponent<SpriteRenderer>();
    spriteRenderer->setSprite(sprite);
    runFrames(1);

    auto meshes = backend_->only("mesh");
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].material, first->id());
    EXPECT_EQ(meshes[0].indices, 3u);
    EXPECT_EQ(meshes[1].material, second->id());
    EXPECT_EQ(meshes[1].indices, 6u);
    auto dynamic = backend_->only("dynamic");
    ASSERT_EQ(dynamic.size(), 2u);
    // A closed loop of three points: three segments of two triangles.
    EXPECT_EQ(dynamic[0].indices, 18u);
    EXPECT_EQ(dynamic[0].texture, nullptr);
    // The sprite: one quad with its picture, transparent.
    EXPECT_EQ(dynamic[1].indices, 6u);
    EXPECT_EQ(dynamic[1].texture, &sprite->image());
}

TEST_F(RenderSystemTest, AVectorRendererDrawsItsImageInTheWorldWithATransparentMaterial) {
    Camera* main = camera("Main", 0, Color::black);
    main->setOrthographicSize(5);  // 20 x 10 units
    auto* shape = createObject("Shape")->addComponent<VectorRenderer>();
    shape->setImageName("button");  // 4 x 1.2 units at 100 a unit
    runFrames(1);
    auto dynamic = backend_->only("dynamic");
    ASSERT_EQ(dynamic.size(), 1u);
    EXPECT_EQ(dynamic[0].indices, VectorLibrary::get("button")->indices.size());
    EXPECT_EQ(dynamic[0].material, shape->material()->id());
    EXPECT_EQ(shape->material()->shader()->name(), "Unlit/Transparent");
    const Bounds b = shape->bounds();
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.extents.y, 0.6f, 1e-4f);

    // Its bounds follow the pivot: a pivot at the right edge moves the image left of the
    // object: at x = 12.5 the centred image (10.5 .. 14.5) is outside the view, whose
    // right edge is 10; pivoted at its right edge (8.5 .. 12.5) it is inside.
    shape->transform()->setPosition(Vector3(12.5f, 0, 0));
    runFrames(1);
    EXPECT_EQ(system_->lastFrameStats().culled, 1);
    shape->setPivot(Vector2(1.0f, 0.5f));
    runFrames(1);
    EXPECT_EQ(backend_->only("dynamic").size(), 1u);

    ConsoleCapture log;
    shape->setImageName("no such world image");
    shape->setPixelsPerUnit(0.0f);
    runFrames(2);
    EXPECT_TRUE(backend_->only("dynamic").empty());
    EXPECT_EQ(shape->pixelsPerUnit(), 100.0f);
    EXPECT_EQ(log.count(LogType::Warning), 2u);  // the refused size, the unknown name once
}

TEST_F(RenderSystemTest, ASteadySceneAllocatesNothingPerFrame) {
    camera("Main", 0, Color::black);
    auto shared = Material::create("Unlit/Color");
    for (int i = 0; i < 50; ++i)
        meshAt("M" + std::to_string(i), Vector3(i * 0.1f, 0, i * 0.1f), shared);
    auto* line = createObject("Line")->addComponent<LineRenderer>();
    line->setPositions({{-1, 0, 0}, {1, 0, 0}});
    createObject("Sprite")->addComponent<SpriteRenderer>()->setSprite(
        std::make_shared<Texture2D>(2, 2));
    runFrames(2);  // warm: scratch lists at their size
    allocations = 0;
    counting = true;
    for (int i = 0; i < 5; ++i) system_->render();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(system_->lastFrameStats().drawCalls, 52);
}

TEST_F(RenderSystemTest, AScreenshotWithTheNullBackendSaysSoAndWritesNothing) {
    const std::string path = Application::persistentDataPath() + "/shot.png";
    ConsoleCapture log;
    system_->requestScreenshot(path);
    runFrames(1);
    EXPECT_FALSE(system_->lastScreenshotWritten());
    EXPECT_FALSE(system_->screenshotPending());
    EXPECT_EQ(log.count(LogType::Warning), 1u);
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}

TEST(MaterialTest, PropertiesByNameOrIdAndCopies) {
    EXPECT_EQ(Shader::propertyToID("_Glow"), Shader::propertyToID("_Glow"));
    EXPECT_NE(Shader::propertyToID("_Glow"), Shader::propertyToID("_Shine"));
    EXPECT_EQ(Material::kColor, Shader::propertyToID("_Color"));

    auto m = Material::create("Unlit/Texture");
    EXPECT_EQ(m->color(), Color::white);  // never set: neutral values
    EXPECT_EQ(m->getFloat("_Glow"), 0.0f);
    EXPECT_EQ(m->mainTexture(), nullptr);
    m->setFloat("_Glow", 2.5f);
    EXPECT_EQ(m->getFloat(Shader::propertyToID("_Glow")), 2.5f);
    m->setColor(Shader::propertyToID("_Tint"), Color::red);
    EXPECT_EQ(m->getColor("_Tint"), Color::red);
    EXPECT_EQ(m->getFloat("_Tint"), 0.0f);  // another kind reads neutral
    EXPECT_EQ(m->renderQueue(), RenderQueue::Geometry);
    EXPECT_EQ(Material::create("Unlit/Transparent")->renderQueue(), RenderQueue::Transparent);

    Material copy(*m);
    copy.setFloat("_Glow", 1.0f);
    EXPECT_EQ(m->getFloat("_Glow"), 2.5f);
    EXPECT_NE(copy.id(), m->id());

    ConsoleCapture log;
    EXPECT_EQ(Shader::find("Standard"), nullptr);
    EXPECT_EQ(log.count(LogType::Warning), 1u);
    EXPECT_EQ(Material(nullptr).shader()->name(), "Unlit/Color");
}

TEST(MaterialTest, TintIsWhiteAndTextureScaleOneUntilSet) {
    auto m = Material::create("Unlit/Transparent");
    EXPECT_EQ(m->getColor("_TintColor"), Color::white);
    EXPECT_EQ(m->getColor("_SomeOtherColour"), Color::clear);
    EXPECT_EQ(m->mainTextureScale(), Vector2(1, 1));
    m->setMainTextureScale(Vector2(3.5f, 1));
    // Setting the picture afterwards keeps the scale, and a copy has both.
    m->setMainTexture(std::make_shared<Texture2D>(2, 2));
    EXPECT_EQ(m->mainTextureScale(), Vector2(3.5f, 1));
    EXPECT_EQ(Material(*m).getTextureScale("_MainTex"), Vector2(3.5f, 1));
    // A property that was a colour becomes a texture with the neutral scale.
    m->setColor("_Detail", Color::red);
    m->setTexture("_Detail", nullptr);
    EXPECT_EQ(m->getTextureScale("_Detail"), Vector2(1, 1));
    EXPECT_EQ(Texture2D(1, 1).wrapMode(), TextureWrapMode::Clamp);
}

TEST(MaterialTest, TheLitShaderAndItsPropertiesUnsetReadWhatItDrawsWith) {
    const Shader* lit = Shader::find("Lit/Diffuse");
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->lit());
    EXPECT_FALSE(lit->blends());
    EXPECT_FALSE(Shader::find("Unlit/Texture")->lit());
    auto m = Material::create("Lit/Diffuse");
    EXPECT_EQ(m->renderQueue(), RenderQueue::Geometry);
    EXPECT_EQ(m->getColor("_ColourFill"), Color::white);
    EXPECT_EQ(m->getColor("_LightColor"), Color::white);
    EXPECT_EQ(m->getColor("_AmbientColor"), Material::kDefaultAmbientColor);
    EXPECT_EQ(m->getVector("_LightDirection").xyz(), Material::kDefaultLightDirection);
    EXPECT_NEAR(Material::kDefaultLightDirection.magnitude(), 1.0f, 1e-6f);
    EXPECT_LT(Material::kDefaultLightDirection.y, 0.0f);  // from above
    m->setColor("_ColourFill", Color(0.5f, 0, 0, 1));
    m->setVector("_LightDirection", Vector4(1, 0, 0, 0));
    EXPECT_EQ(m->getColor(Material::kColourFill), Color(0.5f, 0, 0, 1));
    EXPECT_EQ(m->getVector(Material::kLightDirection), Vector4(1, 0, 0, 0));
}

// Texture coordinates run along the strip by length (u) and across it (v); the width
// multiplier scales both widths and the bounds.
TEST_F(RenderSystemTest, ALinesTextureCoordinatesFollowItsLength) {
    Camera* main = camera("Main", 0, Color::black);
    auto* line = createObject("Line")->addComponent<LineRenderer>();
    line->setPositions({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
    line->startWidth = line->endWidth = 0.1f;
    line->widthMultiplier = 2.0f;
    std::vector<DynamicVertex> vertices;
    std::vector<std::uint32_t> indices;
    const Image2D* texture = nullptr;
    line->buildGeometry(*main, vertices, indices, texture);
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(indices.size(), 12u);
    EXPECT_EQ(texture, nullptr);  // the material's own texture
    const float u[3] = {0.0f, 1.0f / 3.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        const DynamicVertex& a = vertices[static_cast<std::size_t>(2 * i)];
        const DynamicVertex& b = vertices[static_cast<std::size_t>(2 * i + 1)];
        EXPECT_NEAR(a.uv.x, u[i], 1e-5f);
        EXPECT_NEAR(b.uv.x, u[i], 1e-5f);
        EXPECT_EQ(a.uv.y, 0.0f);
        EXPECT_EQ(b.uv.y, 1.0f);
        EXPECT_NEAR((a.position - b.position).magnitude(), 0.2f, 1e-5f);
    }
    EXPECT_NEAR(line->bounds().extents.y, 0.1f, 1e-5f);
}

// A least width in pixels widens a line that would be thinner on screen, by the camera's
// pixel size at each point's depth, and leaves a wider one as it is.
TEST_F(RenderSystemTest, ALinesLeastPixelWidthHoldsAtEveryDepth) {
    Screen::setSize(200, 100);
    Camera* ortho = camera("Ortho", 0, Color::black);
    ortho->setOrthographicSize(5);  // 10 units over 100 pixels: 0.1 a pixel
    GameObject* eye = createObject("Eye");
    auto* perspective = eye->addComponent<Camera>();
    perspective->setFieldOfView(90.0f);  // at depth d, 2 d units over 100 pixels
    auto* line = createObject("Line")->addComponent<LineRenderer>();
    line->setPositions({{0, 0, 10}, {0, 1, 40}});
    line->startWidth = line->endWidth = 0.01f;
    line->minPixelWidth = 2.0f;
    const auto widths = [&](const Camera& camera) {
        std::vector<DynamicVertex> vertices;
        std::vector<std::uint32_t> indices;
        const Image2D* texture = nullptr;
        line->buildGeometry(camera, vertices, indices, texture);
        std::vector<float> out;
        for (std::size_t i = 0; i + 1 < vertices.size(); i += 2)
            out.push_back((vertices[i].position - vertices[i + 1].position).magnitude());
        return out;
    };
    const struct {
        const Camera* camera;
        float nearWidth, farWidth;
    } cases[] = {{ortho, 0.2f, 0.2f}, {perspective, 0.4f, 1.6f}};
    for (const auto& c : cases) {
        const std::vector<float> w = widths(*c.camera);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_NEAR(w[0], c.nearWidth, 1e-3f);
        EXPECT_NEAR(w[1], c.farWidth, 1e-3f);
    }
    line->startWidth = line->endWidth = 3.0f;  // wider than two pixels anywhere
    for (float w : widths(*perspective)) EXPECT_NEAR(w, 3.0f, 1e-3f);
    line->minPixelWidth = 0.0f;
    line->startWidth = line->endWidth = 0.01f;
    for (float w : widths(*perspective)) EXPECT_NEAR(w, 0.01f, 1e-4f);
}

TEST_F(RenderSystemTest, ARenderersOwnMaterialLeavesTheSharedOneAlone) {
    auto shared = Material::create("Unlit/Color");
    auto* a = meshAt("A", Vector3(), shared);
    auto* b = meshAt("B", Vector3(), shared);
    a->material()->setColor(Color::red);
    EXPECT_EQ(shared->color(), Color::white);
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_NE(a->sharedMaterial(), shared);
    Material* own = a->material();
    EXPECT_EQ(a->material(), own);  // one copy, made once
    b->sharedMaterial()->setColor(Color::green);
    EXPECT_EQ(a->material()->color(), Color::red);
}

// Counts the visibility messages its object receives; may deactivate the object when it
// goes out of sight (as a pooled object returns itself).
class VisibilityWatcher : public Behaviour {
    ENGINE_COMPONENT(Test, VisibilityWatcher)
    ENGINE_MESSAGES(Behaviour, ENGINE_MESSAGE_NAMED("OnBecameVisible", becameVisible),
                    ENGINE_MESSAGE_NAMED("OnBecameInvisible", becameInvisible))

  public:
    int visible = 0;
    int invisible = 0;
    bool deactivateWhenUnseen = false;
    // Whether the renderer already said so when the message came.
    bool rendererAgreed = true;

  private:
    void becameVisible() {
        ++visible;
        rendererAgreed = rendererAgreed && getComponent<Renderer>()->isVisible();
    }
    void becameInvisible() {
        ++invisible;
        rendererAgreed = rendererAgreed && !getComponent<Renderer>()->isVisible();
        if (deactivateWhenUnseen) gameObject()->setActive(false);
    }
};

// Headless: the null backend walks the cameras as a window would.
class VisibilityTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::setSize(200, 100);
        system_ = std::make_unique<RenderSystem>(std::make_unique<NullRenderBackend>());
        GameObject* o = createObject("Camera");
        o->transform()->setPosition(Vector3(0, 0, -10));
        camera_ = o->addComponent<Camera>();
        camera_->setOrthographic(true);
        camera_->setOrthographicSize(5);  // x from -10 to 10, y from -5 to 5
    }
    void TearDown() override {
        system_.reset();
        EngineFixture::TearDown();
    }
    VisibilityWatcher* watched(const Vector3& position) {
        GameObject* o = createObject("Watched");
        o->transform()->setPosition(position);
        auto* r = o->addComponent<MeshRenderer>();
        r->setMesh(quad());
        return o->addComponent<VisibilityWatcher>();
    }
    std::unique_ptr<RenderSystem> system_;
    Camera* camera_ = nullptr;
};

TEST_F(VisibilityTest, MessagesComeWhenTheCamerasAnswerChanges) {
    VisibilityWatcher* w = watched(Vector3(0, 0, 0));
    Renderer* r = w->getComponent<Renderer>();
    VisibilityWatcher* offscreen = watched(Vector3(30, 0, 0));
    runFrames(1);
    EXPECT_EQ(w->visible, 1);
    EXPECT_TRUE(r->isVisible());
    runFrames(3);
    EXPECT_EQ(w->visible, 1);  // once per change, not per frame
    EXPECT_EQ(w->invisible, 0);
    EXPECT_EQ(offscreen->visible + offscreen->invisible, 0);  // never seen: nothing to say

    // Each way out of a camera's answer and back: out of its view, out of its culling
    // mask, the renderer disabled.
    const std::function<void(bool)> ways[] = {
        [&](bool out) { w->transform()->setPosition(Vector3(out ? 11 : 0, 0, 0)); },
        [&](bool out) {
            w->gameObject()->setLayer(out ? 9 : 0);
            camera_->setCullingMask(~(1 << 9));
        },
        [&](bool out) { r->setEnabled(!out); },
    };
    int expected = 1;
    for (const auto& way : ways) {
        way(true);
        runFrames(1);
        EXPECT_EQ(w->invisible, expected);
        EXPECT_FALSE(r->isVisible());
        way(false);
        runFrames(2);
        EXPECT_EQ(w->visible, ++expected);
    }
    EXPECT_TRUE(w->rendererAgreed);
}

// Seen by any camera is visible: a second camera that still sees it keeps it so; the
// message comes when the last one loses it.
TEST_F(VisibilityTest, ARendererIsVisibleWhileAnyCameraSeesIt) {
    GameObject* o = createObject("Second");
    o->transform()->setPosition(Vector3(100, 0, -10));
    auto* second = o->addComponent<Camera>();
    second->setOrthographic(true);
    second->setTargetTexture(std::make_shared<RenderTexture>(20, 20));
    VisibilityWatcher* w = watched(Vector3(0, 0, 0));
    runFrames(1);
    w->transform()->setPosition(Vector3(100, 0, 0));  // from the first camera to the second
    runFrames(1);
    EXPECT_EQ(w->visible, 1);
    EXPECT_EQ(w->invisible, 0);
    second->setEnabled(false);
    runFrames(1);
    EXPECT_EQ(w->invisible, 1);
}

// A receiver that deactivates its object when unseen (a pool taking it back) hears of
// it again when it comes back into view; a deactivated object is told nothing, and a
// destroyed renderer leaves the system's lists.
TEST_F(VisibilityTest, DeactivatedAndDestroyedRenderersLeaveQuietly) {
    VisibilityWatcher* w = watched(Vector3(0, 0, 0));
    w->deactivateWhenUnseen = true;
    VisibilityWatcher* quiet = watched(Vector3(1, 0, 0));
    VisibilityWatcher* doomed = watched(Vector3(2, 0, 0));
    runFrames(1);
    w->transform()->setPosition(Vector3(0, 20, 0));
    runFrames(1);
    EXPECT_EQ(w->invisible, 1);
    EXPECT_FALSE(w->gameObject()->activeSelf());
    w->transform()->setPosition(Vector3(0, 0, 0));
    w->gameObject()->setActive(true);
    runFrames(1);
    EXPECT_EQ(w->visible, 2);

    quiet->gameObject()->setActive(false);
    runFrames(1);
    EXPECT_EQ(quiet->invisible, 0);  // inactive objects receive nothing
    EXPECT_FALSE(quiet->getComponent<Renderer>()->isVisible());
    quiet->gameObject()->setActive(true);
    runFrames(1);
    EXPECT_EQ(quiet->visible, 2);

    EXPECT_EQ(Renderer::visibleRenderers().size(), 3u);
    destroy(doomed->gameObject());
    runFrames(2);
    EXPECT_EQ(Renderer::visibleRenderers().size(), 2u);
}

TEST(MeshTest, RefusesTrianglesThatDoNotFit) {
    EngineHarness harness;
    Mesh mesh;
    mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ConsoleCapture log;
    EXPECT_FALSE(mesh.setTriangles({0, 1, 3}, 0));  // beyond the vertices
    EXPECT_FALSE(mesh.setTriangles({0, 1}, 0));     // not whole triangles
    EXPECT_FALSE(mesh.setTriangles({0, 1, 2}, 1));  // no such sub-mesh
    EXPECT_EQ(log.count(LogType::Warning), 3u);
    EXPECT_TRUE(mesh.triangles().empty());
    const auto before = mesh.revision();
    EXPECT_TRUE(mesh.setTriangles({0, 1, 2}, 0));
    EXPECT_GT(mesh.revision(), before);
    EXPECT_EQ(mesh.boundsCenter(), Vector3(0.5f, 0.5f, 0));
    EXPECT_EQ(mesh.boundsExtents(), Vector3(0.5f, 0.5f, 0));
}

}  // namespace
}  // namespace engine
