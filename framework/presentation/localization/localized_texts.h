#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/text.h"
#include "framework/presentation/localization/device_language.h"

// The components that fill text elements from the LocalizationController. Each keeps its
// text element in `myText`, found on its own object when not set in the scene.

// A key's text in the current language, in the interface font; refreshed when enabled and
// on "LanguageDidUpdateNotification". A right-to-left text is shown as it stands: the text
// element lays out its paragraphs and their lines in reading order itself.
class LocalizedUIText : public engine::Behaviour {
    ENGINE_COMPONENT(, LocalizedUIText)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(updateText))

  public:
    // Scene data: the key in any case.
    std::string key = "game title";
    engine::Ref<engine::Text> myText;

    // Does nothing until the language has been set.
    void updateText();

  protected:
    void onEnable() override { updateText(); }
    void start() override;
    void onDestroy() override;
};

// LocalizedUIText with "<1>", "<2>" and "<3>" in the key's text replaced.
class LocalizedUIDynamicText : public engine::Behaviour {
    ENGINE_COMPONENT(, LocalizedUIDynamicText)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(updateText), ENGINE_MESSAGE(clearText))

  public:
    std::string key = "game title";
    std::string replacement1;
    std::string replacement2;
    std::string replacement3;
    engine::Ref<engine::Text> myText;

    void updateText();
    void updateReplacements(std::string rep1, std::string rep2, std::string rep3);
    void clearText();

  protected:
    void onEnable() override { updateText(); }
    void start() override;
    void onDestroy() override;
};

// A key's text in one fixed language, with that language's font (a language choice's
// entries). Refreshes on start and when enabled only with `automaticUpdate`.
class LanguageUIText : public engine::Behaviour {
    ENGINE_COMPONENT(, LanguageUIText)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(updateText))

  public:
    std::string key = "game title";
    DeviceLanguage language = DeviceLanguage::English;
    engine::Ref<engine::Text> myText;
    bool automaticUpdate = false;

    void updateText();
    void setTextContent(std::string content);

  protected:
    void onEnable() override;
    void start() override;
};

// An integer amount in the interface font; the font is set on start and on
// "LanguageDidChangeNotification".
class LocalizedUICurrency : public engine::Behaviour {
    ENGINE_COMPONENT(, LocalizedUICurrency)

  public:
    engine::Ref<engine::Text> myText;

    // Sets the interface font; the text is not touched.
    void updateText(const engine::Value& note);
    // Plain decimal digits, a leading minus when negative; the font is not touched.
    void setCurrencyValue(std::int64_t theAmount);

  protected:
    void start() override;
    void onDestroy() override;
};

// Gives its text element the interface font on start and whenever it is enabled.
class LocalizedUIFont : public engine::Behaviour {
    ENGINE_COMPONENT(, LocalizedUIFont)

  public:
    engine::Ref<engine::Text> myText;

    void updateText();

  protected:
    void onEnable() override { updateText(); }
    void start() override { updateText(); }
};
