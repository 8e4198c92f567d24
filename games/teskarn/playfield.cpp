/*
 * Keeps the cell records and the block objects as two separate sets. buildMap fills the records
 * and computes the centring offsets, so it must run before buildPlayfield, which spawns a block
 * for each cell that has a record. A tap destroys the block and leaves its record. Blocks are
 * placed in the board's local space, so moving the board carries them along.
 */
#include "games/teskarn/playfield.h"

#include <string>

#include "engine/core/ascii.h"
#include "engine/core/game_object.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/camera.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/pool/object_factory.h"

namespace Teskarn {

void Playfield::calculateBounds() {
    const float s = tileSize;
    const float g = tileSpacing;
    // A row of n cells has n - 1 gaps: 7 cells of 1 with gaps of 0.025 make 7.15.
    boardWidth = static_cast<float>(tileWidth) * s + static_cast<float>(tileWidth - 1) * g;
    boardHeight = static_cast<float>(tileHeight) * s + static_cast<float>(tileHeight - 1) * g;
    // The distance from the origin to the centre of an outer cell: 7.15 / 2 - 0.5 = 3.075.
    xOffset = boardWidth / 2.0f - s / 2.0f;
    yOffset = boardHeight / 2.0f - s / 2.0f;
}

void Playfield::buildMap() {
    calculateBounds();
    const int cells = tileWidth * tileHeight;
    for (int i = 0; i < cells; ++i) {
        // Old entries are emptied in place and the list only grows, so entries past the current
        // board keep their contents.
        if (i < static_cast<int>(floorMap.size()))
            floorMap[static_cast<std::size_t>(i)].reset();
        else
            floorMap.emplace_back();
    }
    for (int y = 0; y < tileHeight; ++y) buildRow(y);
}

void Playfield::buildRow(int yPosition) {
    for (int x = 0; x < tileWidth; ++x) addTileAt(x, yPosition);
}

void Playfield::addTileAt(int x, int y) {
    const int index = indexForPosition(x, y);
    if (x < 0 || y < 0 || x >= tileWidth || index >= static_cast<int>(floorMap.size())) {
        ZDebug::LogWarning("[Playfield] No cell at " + std::to_string(x) + ", " +
                           std::to_string(y) + ": the map is not built that far.");
        return;
    }
    floorMap[static_cast<std::size_t>(index)] = TeskarnTile{};
}

TeskarnTile* Playfield::tileAtPosition(int x, int y) {
    const int index = indexForPosition(x, y);
    // The index alone cannot catch a column overrun: with a width of 7, (7, 0) gives 7, which is
    // cell (0, 1).
    if (x < 0 || y < 0 || x >= tileWidth || index >= static_cast<int>(floorMap.size()))
        return nullptr;
    std::optional<TeskarnTile>& entry = floorMap[static_cast<std::size_t>(index)];
    // Points into floorMap, so it must not be held across buildMap, which resets the entries and
    // may reallocate them.
    return entry ? &*entry : nullptr;
}

engine::Vector3 Playfield::positionForLocation(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    return engine::Vector3(fx * tileSize + fx * tileSpacing - xOffset,
                           fy * tileSize + fy * tileSpacing - yOffset, 0.0f);
}

void Playfield::buildPlayfield() {
    // The factory of the framework scene outlives this scene: it gets this scene's template.
    if (ObjectFactory* factory = ObjectFactory::instance(); factory != nullptr && blockTemplate)
        factory->templateMap[engine::ascii::toLower(kBlockTemplateName)] = blockTemplate;
    for (int x = 0; x < tileWidth; ++x) {
        for (int y = 0; y < tileHeight; ++y) {
            if (tileAtPosition(x, y) == nullptr) continue;
            engine::GameObject* block = ObjectFactory::getObject(kBlockTemplateName);
            if (block == nullptr) {
                ZDebug::LogError(std::string("[Playfield] The object factory has no ") +
                                 kBlockTemplateName + ".");
                // One missing block ends the build, so the error is logged once and not for every
                // cell.
                return;
            }
            // The parent comes first, so that the position set next is measured from the board's
            // origin.
            block->transform()->setParent(transform());
            block->transform()->setLocalPosition(positionForLocation(x, y));
        }
    }
}

engine::Vector3 Playfield::playfieldPointFromScreenPoint(const engine::Vector2& screenPoint) const {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return engine::Vector3();
    return camera->screenToWorldPoint(engine::Vector3(screenPoint.x, screenPoint.y, 0.0f));
}

void Playfield::tapOnFieldAtScreenPoint(const engine::Vector2& screenPoint) {
    // Checked here because the conversion answers the world origin when there is no camera, and
    // the tap would then remove a block standing there.
    if (engine::Camera::main() == nullptr) return;
    const engine::Vector3 world = playfieldPointFromScreenPoint(screenPoint);
    // The board may have been dragged since the last physics step.
    engine::Physics2D::syncTransforms();
    engine::Collider2D* hit =
        engine::Physics2D::overlapPoint(engine::Vector2(world.x, world.y), raycastMask);
    if (hit == nullptr) return;
    engine::GameObject* object = hit->gameObject();
    // The layer mask may let other colliders through; only objects with the marker are removed.
    if (object->getComponent<BoardTile>() == nullptr) return;
    engine::destroy(object);
}

}  // namespace Teskarn
