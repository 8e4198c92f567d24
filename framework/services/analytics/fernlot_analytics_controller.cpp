#include "framework/services/analytics/fernlot_analytics_controller.h"

#include <string>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"

namespace {
constexpr const char* kAnalyticsCanBoot = "AnalyticsCanBootNotification";
}

FernlotAnalyticsController* FernlotAnalyticsController::instance() {
    if (engine::Object* cached = engine::Object::resolve(sharedInstance)) {
        return static_cast<FernlotAnalyticsController*>(cached);
    }
    FernlotAnalyticsController* found = engine::findObjectOfType<FernlotAnalyticsController>();
    sharedInstance = found != nullptr ? found->handle() : engine::ObjectHandle{};
    if (found == nullptr) {
        ZDebug::LogError(
            "[FernlotAnalyticsController] Could not locate a FernlotAnalyticsController object. "
            "You have to have "
            "exactly one FernlotAnalyticsController in the scene.");
    }
    return found;
}

void FernlotAnalyticsController::bootstrap(Completion completion) {
    NotificationServer::instance().addObserver(gameObject(), kAnalyticsCanBoot,
                                               [this] { analyticsCanBoot(); });
    if (completion) completion();
}

void FernlotAnalyticsController::analyticsCanBoot() {
    NotificationServer::instance().removeObserver(gameObject(), kAnalyticsCanBoot);
    AnalyticsController::bootstrap([] {});
}

bool FernlotAnalyticsController::beginEvent(const EventData& analyticsEventData,
                                            std::string_view logText) {
    if (!ready()) return false;
    analyticsDictCache->clear();
    if (analyticsEventData) analyticsDictCache = analyticsEventData;
    engine::Console::info("[FernlotAnalyticsController] " + std::string(logText));
    return true;
}

void FernlotAnalyticsController::logEventMailingListClick(std::string_view buttonLocation,
                                                          EventData analyticsEventData) {
    if (!beginEvent(analyticsEventData, "Mailing list button click")) return;
    analyticsDictCache->set("button_location", std::string(buttonLocation));
    AnalyticsController::logEvent(Event::MAILING_LIST_CLICK, *analyticsDictCache);
}
