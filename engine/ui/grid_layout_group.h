#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/vector2.h"

namespace engine {

class RectTransform;

// Lays out the active child rectangles of its object in a grid: row by row from the top,
// left to right, each child given the cell size, cells apart by the spacing, the grid
// centred horizontally in the parent's rectangle and starting at its top edge. With a
// fixed column count each row holds that many cells; a flexible grid fits as many as the
// parent's width allows (at least one). The layout is applied when the group is enabled and
// then each late update, so children added or shown later take their place before drawing.
// A grid that fits its height sets its own rectangle's height to the rows it holds (a scroll
// view's content that grows with its list).
class GridLayoutGroup : public Behaviour {
    ENGINE_COMPONENT(engine, GridLayoutGroup)

  public:
    enum class Constraint { Flexible, FixedColumnCount };

    Vector2 cellSize() const { return cellSize_; }
    void setCellSize(const Vector2& size) { cellSize_ = size; }
    Vector2 spacing() const { return spacing_; }
    void setSpacing(const Vector2& spacing) { spacing_ = spacing; }
    Constraint constraint() const { return constraint_; }
    void setConstraint(Constraint constraint) { constraint_ = constraint; }
    // Columns of a fixed grid; values below 1 count as 1.
    int constraintCount() const { return constraintCount_; }
    void setConstraintCount(int count) { constraintCount_ = count; }

    bool fitsHeight() const { return fitsHeight_; }
    void setFitsHeight(bool fits) { fitsHeight_ = fits; }

    // Columns the grid has now (for the parent's current width when flexible).
    int columnCount() const;
    // Places the children at once.
    void layout();

  protected:
    void onEnable() override { layout(); }
    void lateUpdate() override { layout(); }

  private:
    Vector2 cellSize_{100.0f, 100.0f};
    Vector2 spacing_{0.0f, 0.0f};
    Constraint constraint_ = Constraint::FixedColumnCount;
    int constraintCount_ = 1;
    bool fitsHeight_ = false;
};

}  // namespace engine
