/*
 * Turns pointer events on tiles into group highlights and board flips. The receivers share one
 * drag: beginning it records the start tile, entering a direct neighbour records the release tile,
 * leaving that neighbour forgets it, and ending the drag clears both and flips if both were set.
 */
#include "games/quaddle/tile_pointer_receiver.h"

#include <cstdlib>
#include <string>

#include "engine/core/game_object.h"
#include "framework/core/log/zdebug.h"
#include "games/quaddle/fliptile.h"
#include "games/quaddle/playfield.h"

namespace Quaddle {

namespace {

std::string cellText(const Fliptile* t) {
    return std::to_string(t->x) + ", " + std::to_string(t->y);
}

}  // namespace

// Only a found tile is kept; after a failed search the next call looks again.
Fliptile* TilePointerReceiver::tile() {
    if (!tile_) tile_ = getComponentInParent<Fliptile>();
    return tile_.get();
}

void TilePointerReceiver::onPointerEnter(engine::PointerEventData&) {
    Fliptile* here = tile();
    if (here == nullptr) return;
    if (Playfield* board = here->playfield.get()) board->ResetAllHighlights();
    if (here->group) {
        for (const engine::Ref<Fliptile>& t : here->group->tiles) {
            if (t && t->highlight) t->highlight->setActive(true);
        }
    }
    TilePointerReceiver* dragged = dragged_.get();
    if (dragged == nullptr || dragged == this) return;
    const Fliptile* from = dragged->tile();
    if (from == nullptr) return;
    // From (2, 3), entering (3, 3) or (2, 4) passes; (3, 4) shares neither row nor column, and (4,
    // 3) is two cells away.
    const bool sameRow = here->y == from->y && std::abs(here->x - from->x) <= 1;
    const bool sameColumn = here->x == from->x && std::abs(here->y - from->y) <= 1;
    if (!sameRow && !sameColumn) return;
    release_ = this;
    ZDebug::LogChatreuse("Release tile is " + cellText(here));
}

void TilePointerReceiver::onPointerExit(engine::PointerEventData&) {
    // Only its own entry is cleared, so an exit that arrives after the next tile's enter does not
    // wipe the new release tile.
    if (release_.get() == this) release_ = nullptr;
}

void TilePointerReceiver::onBeginDrag(engine::PointerEventData&) {
    Fliptile* here = tile();
    if (dragged_ || here == nullptr) return;
    if (const Playfield* board = here->playfield.get(); board != nullptr && board->flipping) return;
    dragged_ = this;
    ZDebug::LogChatreuse("Starting drag on tile at " + cellText(here));
}

// Nothing to do while moving: enter and exit track the release tile.
void TilePointerReceiver::onDrag(engine::PointerEventData&) {}

void TilePointerReceiver::onEndDrag(engine::PointerEventData&) {
    TilePointerReceiver* dragged = dragged_.get();
    TilePointerReceiver* release = release_.get();
    // Cleared before the early returns, so a drag that ends nowhere leaves nothing behind for the
    // next.
    dragged_ = nullptr;
    release_ = nullptr;
    if (dragged == nullptr || release == nullptr) return;
    Fliptile* from = dragged->tile();
    Fliptile* to = release->tile();
    if (from == nullptr || to == nullptr) return;
    if (Playfield* board = from->playfield.get()) board->Flip(from, to);
    ZDebug::LogChatreuse("Ending drag");
}

void TilePointerReceiver::onPointerDown(engine::PointerEventData&) {
    ZDebug::Log("Pls.");
}

}  // namespace Quaddle
