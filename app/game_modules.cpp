#include "app/game_modules.h"

#include "games/corvantide/corvantide.h"
#include "games/scenebootdemo/scene_boot_demo.h"
#include "games/skerrowin/skerrowin.h"
#include "games/template/template.h"

GameModules gameModules() {
    // One line per game, in picker order.
    return {
        SceneBootDemo::module(),
        Corvantide::module(),
        Skerrowin::module(),
        Template::module(),
    };
}
