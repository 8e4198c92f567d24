/*
 * Starts play in a fixed order: panel, cell records, blocks, then input. Without a playfield it
 * stops after the panel, so the input handler is not given a target.
 */
#include "games/teskarn/teskarn_control.h"

#include "framework/core/log/zdebug.h"
#include "games/shared/entry_pattern.h"
#include "games/teskarn/teskarn_input_handler.h"

namespace Teskarn {

void TeskarnControl::playtimeShouldBegin() {
    SmallGames::beginPlaytime(initialGamePanel);
    thePlayfield = engine::findObjectOfType<Playfield>();
    Playfield* playfield = thePlayfield.get();
    if (playfield == nullptr) {
        ZDebug::LogError("[TeskarnControl] The scene has no Playfield.");
        return;
    }
    playfield->buildMap();
    playfield->buildPlayfield();
    TeskarnInputHandler::lookForInput(true);
}

}  // namespace Teskarn
