// The grid-clearing prototype booted straight into its scene (single-game mode): taps and
// drags go through the input queue that the window fills, and the test keeps its own
// count of the blocks a click lands on.

#include "games/teskarn/teskarn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/vector2.h"
#include "engine/render/camera.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/teskarn/playfield.h"
#include "games/teskarn/teskarn_control.h"
#include "games/teskarn/teskarn_input_handler.h"
#include "testing/shell/single_game_fixture.h"

namespace Teskarn {
namespace {

using engine::Vector2;
using engine::Vector3;

class TeskarnTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(bootInto(module(), std::string(kScene), "TeskarnPanel"));
        field = engine::findObjectOfType<Playfield>();
        camera = engine::Camera::main();
        ASSERT_NE(field, nullptr);
        ASSERT_NE(camera, nullptr);
    }

    std::vector<engine::GameObject*> blocks() const {
        std::vector<engine::GameObject*> out;
        for (BoardTile* tile : engine::findObjectsOfType<BoardTile>())
            out.push_back(tile->gameObject());
        return out;
    }
    // The block whose square (one tile size across) holds the world point, if any.
    engine::GameObject* blockAt(Vector2 world) const {
        const float half = field->tileSize / 2.0f;
        for (engine::GameObject* b : blocks()) {
            const Vector3 c = b->transform()->position();
            if (std::abs(world.x - c.x) < half && std::abs(world.y - c.y) < half) return b;
        }
        return nullptr;
    }
    Vector2 screenOf(Vector2 world) const {
        const Vector3 s = camera->worldToScreenPoint(Vector3(world.x, world.y, 0.0f));
        return Vector2(s.x, s.y);
    }
    // The world point of the board's cell (x, y) plus an offset, where the board is now.
    Vector2 cell(int x, int y, Vector2 offset = {}) const {
        const Vector3 p = field->transform()->position() + field->positionForLocation(x, y);
        return Vector2(p.x + offset.x, p.y + offset.y);
    }
    void tapWorld(Vector2 world) {
        clickAt(screenOf(world));
        runFrames(1);  // removals take effect at the end of a frame
    }

    Playfield* field = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(TeskarnTest, StartBuildsFortyNineBlocksCentredOnThePlayfieldAndTurnsInputOn) {
    EXPECT_TRUE(MenuController::panelIsShowing("TeskarnPanel"));
    EXPECT_EQ(MenuController::mainGroup(), "TeskarnPanel");
    auto* control = engine::findObjectOfType<TeskarnControl>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->thePlayfield.get(), field);
    EXPECT_EQ(blocks().size(), 49u);
    EXPECT_EQ(field->floorMap.size(), 49u);
    auto* input = TeskarnInputHandler::instance();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->doLookForInput);
    EXPECT_EQ(input->dragTarget.get(), field);
    // Every cell holds one block, its parent the playfield, the outer ones at +-3.075.
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 7; ++y) {
            engine::GameObject* b = blockAt(cell(x, y));
            ASSERT_NE(b, nullptr) << x << "," << y;
            EXPECT_EQ(b->transform()->parent(), field->transform());
        }
    }
    EXPECT_NEAR(field->positionForLocation(6, 0).x, 3.075f, 1e-5f);
    EXPECT_NEAR(field->positionForLocation(0, 6).y, 3.075f, 1e-5f);
    EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

// A tap removes the block under the point and nothing else: not the block below a gap,
// an emptied cell or a point above or beside the board.
TEST_F(TeskarnTest, ATapRemovesOnlyTheBlockUnderThePoint) {
    struct Case {
        const char* what;
        int x, y;
        Vector2 offset;
        bool removes;
    };
    const Case cases[] = {
        {"the middle of a block", 3, 3, {0.0f, 0.0f}, true},
        {"near a block's corner", 1, 5, {0.45f, -0.45f}, true},
        {"the gap above a block", 2, 2, {0.0f, 0.5125f}, false},
        {"the gap beside a block", 4, 1, {0.5125f, 0.0f}, false},
        {"the emptied cell", 3, 3, {0.0f, 0.2f}, false},
        {"above the top row", 5, 6, {0.0f, 1.5f}, false},
        {"beside the board", 0, 2, {-2.0f, 0.0f}, false},
    };
    std::size_t left = blocks().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tapWorld(cell(c.x, c.y, c.offset));
        if (c.removes) --left;
        EXPECT_EQ(blocks().size(), left);
        EXPECT_EQ(blockAt(cell(c.x, c.y)) == nullptr,
                  c.removes || std::string(c.what) == "the emptied cell");
    }
    // The removed blocks are gone for good; their records stay.
    EXPECT_NE(field->tileAtPosition(3, 3), nullptr);
    EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

