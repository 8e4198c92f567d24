#pragma once

#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

// The sender of remote debug log lines: posts one JSON text to an address from a routine
// of its own object, and ignores the answer.
class WebDebugLogger : public engine::Behaviour {
    ENGINE_COMPONENT(, WebDebugLogger)

  public:
    void sendLog(const std::string& logURL, const std::string& requestJSON);
};

// Short test messages as one JSON object each ("message", "game", "user", in that order),
// for a development log collector. Log writes the object to the local log after "Weblog: "
// and the endpoint; it does not send it. Values are escaped as JSON strings, so every line
// is valid JSON whatever the message holds. Static state, main thread only.
class ZWebDebug {
  public:
    // A development collector on this machine unless configured; the configuration value
    // "webLogURL" replaces it when the sender is created.
    static constexpr std::string_view kDefaultLogURL = "http://127.0.0.1:12202/gelf";

    static void SetGameName(std::string_view gameName);
    // Nothing until a game name is set; then one info line.
    static void Log(std::string_view message);
    // The sender, created on first call on an object of its own kept across scene loads;
    // the user becomes this run's local time in 100-ns ticks since the year 1.
    static WebDebugLogger* getWebLogger();

    // The object of one message as Log writes it (leading blank included).
    static std::string jsonFor(std::string_view message);
    static const std::string& logURL() { return logURL_; }
    static void resetClassState();

  private:
    static std::string member(std::string_view key, std::string_view value);

    static inline bool ready_ = false;
    static inline std::string game_;
    static inline std::string user_;
    static inline std::string logURL_{kDefaultLogURL};
    static inline engine::Ref<WebDebugLogger> webLogger_;
};
