// The tile game played end to end: the application's scenes boot straight into the game
// (single-game mode), and a seeded player drives it through the input queue that the
// window fills — hovering tiles and dragging them onto neighbours, now and then onto a
// tile that is no neighbour — for ten minutes of game time at the fixture's fixed step.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "games/quaddle/quaddle_test_support.h"
#include "games/quaddle/tile_pointer_receiver.h"

namespace Quaddle {
namespace {

using engine::InputEvent;
using engine::Vector2;

class QuaddlePlayTest : public QuaddleBootFixture<> {
  protected:
    std::vector<std::pair<int, int>> highlighted() const {
        std::vector<std::pair<int, int>> cells;
        for (int x = 0; x < board->xSize; ++x) {
            for (int y = 0; y < board->ySize; ++y) {
                if (board->tileAt(x, y)->highlight->activeSelf()) cells.emplace_back(x, y);
            }
        }
        return cells;
    }
    std::vector<std::pair<int, int>> groupCells(int x, int y) const {
        std::vector<std::pair<int, int>> cells;
        for (const auto& t : board->tileAt(x, y)->group->tiles) cells.emplace_back(t->x, t->y);
        std::sort(cells.begin(), cells.end());
        return cells;
    }
};

TEST_F(QuaddlePlayTest, TenMinutesOfSeededDragsKeepTheGroupsAndTheTilesInPlace) {
    std::mt19937 player(23);
    const std::int64_t end = engine::Time::frameCount() + 60 * 600;
    int flips = 0, refusals = 0, misses = 0;
    ASSERT_NO_FATAL_FAILURE(expectConsistentBoard(*board));
    for (int x = 0; x < board->xSize; ++x) {
        for (int y = 0; y < board->ySize; ++y) {
            const Vector2 p = screenPoint(x, y);
            ASSERT_TRUE(p.x > 0 && p.y > 0 && p.x < 540 && p.y < 960) << "every tile on screen";
        }
    }
    while (engine::Time::frameCount() < end) {
        const int x = static_cast<int>(player() % static_cast<unsigned>(board->xSize));
        const int y = static_cast<int>(player() % static_cast<unsigned>(board->ySize));
        // Mostly a neighbour in the row or column; now and then a diagonal or a tile two away.
        static const int steps[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {2, 0}};
        const unsigned pick = player() % 20;
        const int* step = steps[pick < 18 ? pick % 4 : 4 + pick % 2];
        const int tx = x + step[0], ty = y + step[1];
        if (board->tileAt(tx, ty) == nullptr) continue;
        const bool neighbour = pick < 18;

        // Pointing at the tile lights its group (the pointer comes from off the board: the
        // highlight follows the tile entered, and a flip under a resting pointer keeps it).
        const Vector2 from = screenPoint(x, y), to = screenPoint(tx, ty);
        send(InputEvent::mouseMove(Vector2(5, 5)));
        send(InputEvent::mouseMove(from));
        ASSERT_EQ(highlighted(), groupCells(x, y)) << x << ", " << y;
        const Layout before = layoutOf(*board);
        const std::size_t linesBefore = log->lines().size();
        send(InputEvent::mouseDown(from));
        const int moves = 6 + static_cast<int>(player() % 10);
        for (int i = 1; i <= moves; ++i)
            send(InputEvent::mouseMove(Vector2::lerp(from, to, static_cast<float>(i) / moves)));
        send(InputEvent::mouseUp(to));
        bool refused = false;
        for (std::size_t i = linesBefore; i < log->lines().size(); ++i)
            refused = refused ||
                      log->lines()[i].text.find("Can't flip. Out of bounds") != std::string::npos;

        if (board->flipping) {
            ASSERT_TRUE(neighbour);
            ASSERT_TRUE(runUntil([this] { return !board->flipping; }, 120));
            ++flips;
            ASSERT_NO_FATAL_FAILURE(expectConsistentBoard(*board));
            ASSERT_NO_FATAL_FAILURE(expectTilesOnTheirCells(*board));
        } else {
            // A refused flip, or a drag onto no neighbour, leaves the board as it was.
            ASSERT_EQ(layoutOf(*board), before);
            ASSERT_TRUE(refused || !neighbour) << x << ", " << y << " to " << tx << ", " << ty;
            ++(refused ? refusals : misses);
        }
        ASSERT_EQ(TilePointerReceiver::draggedTile(), nullptr);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(flips, 100);
    EXPECT_GT(refusals, 10);
    EXPECT_GT(misses, 10);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Quaddle
