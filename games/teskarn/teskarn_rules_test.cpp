// The grid-clearing prototype's rules on hand-computed values: the board's measures and
// cell records, the grid layout and the vector-image fit.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/vector_renderer.h"
#include "games/teskarn/object_spacer_grid.h"
#include "games/teskarn/playfield.h"
#include "games/teskarn/svg_sizer_2d.h"
#include "testing/framework/framework_fixture.h"

namespace Teskarn {
namespace {

using engine::Vector3;

class TeskarnRulesTest : public FrameworkFixture {};

TEST_F(TeskarnRulesTest, TheBoardIsCentredOnItsOriginWithTheGapBetweenCells) {
    struct Case {
        int w, h;
        float size, gap;
        float boardWidth, boardHeight;
        int x, y;
        float cellX, cellY;
    };
    const Case cases[] = {
        // The defaults: 7.15 units square, outer cells at +-3.075, centres 1.025 apart.
        {7, 7, 1.0f, 0.025f, 7.15f, 7.15f, 0, 0, -3.075f, -3.075f},
        {7, 7, 1.0f, 0.025f, 7.15f, 7.15f, 6, 6, 3.075f, 3.075f},
        {7, 7, 1.0f, 0.025f, 7.15f, 7.15f, 4, 3, 1.025f, 0.0f},
        // A wide board: 3 * 2 + 2 * 0.5 by 2 * 2 + 0.5; offsets 2.5 and 1.25.
        {3, 2, 2.0f, 0.5f, 7.0f, 4.5f, 2, 1, 2.5f, 1.25f},
        {3, 2, 2.0f, 0.5f, 7.0f, 4.5f, 1, 0, 0.0f, -1.25f},
        // One cell: no gap at all.
        {1, 1, 1.5f, 0.3f, 1.5f, 1.5f, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " cell " << c.x << "," << c.y);
        auto* field = createObject("Playfield")->addComponent<Playfield>();
        field->tileWidth = c.w;
        field->tileHeight = c.h;
        field->tileSize = c.size;
        field->tileSpacing = c.gap;
        field->calculateBounds();
        EXPECT_NEAR(field->boardWidth, c.boardWidth, 1e-5f);
        EXPECT_NEAR(field->boardHeight, c.boardHeight, 1e-5f);
        const Vector3 at = field->positionForLocation(c.x, c.y);
        EXPECT_NEAR(at.x, c.cellX, 1e-5f);
        EXPECT_NEAR(at.y, c.cellY, 1e-5f);
        EXPECT_EQ(at.z, 0.0f);
        engine::destroyImmediate(field->gameObject());
    }
}

TEST_F(TeskarnRulesTest, BuildingTheMapGivesEveryCellARecordAndKeepsEntriesBeyondTheBoard) {
    auto* field = createObject("Playfield")->addComponent<Playfield>();
    field->tileWidth = 3;
    field->tileHeight = 2;
    // A map left from a larger board: its first entries are replaced, the rest stay.
    field->floorMap.resize(8);
    field->floorMap[7] = TeskarnTile{true, true, 3, {}};
    field->buildMap();
    ASSERT_EQ(field->floorMap.size(), 8u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const TeskarnTile* tile = field->tileAtPosition(x, y);
            ASSERT_NE(tile, nullptr) << x << "," << y;
            EXPECT_FALSE(tile->isTrap);
            EXPECT_FALSE(tile->isFlagged);
            EXPECT_EQ(tile->neighborTrapCount, 0);
            EXPECT_EQ(field->indexForPosition(x, y), x + 3 * y);
        }
    }
    EXPECT_TRUE(field->floorMap[7]->isTrap) << "entries past the board are left in place";
    EXPECT_FALSE(field->floorMap[6].has_value());
    // Outside the board there is no record, not another row's cell.
    EXPECT_EQ(field->tileAtPosition(3, 0), nullptr);
    EXPECT_EQ(field->tileAtPosition(-1, 1), nullptr);
    EXPECT_EQ(field->tileAtPosition(0, 5), nullptr);
}

class GridSpacingTest : public FrameworkFixture {
  protected:
    using GameObject = engine::GameObject;

