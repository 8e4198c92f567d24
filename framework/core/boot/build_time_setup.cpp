/*
 * Copies the build-time flags of a config component into the environment store, then records the
 * boot count and the scene list. A marker in the same store makes later calls skip the work. Each
 * path ends at the completion call, so a caller waiting on it goes on even after an error.
 */
#include "framework/core/boot/build_time_setup.h"

#include <string>

#include "engine/core/console.h"
#include "engine/core/preferences.h"
#include "framework/core/config/command_text.h"
#include "framework/core/config/environment_controller.h"
#include "framework/core/log/zdebug.h"

void BuildTimeSetup::bootstrap(Completion completion) {
    if (EnvironmentController::boolForKey("BuildTimeSetupDidBoot")) {
        ZDebug::LogBlue("[BuildTimeSetup] Already booted, bailing");
    } else {
        // The marker is set before the template is checked, so a missing template is reported once
        // and not tried again.
        EnvironmentController::addEnvironmentValueForKey("YES", "BuildTimeSetupDidBoot");
        const BuildTimeConfig* config = buildTimeConfigTemplate.get();
        if (config == nullptr) {
            ZDebug::LogError("[BuildTimeSetup] No Build Time Config Template", this);
        } else {
            for (const std::string& flag : config->allFlags()) {
                // Only the value is lowered here: "-productName Tap Tracker" is stored as "tap
                // tracker" under "productName".
                const std::string value = CommandText::lower(config->argStringForFlag(flag));
                if (value.empty()) continue;
                // A flag has at least its dash, so substr(1) stays in range.
                const std::string key = flag.substr(1);
                if (CommandText::lower(key) == "verboselogging") {
                    // Straight to the console: the log level is what is being chosen here.
                    if (value == "yes") {
                        engine::Console::info("[BuildTimeSetup] Setting Verbose Logging.");
                        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
                    } else {
                        engine::Console::info("[BuildTimeSetup] Setting No Logging.");
                        ZDebug::SetLogLevel(ZDebug::LogLevel::None);
                    }
                }
                // The logging flag is stored like the others, after it has taken effect.
                EnvironmentController::addEnvironmentValueForKey(value, key);
            }
            engine::Preferences::setInt("bootCounter",
                                        engine::Preferences::getInt("bootCounter", 0) + 1);
            std::string sceneList;
            for (std::size_t i = 0; i < config->gameScenes.size(); ++i) {
                if (i > 0) sceneList.push_back(',');
                sceneList += config->gameScenes[i];
            }
            EnvironmentController::addEnvironmentValueForKey(sceneList, "gameSceneNameList");
        }
    }
    if (completion) completion();
}
