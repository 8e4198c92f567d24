#include "shell/scenes/boot_scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/boot/build_time_config.h"
#include "framework/core/commands/configuration_controller.h"
#include "testing/framework/framework_fixture.h"

namespace {

class BootScenesModulesTest : public FrameworkFixture {
  protected:
    // A module with a picker scene, perhaps a second scene, and perhaps a configuration file.
    static GameModule game(std::string scene, std::string extraScene, std::string asset) {
        GameModule module;
        module.name = scene;
        module.scenes.push_back({scene, [](engine::Scene&) {}});
        if (!extraScene.empty()) module.scenes.push_back({extraScene, [](engine::Scene&) {}});
        module.pickerScenes = {scene};
        module.configurationAsset = std::move(asset);
        return module;
    }
};

// The shell registers every scene of every module, lists the modules' picker entries in
// the order given, and appends each module's configuration file to the application's.
TEST_F(BootScenesModulesTest, ModulesGiveTheScenesThePickerListAndTheConfiguration) {
    BootScenes::Options options;
    options.games = {game("alpha", "alphabonus", "games/scenebootdemo/configuration.txt"),
                     game("beta", "", "")};
    BootScenes::registerScenes(scenes(), options);
    for (const char* name :
         {"Boot", "BootFramework", "BootLoadingScreen", "alpha", "alphabonus", "beta"}) {
        EXPECT_TRUE(scenes().isRegistered(name)) << name;
    }

    scenes().loadSceneAsync("Boot", engine::LoadSceneMode::Single);
    runFrames(1);
    auto* config = engine::findObjectOfType<BuildTimeConfig>();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->gameScenes, (std::vector<std::string>{"alpha", "beta"}));

    ASSERT_TRUE(runUntil(
        [] { return engine::findObjectOfType<ConfigurationController>() != nullptr; }, 30));
    auto* configuration = engine::findObjectOfType<ConfigurationController>();
    ASSERT_TRUE(configuration->localConfig.has_value());
    configuration->loadConfiguration();
    // The application's scripts and the module's, in one text.
    EXPECT_FALSE(configuration->scriptWithName("bootstrap").empty());
    EXPECT_FALSE(configuration->scriptWithName("platformdefaults").empty());
    EXPECT_FALSE(configuration->scriptWithName("scenebootdemo").empty());
}

TEST_F(BootScenesModulesTest, WithoutModulesThereAreNoGameScenes) {
    BootScenes::registerScenes(scenes());
    scenes().loadSceneAsync("Boot", engine::LoadSceneMode::Single);
    runFrames(1);
    auto* config = engine::findObjectOfType<BuildTimeConfig>();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->gameScenes.empty());
    EXPECT_FALSE(scenes().isRegistered("scenebootdemo"));
}

}  // namespace
