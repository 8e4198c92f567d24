// The grid-clearing prototype drawn by OpenGL in a real window (CTest runs these under
// xvfb-run): the board of blocks behind its see-through panel, and a removed block.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "games/teskarn/playfield.h"
#include "games/teskarn/teskarn.h"
#include "testing/shell/single_game_fixture.h"
#include "testing/window_fixture.h"

namespace Teskarn {
namespace {

class TeskarnWindowTest : public testsupport::WindowFixture<testsupport::SingleGameFixture<>> {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(bootInto(module(), std::string(kScene), "TeskarnPanel"));
    }
    static bool near(engine::Color32 a, engine::Color b, int tolerance = 10) {
        const engine::Color32 c(b);
        return std::abs(a.r - c.r) <= tolerance && std::abs(a.g - c.g) <= tolerance &&
               std::abs(a.b - c.b) <= tolerance;
    }
    static void keep(const char* name, const std::vector<std::uint8_t>& rgba) {
        if (const char* folder = std::getenv("TESKARN_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(folder) + name, kWidth, kHeight, rgba);
    }
};

TEST_F(TeskarnWindowTest, TheBoardShowsItsBlocksAndATappedOneIsGone) {
    Playfield* field = Playfield::instance();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(camera, nullptr);
    const std::vector<std::uint8_t> board = framePicture(2);
    ASSERT_EQ(board.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_board.png", board);
    // The blocks' faces in every cell, the background in the gaps' corners and outside.
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 7; ++y) {
            const engine::Vector3 face =
                field->positionForLocation(x, y) + engine::Vector3(0.25f, 0.25f, 0.0f);
            EXPECT_TRUE(near(pixelAt(board, *camera, face), kBlock)) << x << "," << y;
        }
    }
    EXPECT_TRUE(near(pixelAt(board, *camera, engine::Vector3(0.0f, -5.5f, 0.0f)), kBackground));

    // A click in the middle cell removes its block: the background shows there.
    const engine::Vector3 middle = field->positionForLocation(3, 3);
    const engine::Vector3 s = camera->worldToScreenPoint(middle);
    clickAt(engine::Vector2(s.x, s.y));
    const std::vector<std::uint8_t> after = framePicture(3);
    keep("_tapped.png", after);
    EXPECT_TRUE(
        near(pixelAt(after, *camera, middle + engine::Vector3(0.25f, 0.25f, 0.0f)), kBackground));
    EXPECT_TRUE(
        near(pixelAt(after, *camera,
                     field->positionForLocation(3, 4) + engine::Vector3(0.25f, 0.25f, 0.0f)),
             kBlock));
}

}  // namespace
}  // namespace Teskarn
