/*
 * Puts static flags, the contents of shared singletons and the installed platform services back to
 * their start values in one pass. The fixture runs it before a test, so nothing left by earlier
 * code counts, and again after it, so nothing leaks on. New process-wide state in the framework
 * needs its own line here.
 */
#include "testing/framework/framework_fixture.h"

#include "engine/platform/ad_service.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/game_services.h"
#include "engine/platform/remote_settings.h"
#include "engine/render/debug_draw.h"
#include "framework/core/boot/boot_controller.h"
#include "framework/core/commands/command_dispatch.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/core/loot/loot_drop_table_controller.h"
#include "framework/core/network/cloud_time.h"
#include "framework/core/network/internet_reachability.h"
#include "framework/core/network/zweb_debug.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/services/ads/ad_network_controller.h"
#include "framework/services/analytics/analytics_controller.h"

void resetFrameworkState() {
    EnvironmentController::reset();
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
    ZDebug::SetLogFormat(ZDebug::LogFormat::Standard);
    NotificationServer::instance().clearAllNotifications();
    // Assigning a newly built dispatcher drops the registered functions and the queued lines in
    // one step.
    CommandDispatch::dispatcher() = CommandDispatch();
    LootDropTableController::instance().clear();
    ZWebDebug::resetClassState();
    engine::DebugDraw::reset();
    BootController::resetClassState();
    CloudTime::resetClassState();
    AnalyticsController::sendAnalytics = false;
    InternetReachability::internetIsAvailable = false;
    GameStateController::gameIsPaused = false;
    GameStateController::gameSpeed = 1.0f;
    // Null takes the place of a service that a test installed, so current() no longer hands out
    // that test's fake.
    engine::RemoteSettings::install(nullptr);
    engine::AnalyticsService::install(nullptr);
    engine::AdService::install(nullptr);
    AdNetworkController::resetClassState();
    engine::GameServices::install(nullptr);
}
