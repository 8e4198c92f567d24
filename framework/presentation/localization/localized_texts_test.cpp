/*
 * Exercises the localized text components against a LocalizationController that holds small
 * in-memory JSON tables for English, Arabic and Japanese. SetUp builds the controller, but each
 * test sets the language itself, because the moment of that call relative to enabling and starting
 * a component is part of what is checked. A test adds a component to a text element, then changes
 * the language, a key or a replacement, and reads the element's text or font back.
 */
#include "framework/presentation/localization/localized_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/text_asset.h"
#include "engine/math/vector2.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/events/notification_server.h"
#include "framework/presentation/animation/animation_helper.h"
#include "framework/presentation/localization/device_language.h"
#include "framework/presentation/localization/localization_controller.h"
#include "testing/framework/framework_fixture.h"

namespace {

using engine::GameObject;

// "level" repeats one placeholder and "score" uses three different ones, so both repeated and
// chained replacement can be seen.
constexpr const char* kEnglish =
    R"({"title": "Arcade", "level": "Level <1> of <1>", "score": "<1>:<2>:<3>",
        "words": "AAA BBB CCC", "two": "one<br>two"})";
constexpr const char* kArabic =
    R"({"title": "أركيد", "level": "<1> مستوى", "words": "AAA BBB CCC", "other": "DDD EEE",
        "sentence": "ألف باء جيم", "broken": "ألف<br>باء"})";
constexpr const char* kJapanese = R"({"title": "アーケード<br>二"})";

class LocalizedTextsTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        harness().setStep(0.05);
        // Language state is read through static calls such as layoutDirection(), so it can outlast
        // a controller; without the reset a test could start in the previous one's Arabic.
        LocalizationController::resetClassState();
        device_language::setSystemLanguageOverride(DeviceLanguage::English);
        GameObject* object = createObject("Localization");
        object->addComponent<AnimationHelper>();
        controller = object->addComponent<LocalizationController>();
        controller->englishJSON = engine::TextAsset("english.json", kEnglish);
        controller->jsonFiles = {
            {DeviceLanguage::Arabic, engine::TextAsset("ar.json", kArabic)},
            {DeviceLanguage::Japanese, engine::TextAsset("ja.json", kJapanese)}};
        controller->supportedLanguages = {DeviceLanguage::English, DeviceLanguage::Arabic,
                                          DeviceLanguage::Japanese};
        controller->interfaceFont = "DejaVu Sans";
        controller->fontsForLanguages = {{DeviceLanguage::Japanese, "Motoya L Cedar"}};
    }
    void TearDown() override {
        device_language::setSystemLanguageOverride(std::nullopt);
        FrameworkFixture::TearDown();
    }

    // A text element of 1000 x 400 canvas units, or one word wide.
    engine::Text* element(const std::string& name, bool narrow = false) {
        GameObject* o = createObject(name);
        auto* rect = o->addComponent<engine::RectTransform>();
        // At font size 40 the narrow width is too small for the three-word Arabic sentence, which
        // forces it to wrap.
        rect->setSizeDelta(engine::Vector2(narrow ? 150.0f : 1000.0f, 400.0f));
        auto* text = o->addComponent<engine::Text>();
        text->setFontSize(40);
        text->setText("as authored");
        return text;
    }

    LocalizationController* controller = nullptr;
};

TEST_F(LocalizedTextsTest, ATextEnabledBeforeTheLanguageKeepsItsTextUntilTheLanguageArrives) {
    engine::Text* text = element("Title");
    auto* localized = text->gameObject()->addComponent<LocalizedUIText>();
    // Upper case on purpose: the table has "title", so the lookup has to ignore case.
    localized->key = "TITLE";
    runFrames(1);
    EXPECT_EQ(text->text(), "as authored");
    // No frame runs between this call and the checks, so the refresh has to arrive while
    // setLanguage is still running.
    controller->setLanguage(DeviceLanguage::English);
    EXPECT_EQ(text->text(), "Arcade");
    EXPECT_EQ(text->font()->name(), "DejaVu Sans");
    // Destroyed: it no longer observes the language.
    engine::destroyImmediate(localized);
    EXPECT_FALSE(NotificationServer::instance().observerExists(
        text->gameObject(), LocalizationController::kLanguageDidUpdate));
}

