// The game picker in real windows of three shapes (a portrait phone, a wide and a short
// desktop window) with twenty games: every button can be brought into view with the wheel
// and pressed there, none overlaps another, each label is drawn large enough to read, and
// the title stays clear of the options button in every language.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/rect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/presentation/localization/device_language.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/panels/close_button.h"
#include "shell/flow/game_picker_panel.h"
#include "shell/flow/scene_load_button.h"
#include "shell/scenes/boot_scenes.h"
#include "testing/shell/boot_window_fixture.h"

namespace {

using engine::Rect;
using engine::Vector2;

struct Shape {
    int width;
    int height;
};

constexpr int kGames = 20;

// Twenty games, each a module with one empty scene of its own name.
GameModules manyGames() {
    GameModules games;
    for (int i = 1; i <= kGames; ++i) {
        const std::string name = "game " + std::string(i < 10 ? "0" : "") + std::to_string(i);
        GameModule game;
        game.name = name;
        game.scenes.push_back({name, [](engine::Scene& scene) { scene.createObject("GameRoot"); }});
        game.pickerScenes.push_back(name);
        games.push_back(std::move(game));
    }
    return games;
}

// An element's rectangle on the screen (overlay canvases: world space is pixels).
Rect screenRect(const engine::GameObject* object) {
    const auto corners = object->getComponent<engine::RectTransform>()->worldCorners();
    return Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x,
                corners[2].y - corners[0].y);
}

bool inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
    return inner.xMin() >= outer.xMin() - slack && inner.xMax() <= outer.xMax() + slack &&
           inner.yMin() >= outer.yMin() - slack && inner.yMax() <= outer.yMax() + slack;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() - 0.5f && b.xMin() < a.xMax() - 0.5f && a.yMin() < b.yMax() - 0.5f &&
           b.yMin() < a.yMax() - 0.5f;
}

class PickerWindowFixture : public testsupport::BootWindowFixture {
  protected:
    void TearDown() override {
        device_language::setSystemLanguageOverride(std::nullopt);
        BootWindowFixture::TearDown();
    }

    GamePickerPanel* picker() { return engine::findObjectOfType<GamePickerPanel>(); }
    engine::GameObject* listView() {
        engine::Transform* t = picker()->transform()->find("SceneList");
        return t != nullptr ? t->gameObject() : nullptr;
    }
    // The part of the list the player sees: the scroll view inside the window.
    Rect visibleList() {
        const Rect view = screenRect(listView());
        const float top = std::min(view.yMax(), static_cast<float>(height));
        const float bottom = std::max(view.yMin(), 0.0f);
        return Rect(view.x, bottom, view.width, top - bottom);
    }
    void wheel(Vector2 at, float notches) {
        engine::Input::queueEvent(engine::InputEvent::mouseMove(at));
        engine::Input::queueEvent(engine::InputEvent::mouseWheel(Vector2(0.0f, notches)));
        runFrames(2);
    }
    bool pixelNear(const std::vector<std::uint8_t>& rgba, int x, int y, engine::Color colour) {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        const engine::Color32 c(colour);
        return std::abs(rgba[i] - c.r) <= 4 && std::abs(rgba[i + 1] - c.g) <= 4 &&
               std::abs(rgba[i + 2] - c.b) <= 4;
    }
    // The title's laid-out lines fit its rectangle, which stays clear of the options button.
    void expectTitleClearOfTheOptionsButton() {
        engine::Transform* title = picker()->transform()->find("TitleBar/Title");
        ASSERT_NE(title, nullptr);
        auto* text = title->gameObject()->getComponent<engine::Text>();
        ASSERT_FALSE(text->text().empty());
        const Rect titleRect = screenRect(title->gameObject());
        const float scale =
            titleRect.width / text->getComponent<engine::RectTransform>()->rect().width;
        for (const engine::TextLine& line : text->lines())
            EXPECT_LE(line.width * scale, titleRect.width + 1.0f) << "a title line overflows";
        EXPECT_LE(text->layout().height * scale, screenRect(title->parent()->gameObject()).height);
        engine::GameObject* options = engine::findObjectOfType<CloseButton>()->pauseButton.get();
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(options->activeInHierarchy()) << "the picker shows the options button";
        const Rect button = screenRect(options);
        EXPECT_TRUE(inside(button, Rect(0, 0, width, height)));
        EXPECT_FALSE(overlap(titleRect, button)) << "the title runs under the options button";
    }
};

class PickerWindowTest : public PickerWindowFixture, public ::testing::WithParamInterface<Shape> {
  protected:
    PickerWindowTest() {
        width = GetParam().width;
        height = GetParam().height;
    }
};

