#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_manager.h"

// What a game hands to the shell: the scenes it builds, the scenes the game picker offers
// (the entries of "gameSceneNameList") and the file of its configuration scripts. The
// application collects the modules it links and passes them to the boot scenes; the shell
// knows no game by name.
struct GameModule {
    struct Scene {
        std::string name;  // lower case: configuration values reach the shell lower-cased
        engine::SceneManager::Builder build;
    };

    std::string name;
    std::vector<Scene> scenes;
    // Scene names for the picker, in order; each one is also a scene of this module.
    std::vector<std::string> pickerScenes;
    // Path below assets/ of the text with the game's configuration scripts (the script its
    // scene booter names); empty when the game has none.
    std::string configurationAsset;
    // Folder below assets/ with the game's own texts (english.json, arabic.json,
    // japanese.json), laid over the application's language files; empty when the game
    // has none.
    std::string localizationFolder;
};

using GameModules = std::vector<GameModule>;
