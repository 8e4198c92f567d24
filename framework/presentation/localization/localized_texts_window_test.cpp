// Localised texts in a real window: an Arabic text of two lines, a long one over a short
// one, shows its lines in reading order. Needs a display (CTest runs it under xvfb-run);
// skips without one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/device_language.h"
#include "framework/presentation/localization/localization_controller.h"
#include "framework/presentation/localization/localized_texts.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

namespace {

using engine::GameObject;

constexpr const char* kEnglish = R"({"hint": "A long first line<br>short"})";
// Four words over one: the first line is several times as wide as the second.
constexpr const char* kArabic = R"({"hint": "اضغط مطولا لرفع الذراع<br>اليد"})";

class LocalizedTextsWindowTest : public testsupport::WindowFixture<FrameworkFixture> {
  protected:
    void SetUp() override {
        testsupport::WindowFixture<FrameworkFixture>::SetUp();
        if (IsSkipped()) return;
        harness().setStep(0.05);
        LocalizationController::resetClassState();
        device_language::setSystemLanguageOverride(DeviceLanguage::English);
        GameObject* object = createObject("Localization");
        object->addComponent<AnimationHelper>();
        controller = object->addComponent<LocalizationController>();
        controller->englishJSON = engine::TextAsset("english.json", kEnglish);
        controller->jsonFiles = {{DeviceLanguage::Arabic, engine::TextAsset("ar.json", kArabic)}};
        controller->supportedLanguages = {DeviceLanguage::English, DeviceLanguage::Arabic};
        controller->interfaceFont = "DejaVu Sans";

        auto* camera = createObject("Camera")->addComponent<engine::Camera>();
        camera->setClearFlags(engine::CameraClearFlags::SolidColor);
        camera->setBackgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        GameObject* canvas = createObject("Canvas");
        canvas->addComponent<engine::RectTransform>();
        canvas->addComponent<engine::Canvas>();
        GameObject* label = GameObject::create("Hint", canvas->transform());
        label->addComponent<engine::RectTransform>()->setSizeDelta(
            engine::Vector2(kWidth - 10.0f, 120.0f));
        text = label->addComponent<engine::Text>();
        text->setFontSize(20);
        text->setAlignment(engine::TextAnchor::MiddleCenter);
        label->addComponent<LocalizedUIText>()->key = "hint";
    }
    void TearDown() override {
        device_language::setSystemLanguageOverride(std::nullopt);
        testsupport::WindowFixture<FrameworkFixture>::TearDown();
    }

    // How many columns of the picture hold lit pixels in the rows of the upper and of the
    // lower half of the text's box (the box stands in the middle of the window).
    static std::pair<int, int> inkWidths(const std::vector<std::uint8_t>& rgba) {
        auto width = [&](int fromRow, int toRow) {
            int columns = 0;
            for (int x = 0; x < kWidth; ++x) {
                bool lit = false;
                for (int y = fromRow; y < toRow && !lit; ++y) lit = pixelAt(rgba, x, y).r > 96;
                columns += lit;
            }
            return columns;
        };
        // Rows run from the bottom of the window: the upper line is above the middle.
        return {width(kHeight / 2, kHeight / 2 + 60), width(kHeight / 2 - 60, kHeight / 2)};
    }

    LocalizationController* controller = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(LocalizedTextsWindowTest, AnArabicTextOfTwoLinesShowsTheFirstLineOnTop) {
    runFrames(1);
    controller->setLanguage(DeviceLanguage::Arabic);
    // Well past the moment at which a reversal of the lines would have run.
    std::vector<std::uint8_t> shot = framePicture(10);
    ASSERT_FALSE(shot.empty());
    if (const char* keep = std::getenv("UI_KEEP_SHOT"))
        engine::Png::writeAtomically(std::string(keep) + "arabic_lines.png", kWidth, kHeight, shot);
    const auto [upper, lower] = inkWidths(shot);
    EXPECT_GT(lower, 0) << "the short line is drawn";
    EXPECT_GT(upper, 2 * lower) << "the long first line stands above the short one";
}

}  // namespace
