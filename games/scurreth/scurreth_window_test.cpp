// The falling-boulder prototype drawn by OpenGL in a real window (CTest runs these under
// xvfb-run): the sky, the sloping ground, the character waiting and boulders on their way.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "games/scurreth/scurreth.h"
#include "games/scurreth/scurreth_factory.h"
#include "games/scurreth/scurreth_player_controller.h"
#include "testing/shell/single_game_fixture.h"
#include "testing/window_fixture.h"

namespace Scurreth {
namespace {

// Boots the game to its start panel in a window, and adds a colour comparison with a tolerance and
// an optional way to keep the picture.
class ScurrethWindowTest : public testsupport::WindowFixture<testsupport::SingleGameFixture<>> {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be checked here before booting.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(bootInto(module(), std::string(kScene), "StartPanel"));
    }
    // Compares red, green and blue as bytes and ignores alpha. The sky's red of 0.55 is about 140,
    // so with the default tolerance 128 to 152 passes.
    static bool near(engine::Color32 a, engine::Color b, int tolerance = 12) {
        const engine::Color32 c(b);
        return std::abs(a.r - c.r) <= tolerance && std::abs(a.g - c.g) <= tolerance &&
               std::abs(a.b - c.b) <= tolerance;
    }
    static void keep(const char* name, const std::vector<std::uint8_t>& rgba) {
        // Nothing is written unless the variable is set. Its value is joined to the name without a
        // separator: "out/shot" gives "out/shot_start.png".
        if (const char* folder = std::getenv("SCURRETH_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(folder) + name, kWidth, kHeight, rgba);
    }
};

TEST_F(ScurrethWindowTest, TheGroundTheWaitingCharacterAndTheBouldersAreDrawn) {
    engine::Camera* camera = engine::Camera::main();
    auto* player = engine::findObjectOfType<ScurrethPlayerController>();
    auto* factory = engine::findObjectOfType<ScurrethFactory>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(factory, nullptr);
    const std::vector<std::uint8_t> shot = framePicture(2);
    // Four bytes for each pixel; a wrong size stops the test before the pixel lookups below.
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_start.png", shot);
    EXPECT_TRUE(near(pixelAt(shot, 4, kHeight / 2), kSky));
    EXPECT_TRUE(near(pixelAt(shot, *camera, engine::Vector3(0.0f, -2.0f, 0.0f)), kGround));
    EXPECT_TRUE(near(pixelAt(shot, *camera,
                             player->transform()->position() + engine::Vector3(0.0f, -0.3f, 0.0f)),
                     kCharacter));
    // Every boulder on its way shows its face at its centre.
    int seen = 0;
    for (const auto& b : factory->boulders) {
        // Pooled boulders are inactive and not drawn, so they have no pixel to check.
        if (!b->gameObject()->activeInHierarchy()) continue;
        ++seen;
        EXPECT_TRUE(near(pixelAt(shot, *camera, b->transform()->position()), kBoulder, 30));
    }
    // Without this count the loop would also pass with no boulder active.
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace Scurreth
