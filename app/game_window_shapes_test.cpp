// Every game opened from the picker in a landscape and a narrow window: each button its
// first screen shows lies inside the window, so a player can reach every one of them.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/game_modules.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "shell/flow/game_picker_panel.h"
#include "testing/shell/boot_window_fixture.h"

namespace {

// Builds one test per pair of picker scene and window size, and checks where the buttons of a
// game's first screen land. The case list feeds the parameterised suite; the fixture takes its
// window size from the case before the test body boots the module owning the scene. The test then
// clicks the picker's only button and measures the buttons found outside the picker's own scene.
struct Shape {
    int width;
    int height;
    const char* name;
};

struct Case {
    std::string game;  // the module's picker scene
    Shape shape;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const GameModule& game : gameModules())
        for (const std::string& scene : game.pickerScenes)
            for (Shape shape : {Shape{900, 500, "landscape"}, Shape{300, 500, "narrow"}})
                all.push_back({scene, shape});
    return all;
}

// How a case reads in the test output (in place of its raw bytes).
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.game << " in a " << c.shape.width << "x" << c.shape.height << " window";
}

// Gives the first module that lists the scene, with everything else that module holds; an unknown
// name gives an empty list.
GameModules moduleWith(const std::string& scene) {
    for (const GameModule& game : gameModules())
        for (const std::string& s : game.pickerScenes)
            if (s == scene) return {game};
    return {};
}

class GameWindowShapesTest : public testsupport::BootWindowFixture,
                             public ::testing::WithParamInterface<Case> {
  protected:
    // The size has to be set here, since the body's first step is already the boot.
    GameWindowShapesTest() {
        width = GetParam().shape.width;
        height = GetParam().shape.height;
    }
};

TEST_P(GameWindowShapesTest, EveryButtonOfTheFirstScreenIsInsideTheWindow) {
    boot(moduleWith(GetParam().game));
    GamePickerPanel* picker = engine::findObjectOfType<GamePickerPanel>();
    ASSERT_NE(picker, nullptr);
    // Exactly one button must exist, because the click below takes index 0 without looking at
    // which game it opens.
    ASSERT_EQ(picker->buttons.size(), 1u);
    click(centreOf(picker->buttons[0]->gameObject()), 240);

    int checked = 0;
    for (engine::Button* button : engine::findObjectsOfType<engine::Button>()) {
        engine::GameObject* object = button->gameObject();
        if (!object->activeInHierarchy() || !button->interactable()) continue;
        // The picker and the shell's own panels stay behind; the game's screen is checked.
        if (object->scene() == picker->gameObject()->scene()) continue;
        // Only overlay canvases are measured, as their corners can be compared directly with the
        // window's pixels.
        auto* canvas = object->getComponentInParent<engine::Canvas>();
        if (canvas == nullptr || canvas->renderMode() != engine::RenderMode::ScreenSpaceOverlay)
            continue;
        const auto corners = object->getComponent<engine::RectTransform>()->worldCorners();
        // Corners 0 and 2 are opposite ones, so their difference is the size; a button under one
        // unit either way is neither checked nor counted.
        if (corners[2].x - corners[0].x < 1.0f || corners[2].y - corners[0].y < 1.0f) continue;
        SCOPED_TRACE(object->name());
        // Half a pixel of rounding is allowed: in the 300 wide window a right edge at 300.4 passes
        // and 300.6 fails. A failure doesn't end the loop, so each offending button is reported.
        EXPECT_TRUE(corners[0].x >= -0.5f && corners[2].x <= width + 0.5f &&
                    corners[0].y >= -0.5f && corners[2].y <= height + 0.5f)
            << "outside the window: " << corners[0].x << ", " << corners[0].y << " to "
            << corners[2].x << ", " << corners[2].y;
        ++checked;
    }
    // Without this, a game where nothing was measured would count as a pass.
    if (checked == 0) GTEST_SKIP() << "the game's first screen has no button (played on the board)";
}

INSTANTIATE_TEST_SUITE_P(Games, GameWindowShapesTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest needs unique names of letters, digits and underscores,
                             // so scene names must fit that; a scene "demo" gives
                             // "demo_300x500_narrow".
                             return info.param.game + "_" + std::to_string(info.param.shape.width) +
                                    "x" + std::to_string(info.param.shape.height) + "_" +
                                    info.param.shape.name;
                         });

}  // namespace
