#include "engine/ui/grid_layout_group.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

class GridLayoutGroupTest : public EngineFixture {
  protected:
    // A 1000 x 800 parent with n cell children (pivot in their centres).
    GridLayoutGroup* grid(int n) {
        GameObject* parent = createObject("Grid");
        parent->addComponent<RectTransform>()->setSizeDelta(Vector2(1000.0f, 800.0f));
        for (int i = 0; i < n; ++i) {
            GameObject* cell = createObject("Cell", parent);
            cells.push_back(cell->addComponent<RectTransform>());
        }
        auto* layout = parent->addComponent<GridLayoutGroup>();
        layout->setCellSize(Vector2(200.0f, 100.0f));
        layout->setSpacing(Vector2(50.0f, 20.0f));
        return layout;
    }
    std::vector<RectTransform*> cells;
};

TEST_F(GridLayoutGroupTest, FixedColumnsFillRowsFromTheTopCentredAcross) {
    GridLayoutGroup* layout = grid(5);
    layout->setConstraintCount(3);
    layout->layout();
    // Three columns take 3 * 200 + 2 * 50 = 700: the first cell's centre is 250 left of the
    // middle, each next one 250 further; rows step down by 120 from a first centre at -50.
    const Vector2 expected[] = {
        {-250.0f, -50.0f}, {0.0f, -50.0f}, {250.0f, -50.0f}, {-250.0f, -170.0f}, {0.0f, -170.0f}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i]->anchorMin(), Vector2(0.5f, 1.0f));
        EXPECT_EQ(cells[i]->sizeDelta(), Vector2(200.0f, 100.0f));
        EXPECT_NEAR(cells[i]->anchoredPosition().x, expected[i].x, 1e-3f);
        EXPECT_NEAR(cells[i]->anchoredPosition().y, expected[i].y, 1e-3f);
    }
}

TEST_F(GridLayoutGroupTest, ColumnCountsAndHiddenChildren) {
    GridLayoutGroup* layout = grid(4);
    // A flexible grid fits what the width allows: (1000 + 50) / 250 = 4 columns.
    layout->setConstraint(GridLayoutGroup::Constraint::Flexible);
    EXPECT_EQ(layout->columnCount(), 4);
    // A fixed count below 1 counts as one column.
    layout->setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    layout->setConstraintCount(0);
    EXPECT_EQ(layout->columnCount(), 1);
    // Hidden children take no cell: the third child moves up into the second's row.
    layout->setConstraintCount(2);
    cells[1]->gameObject()->setActive(false);
    runFrames(1);  // laid out again in the late update
    EXPECT_NEAR(cells[2]->anchoredPosition().x, 125.0f, 1e-3f);
    EXPECT_NEAR(cells[2]->anchoredPosition().y, -50.0f, 1e-3f);
    EXPECT_NEAR(cells[3]->anchoredPosition().x, -125.0f, 1e-3f);
    EXPECT_NEAR(cells[3]->anchoredPosition().y, -170.0f, 1e-3f);
}

// A grid that fits its height grows and shrinks with its rows (the top edge stays where it
// is: a list anchored to the top of a scroll view).
TEST_F(GridLayoutGroupTest, AGridThatFitsItsHeightTakesTheHeightOfItsRows) {
    GridLayoutGroup* layout = grid(5);
    auto* own = layout->getComponent<RectTransform>();
    own->setAnchorMin(Vector2(0.0f, 1.0f));
    own->setAnchorMax(Vector2(1.0f, 1.0f));
    own->setPivot(Vector2(0.5f, 1.0f));
    layout->setConstraintCount(2);
    layout->setFitsHeight(true);
    struct Case {
        int shown;
        float height;
    };
    // Rows of 100 with 20 between them; no rows, no height.
    for (const Case c : {Case{5, 340.0f}, Case{4, 220.0f}, Case{1, 100.0f}, Case{0, 0.0f}}) {
        SCOPED_TRACE(c.shown);
        for (int i = 0; i < 5; ++i) cells[i]->gameObject()->setActive(i < c.shown);
        layout->layout();
        EXPECT_FLOAT_EQ(own->rect().height, c.height);
        EXPECT_FLOAT_EQ(own->anchoredPosition().y, 0.0f);
    }
    // Without the switch the height is left alone.
    layout->setFitsHeight(false);
    for (RectTransform* cell : cells) cell->gameObject()->setActive(true);
    layout->layout();
    EXPECT_FLOAT_EQ(own->rect().height, 0.0f);
}

}  // namespace
}  // namespace engine