TEST_F(LocalizedTextsTest, DynamicTextsFillThePlaceholdersInOrder) {
    controller->setLanguage(DeviceLanguage::English);
    engine::Text* text = element("Dynamic");
    auto* dynamic = text->gameObject()->addComponent<LocalizedUIDynamicText>();
    struct Case {
        const char* key;
        const char* rep1;
        const char* rep2;
        const char* rep3;
        const char* expected;
    };
    // The first row needs every "<1>" replaced, the second shows that an empty replacement still
    // removes its placeholder, and the last that an unknown key is shown as it is.
    const Case cases[] = {
        {"level", "3", "", "", "Level 3 of 3"},
        {"score", "", "b", "c", ":b:c"},
        // Replacements are replaced again by the later steps.
        {"score", "<2>", "<3>", "z", "z:z:z"},
        {"missing key", "1", "2", "3", "missing key"},
    };
    for (const Case& c : cases) {
        dynamic->key = c.key;
        // The steps run in the order <1>, <2>, <3>: in the third row "<1>:<2>:<3>" becomes
        // "<2>:<2>:<3>", then "<3>:<3>:<3>", then "z:z:z".
        dynamic->updateReplacements(c.rep1, c.rep2, c.rep3);
        EXPECT_EQ(text->text(), c.expected) << c.key;
    }
    dynamic->clearText();
    EXPECT_EQ(text->text(), "");
}

// The text element lays out a right-to-left paragraph in reading order, its first words on
// its first line: a wrapped Arabic text, or one with a line break, stays as it stands (a
// reversal of its laid-out lines would put its last line first).
TEST_F(LocalizedTextsTest, InArabicWrappedTextsKeepTheirLinesInReadingOrder) {
    engine::Text* text = element("Words", true);
    auto* localized = text->gameObject()->addComponent<LocalizedUIText>();
    localized->key = "sentence";
    runFrames(1);  // started: it observes the language
    controller->setLanguage(DeviceLanguage::Arabic);
    ASSERT_EQ(LocalizationController::layoutDirection(), LocalizedLanguageDirection::RightToLeft);
    const std::string sentence = "\u0623\u0644\u0641 \u0628\u0627\u0621 \u062C\u064A\u0645";
    // Six frames of 0.05 cover 0.3 of stepped time, so a change made some frames after the
    // language arrived would be caught too.
    for (int frame = 0; frame < 6; ++frame) {
        runFrames(1);
        SCOPED_TRACE(frame);
        ASSERT_EQ(text->text(), sentence);
        ASSERT_GT(text->lineCount(), 1) << "the element is narrower than the sentence";
        EXPECT_EQ(text->lines()[0].startByte, 0u) << "the first word on the first line";
    }

    localized->key = "broken";
    // Assigning the key refreshes nothing by itself, so updateText() has to follow. The <br> of
    // the table comes out as a newline.
    localized->updateText();
    runFrames(4);
    EXPECT_EQ(text->text(), "\u0623\u0644\u0641\n\u0628\u0627\u0621");

    auto* dynamic = element("Dynamic", true)->gameObject()->addComponent<LocalizedUIDynamicText>();
    dynamic->key = "level";
    dynamic->updateReplacements("XXXX", "", "");
    runFrames(4);
    EXPECT_EQ(dynamic->myText->text(), "XXXX \u0645\u0633\u062A\u0648\u0649");
}

TEST_F(LocalizedTextsTest, ALanguageTextShowsItsOwnLanguageInItsFont) {
    controller->findSystemLanguage();  // fills the font map, as the booter does
    controller->setLanguage(DeviceLanguage::English);
    engine::Text* text = element("Japanese");
    auto* fixed = text->gameObject()->addComponent<LanguageUIText>();
    fixed->key = "title";
    fixed->language = DeviceLanguage::Japanese;
    fixed->updateText();
    // The <br> stays as written here, whereas LocalizedUIText turns it into a newline.
    EXPECT_EQ(text->text(), "アーケード<br>二");
    EXPECT_EQ(text->font()->name(), engine::Font::get("Motoya L Cedar")->name());
    fixed->key = "words";
    fixed->updateText();
    // "words" exists in the English and Arabic tables but not in the Japanese one, so this shows
    // that there is no fallback, not even to the current language.
    EXPECT_EQ(text->text(), "NOT FOUND: words");
    fixed->setTextContent("as set");
    EXPECT_EQ(text->text(), "as set");
}

TEST_F(LocalizedTextsTest, CurrencyTextsWriteDigitsAndChangeFontOnlyOnTheirOwnNotification) {
    controller->setLanguage(DeviceLanguage::English);
    engine::Text* text = element("Coins");
    auto* currency = text->gameObject()->addComponent<LocalizedUICurrency>();
    runFrames(1);
    for (const auto& [amount, shown] :
         {std::pair{250, "250"}, std::pair{-20, "-20"}, std::pair{0, "0"}}) {
        currency->setCurrencyValue(amount);
        EXPECT_EQ(text->text(), shown);
    }
    text->setFont(static_cast<const engine::Font*>(nullptr));
    const engine::Font* before = text->font();
    // Changed before either notification is posted, so that a font refresh by the wrong one would
    // show up as a difference.
    controller->interfaceFont = "Motoya L Cedar";
    NotificationServer::instance().postNotification(LocalizationController::kLanguageDidUpdate);
    EXPECT_EQ(text->font(), before);
    NotificationServer::instance().postNotification("LanguageDidChangeNotification");
    EXPECT_EQ(text->font(), engine::Font::get("Motoya L Cedar"));
}

}  // namespace
