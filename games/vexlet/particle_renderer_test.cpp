// The spline puzzle's pooled particle view, as the scene builds it: the texture each
// style makes, the camera's size, and the pool protocol.

#include "games/vexlet/particle_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "framework/presentation/pool/behaviour_object_pool.h"
#include "games/vexlet/vexlet_test_support.h"

namespace Vexlet {
namespace {

using Style = ParticleRenderer::RendererStyle;

class ParticleViewTest : public VexletBootFixture<> {
  protected:
    void SetUp() override {
        VexletBootFixture<>::SetUp();
        if (HasFatalFailure()) return;
        for (ParticleRenderer* r : engine::findObjectsOfType<ParticleRenderer>(true)) view = r;
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->particleCamera.get(), nullptr);
        ASSERT_NE(view->particleDisplay.get(), nullptr);
        cameraSize = view->particleCamera->orthographicSize();
    }
    ParticleRenderer* view = nullptr;
    float cameraSize = 0.0f;
};

TEST_F(ParticleViewTest, EachStyleMakesItsTextureAndTheCameraSizeIsPutBackEachTime) {
    struct Case {
        Style style;
        int width, height;
        float sizeShare;  // of the camera's first size
    };
    const int w = view->tex_width;
    for (const Case& c : std::vector<Case>{{Style::small, w / 3, w / 3, 1.0f / 3.0f},
                                           {Style::wide, 2 * w, w, 1.0f},
                                           {Style::small, w / 3, w / 3, 1.0f / 3.0f},
                                           {Style::tall, w, 2 * w, 1.0f},
                                           {Style::medium, w, w, 1.0f},
                                           {static_cast<Style>(9), w, w, 1.0f}}) {
        view->initParticleRenderer(c.style);
        const auto& texture = view->particleTexture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), c.width) << static_cast<int>(c.style);
        EXPECT_EQ(texture->height(), c.height) << static_cast<int>(c.style);
        EXPECT_EQ(texture->depth(), 16);
        EXPECT_EQ(view->particleCamera->targetTexture(), texture);
        EXPECT_EQ(view->particleDisplay->texture(), texture);
        EXPECT_FLOAT_EQ(view->particleCamera->orthographicSize(), cameraSize * c.sizeShare);
        EXPECT_FLOAT_EQ(view->originalOrthographicSize, cameraSize);
    }
    // Full screen makes none and keeps the texture the view holds.
    const auto held = view->particleTexture;
    view->initParticleRenderer(Style::fullscreen);
    EXPECT_EQ(view->particleTexture, held);
    EXPECT_EQ(view->type, Style::fullscreen);
}

TEST_F(ParticleViewTest, FullScreenWithoutATextureLeavesTheCameraAndDisplayWithoutOne) {
    view->initParticleRenderer(Style::fullscreen);
    EXPECT_EQ(view->particleTexture, nullptr);
    EXPECT_EQ(view->particleCamera->targetTexture(), nullptr);
    EXPECT_EQ(view->particleDisplay->texture(), nullptr);
}

TEST_F(ParticleViewTest, ThePoolSwitchesTheCameraFreesTheTextureAndDetachesTheView) {
    auto pool = std::make_shared<BehaviourObjectPool>();
    engine::GameObject* holder = scenes().activeScene()->createObject("Effects");
    engine::GameObject* object = view->gameObject();
    const std::string key = view->poolKey();
    // An effect takes the view and moves its display into its own interface.
    pool->returnObject(object);
    engine::GameObject* taken = pool->nextObjectThatMatches(object);
    ASSERT_EQ(taken, object);
    EXPECT_TRUE(view->particleCamera->enabled());
    EXPECT_EQ(object->transform()->parent(), nullptr);
    object->transform()->setParent(holder->transform());
    view->initParticleRenderer(Style::medium);
    const std::shared_ptr<engine::RenderTexture> texture = view->particleTexture;
    view->particleDisplay->transform()->setParent(holder->transform());

    // Back in the pool: the display is the view's again, the camera off, the texture gone.
    pool->returnObject(object);
    EXPECT_EQ(pool->getPoolQueueWithKey(key).size(), 1u);
    EXPECT_EQ(view->particleDisplay->transform()->parent(), view->transform());
    EXPECT_FALSE(view->particleCamera->enabled());
    EXPECT_EQ(view->particleTexture, nullptr);
    EXPECT_FALSE(texture->isCreated());
    EXPECT_EQ(view->particleCamera->targetTexture(), nullptr);
    EXPECT_EQ(view->particleDisplay->texture(), nullptr);

    // A view that holds a texture while it waits (one given as scene data, which the full
    // screen style uses) has that texture's old contents discarded when handed out.
    view->particleTexture = std::make_shared<engine::RenderTexture>(4, 4);
    const std::uint64_t before = view->particleTexture->revision();
    ASSERT_EQ(pool->nextObjectThatMatches(object), object);
    EXPECT_GT(view->particleTexture->revision(), before);
    EXPECT_TRUE(view->particleCamera->enabled());
}

TEST_F(ParticleViewTest, AViewWithoutADisplayIsNotKeptByThePool) {
    auto pool = std::make_shared<BehaviourObjectPool>();
    view->particleCamera->setEnabled(true);
    view->particleDisplay = nullptr;
    pool->returnObject(view->gameObject());
    // Refused as it was: not queued, its camera untouched; the pool destroys it.
    EXPECT_TRUE(pool->getPoolQueueWithKey(view->poolKey()).empty());
    EXPECT_TRUE(view->particleCamera->enabled());
    runFrames(1);
    EXPECT_TRUE(engine::findObjectsOfType<ParticleRenderer>(true).empty());
}

}  // namespace
}  // namespace Vexlet
