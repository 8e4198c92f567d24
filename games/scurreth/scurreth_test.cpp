// The falling-boulder prototype booted straight into its scene (single-game mode) with a
// render system on the null backend, so that what leaves the camera's view hears of it as
// in a window. Releases and Space go through the input queue that the window fills.

#include "games/scurreth/scurreth.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/scurreth/scurreth_boulder.h"
#include "games/scurreth/scurreth_control.h"
#include "games/scurreth/scurreth_factory.h"
#include "games/scurreth/scurreth_player_controller.h"
#include "testing/shell/single_game_fixture.h"

namespace Scurreth {
namespace {

using engine::Vector2;
using engine::Vector3;

class ScurrethTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        renderer =
            std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderBackend>());
        ASSERT_NO_FATAL_FAILURE(bootInto(module(), std::string(kScene), "StartPanel"));
        factory = engine::findObjectOfType<ScurrethFactory>();
        player = engine::findObjectOfType<ScurrethPlayerController>();
        ASSERT_NE(factory, nullptr);
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        renderer.reset();
        SingleGameFixture::TearDown();
    }
    int activeBoulders() const {
        int n = 0;
        for (const auto& b : factory->boulders) n += b && b->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    void release(Vector2 at = {270.0f, 400.0f}) { clickAt(at); }

    std::unique_ptr<engine::RenderSystem> renderer;
    ScurrethFactory* factory = nullptr;
    ScurrethPlayerController* player = nullptr;
};

TEST_F(ScurrethTest, TheSceneStartsWithAFullPoolAndTheCharacterWaitingAtItsSpawnPoint) {
    EXPECT_EQ(MenuController::mainGroup(), "StartPanel");
    EXPECT_EQ(factory->boulders.size(), 20u);
    for (const auto& b : factory->boulders) ASSERT_NE(b.get(), nullptr);
    EXPECT_FALSE(player->started);
    EXPECT_EQ(player->playerRigidBody->bodyType(), engine::RigidbodyType2D::Static);
    EXPECT_EQ(player->transform()->localPosition(), player->spawnPoint->localPosition());
    // Boulders are on their way already, at a little under four a second.
    EXPECT_GT(activeBoulders(), 0);
    EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

// A boulder that rolls off the ground and out of view goes back to the pool, and so does
// the character when it falls out of view: both through the render system's visibility.
TEST_F(ScurrethTest, WhatLeavesTheViewReturnsBoulderToThePoolAndCharacterToItsSpawn) {
    ScurrethBoulder* first = nullptr;
    for (const auto& b : factory->boulders)
        if (b->gameObject()->activeSelf()) first = b.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(runUntil([&] { return !first->gameObject()->activeSelf(); }, 60 * 20))
        << "the boulder left the view";
    EXPECT_EQ(first->transform()->localPosition(), Vector3());

    // Dropped in beside the ground's end, the character falls out of view and waits again.
    release();
    ASSERT_TRUE(player->started);
    player->playerRigidBody->setVelocity(Vector2(-6.0f, 0.0f));
    ASSERT_TRUE(runUntil([&] { return !player->started; }, 60 * 10)) << "reset out of view";
    EXPECT_EQ(player->transform()->localPosition(), player->spawnPoint->localPosition());
    EXPECT_EQ(player->playerRigidBody->bodyType(), engine::RigidbodyType2D::Static);
    EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

// Two minutes of game time of seeded play: releases and Space at random moments. The pool
// never grows, boulders keep coming back from off screen to be spawned again, and the
// character falls, jumps after touches and is put back when it leaves the view.
TEST_F(ScurrethTest, SeededPlayRecyclesTheBouldersAndLogsNoError) {
    std::mt19937 random(9001u);
    int spawns = 0;
    int resets = 0;
    int jumps = 0;
    std::vector<bool> wasActive;
    for (const auto& b : factory->boulders) wasActive.push_back(b->gameObject()->activeSelf());
    bool wasStarted = player->started;
    const auto start = engine::Time::frameCount();
    while (engine::Time::frameCount() - start < 2 * 60 * 60) {
        const bool couldJump = player->started && player->canJump;
        const unsigned roll = random() % 100;
        if (roll < 4) {
            release(Vector2(static_cast<float>(20 + random() % 500),
                            static_cast<float>(100 + random() % 700)));
        } else if (roll < 7) {
            key(engine::KeyCode::Space);
        } else {
            runFrames(1);
        }
        if (roll < 7 && couldJump && !player->canJump) ++jumps;
        ASSERT_EQ(factory->boulders.size(), 20u);
        for (std::size_t i = 0; i < factory->boulders.size(); ++i) {
            const bool now = factory->boulders[i]->gameObject()->activeSelf();
            if (now && !wasActive[i]) ++spawns;
            wasActive[i] = now;
        }
        if (wasStarted && !player->started) ++resets;
        wasStarted = player->started;
    }
    EXPECT_GT(spawns, 60) << "pooled boulders come back and are spawned again";
    EXPECT_GT(jumps, 5);
    EXPECT_GE(resets, 1);
    const std::vector<std::string> errors = errorLines();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace Scurreth
