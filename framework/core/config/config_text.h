#pragma once

#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/text.h"

// Shows the value of one configuration key as on-screen text, and shows it again whenever
// "GameWillBeginNotification" is posted.
class ConfigText : public engine::Behaviour {
    ENGINE_COMPONENT(, ConfigText)

  public:
    // Scene data: the key to show, and the text element to fill (when left empty, the
    // text element on this component's own object).
    std::string key = "game title";
    engine::Ref<engine::Text> myText;

    // The text becomes the value of the lower-cased key, or "NOT FOUND: " + key, in the
    // current language's font.
    void updateText(const engine::Value& payload = {});

    // The current language's font name (empty: leave the font), installed by the
    // localisation, which stands above the configuration.
    static inline std::function<std::string()> currentFont;

  protected:
    void start() override;
    void onDestroy() override;
};
