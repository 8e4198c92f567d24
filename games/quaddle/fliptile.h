#pragma once

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/render/renderer.h"

namespace Quaddle {

class Fliptile;
class Playfield;

// The tiles of one colour that touch through shared edges. Every tile of a group holds the
// same group object; the tiles stand in the order they joined.
struct TileGroup {
    std::vector<engine::Ref<Fliptile>> tiles;

    bool contains(const Fliptile* tile) const;
    // Adds the tile unless it is already in.
    void add(Fliptile* tile);
    std::size_t size() const { return tiles.size(); }
};

// One tile of the board: its cell, its colour and its group; the joiners towards the
// neighbours at x + 1 and y + 1 show while those neighbours wear the same colour.
class Fliptile : public engine::Behaviour {
    ENGINE_COMPONENT(Quaddle, Fliptile)

  public:
    // Scene data: every renderer of the tile's model, the two joiners and the highlight.
    std::vector<engine::Ref<engine::Renderer>> modelRenderers;
    engine::Ref<engine::GameObject> xJoin;
    engine::Ref<engine::GameObject> yJoin;
    engine::Ref<engine::GameObject> highlight;

    int x = 0;
    int y = 0;
    int color = 0;
    std::shared_ptr<TileGroup> group;
    // The board the tile lies on (set when the board adds it).
    engine::Ref<Playfield> playfield;

    // Every renderer of the model draws with the material, shared.
    void SetMaterial(const std::shared_ptr<engine::Material>& material);
    // Shows each joiner exactly when its neighbour has this tile's colour.
    void CheckAdjacent();
};

}  // namespace Quaddle
