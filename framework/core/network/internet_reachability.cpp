/*
 * Runs the internet check with this component as host, and stores the answer before it calls the
 * completion, which may read it.
 */
#include "framework/core/network/internet_reachability.h"

#include "framework/core/log/zdebug.h"
#include "framework/core/network/download_helper.h"

void InternetReachability::bootstrap(Completion completion) {
    // Either callback may be the one that runs, so both share one completion; it can be moved only
    // once.
    auto shared = std::make_shared<Completion>(std::move(completion));
    DownloadHelper::checkInternetConnection(
        this,
        [shared] {
            internetIsAvailable = true;
            ZDebug::LogGreen("[InternetReachability] Network available");
            if (*shared) (*shared)();
        },
        [shared] {
            internetIsAvailable = false;
            // A warning, so that an offline start says so once at the default level.
            ZDebug::LogWarning("[InternetReachability] Network unreachable");
            if (*shared) (*shared)();
        });
}
