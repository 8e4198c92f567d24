/*
 * Builds debug messages as JSON text for the local log and offers a sender that can post such
 * text. Text and sender share static state, which is filled on first use: an empty game_ means
 * that it was never set up.
 */
#include "framework/core/network/zweb_debug.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/net/web_request.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"

namespace {

// Takes its strings by value because the routine runs on after sendLog has returned. The loop
// keeps the request alive until it is done.
engine::Routine makeRequest(std::string logURL, std::string requestJSON) {
    engine::WebRequest request =
        engine::WebRequest::post(std::move(logURL), std::move(requestJSON), "application/json");
    request.send();
    while (!request.isDone()) co_await engine::nextFrame();
}

}  // namespace

void WebDebugLogger::sendLog(const std::string& logURL, const std::string& requestJSON) {
    startRoutine(makeRequest(logURL, requestJSON));
}

// The result starts with a comma so that members can be chained. The key goes in unescaped, so it
// must hold no quotes or backslashes.
std::string ZWebDebug::member(std::string_view key, std::string_view value) {
    // Invalid UTF-8 is replaced rather than refused: a log line never fails.
    return fmt::format(",\"{}\":{}", key,
                       nlohmann::json(std::string(value))
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void ZWebDebug::resetClassState() {
    ready_ = false;
    game_ = member("game", "wembry");
    user_ = member("user", "none");
    logURL_ = std::string(kDefaultLogURL);
    if (WebDebugLogger* logger = webLogger_.get()) engine::destroy(logger->gameObject());
    webLogger_.reset();
}

void ZWebDebug::SetGameName(std::string_view gameName) {
    if (game_.empty()) resetClassState();
    // Must follow the reset above, which clears the flag.
    ready_ = true;
    game_ = member("game", gameName);
}

std::string ZWebDebug::jsonFor(std::string_view message) {
    if (game_.empty()) resetClassState();
    std::string object = " {";
    object += ' ';
    // Drops the comma of the first member: for Hello, member gives ,"message":"Hello" and the
    // object starts with {, a blank and "message".
    object += member("message", message).substr(1);
    object += game_;
    object += user_;
    object += '}';
    return object;
}

void ZWebDebug::Log(std::string_view message) {
    if (!ready_) return;
    ZDebug::Log(fmt::format("Weblog: {}{}", logURL_, jsonFor(message)));
}

WebDebugLogger* ZWebDebug::getWebLogger() {
    if (WebDebugLogger* existing = webLogger_.get()) return existing;
    // Done before the sender exists: a later first use would otherwise reset the state and destroy
    // the new sender.
    if (game_.empty()) resetClassState();
    engine::SceneManager* scenes = engine::SceneManager::current();
    // Without an active scene there is nowhere to create the object, so callers must expect null.
    if (!scenes || !scenes->activeScene()) return nullptr;
    engine::GameObject* object = scenes->activeScene()->createObject("WebDebugLogger");
    scenes->dontDestroyOnLoad(object);
    WebDebugLogger* logger = object->addComponent<WebDebugLogger>();
    webLogger_ = logger;
    user_ = member("user", fmt::format("{}", engine::Clock::now().ticks()));
    logURL_ = EnvironmentController::stringForKey("webLogURL").value_or("");
    return logger;
}
