#pragma once

// Test support of the tile game: boards laid out by hand, and the checks that a board's
// groups, joiners and tile positions agree with its colours as a flood fill sees them.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "framework/presentation/menu/game_camera.h"
#include "framework/presentation/menu/menu_controller.h"
#include "games/quaddle/playfield.h"
#include "games/quaddle/quaddle.h"
#include "testing/framework/framework_fixture.h"
#include "testing/shell/single_game_fixture.h"

namespace Quaddle {

// A layout: one text per row, row y = 0 first, one letter per cell ('a' is colour 0).
using Layout = std::vector<std::string>;

// The colours of the board's cells in the same notation.
inline Layout layoutOf(const Playfield& board) {
    Layout rows(static_cast<std::size_t>(board.ySize), std::string(board.xSize, '?'));
    for (int x = 0; x < board.xSize; ++x) {
        for (int y = 0; y < board.ySize; ++y) {
            if (const Fliptile* t = board.tileAt(x, y))
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                    static_cast<char>('a' + t->color);
        }
    }
    return rows;
}

// Gives the built board the layout's colours (its materials included) and rebuilds the
// groups and joiners as a flip's end does.
inline void applyLayout(Playfield& board, const Layout& rows) {
    for (int x = 0; x < board.xSize; ++x) {
        for (int y = 0; y < board.ySize; ++y) {
            Fliptile* t = board.tileAt(x, y);
            t->color = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] - 'a';
            t->SetMaterial(board.materials[static_cast<std::size_t>(t->color)]);
        }
    }
    board.GroupTiles();
    board.AllTilesCheckAdjacent();
}

// The cells of the same-colour region round (x, y), by a flood fill over shared edges.
inline std::set<std::pair<int, int>> floodFill(const Playfield& board, int x, int y) {
    std::set<std::pair<int, int>> seen;
    const int colour = board.tileAt(x, y)->color;
    std::vector<std::pair<int, int>> open = {{x, y}};
    while (!open.empty()) {
        const auto [cx, cy] = open.back();
        open.pop_back();
        const Fliptile* t = board.tileAt(cx, cy);
        if (t == nullptr || t->color != colour || !seen.insert({cx, cy}).second) continue;
        open.insert(open.end(), {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}});
    }
    return seen;
}

// Every tile's group is its flood-fill region, held as one object by all its tiles; each
// joiner shows exactly when its neighbour has the same colour; every tile knows its cell.
inline void expectConsistentBoard(const Playfield& board) {
    for (int x = 0; x < board.xSize; ++x) {
        for (int y = 0; y < board.ySize; ++y) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const Fliptile* t = board.tileAt(x, y);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->x, x);
            EXPECT_EQ(t->y, y);
            ASSERT_TRUE(t->group);
            std::set<std::pair<int, int>> cells;
            for (const auto& member : t->group->tiles) {
                cells.insert({member->x, member->y});
                EXPECT_EQ(member->group, t->group) << "one group object for the whole group";
            }
            EXPECT_EQ(cells.size(), t->group->size()) << "no tile twice";
            EXPECT_EQ(cells, floodFill(board, x, y));
            const Fliptile* right = board.tileAt(x + 1, y);
            const Fliptile* up = board.tileAt(x, y + 1);
            EXPECT_EQ(t->xJoin->activeSelf(), right != nullptr && right->color == t->color);
            EXPECT_EQ(t->yJoin->activeSelf(), up != nullptr && up->color == t->color);
        }
    }
}

// Every tile stands flat on its own cell, a child of the board.
inline void expectTilesOnTheirCells(const Playfield& board) {
    for (int x = 0; x < board.xSize; ++x) {
        for (int y = 0; y < board.ySize; ++y) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const Fliptile* t = board.tileAt(x, y);
            ASSERT_NE(t, nullptr);
            const engine::Vector3 at = t->transform()->position();
            const engine::Vector3 cell = board.PositionForCoordinate(x, y);
            EXPECT_NEAR(at.x, cell.x, 1e-3f);
            EXPECT_NEAR(at.y, cell.y, 1e-3f);
            EXPECT_NEAR(at.z, cell.z, 1e-3f);
            const engine::Quaternion q = t->transform()->localRotation();
            EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f) << "unrotated";
            EXPECT_EQ(t->transform()->parent(), board.transform());
        }
    }
}

// The application's scenes booted straight into the tile game: the board is built and the
// start panel is up.
template <class Base = FrameworkFixture>
class QuaddleBootFixture : public testsupport::SingleGameFixture<Base> {
  protected:
    void SetUp() override {
        testsupport::SingleGameFixture<Base>::SetUp();
        this->verboseLogging = true;
        if (this->IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(this->bootInto(module(), std::string(kScene), [] {
            const Playfield* board = Playfield::find();
            return board != nullptr && !board->grid.empty() &&
                   MenuController::panelIsShowing("StartPanel");
        }));
        board = Playfield::find();
        ASSERT_NE(board, nullptr);
        GameCamera* eye = engine::findObjectOfType<GameCamera>();
        ASSERT_NE(eye, nullptr);
        camera = eye->theCamera.get();
        ASSERT_NE(camera, nullptr);
    }

    // Where the camera shows the middle of a cell's tile top.
    engine::Vector2 screenPoint(int x, int y) const {
        const engine::Vector3 s = camera->worldToScreenPoint(board->PositionForCoordinate(x, y) +
                                                             engine::Vector3(0, 0.08f, 0));
        return engine::Vector2(s.x, s.y);
    }

    Playfield* board = nullptr;
    engine::Camera* camera = nullptr;
};

}  // namespace Quaddle
