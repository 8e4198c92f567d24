#pragma once

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

// Adds the application's localisation to a boot scene: an object holding the
// LocalizationController (the language files of assets/localization/, the supported
// languages and their fonts) and its LocalizationBooter, which is returned as the boot item.
engine::GameObject* addLocalization(engine::Scene& scene);
