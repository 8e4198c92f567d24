// The choices prototype booted straight into its scene (single-game mode) and played with
// clicks through the input queue that the window fills.

#include "games/ferrowick/ferrowick.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/vector_image.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/ferrowick/choice_ui.h"
#include "games/ferrowick/ferrowick_control.h"
#include "games/ferrowick/game_over_ui.h"
#include "testing/shell/single_game_fixture.h"

namespace Ferrowick {
namespace {

class FerrowickTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(bootInto(module(), std::string(kScene), "StartPanel"));
        chooser = engine::findObjectOfType<ChoiceUI>(true);
        over = engine::findObjectOfType<GameOverUI>(true);
        ASSERT_NE(chooser, nullptr);
        ASSERT_NE(over, nullptr);
    }

    // The label a choice button shows.
    std::string labelOf(const char* panel, const char* name) {
        engine::GameObject* b = button(panel, name);
        if (b == nullptr) return "";
        return b->getComponentInChildren<engine::Text>()->text();
    }
    // The entries of the game-over list that are still alive, in the order they were made.
    std::vector<engine::GameObject*> entries() const {
        std::vector<engine::GameObject*> out;
        for (const auto& e : over->previousChoices)
            if (e.get() != nullptr) out.push_back(e.get());
        return out;
    }
    static std::string entryText(engine::GameObject* entry) {
        return entry->getComponentInChildren<engine::Text>(true)->text();
    }

    ChoiceUI* chooser = nullptr;
    GameOverUI* over = nullptr;
};

TEST_F(FerrowickTest, ThreePicksAreListedNewestFirstOneEntryHeightApartAndRestartClearsThem) {
    EXPECT_TRUE(FerrowickGameplay::choicesMade.empty());
    press("StartPanel", "StartButton");
    ASSERT_TRUE(MenuController::panelIsShowing("ColoursPanel"));
    const std::string red = labelOf("ColoursPanel", "RedChoice");
    press("ColoursPanel", "RedChoice");
    ASSERT_TRUE(MenuController::panelIsShowing("ShapesPanel"));
    const std::string square = labelOf("ShapesPanel", "SquareChoice");
    press("ShapesPanel", "SquareChoice");
    ASSERT_TRUE(MenuController::panelIsShowing("MoodPanel"));
    const std::string bold = labelOf("MoodPanel", "BoldChoice");
    press("MoodPanel", "BoldChoice");
    ASSERT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    EXPECT_EQ(chooser->currentPanelIndex, 0);

    // The record keeps the order of the picks; the red one carries its picture.
    ASSERT_EQ(FerrowickGameplay::choicesMade.size(), 3u);
    const PossibleChoice& first = FerrowickGameplay::choicesMade[0];
    EXPECT_EQ(first.choiceText, red);
    EXPECT_EQ(first.choiceImage, "ferrowick_circle");
    EXPECT_FLOAT_EQ(first.choiceTint.r, 0.90f);
    EXPECT_FLOAT_EQ(first.choiceScale.x, 1.0f);
    // A button without a picture: no picture, a transparent black tint and a zero scale.
    const PossibleChoice& mood = FerrowickGameplay::choicesMade[2];
    EXPECT_EQ(mood.choiceImage, "");
    EXPECT_EQ(mood.choiceTint.a, 0.0f);
    EXPECT_EQ(mood.choiceScale.x, 0.0f);

    const std::vector<engine::GameObject*> list = entries();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(entryText(list[0]), bold);
    EXPECT_EQ(entryText(list[1]), square);
    EXPECT_EQ(entryText(list[2]), red);
    // Entry heights of 100 reference units: at 0, 2h and 4h, the newest at the bottom.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(list[i]->transform()->localPosition().y, 200.0f * static_cast<float>(i));
        EXPECT_TRUE(list[i]->activeSelf());
    }
    auto* moodPicture = list[0]->getComponentInChildren<engine::VectorImage>(true);
    EXPECT_EQ(moodPicture->imageName(), "") << "the entry of a text-only pick shows no picture";
    EXPECT_EQ(moodPicture->transform()->localScale().x, 0.0f);
    EXPECT_EQ(list[2]->getComponentInChildren<engine::VectorImage>(true)->imageName(),
              "ferrowick_circle");

    press("GameOverPanel", "RestartButton");
    EXPECT_TRUE(MenuController::panelIsShowing("StartPanel"));
    EXPECT_FALSE(MenuController::panelIsShowing("GameOverPanel"));
    EXPECT_EQ(MenuController::mainGroup(), "StartPanel");
    EXPECT_TRUE(FerrowickGameplay::choicesMade.empty());
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(over->previousChoices.empty());
    EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

