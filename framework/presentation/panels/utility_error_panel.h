#pragma once

#include <functional>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/ui/text.h"

// The one-message error panel "UtilityErrorPanel": a localised text and a callback that
// runs when the player taps the panel away. Its context is a map: "action" holds the
// callback (a Completion, or nothing), "content" the text to show.
class UtilityErrorPanel : public engine::Behaviour {
    ENGINE_COMPONENT(, UtilityErrorPanel)
    ENGINE_MESSAGES(engine::Behaviour, ENGINE_MESSAGE(setPanelContext), ENGINE_MESSAGE(panelDidTap))

  public:
    using Completion = std::function<void()>;
    static constexpr const char* kPanelName = "UtilityErrorPanel";
    static constexpr const char* adSkippedErrorKey = "video_ad_skipped";
    static constexpr const char* adUnavailableErrorKey = "video_ad_not_available";

    // The callback of the current showing.
    Completion completion;
    // Scene data: where the message is written.
    engine::Ref<engine::Text> description;
    // Set by the first tap of a showing.
    bool debounce = false;

    // Shows the panel with the key's text in the current language.
    static void showErrorPanel(std::string_view key, Completion completion);
    static void showAdUnavailableErrorPanel(Completion completion);
    static void showAdSkippedErrorPanel(Completion completion);
    // The context map of a showing.
    static engine::Value makeContext(Completion completion, std::string content);

    // Panel message: takes the callback and the text of a showing.
    void setPanelContext(const engine::Value& context);
    // Bound to the panel's full-area button: only the first tap of a showing counts; it
    // pops the panel, then runs the callback once.
    void panelDidTap();
};