TEST_P(PickerWindowTest, EveryGameCanBeScrolledIntoViewReadAndPressed) {
    device_language::setSystemLanguageOverride(DeviceLanguage::Japanese);
    ASSERT_NO_FATAL_FAILURE(boot(manyGames()));
    runFrames(30);  // the panel's move-in is over
    GamePickerPanel* panel = picker();
    ASSERT_EQ(panel->buttons.size(), static_cast<std::size_t>(kGames));
    ASSERT_NE(listView(), nullptr);
    const Rect view = visibleList();
    const Rect window(0, 0, width, height);
    ASSERT_TRUE(inside(view, window));
    ASSERT_NO_FATAL_FAILURE(expectTitleClearOfTheOptionsButton());

    // No two buttons overlap, wherever the list stands.
    std::vector<Rect> rects;
    for (const auto& button : panel->buttons) rects.push_back(screenRect(button->gameObject()));
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(overlap(rects[i], rects[j])) << "buttons " << i << " and " << j;

    // Each button in turn: the wheel brings it into view, where the player sees it whole,
    // reads its one-line label and a press at its centre reaches it.
    const Vector2 wheelAt(view.center().x, view.center().y);
    for (int i = 0; i < kGames; ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        engine::GameObject* button = panel->buttons[i]->gameObject();
        for (int turn = 0; turn < 40 && !inside(screenRect(button), view); ++turn)
            wheel(wheelAt, screenRect(button).yMin() < view.yMin() ? -1.0f : 1.0f);
        const Rect r = screenRect(button);
        ASSERT_TRUE(inside(r, view)) << "cannot be scrolled into view: " << r.y;
        const Vector2 centre(r.center().x, r.center().y);
        engine::GameObject* hit = engine::EventSystem::raycast(centre);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == button || hit->transform()->isChildOf(button->transform()))
            << "something else takes the press: " << hit->name();
        engine::Text* label = panel->buttons[i]->nameLabel.get();
        EXPECT_EQ(label->lineCount(), 1) << label->text();
        const float scale = r.height / BootScenes::kButtonHeight;
        EXPECT_GE(label->fontSize() * scale, 12.0f) << "the label is too small to read";
        EXPECT_LE(label->lines()[0].width * scale, r.width);
    }

    // What the window shows at the end of the list: the last button's body in the button
    // colour, and the title bar hides the rows scrolled up behind it.
    const std::vector<std::uint8_t> shot = screenshot();
    const Rect last = screenRect(panel->buttons.back()->gameObject());
    EXPECT_TRUE(pixelNear(shot, static_cast<int>(last.xMin()) + 5,
                          static_cast<int>(last.center().y), BootScenes::kButtonColor));
    int buttonPixelsAboveTheList = 0;
    for (int y = static_cast<int>(screenRect(listView()).yMax()) + 2; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buttonPixelsAboveTheList += pixelNear(shot, x, y, BootScenes::kButtonColor) ? 1 : 0;
    // The options button is orange too: count only what lies outside it.
    const Rect options = screenRect(engine::findObjectOfType<CloseButton>()->pauseButton.get());
    int optionsPixels = 0;
    for (int y = static_cast<int>(options.yMin()); y < static_cast<int>(options.yMax()); ++y)
        for (int x = static_cast<int>(options.xMin()); x < static_cast<int>(options.xMax()); ++x)
            optionsPixels += pixelNear(shot, x, y, BootScenes::kButtonColor) ? 1 : 0;
    EXPECT_LE(buttonPixelsAboveTheList, optionsPixels) << "buttons show through the title bar";

    // A press on the last button, through the input path, opens its game.
    click(Vector2(last.center().x, last.center().y));
    ASSERT_TRUE(runUntil(
        [] {
            engine::Scene* active = engine::SceneManager::current()->activeScene();
            return active != nullptr && active->name() == "game 20";
        },
        300));
}

// A drag scrolls the list and starts no game, though it starts and ends on a button.
TEST_P(PickerWindowTest, ADragOnAButtonScrollsTheListWithoutPressingIt) {
    ASSERT_NO_FATAL_FAILURE(boot(manyGames()));
    runFrames(30);
    engine::GameObject* first = picker()->buttons[0]->gameObject();
    const Rect before = screenRect(first);
    // How far the list can move: what of it stands below the view (none in the wide window).
    const float range =
        std::max(0.0f, screenRect(listView()).yMin() -
                           screenRect(picker()->buttons.back()->gameObject()).yMin());
    const Vector2 from(before.center().x, before.center().y);
    const float row =
        before.height * (1.0f + BootScenes::kButtonSpacing / BootScenes::kButtonHeight);
    engine::Input::queueEvent(engine::InputEvent::mouseDown(from));
    runFrames(1);
    for (int step = 1; step <= 4; ++step) {
        engine::Input::queueEvent(
            engine::InputEvent::mouseMove(from + Vector2(0.0f, row * step / 4.0f)));
        runFrames(1);
    }
    engine::Input::queueEvent(engine::InputEvent::mouseUp(from + Vector2(0.0f, row)));
    runFrames(5);
    const Rect after = screenRect(first);
    EXPECT_NEAR(after.center().y - before.center().y, std::min(row, range), 1.5f)
        << "the list follows the drag";
    EXPECT_TRUE(MenuController::panelIsShowing("GamePickerPanel"));
    EXPECT_EQ(scenes().activeScene()->name(), std::string(BootScenes::kFramework));
}

INSTANTIATE_TEST_SUITE_P(Shapes, PickerWindowTest,
                         ::testing::Values(Shape{540, 960}, Shape{900, 500}, Shape{300, 500}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The narrowest window: the title in each language wraps between the corner buttons.
class PickerWindowTitleTest : public PickerWindowFixture,
                              public ::testing::WithParamInterface<DeviceLanguage> {
  protected:
    PickerWindowTitleTest() {
        width = 300;
        height = 500;
    }
};

TEST_P(PickerWindowTitleTest, TheTitleStaysClearOfTheOptionsButton) {
    device_language::setSystemLanguageOverride(GetParam());
    ASSERT_NO_FATAL_FAILURE(boot(manyGames()));
    runFrames(30);
    expectTitleClearOfTheOptionsButton();
}

INSTANTIATE_TEST_SUITE_P(Languages, PickerWindowTitleTest,
                         ::testing::Values(DeviceLanguage::English, DeviceLanguage::Arabic,
                                           DeviceLanguage::Japanese));

}  // namespace
