#pragma once

#include <optional>
#include <string>
#include <string_view>

// Opens a web, store or mail address for a button the player pressed. An address that is
// missing or empty, or that the platform does not open (no browser, an address it refuses),
// is logged and shown to the player in the error panel with the text "link_not_opened", so
// a press on a link button never ends in silence.
class LinkOpener {
  public:
    static constexpr const char* kNotOpenedKey = "link_not_opened";

    // `source` names the caller in the log line. Answers whether the address was opened.
    static bool open(const std::optional<std::string>& address, std::string_view source);
    // Logs the reason and shows the error panel, for a caller that refuses an address itself.
    static void tellNotOpened(std::string_view source, std::string_view reason);
};
