/*
 * Gathers the linked games into one list by calling each game's module function, so a new game
 * needs both its include here and its entry in the list.
 */
#include "app/game_modules.h"

#include "games/bollerin/bollerin.h"
#include "games/corvantide/corvantide.h"
#include "games/drevin/drevin.h"
#include "games/drumhollow/drumhollow.h"
#include "games/ferrowick/ferrowick.h"
#include "games/mallowcrag/mallowcrag.h"
#include "games/pellowin/pellowin.h"
#include "games/quaddle/quaddle.h"
#include "games/rungwhistle/rungwhistle.h"
#include "games/scenebootdemo/scene_boot_demo.h"
#include "games/scurreth/scurreth.h"
#include "games/skerrowin/skerrowin.h"
#include "games/tamsprig/tamsprig.h"
#include "games/template/template.h"
#include "games/teskarn/teskarn.h"
#include "games/vexlet/vexlet.h"
#include "games/wendlemark/wendlemark.h"

// Every call asks all the modules again and returns the list by value. The order of the entries is
// what players see in the picker, so moving one changes the screen. The autoplay and text tests
// loop over this same list and pick up an added entry by themselves.
GameModules gameModules() {
    // One line per game, in picker order.
    // clang-format off
    return {
        SceneBootDemo::module(),
        Corvantide::module(),
        Skerrowin::module(),
        Tamsprig::module(),
        Bollerin::module(),
        Drumhollow::module(),
        Template::module(),
        Vexlet::module(),
        Mallowcrag::module(),
        Ferrowick::module(),
        Teskarn::module(),
        Scurreth::module(),
        Pellowin::module(),
        Drevin::module(),
        Wendlemark::module(),
        Quaddle::module(),
        Rungwhistle::module(),
    };
    // clang-format on
}
