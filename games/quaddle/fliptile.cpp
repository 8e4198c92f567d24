/*
 * Keeps each tile group free of nulls and duplicates, and updates a tile's materials and joiners.
 */
#include "games/quaddle/fliptile.h"

#include <algorithm>

#include "games/quaddle/playfield.h"

namespace Quaddle {

bool TileGroup::contains(const Fliptile* tile) const {
    return std::any_of(tiles.begin(), tiles.end(),
                       [tile](const engine::Ref<Fliptile>& t) { return t.get() == tile; });
}

void TileGroup::add(Fliptile* tile) {
    if (tile != nullptr && !contains(tile)) tiles.emplace_back(tile);
}

void Fliptile::SetMaterial(const std::shared_ptr<engine::Material>& material) {
    for (const engine::Ref<engine::Renderer>& renderer : modelRenderers) {
        if (engine::Renderer* r = renderer.get()) r->setSharedMaterial(material);
    }
}

void Fliptile::CheckAdjacent() {
    Playfield* board = playfield.get();
    if (board == nullptr) return;
    // Looking only right and up leaves each shared edge to one tile, so after a colour change the
    // left and lower neighbours need this call too. In the last column or row the neighbour stays
    // null, which hides the joiner.
    const Fliptile* right = x < board->xSize - 1 ? board->tileAt(x + 1, y) : nullptr;
    const Fliptile* up = y < board->ySize - 1 ? board->tileAt(x, y + 1) : nullptr;
    if (engine::GameObject* join = xJoin.get())
        join->setActive(right != nullptr && right->color == color);
    if (engine::GameObject* join = yJoin.get())
        join->setActive(up != nullptr && up->color == color);
}

}  // namespace Quaddle
