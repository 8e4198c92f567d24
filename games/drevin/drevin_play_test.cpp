// The terrarium played end to end: the application's scenes boot straight into it
// (single-game mode) and the test works it through the input queue the window fills: the
// start button, a minute of seeded drags and wheel turns over the terrarium, the record
// panel's loop, its fill, the delete that writes the dinosaur's sound file, and back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "framework/core/storage/system_helper.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/drevin/drevin.h"
#include "games/drevin/drevin_components.h"
#include "testing/shell/single_game_fixture.h"

namespace Drevin {
namespace {

using engine::Input;
using engine::InputEvent;
using engine::Vector2;

class DrevinPlayTest : public testsupport::SingleGameFixture<> {
  protected:
    void SetUp() override {
        SingleGameFixture::SetUp();
        bootInto(module(), std::string(kScene), "StartPanel");
    }
    static std::vector<std::uint8_t> fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }
};

TEST_F(DrevinPlayTest, ScrollingMovesTheTerrariumAndDeletingWritesTheDinosaursFile) {
    press("StartPanel", "StartButton");
    ASSERT_TRUE(MenuController::panelIsShowing("GamePanel"));
    auto* scroll = engine::findObjectOfType<engine::ScrollRect>();
    auto* terrarium = engine::findObjectOfType<DrevinTerrarium>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(terrarium, nullptr);
    auto expectTerrariumFollows = [&](const char* what) {
        const float pos = scroll->verticalNormalizedPosition();
        EXPECT_NEAR(terrarium->transform()->position().y,
                    kTerrariumMinY + (kTerrariumMaxY - kTerrariumMinY) * pos, 1e-3f)
            << what << " at " << pos;
    };
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f) << "the ground in view";
    expectTerrariumFollows("start");

    // Dragging the picture down shows what is above: the scroll view climbs.
    dragFrom(Vector2(270.0f, 700.0f), Vector2(270.0f, 300.0f));
    const float afterDrag = scroll->verticalNormalizedPosition();
    EXPECT_GT(afterDrag, 0.2f);
    expectTerrariumFollows("drag");
    // The wheel turned towards the user goes back down.
    Input::queueEvent(InputEvent::mouseMove(Vector2(270.0f, 480.0f)));
    runFrames(1);
    Input::queueEvent(InputEvent::mouseWheel(Vector2(0.0f, -3.0f)));
    runFrames(2);
    EXPECT_LT(scroll->verticalNormalizedPosition(), afterDrag);
    expectTerrariumFollows("wheel");

    // A minute of seeded looking around.
    std::mt19937 random(4114u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int gesture = 0; gesture < 120; ++gesture) {
        if (unit(random) < 0.5f) {
            const Vector2 from(100.0f + 340.0f * unit(random), 200.0f + 560.0f * unit(random));
            dragFrom(from, from + Vector2(0.0f, (unit(random) - 0.5f) * 600.0f));
        } else {
            Input::queueEvent(InputEvent::mouseWheel(Vector2(0.0f, (unit(random) - 0.5f) * 8.0f)));
            runFrames(1);
        }
        runFrames(20);
        const float pos = scroll->verticalNormalizedPosition();
        ASSERT_GE(pos, 0.0f);
        ASSERT_LE(pos, 1.0f);
        expectTerrariumFollows("looking around");
    }

    press("GamePanel", "RecordButton");
    ASSERT_TRUE(MenuController::panelIsShowing("RecordPanel"));
    auto* recorder = engine::findObjectOfType<DrevinSoundRecorder>();
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(recorder->Recordings.size(), 2u);
    engine::AudioSource* source = recorder->audioSource.get();
    std::vector<std::string> played;
    for (int frame = 0; frame < 150; ++frame) {
        runFrames(1);
        if (source->isPlaying() && (played.empty() || played.back() != source->clip()->name()))
            played.push_back(source->clip()->name());
    }
    ASSERT_GE(played.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 3),
              (std::vector<std::string>{"Growl", "Chirp", "Growl"}))
        << "the loop starts at the second clip";

    // Recording shows its time in the fill (there is no microphone: it says so).
    auto* fill = engine::findObjectOfType<FillAmountTest>();
    press("RecordPanel", "RecordButton", 0);
    runFrames(150);
    EXPECT_NEAR(fill->imageToAnimate->fillAmount(), 0.5f, 0.02f);
    press("RecordPanel", "StopButton", 0);
    EXPECT_EQ(fill->imageToAnimate->fillAmount(), 0.0f);

    // A loader hands the dinosaur its clips: the file holds both, as the test writes them.
    recorder->dataObject.SetAudioClips(recorder->Recordings);
    const std::string path = *SystemHelper::documentFilePath("RexySoundData");
    std::vector<std::uint8_t> expected;
    for (const auto& clip : recorder->Recordings) {
        const std::uint32_t count = static_cast<std::uint32_t>(clip->data().size() * 4);
        for (int b = 0; b < 4; ++b) expected.push_back(static_cast<std::uint8_t>(count >> (8 * b)));
        for (float f : clip->data()) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            for (int b = 0; b < 4; ++b)
                expected.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
        }
    }
    EXPECT_EQ(fileBytes(path), expected);

    press("RecordPanel", "DeleteButton");
    EXPECT_TRUE(recorder->Recordings.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(fileBytes(path).empty()) << "no sounds: an empty file";
    runFrames(60);
    EXPECT_FALSE(source->isPlaying()) << "nothing left to loop";

    press("RecordPanel", "BackButton");
    EXPECT_TRUE(MenuController::panelIsShowing("GamePanel"));
    EXPECT_EQ(errorLines(), (std::vector<std::string>{
                                "ENABLE_MIC is not defined so microphone recording won't work",
                                "ENABLE_MIC is not defined so microphone recording won't work"}));
}

}  // namespace
}  // namespace Drevin
