#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "framework/core/util/singleton_behaviour.h"
#include "games/quaddle/fliptile.h"

namespace Quaddle {

// The board: `xSize` cells along the world x axis by `ySize` along z, one tile on each.
// Tiles of one colour that share edges form a group. A flip turns the groups of two
// neighbouring tiles, and every tile on their mirror cells, over the line between the two
// tiles, so that each lands on its mirror cell; a flip that would carry a tile off the
// board is refused before anything moves.
class Playfield : public SingletonBehaviour<Playfield> {
    ENGINE_COMPONENT(Quaddle, Playfield)

  public:
    // Scene data.
    int xSize = 6;
    int ySize = 8;
    engine::Ref<Fliptile> tileTemplate;
    std::vector<engine::Color> colors;
    int numColorsToUse = 4;
    std::shared_ptr<engine::Material> baseTileMaterial;
    float flipDuration = 0.5f;
    engine::AnimationCurve flipCurve;  // must end at 1: the turn is then exactly half a turn

    // The tile on each cell, [x * ySize + y].
    std::vector<engine::Ref<Fliptile>> grid;
    bool flipping = false;
    // Material i is the base material in colour i.
    std::vector<std::shared_ptr<engine::Material>> materials;

    void MakeField();
    void AddTile(int x, int y);
    void AllTilesCheckAdjacent();
    // Rebuilds every group in one pass over the board.
    void GroupTiles();
    // Every tile of b joins a.
    static void MergeGroups(const std::shared_ptr<TileGroup>& a,
                            const std::shared_ptr<TileGroup>& b);
    void ResetAllHighlights();
    // The coordinate mirrored across flipOffset (a whole or half number).
    static int FlipCoordinate(int c, float flipOffset);
    void Flip(Fliptile* startTile, Fliptile* endTile);
    engine::Vector3 PositionForCoordinate(int x, int y) const;

    // The tile on a cell; none off the board or before the board is built.
    Fliptile* tileAt(int x, int y) const;

  private:
    void finishFlip(const std::vector<engine::Ref<Fliptile>>& tiles, bool vertical,
                    float flipOffset, const engine::Ref<engine::GameObject>& flipParent);
};

}  // namespace Quaddle
