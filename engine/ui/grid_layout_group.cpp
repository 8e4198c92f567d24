/*
 * Arranges the active child rectangles in rows of equal cells, recomputing everything from the
 * current children on each call. The children are collected first, then the column count is
 * settled, the grid's own height is optionally fitted, and the cells are placed.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace engine {

int GridLayoutGroup::columnCount() const {
    if (constraint_ == Constraint::FixedColumnCount) return std::max(1, constraintCount_);
    const auto* own = getComponent<RectTransform>();
    const float width = own != nullptr ? own->rect().width : 0.0f;
    const float step = cellSize_.x + spacing_.x;
    // Guards the division. Adding one spacing to the width counts the gap the last cell lacks:
    // width 430, cell 100 and spacing 10 give 440 / 110 = 4 columns, where 430 / 110 would give 3.
    if (step <= 0.0f) return 1;
    // n cells take n * cell + (n - 1) * spacing.
    return std::max(1, static_cast<int>(std::floor((width + spacing_.x) / step)));
}

void GridLayoutGroup::layout() {
    const Transform* parent = transform();
    std::vector<RectTransform*> cells;
    for (int i = 0; i < parent->childCount(); ++i) {
        Transform* child = parent->getChild(i);
        if (!child->gameObject()->activeSelf()) continue;
        if (auto* rect = child->gameObject()->getComponent<RectTransform>()) cells.push_back(rect);
    }
    // Capping at the number of cells centres a short single row by its real width; with no cells
    // it gives 0, which the divisions below must avoid.
    const int columns = std::min(columnCount(), static_cast<int>(cells.size()));
    if (fitsHeight_) {
        if (auto* own = getComponent<RectTransform>()) {
            // Rounds up: 5 cells in 2 columns give (5 + 1) / 2 = 3 rows. This comes before the
            // empty check so that an emptied grid shrinks to height 0.
            const int rows =
                columns > 0 ? (static_cast<int>(cells.size()) + columns - 1) / columns : 0;
            const float height =
                rows > 0 ? rows * cellSize_.y + static_cast<float>(rows - 1) * spacing_.y : 0.0f;
            if (own->rect().height != height)
                own->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
        }
    }
    if (cells.empty()) return;
    const float gridWidth = columns * cellSize_.x + (columns - 1) * spacing_.x;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        RectTransform* cell = cells[i];
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        // Anchored to the top centre of the parent; the pivot places the cell inside its slot.
        cell->setAnchorMin(Vector2(0.5f, 1.0f));
        cell->setAnchorMax(Vector2(0.5f, 1.0f));
        cell->setSizeDelta(cellSize_);
        const Vector2 pivot = cell->pivot();
        // Left and top are the slot's corner, with y falling by row. Pivot (0, 1) lands on that
        // corner; pivot (1, 0) in a 200 x 100 cell lands 200 right and 100 down.
        const float left = -gridWidth * 0.5f + column * (cellSize_.x + spacing_.x);
        const float top = -row * (cellSize_.y + spacing_.y);
        cell->setAnchoredPosition(
            Vector2(left + cellSize_.x * pivot.x, top - cellSize_.y * (1.0f - pivot.y)));
    }
}

}  // namespace engine
