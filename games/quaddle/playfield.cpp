/*
 * Builds a grid of coloured tiles, keeps same-coloured neighbours in shared groups and turns parts
 * of the board over. MakeField fills the materials first, then the grid, then the groups. Flip
 * works out which tiles turn and hands a timed animation two callbacks: one rotates a temporary
 * parent, the other, finishFlip, writes the new coordinates to tiles and grid and regroups. While
 * flipping is true, the grid and the tiles' x and y still describe the board before the turn.
 */
#include "games/quaddle/playfield.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/math/quaternion.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"

namespace Quaddle {

void Playfield::MakeField() {
    // With 4 colours wanted but 3 in the list this gives 3, so the loop below stays inside colors.
    const int colourCount = std::min(numColorsToUse, static_cast<int>(colors.size()));
    if (colourCount < 1 || xSize < 1 || ySize < 1 || !tileTemplate || !baseTileMaterial) {
        ZDebug::LogError("[Playfield] The board needs a size, a tile, a material and a colour.");
        return;
    }
    materials.clear();
    for (int i = 0; i < colourCount; ++i) {
        // A copy for each colour, so that setColor leaves the base material as it was.
        auto material = std::make_shared<engine::Material>(*baseTileMaterial);
        material->setColor(colors[static_cast<std::size_t>(i)]);
        materials.push_back(std::move(material));
    }
    grid.assign(static_cast<std::size_t>(xSize) * static_cast<std::size_t>(ySize), nullptr);
    for (int x = 0; x < xSize; ++x) {
        for (int y = 0; y < ySize; ++y) AddTile(x, y);
    }
    AllTilesCheckAdjacent();
    GroupTiles();
}

void Playfield::AddTile(int x, int y) {
    Fliptile* tile = engine::instantiate(tileTemplate.get(), transform());
    if (tile == nullptr) return;
    tile->transform()->setPosition(PositionForCoordinate(x, y));
    tile->transform()->setRotation(engine::Quaternion::identity);
    // The colour is an index into materials, which must therefore be filled before a tile is
    // added.
    tile->color = engine::Random::range(0, static_cast<int>(materials.size()));
    tile->x = x;
    tile->y = y;
    tile->playfield = this;
    grid[static_cast<std::size_t>(x * ySize + y)] = tile;
    tile->SetMaterial(materials[static_cast<std::size_t>(tile->color)]);
}

Fliptile* Playfield::tileAt(int x, int y) const {
    // Both coordinates need their own check: with ySize 8, cell (0, 8) would otherwise give index
    // 8, which belongs to (1, 0).
    if (x < 0 || y < 0 || x >= xSize || y >= ySize) return nullptr;
    const std::size_t i = static_cast<std::size_t>(x * ySize + y);
    return i < grid.size() ? grid[i].get() : nullptr;
}

void Playfield::AllTilesCheckAdjacent() {
    for (const engine::Ref<Fliptile>& tile : grid) {
        if (Fliptile* t = tile.get()) t->CheckAdjacent();
    }
}

void Playfield::GroupTiles() {
    for (int x = 0; x < xSize; ++x) {
        for (int y = 0; y < ySize; ++y) {
            Fliptile* tile = tileAt(x, y);
            if (tile == nullptr) continue;
            // The old group is dropped here; the left and lower neighbours come earlier in this
            // order, so their groups are already the new ones.
            tile->group.reset();
            bool joined = false;
            Fliptile* left = tileAt(x - 1, y);
            if (left != nullptr && left->color == tile->color) {
                tile->group = left->group;
                joined = true;
            }
            Fliptile* below = tileAt(x, y - 1);
            if (below != nullptr && below->color == tile->color) {
                // Two arms of one region meet here. With rows aba, aba, aaa, cell (2, 2) finds 4
                // tiles in the left group and 2 in the lower one; the left ones move over, and
                // this tile makes 7.
                if (joined && below->group != left->group) MergeGroups(below->group, left->group);
                tile->group = below->group;
            }
            if (!tile->group) tile->group = std::make_shared<TileGroup>();
            tile->group->add(tile);
        }
    }
}

void Playfield::MergeGroups(const std::shared_ptr<TileGroup>& a,
                            const std::shared_ptr<TileGroup>& b) {
    if (!a || !b || a == b) return;
    // b's tiles are read from a copy of the handle: the last tile to leave b may hold the
    // only other reference to it.
    const std::shared_ptr<TileGroup> from = b;
    for (const engine::Ref<Fliptile>& tile : from->tiles) {
        if (Fliptile* t = tile.get()) {
            t->group = a;
            a->add(t);
        }
    }
}

void Playfield::ResetAllHighlights() {
    for (const engine::Ref<Fliptile>& tile : grid) {
        if (Fliptile* t = tile.get(); t != nullptr && t->highlight) t->highlight->setActive(false);
    }
}

int Playfield::FlipCoordinate(int c, float flipOffset) {
    // Across 1.5, cell 1 goes to 2 and cell 3 to 0; across 0.5, cell 3 goes to -2, which callers
    // must check against the board.
    return static_cast<int>(std::lround(2.0f * flipOffset - static_cast<float>(c)));
}

engine::Vector3 Playfield::PositionForCoordinate(int x, int y) const {
    return engine::Vector3(static_cast<float>(x) - static_cast<float>(xSize) * 0.5f, 0.0f,
                           static_cast<float>(y) - static_cast<float>(ySize) * 0.5f);
}

void Playfield::Flip(Fliptile* startTile, Fliptile* endTile) {
    if (startTile == nullptr || endTile == nullptr || !startTile->group || !endTile->group) return;
    // A difference in y decides the direction, and x then plays no part in placing the line.
    const bool vertical = startTile->y != endTile->y;
    std::vector<engine::Ref<Fliptile>> flippingTiles;
    // Holds the group tiles alone, so mirror tiles can join flippingTiles while this list is
    // walked. Mirrors need no second look, since their own mirror is the group tile they came
    // from.
    TileGroup toMirror;
    auto addBoth = [&](const std::shared_ptr<TileGroup>& group) {
        for (const engine::Ref<Fliptile>& tile : group->tiles) {
            toMirror.add(tile.get());
            if (std::find(flippingTiles.begin(), flippingTiles.end(), tile) == flippingTiles.end())
                flippingTiles.push_back(tile);
        }
    };
    addBoth(startTile->group);
    if (endTile->group != startTile->group) addBoth(endTile->group);

    const float flipOffset = vertical ? static_cast<float>(startTile->y + endTile->y) * 0.5f
                                      : static_cast<float>(startTile->x + endTile->x) * 0.5f;
    const int limit = vertical ? ySize : xSize;
    for (const engine::Ref<Fliptile>& tile : toMirror.tiles) {
        const Fliptile* t = tile.get();
        const int m = FlipCoordinate(vertical ? t->y : t->x, flipOffset);
        // Skipped only for now: this tile is in flippingTiles too, so the check below refuses the
        // whole flip.
        if (m < 0 || m >= limit) continue;
        engine::Ref<Fliptile> mirror(vertical ? tileAt(t->x, m) : tileAt(m, t->y));
        if (std::find(flippingTiles.begin(), flippingTiles.end(), mirror) == flippingTiles.end())
            flippingTiles.push_back(mirror);
    }
    for (const engine::Ref<Fliptile>& tile : flippingTiles) {
        const int m = FlipCoordinate(vertical ? tile->y : tile->x, flipOffset);
        if (m < 0 || m >= limit) {
            ZDebug::Log("Can't flip. Out of bounds");
            return;
        }
    }

    flipping = true;
    engine::GameObject* parent = engine::GameObject::create("Flip parent", transform());
    // The pivot goes to the midpoint before the tiles are attached, so that the rotation turns
    // them about the line and does not shift them.
    parent->transform()->setPosition(
        (startTile->transform()->position() + endTile->transform()->position()) * 0.5f);
    for (const engine::Ref<Fliptile>& tile : flippingTiles)
        tile->transform()->setParent(parent->transform(), true);

    // Opposite drags get opposite axes, so the start tile's side rises either way. Forward is left
    // for a drag towards smaller x.
    engine::Vector3 axis = engine::Vector3::forward;
    if (startTile->x < endTile->x) axis = engine::Vector3::back;
    if (startTile->y < endTile->y) axis = engine::Vector3::right;
    if (endTile->y < startTile->y) axis = engine::Vector3::left;

    const engine::Ref<engine::GameObject> flipParent(parent);
    AnimationHelper::lerpMe(
        this, flipDuration, flipCurve,
        [flipParent, axis](float value) {
            if (engine::GameObject* p = flipParent.get())
                p->transform()->setRotation(engine::Quaternion::angleAxis(value * 180.0f, axis));
        },
        [this, flippingTiles, vertical, flipOffset, flipParent] {
            // The tile list is captured by copy because the animation ends after Flip has
            // returned.
            finishFlip(flippingTiles, vertical, flipOffset, flipParent);
        });
}

void Playfield::finishFlip(const std::vector<engine::Ref<Fliptile>>& tiles, bool vertical,
                           float flipOffset, const engine::Ref<engine::GameObject>& flipParent) {
    flipping = false;
    for (const engine::Ref<Fliptile>& tile : tiles) {
        Fliptile* t = tile.get();
        if (t == nullptr) continue;
        t->transform()->setParent(transform(), true);
        t->transform()->setLocalRotation(engine::Quaternion::identity);
        // Needs the same direction and offset as the flip began with; only the coordinate across
        // the line changes.
        if (vertical)
            t->y = FlipCoordinate(t->y, flipOffset);
        else
            t->x = FlipCoordinate(t->x, flipOffset);
        // The half turn has carried the tile onto its new cell up to rounding; it is put on
        // the cell exactly, because the next turn's pivot comes from tile positions and
        // would otherwise make the rounding error grow with every flip.
        t->transform()->setPosition(PositionForCoordinate(t->x, t->y));
        // May overwrite a tile that has yet to be handled. None is lost, because the turning set
        // holds both cells of each mirror pair and every tile writes itself to its new cell.
        grid[static_cast<std::size_t>(t->x * ySize + t->y)] = t;
    }
    // Must wait until the loop is done, as grouping reads neighbours through the grid.
    GroupTiles();
    AllTilesCheckAdjacent();
    if (engine::GameObject* p = flipParent.get()) engine::destroy(p);
}

}  // namespace Quaddle
