// The tile game drawn by OpenGL in a real window (CTest runs these under xvfb-run): the
// board in its colours with the group under the pointer highlighted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/png.h"
#include "games/quaddle/quaddle_test_support.h"
#include "testing/window_fixture.h"

namespace Quaddle {
namespace {

class QuaddleWindowTest : public testsupport::WindowFixture<QuaddleBootFixture<>> {
  protected:
    void SetUp() override {
        testsupport::WindowFixture<QuaddleBootFixture<>>::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) runFrames(5);  // laid out at the window's size
    }
    static bool near(engine::Color32 a, engine::Color32 b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    static void keep(const char* name, const std::vector<std::uint8_t>& rgba) {
        if (const char* folder = std::getenv("QUADDLE_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(folder) + name, kWidth, kHeight, rgba);
    }
};

TEST_F(QuaddleWindowTest, TheBoardShowsItsColoursAndTheGroupUnderThePointerLightsUp) {
    // The largest group: the pointer rests on its first tile.
    const Fliptile* pointed = board->tileAt(0, 0);
    for (const auto& tile : board->grid) {
        if (tile->group->size() > pointed->group->size()) pointed = tile.get();
    }
    ASSERT_GE(pointed->group->size(), 2u);
    engine::Input::queueEvent(engine::InputEvent::mouseMove(screenPoint(pointed->x, pointed->y)));
    const std::vector<std::uint8_t> shot = framePicture(3);
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_board.png", shot);

    EXPECT_TRUE(near(pixelAt(shot, 2, 2), engine::Color32(kBackground), 3)) << "the floor";
    int lit = 0;
    for (int x = 0; x < board->xSize; ++x) {
        for (int y = 0; y < board->ySize; ++y) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const Fliptile* t = board->tileAt(x, y);
            const engine::Vector3 top =
                board->PositionForCoordinate(x, y) + engine::Vector3(0, 0.1f, 0);
            const engine::Color32 middle = pixelAt(shot, *camera, top);
            const bool inGroup = pointed->group->contains(t);
            EXPECT_EQ(t->highlight->activeSelf(), inGroup);
            if (inGroup) {
                ++lit;
                EXPECT_TRUE(near(middle, engine::Color32(kHighlight), 12)) << "highlighted";
            } else {
                // The top of a tile faces the light almost fully: about its own colour.
                EXPECT_TRUE(near(middle, engine::Color32(kTileColours[t->color]), 20))
                    << "tile colour " << t->color;
            }
            // Beside the middle the tile shows its colour, highlighted or not.
            const engine::Vector3 edge = top + engine::Vector3(0.33f, 0, 0);
            EXPECT_TRUE(
                near(pixelAt(shot, *camera, edge), engine::Color32(kTileColours[t->color]), 20));
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(lit), pointed->group->size());
}

}  // namespace
}  // namespace Quaddle