TEST_F(TeskarnTest, ADragPansTheBoardAndRemovesNothingAndATapAfterItHitsTheMovedBlock) {
    const Vector2 from = cell(2, 4);
    const Vector3 before = field->transform()->position();
    // A drag that starts on a block: 1.3 units right and 0.7 down in eight moves. The drag
    // begins at the first move (past the event system's threshold), and the board follows
    // the pointer from there: seven eighths of the way.
    const Vector2 by(1.3f, -0.7f);
    dragFrom(screenOf(from), screenOf(from + by), 8);
    runFrames(1);
    const Vector3 moved = field->transform()->position() - before;
    EXPECT_NEAR(moved.x, by.x * 7.0f / 8.0f, 1e-3f);
    EXPECT_NEAR(moved.y, by.y * 7.0f / 8.0f, 1e-3f);
    EXPECT_EQ(blocks().size(), 49u) << "the drag removed nothing";
    EXPECT_FALSE(TeskarnInputHandler::instance()->didDrag) << "the release's click cleared it";

    // The same block, where it stands now, goes with a plain tap; where it stood is empty.
    engine::GameObject* target = blockAt(cell(2, 4));
    ASSERT_NE(target, nullptr);
    tapWorld(cell(2, 4));
    EXPECT_EQ(blocks().size(), 48u);
    EXPECT_EQ(blockAt(cell(2, 4)), nullptr);
}

// Seeded play through the input queue for two minutes of game time: taps near random
// blocks (some land in the gaps), taps anywhere, and drags that keep the board on screen.
// The blocks left equal 49 minus the taps the test saw land on a block.
TEST_F(TeskarnTest, SeededPlayLeavesFortyNineBlocksMinusTheTestsHits) {
    std::mt19937 random(4117u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int hits = 0;
    int taps = 0;
    int drags = 0;
    const auto start = engine::Time::frameCount();
    while (engine::Time::frameCount() - start < 2 * 60 * 60) {
        const float roll = unit(random);
        if (roll < 0.15f) {
            // A drag back towards the middle, so that the board stays in view.
            const Vector3 p = field->transform()->position();
            const Vector2 from =
                cell(static_cast<int>(random() % 7), static_cast<int>(random() % 7));
            Vector2 by(-p.x * 0.5f + (unit(random) - 0.5f) * 2.0f,
                       -p.y * 0.5f + (unit(random) - 0.5f) * 2.0f);
            // Long enough to pass the drag threshold: a shorter one would be a tap.
            if (by.magnitude() < 0.5f) by = Vector2(0.5f, by.y);
            const std::size_t was = blocks().size();
            dragFrom(screenOf(from), screenOf(from + by), 3 + static_cast<int>(random() % 8));
            runFrames(1);
            ++drags;
            ASSERT_EQ(blocks().size(), was) << "drag " << drags << " by " << by.x << "," << by.y;
        } else {
            Vector2 world;
            const std::vector<engine::GameObject*> left = blocks();
            if (roll < 0.45f && !left.empty()) {
                const Vector3 c = left[random() % left.size()]->transform()->position();
                world =
                    Vector2(c.x + (unit(random) - 0.5f) * 1.2f, c.y + (unit(random) - 0.5f) * 1.2f);
            } else {
                world = Vector2((unit(random) - 0.5f) * 9.0f, (unit(random) - 0.5f) * 11.0f);
            }
            // Points within a hair of a block's edge are left out: either answer would do
            // (Box2D's polygons carry a skin of 0.01 units).
            bool onEdge = false;
            for (engine::GameObject* b : left) {
                const Vector3 c = b->transform()->position();
                const float dx = std::abs(std::abs(world.x - c.x) - 0.5f);
                const float dy = std::abs(std::abs(world.y - c.y) - 0.5f);
                onEdge = onEdge || dx < 0.015f || dy < 0.015f;
            }
            if (onEdge) continue;
            // Screen points inside the window, below the shared pause button.
            const Vector2 s = screenOf(world);
            if (s.x < 1.0f || s.y < 1.0f || s.x > kScreenWidth - 1.0f ||
                s.y > kScreenHeight - 120.0f)
                continue;
            const bool expectHit = blockAt(world) != nullptr;
            const std::size_t was = left.size();

            if (expectHit) ++hits;
            tapWorld(world);
            ++taps;
            ASSERT_EQ(blocks().size(), was - (expectHit ? 1 : 0))
                << "tap " << taps << " at " << world.x << "," << world.y;
        }
        runFrames(static_cast<int>(random() % 20));
    }
    EXPECT_GT(taps, 100);
    EXPECT_GT(drags, 10);
    EXPECT_GT(hits, 20);
    EXPECT_EQ(static_cast<int>(blocks().size()), 49 - hits);
    EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

}  // namespace
}  // namespace Teskarn
