/*
 * Empties the static pick list when playtime begins, since it outlives the scene's objects.
 */
#include "games/ferrowick/ferrowick_control.h"

#include "games/shared/entry_pattern.h"

namespace Ferrowick {

void FerrowickGameplay::SetupGame() {
    choicesMade = {};
}

void FerrowickControl::playtimeShouldBegin() {
    SmallGames::beginPlaytime(initialGamePanel);
    FerrowickGameplay::SetupGame();
}

}  // namespace Ferrowick
