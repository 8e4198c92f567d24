// The choices prototype drawn by OpenGL in a real window (CTest runs these under
// xvfb-run): the start panel and a choice panel with its pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/png.h"
#include "games/ferrowick/ferrowick.h"
#include "shell/scenes/scene_building.h"
#include "testing/shell/single_game_fixture.h"
#include "testing/window_fixture.h"

namespace Ferrowick {
namespace {

class FerrowickWindowTest : public testsupport::WindowFixture<testsupport::SingleGameFixture<>> {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that call, so it is
        // checked here before anything is booted.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(bootInto(module(), std::string(kScene), "StartPanel"));
    }
    // The share of sampled pixels near that colour.
    static float share(const std::vector<std::uint8_t>& rgba, engine::Color colour) {
        const engine::Color32 c(colour);
        int hit = 0, total = 0;
        // Steps 20 bytes, which is every fifth RGBA pixel: 100 pixels (400 bytes) give 20 samples.
        // The i + 3 bound keeps a whole pixel in range.
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 5) {
            ++total;
            // Each colour channel may differ by up to 8, so a wanted 100 accepts 92 to 108; alpha
            // is not compared.
            hit += std::abs(rgba[i] - c.r) <= 8 && std::abs(rgba[i + 1] - c.g) <= 8 &&
                           std::abs(rgba[i + 2] - c.b) <= 8
                       ? 1
                       : 0;
        }
        return total > 0 ? static_cast<float>(hit) / static_cast<float>(total) : 0.0f;
    }
    static void keep(const char* name, const std::vector<std::uint8_t>& rgba) {
        // The variable's value is joined to the name without a separator, so it works as a path
        // prefix: "shots/a" gives "shots/a_start.png".
        if (const char* folder = std::getenv("FERROWICK_KEEP_SHOT"))
            engine::Png::writeAtomically(std::string(folder) + name, kWidth, kHeight, rgba);
    }
};

TEST_F(FerrowickWindowTest, TheStartPanelAndTheColoursPanelAreDrawn) {
    const std::vector<std::uint8_t> start = framePicture(2);
    // Four bytes per pixel; a picture of another size stops the test before it is saved or
    // measured.
    ASSERT_EQ(start.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    keep("_start.png", start);
    EXPECT_GT(share(start, kBackground), 0.4f) << "the panel's backdrop";
    EXPECT_GT(share(start, SceneBuilding::kButtonColor), 0.02f) << "the begin button";
    // Shows the body colour is nearly absent beforehand, so its later share comes from the colours
    // panel.
    EXPECT_LT(share(start, kChoiceBody), 0.01f);

    press("StartPanel", "StartButton", 40);
    const std::vector<std::uint8_t> colours = framePicture(2);
    keep("_colours.png", colours);
    EXPECT_GT(share(colours, kChoiceBody), 0.08f) << "three choice buttons";
    // Repeats the RedChoice tint from scene.cpp, as the next check does for BlueChoice; change
    // them together.
    EXPECT_GT(share(colours, engine::Color(0.90f, 0.22f, 0.20f, 1.0f)), 0.003f) << "the red disc";
    EXPECT_GT(share(colours, engine::Color(0.22f, 0.45f, 0.92f, 1.0f)), 0.003f) << "the blue disc";
}

}  // namespace
}  // namespace Ferrowick
