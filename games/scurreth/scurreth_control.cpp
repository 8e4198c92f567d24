/*
 * Fills the pool from start alone; the playtime message only passes the panel name to the shared
 * opening.
 */
#include "games/scurreth/scurreth_control.h"

#include "games/shared/entry_pattern.h"

namespace Scurreth {

void ScurrethControl::start() {
    if (ScurrethFactory* factory = scurrethFactory.get()) factory->cacheBoulders();
}

void ScurrethControl::playtimeShouldBegin() {
    SmallGames::beginPlaytime(initialGamePanel);
}

}  // namespace Scurreth
