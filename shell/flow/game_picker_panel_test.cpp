/*
 * Checks how the picker turns the scene list into buttons and what a press sets off. The fixture
 * registers three small scenes and bootstraps the menu, so a test only sets the list and shows the
 * panel, or calls panelWillMoveIn() itself to repeat a move-in. Results are read from the button
 * labels, the loaded scenes and the recorded log.
 */
#include "shell/flow/game_picker_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"
#include "testing/engine_fixture.h"
#include "testing/framework/framework_fixture.h"
#include "testing/shell/picker_test_menu.h"

namespace {

class GamePickerPanelTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // These are the names that can be loaded; any other entry in a list makes a button without
        // a scene behind it.
        for (const char* name : {"alpha", "beta", "gamma"}) {
            scenes().registerScene(name,
                                   [](engine::Scene& scene) { scene.createObject("GameRoot"); });
        }
        log = std::make_unique<FrameLogRecorder>();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        menu = std::make_unique<PickerTestMenu>(harness());
        menu->menu->bootstrap();
    }
    void TearDown() override {
        log.reset();
        FrameworkFixture::TearDown();
    }

    // Reads the buttons in the picker's own order, so a comparison checks order as well as text.
    // Each reference must still point to a live button.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& button : menu->picker->buttons) out.push_back(button->nameLabel->text());
        return out;
    }

    std::unique_ptr<PickerTestMenu> menu;
    std::unique_ptr<FrameLogRecorder> log;
};

TEST_F(GamePickerPanelTest, OneButtonPerListedSceneAfterTheTemplate) {
    EnvironmentController::addEnvironmentValueForKey("alpha,beta,gamma", "gameSceneNameList");
    MenuController::showUI("GamePickerPanel");
    runFrames(1);

    ASSERT_EQ(labels(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    const auto& buttons = menu->picker->buttons;
    // The first entry takes over the template itself, so three scenes need only two copies.
    EXPECT_EQ(buttons[0], menu->picker->firstButton);
    // The copies stand in a column below the template (default height 100), so that each
    // one can be seen and pressed.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->transform()->parent(), menu->pickerPanel->transform());
        // A step is 1.25 times the height of 100, which puts the buttons at y = 20, -105 and -230.
        EXPECT_EQ(buttons[i]->transform()->localPosition(),
                  engine::Vector3(10.0f, 20.0f - 125.0f * static_cast<float>(i), 0.0f));
    }
    EXPECT_GE(log->indexOf("alpha,beta,gamma"), 0);  // the raw list is logged
}

TEST_F(GamePickerPanelTest, PressingAButtonLoadsItsSceneAdditivelyAndMakesItActive) {
    EnvironmentController::addEnvironmentValueForKey("alpha,beta,gamma", "gameSceneNameList");
    MenuController::showUI("GamePickerPanel");
    runFrames(1);

    // Positions count from 0, so this presses "beta".
    menu->press(1);
    EXPECT_FALSE(menu->pickerPanel->isShowing());  // popped before loading
    ASSERT_TRUE(runUntil([this] { return scenes().activeScene()->name() == "beta"; }, 5));
    // The scene from before is still loaded, which a non-additive load would have removed.
    EXPECT_NE(scenes().getSceneByName("TestScene"), nullptr);
    // Having a button does not load a scene; only the pressed one is there.
    EXPECT_EQ(scenes().getSceneByName("alpha"), nullptr);
}

TEST_F(GamePickerPanelTest, AnEmptyListGivesOneButtonThatFindsNoScene) {
    // Splitting text without a comma still gives one entry, here an empty one, so the template is
    // used with an empty label. A missing key makes no button at all.
    EnvironmentController::addEnvironmentValueForKey("", "gameSceneNameList");
    MenuController::showUI("GamePickerPanel");
    runFrames(1);
    ASSERT_EQ(labels(), (std::vector<std::string>{""}));

    menu->press(0);
    // The failure is logged from the loading routine, not from the press, so it gets a few frames
    // to run.
    runFrames(3);
    EXPECT_EQ(log->count("[GamePickerPanel] loadAsyncScene() failed to find the following scene to "
                         "activate it: ''"),
              1);
    // A failed load leaves the active scene as it was.
    EXPECT_EQ(scenes().activeScene()->name(), "TestScene");
}

TEST_F(GamePickerPanelTest, EntriesAreNotTrimmedAndEachMoveInMakesEachButtonOnce) {
    // The blank before "alpha" and the empty middle entry both survive the split, giving three
    // entries.
    EnvironmentController::addEnvironmentValueForKey(" alpha,,beta", "gameSceneNameList");
    menu->picker->panelWillMoveIn();
    EXPECT_EQ(labels(), (std::vector<std::string>{" alpha", "", "beta"}));
    // The second call finds three buttons for three entries and only relabels them.
    menu->picker->panelWillMoveIn();
    EXPECT_EQ(labels(), (std::vector<std::string>{" alpha", "", "beta"}));
    runFrames(1);
    EXPECT_EQ(menu->pickerPanel->getComponentsInChildren<SceneLoadButton>(true).size(), 3u)
        << "a second move-in makes no second set of buttons";
    // A shorter list on the next move-in: the buttons of the entries gone are removed.
    EnvironmentController::addEnvironmentValueForKey("gamma", "gameSceneNameList");
    menu->picker->panelWillMoveIn();
    // The labels change at once, but the removed copies get a frame to disappear before the
    // components are counted.
    runFrames(1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"gamma"}));
    // The one left is the template, which is relabelled and never destroyed.
    EXPECT_EQ(menu->pickerPanel->getComponentsInChildren<SceneLoadButton>(true).size(), 1u);
}

TEST_F(GamePickerPanelTest, WithoutTheListNoButtonIsMade) {
    MenuController::showUI("GamePickerPanel");
    runFrames(1);
    EXPECT_TRUE(menu->picker->buttons.empty());
    // The panel returns before touching the template, which keeps the label it had.
    EXPECT_EQ(menu->picker->firstButton->nameLabel->text(), "");
}

}  // namespace
