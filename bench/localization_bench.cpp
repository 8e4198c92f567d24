// A language switch (file parse, table rebuild, notification) and a text lookup.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/localization/localization_controller.h"
#include "testing/engine_harness.h"

namespace {

// Times switching a LocalizationController between English and Japanese, and looking up texts
// through its static stringForKey. Generated files give both languages the same numbered keys, and
// a setup helper resets the class state before it makes the controller and hands it those files.
// Both benchmarks call setLanguage only after that setup. The switch benchmark also uses the
// shared notification server, which it clears before and after its run.
std::string languageFile(int keys, const std::string& prefix) {
    std::string json = "{";
    for (int i = 0; i < keys; ++i) {
        if (i > 0) json += ",\n";
        json += "\"Key_" + std::to_string(i) + "\": \"" + prefix + " text number " +
                std::to_string(i) + "<br>second line\"";
    }
    return json + "}";
}

LocalizationController* makeController(EngineHarness& harness, int keys) {
    ZDebug::SetLogLevel(ZDebug::LogLevel::None);
    LocalizationController::resetClassState();
    auto* controller = harness.createObject("Localization")->addComponent<LocalizationController>();
    controller->englishJSON = engine::TextAsset("english.json", languageFile(keys, "English"));
    controller->jsonFiles = {
        {DeviceLanguage::Japanese, engine::TextAsset("ja.json", languageFile(keys, "日本語。"))}};
    controller->supportedLanguages = {DeviceLanguage::English, DeviceLanguage::Japanese};
    return controller;
}

// 2,000 keys, 500 observers of "LanguageDidUpdateNotification", each reading one text.
void BM_LanguageSwitch(benchmark::State& state) {
    EngineHarness harness;
    NotificationServer& bus = NotificationServer::instance();
    bus.clearAllNotifications();
    LocalizationController* controller = makeController(harness, 2000);
    std::size_t length = 0;
    for (int i = 0; i < 500; ++i) {
        engine::GameObject* owner = harness.createObject("Text" + std::to_string(i));
        // Takes every fourth key, up to key_1996 for i = 499, which stays within the 2,000
        // generated. The lower-case "key_" against the file's "Key_" makes the lookup depend on
        // case being ignored.
        const std::string key = "key_" + std::to_string(i * 4);
        // The key is captured by copy because it ends with this loop pass; length is captured by
        // reference and outlives the timed loop.
        bus.addObserver(owner, LocalizationController::kLanguageDidUpdate, [&length, key] {
            length += LocalizationController::stringForKey(key)->size();
        });
    }
    bool japanese = false;
    for (auto _ : state) {
        // Flipping first means that no iteration asks for the language the previous one set.
        japanese = !japanese;
        controller->setLanguage(japanese ? DeviceLanguage::Japanese : DeviceLanguage::English);
    }
    benchmark::DoNotOptimize(length);
    // The observers hold a reference to the local length, so they must be gone before this
    // function returns.
    bus.clearAllNotifications();
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

void BM_StringForKey(benchmark::State& state) {
    EngineHarness harness;
    LocalizationController* controller = makeController(harness, 2000);
    controller->setLanguage(state.range(0) ? DeviceLanguage::Japanese : DeviceLanguage::English);
    int i = 0;
    // Differently cased spellings of keys that exist in the file; the loop cycles through them
    // with i & 3.
    const std::string keys[4] = {"Key_17", "key_1999", "KEY_500", "key_3"};
    for (auto _ : state) {
        auto text = LocalizationController::stringForKey(keys[i++ & 3]);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_StringForKey)->Arg(0)->Arg(1);

}  // namespace
