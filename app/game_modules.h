#pragma once

#include "shell/games/game_module.h"

// The game modules this executable links, in the order of the game picker.
GameModules gameModules();
