#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/net/web_request.h"

// The framework's one URL fetcher. A routine on a host component polls the engine's web
// request every 0.25 seconds of game time (its time limit is real time) and calls exactly one of
// the two callbacks, once; destroying or deactivating the host ends it without a callback. Main
// thread only.
class DownloadHelper {
  public:
    using Completion =
        std::function<void(const std::string& downloadID, const engine::WebRequest& request)>;
    using ErrorAction =
        std::function<void(const std::string& downloadID, const std::string& error)>;
    using Action = std::function<void()>;

    // Seconds of real time before a download whose caller names none is given up, and
    // before the internet check is.
    static inline float downloadTimeout = 15.0f;
    static inline double internetCheckTimeout = 5.0;
    // The most body bytes the internet check keeps; a longer answer fails it.
    static inline std::size_t internetCheckMaxBytes = 1024 * 1024;
    // The real-time clock of those limits in seconds (empty: the steady clock); tests set
    // their own.
    static inline std::function<double()> realClock;
    static double realSeconds();

    static void download(engine::Behaviour* host, const std::string& URL,
                         Completion completionAction, ErrorAction errorAction,
                         const std::string& downloadID);
    static void download(engine::Behaviour* host, const std::string& URL,
                         Completion completionAction, ErrorAction errorAction,
                         const std::string& downloadID, float timeout);

    // One HTTPS GET of a well-known site: the success or the failure action runs later,
    // once. The address is the configuration value "InternetCheckURL" when set.
    static void checkInternetConnection(engine::Behaviour* host, Action successAction,
                                        Action failureAction);
    static constexpr const char* defaultInternetCheckURL = "https://www.wikipedia.org/";
    static std::string internetCheckURL();

  private:
    static engine::Routine downloadRoutine(std::string URL, Completion completionAction,
                                           ErrorAction errorAction, std::string downloadID,
                                           float timeout);
    static engine::Routine internetCheckRoutine(Action successAction, Action failureAction);
};
