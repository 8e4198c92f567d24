#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

// Adds the application's localisation to a boot scene: an object holding the
// LocalizationController (the language files of assets/localization/, the supported
// languages and their fonts) and its LocalizationBooter, which is returned as the boot item.
// Each overlay folder (below assets/) holds english.json, arabic.json and japanese.json whose
// texts are laid over the application's own (a game's texts).
engine::GameObject* addLocalization(engine::Scene& scene,
                                    const std::vector<std::string>& overlayFolders = {});