TEST_F(FerrowickTest, APanelTakesOnePickEvenWhenTwoOfItsButtonsArePressed) {
    press("StartPanel", "StartButton");
    // Two buttons of the colours panel, the second while the panel is still in front and
    // then while it moves out: only the first counts and no panel is skipped.
    engine::GameObject* red = button("ColoursPanel", "RedChoice");
    engine::GameObject* green = button("ColoursPanel", "GreenChoice");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    clickAt(centre(red));
    clickAt(centre(green));
    runFrames(3);
    clickAt(centre(green));
    runFrames(30);
    ASSERT_EQ(FerrowickGameplay::choicesMade.size(), 1u);
    EXPECT_TRUE(MenuController::panelIsShowing("ShapesPanel"));
    EXPECT_EQ(chooser->currentPanelIndex, 1);
    // A second press of the same button before it is enabled again records nothing either.
    press("ShapesPanel", "CircleChoice");
    ASSERT_TRUE(MenuController::panelIsShowing("MoodPanel"));
    EXPECT_EQ(FerrowickGameplay::choicesMade.size(), 2u);
}

TEST_F(FerrowickTest, ShowingTheListAgainKeepsItsOrderAndItsNumberOfEntries) {
    press("StartPanel", "StartButton");
    press("ColoursPanel", "BlueChoice");
    press("ShapesPanel", "TriangleChoice");
    press("MoodPanel", "CalmChoice");
    ASSERT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    const std::string newest = entryText(entries().at(0));
    MenuController::showUI("GameOverPanel");
    MenuController::hideUI("GameOverPanel");
    runFrames(40);
    MenuController::showUI("GameOverPanel");
    runFrames(40);
    ASSERT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
    runFrames(2);  // the first list's entries are gone at the end of a frame
    int alive = 0;
    for (auto* e : engine::findObjectsOfType<engine::RectTransform>())
        alive += e->gameObject()->name() == "ChoiceEntry(Clone)" ? 1 : 0;
    EXPECT_EQ(alive, 3);
    ASSERT_EQ(entries().size(), 3u);
    EXPECT_EQ(entryText(entries()[0]), newest);
    EXPECT_EQ(FerrowickGameplay::choicesMade.front().choiceImage, "ferrowick_circle");
}

// Seeded play through the input queue: runs of picks on random buttons, stray clicks and
// double presses, restarts. Each list shows exactly the run's picks, newest first.
TEST_F(FerrowickTest, SeededPlayListsEachRunsPicksAndLogsNoError) {
    std::mt19937 random(20261228u);
    const std::vector<std::string> panels = {"ColoursPanel", "ShapesPanel", "MoodPanel"};
    const std::vector<std::vector<std::string>> names = {
        {"RedChoice", "GreenChoice", "BlueChoice"},
        {"CircleChoice", "SquareChoice", "TriangleChoice"},
        {"CalmChoice", "BoldChoice", "CuriousChoice"}};
    int runs = 0;
    const auto framesAtStart = engine::Time::frameCount();
    // Two minutes of game time at the fixture's fixed step.
    while (engine::Time::frameCount() - framesAtStart < 2 * 60 * 60) {
        press("StartPanel", "StartButton", 20 + static_cast<int>(random() % 20));
        std::vector<std::string> picked;
        for (std::size_t p = 0; p < panels.size(); ++p) {
            ASSERT_TRUE(MenuController::panelIsShowing(panels[p])) << panels[p];
            const std::string& name = names[p][random() % 3];
            picked.push_back(labelOf(panels[p].c_str(), name.c_str()));
            engine::GameObject* b = button(panels[p], name);
            engine::GameObject* other = button(panels[p], names[p][random() % 3]);
            ASSERT_NE(b, nullptr);
            ASSERT_NE(other, nullptr);
            clickAt(centre(b));
            // Now and then a second button of the same panel, at once: it records nothing.
            if (random() % 3 == 0) clickAt(centre(other));
            // Now and then a click on the backdrop.
            if (random() % 4 == 0) clickAt({static_cast<float>(random() % kScreenWidth), 20.0f});
            runFrames(25 + static_cast<int>(random() % 30));
        }
        ASSERT_TRUE(MenuController::panelIsShowing("GameOverPanel"));
        const std::vector<engine::GameObject*> list = entries();
        ASSERT_EQ(list.size(), panels.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(entryText(list[i]), picked[picked.size() - 1 - i]);
        press("GameOverPanel", "RestartButton", 20 + static_cast<int>(random() % 20));
        ++runs;
    }
    EXPECT_GT(runs, 10);
    const std::vector<std::string> errors = errorLines();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace Ferrowick
