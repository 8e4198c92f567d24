#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/layer_mask.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "framework/core/util/singleton_behaviour.h"

namespace engine {
class GameObject;
}

// The classes of the grid-clearing prototype keep the global type names they print
// ("Playfield"); the namespace keeps them apart from other games' classes of those names.
namespace Teskarn {

// One cell of the board. The trap, flag and neighbour fields have no behaviour yet.
struct TeskarnTile {
    bool isTrap = false;
    bool isFlagged = false;
    int neighborTrapCount = 0;
    engine::Ref<engine::GameObject> linkedObject;
};

// Marks a block that a tap may remove.
class BoardTile : public engine::Behaviour {
    ENGINE_COMPONENT(, BoardTile)
};

// The board: its cell records and, as children, its blocks, centred on its origin.
class Playfield : public SingletonBehaviour<Playfield> {
    ENGINE_COMPONENT(, Playfield)

  public:
    // The name under which the object factory gives out blocks.
    static constexpr const char* kBlockTemplateName = "UnknownBlock";

    // Scene data (tuning values; world units).
    int tileWidth = 7;
    int tileHeight = 7;
    float tileSize = 1.0f;
    float tileSpacing = 0.025f;
    // The layers a tap tests.
    engine::LayerMask raycastMask = engine::LayerMask(engine::LayerMask::kDefaultRaycastLayers);
    // Scene data: the block template, filed with the object factory under its name.
    engine::Ref<engine::GameObject> blockTemplate;

    // One entry per cell, index x + y * tileWidth; an entry may hold no record.
    std::vector<std::optional<TeskarnTile>> floorMap;
    float boardWidth = 0.0f;
    float boardHeight = 0.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;

    void calculateBounds();
    void buildMap();
    void buildRow(int yPosition);
    void buildPlayfield();
    void addTileAt(int x, int y);
    // The record of the cell; none for a cell without one or outside the board.
    TeskarnTile* tileAtPosition(int x, int y);
    int indexForPosition(int x, int y) const { return x + y * tileWidth; }
    engine::Vector3 positionForLocation(int x, int y) const;
    // Removes the block under the screen point, if any: the point itself must lie on a
    // block's collider (a tap between blocks, beside the board or on an emptied cell
    // removes nothing).
    void tapOnFieldAtScreenPoint(const engine::Vector2& screenPoint);
    engine::Vector3 playfieldPointFromScreenPoint(const engine::Vector2& screenPoint) const;
    void dragDidEnd() {}
    void clearField() {}
};

}  // namespace Teskarn