    ObjectSpacerGrid* grid(int columns, float vertical, bool centre, bool swap) {
        GameObject* object = createObject("Grid");
        auto* g = object->addComponent<ObjectSpacerGrid>();
        g->columns = columns;
        g->verticalSpace = vertical;
        g->horizontalSpace = 99.0f;  // replaced by the vertical space at start
        g->center = centre;
        g->swapYandZ = swap;
        return g;
    }
    std::vector<GameObject*> children(ObjectSpacerGrid* g, int n) {
        std::vector<GameObject*> made;
        for (int i = 0; i < n; ++i) made.push_back(createObject("C", g->gameObject()));
        return made;
    }
};

TEST_F(GridSpacingTest, RowsOfColumnsSkipInactiveChildrenAndCellsAreSquare) {
    ObjectSpacerGrid* g = grid(3, 2.0f, false, false);
    std::vector<GameObject*> c = children(g, 6);
    c[2]->setActive(false);  // between the others: it takes no place
    runFrames(1);            // start: the horizontal space becomes the vertical one
    EXPECT_EQ(g->horizontalSpace, 2.0f);
    g->spaceObjects();
    const Vector3 expected[] = {{0, 0, 0}, {2, 0, 0}, {}, {4, 0, 0}, {0, -2, 0}, {2, -2, 0}};
    for (int i = 0; i < 6; ++i) {
        if (i == 2) continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i]->transform()->localPosition(), expected[i]);
    }
}

TEST_F(GridSpacingTest, CentredRowsAlongZAndSingleColumns) {
    ObjectSpacerGrid* g = grid(3, 1.5f, true, true);
    std::vector<GameObject*> c = children(g, 4);
    g->bootstrap();
    g->spaceObjects();
    EXPECT_EQ(c[0]->transform()->localPosition(), Vector3(-1.5f, 0.0f, 0.0f));
    EXPECT_EQ(c[2]->transform()->localPosition(), Vector3(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(c[3]->transform()->localPosition(), Vector3(-1.5f, 0.0f, -1.5f));

    // One column (or none): every child starts a row of its own.
    ObjectSpacerGrid* single = grid(0, 1.0f, false, false);
    std::vector<GameObject*> s = children(single, 3);
    single->bootstrap();
    single->spaceObjects();
    EXPECT_EQ(s[2]->transform()->localPosition(), Vector3(0.0f, -2.0f, 0.0f));

    // A placed object joins the layout; clearing removes every child.
    GameObject* extra = createObject("Extra");
    single->placeObject(extra);
    EXPECT_EQ(extra->transform()->parent(), single->transform());
    EXPECT_EQ(extra->transform()->localPosition(), Vector3(0.0f, -3.0f, 0.0f));
    single->clearObjects();
    runFrames(1);
    EXPECT_EQ(single->transform()->childCount(), 0);
}

TEST_F(TeskarnRulesTest, TheSizerFitsTheImageAndKeepsTheRotation) {
    // "button" is 400 by 120 view-box units: 4 by 1.2 world units at scale 1.
    struct Case {
        bool preserve;
        float width, height;
        Vector3 scale;
    };
    const Case cases[] = {
        {true, 2.0f, 2.0f, {0.5f, 0.5f, 0.5f}},   // wider than tall: by the width
        {true, 8.0f, 0.6f, {2.0f, 2.0f, 2.0f}},   // the height is not consulted
        {false, 2.0f, 2.4f, {0.5f, 2.0f, 1.0f}},  // each side on its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preserve << " " << c.width << "x" << c.height);
        engine::GameObject* object = createObject("Picture");
        object->addComponent<engine::VectorRenderer>()->setImageName("button");
        object->transform()->setLocalScale(Vector3(3.0f, 3.0f, 3.0f));
        object->transform()->setLocalEulerAngles(Vector3(0.0f, 0.0f, 30.0f));
        auto* sizer = object->addComponent<SVGSizer2D>();
        sizer->preserveAspect = c.preserve;
        sizer->width = c.width;
        sizer->height = c.height;
        sizer->resize();
        const Vector3 scale = object->transform()->localScale();
        EXPECT_NEAR(scale.x, c.scale.x, 1e-4f);
        EXPECT_NEAR(scale.y, c.scale.y, 1e-4f);
        EXPECT_NEAR(scale.z, c.scale.z, 1e-4f);
        EXPECT_NEAR(object->transform()->localEulerAngles().z, 30.0f, 1e-3f);
        engine::destroyImmediate(object);
    }
    // Without a vector image nothing changes.
    engine::GameObject* bare = createObject("Bare");
    bare->transform()->setLocalScale(Vector3(2.0f, 2.0f, 2.0f));
    bare->addComponent<SVGSizer2D>()->resize();
    EXPECT_EQ(bare->transform()->localScale(), Vector3(2.0f, 2.0f, 2.0f));
}

}  // namespace
}  // namespace Teskarn
