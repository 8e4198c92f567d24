/*
 * Runs downloads and the internet check as coroutines that poll a web request until it is done or
 * its real-time limit has passed. The public calls check the host and move the callbacks into a
 * routine, whose frame then holds the request, the deadline and the callbacks. Giving up takes two
 * polls: the one past the deadline sets a flag, and the next aborts the request and reports. An
 * answer that arrives between the two therefore still counts as a time-out.
 */
#include "framework/core/network/download_helper.h"

#include <algorithm>
#include <chrono>

#include "engine/core/format.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"

namespace {

// A request still in progress is not a failure, so false alone does not mean that an answer is
// there; both routines ask isDone first.
bool failed(const engine::WebRequest& request) {
    const auto result = request.result();
    return result != engine::WebRequest::Result::Success &&
           result != engine::WebRequest::Result::InProgress;
}

// Aborts a request that has not finished when the routine ends (given up, or its host
// destroyed), so that its connection closes instead of waiting on the server.
struct AbortUnfinished {
    // Both routines declare the guard after their request. Locals are destroyed in reverse order,
    // so this reference is still valid when the destructor runs.
    engine::WebRequest& request;
    ~AbortUnfinished() {
        if (!request.isDone()) request.abort();
    }
};

}  // namespace

void DownloadHelper::download(engine::Behaviour* host, const std::string& URL,
                              Completion completionAction, ErrorAction errorAction,
                              const std::string& downloadID) {
    download(host, URL, std::move(completionAction), std::move(errorAction), downloadID,
             downloadTimeout);
}

void DownloadHelper::download(engine::Behaviour* host, const std::string& URL,
                              Completion completionAction, ErrorAction errorAction,
                              const std::string& downloadID, float timeout) {
    // Neither callback runs in this case, so a caller that waits for one must pass a host.
    if (!host) {
        ZDebug::LogError("[WEB] download of " + URL +
                         " has no host component; nothing was started");
        return;
    }
    host->startRoutine(downloadRoutine(URL, std::move(completionAction), std::move(errorAction),
                                       downloadID, timeout));
}

// Strings and callbacks are taken by value because the routine outlives the call that started it;
// references to the caller's arguments could dangle after the first co_await.
engine::Routine DownloadHelper::downloadRoutine(std::string URL, Completion completionAction,
                                                ErrorAction errorAction, std::string downloadID,
                                                float timeout) {
    engine::WebRequest request = engine::WebRequest::get(URL);
    AbortUnfinished abortUnfinished{request};
    request.send();
    ZDebug::Log("Loading: " + URL);
    // The limit runs on real time: the game clock may run ahead of the network (a fixed
    // step in an unpaced run) or stand still (a paused game).
    const double deadline = realSeconds() + std::max(0.0f, timeout);
    bool bailed = false;
    for (;;) {
        const bool done = request.isDone();
        if (done && !bailed) {
            if (failed(request)) {
                const std::string error = request.error();
                ZDebug::Log("[WEB] " + error);
                if (errorAction)
                    errorAction(downloadID, "[WEB] URL Load:" + URL + "  -->ERROR:" + error);
            } else {
                ZDebug::Log("loaded bytes: " + std::to_string(request.downloadedBytes()));
                // The request is a local of this routine and dies with it, so the callback must
                // copy what it wants to keep.
                if (completionAction) completionAction(downloadID, request);
            }
            co_return;
        }
        if (bailed) {
            request.abort();
            if (errorAction)
                errorAction(downloadID, "[WEB] URL Load:" + URL + "  -->taking too long.. bailed");
            co_return;
        }
        const double left = deadline - realSeconds();
        ZDebug::Log("[WEB] loading ..." + engine::format::generalFloat(static_cast<float>(left)));
        // With a limit of 0.5 taken at clock 1000, a poll at 1000.5 still waits and one at 1000.6
        // sets the flag; the error follows one poll later.
        if (left < 0) {
            ZDebug::Log("[WEB] taking too long.. bailing");
            bailed = true;
        }
        co_await engine::waitSeconds(0.25);
    }
}

double DownloadHelper::realSeconds() {
    // The two clocks count from different zeros. Swapping realClock while a routine waits would
    // compare a deadline from one with the time of the other.
    if (realClock) return realClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string DownloadHelper::internetCheckURL() {
    auto configured = EnvironmentController::stringForKey("InternetCheckURL");
    // An empty configured value counts as unset and gives the default address.
    return configured && !configured->empty() ? *configured : std::string(defaultInternetCheckURL);
}

void DownloadHelper::checkInternetConnection(engine::Behaviour* host, Action successAction,
                                             Action failureAction) {
    if (!host) {
        ZDebug::LogError("[WEB] internet check has no host component; nothing was started");
        return;
    }
    host->startRoutine(internetCheckRoutine(std::move(successAction), std::move(failureAction)));
}

engine::Routine DownloadHelper::internetCheckRoutine(Action successAction, Action failureAction) {
    const std::string url = internetCheckURL();
    engine::WebRequest request = engine::WebRequest::get(url);
    request.setMaxBodyBytes(internetCheckMaxBytes);
    AbortUnfinished abortUnfinished{request};
    request.send();
    ZDebug::Log("[WEB] trying to load file at " + url);
    const double deadline = realSeconds() + internetCheckTimeout;
    bool bailed = false;
    for (;;) {
        if (request.isDone()) {
            // A request that finishes after the flag was set takes the failure branch, even if it
            // succeeded.
            if (!bailed && !failed(request)) {
                if (successAction) successAction();
            } else if (failureAction) {
                failureAction();
            }
            co_return;
        }
        if (bailed) {
            request.abort();
            if (failureAction) failureAction();
            co_return;
        }
        if (realSeconds() > deadline) {
            ZDebug::Log("[WEB] taking too long.. bailing");
            bailed = true;
        }
        co_await engine::waitSeconds(0.1);
    }
}
