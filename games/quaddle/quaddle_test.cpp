#include "games/quaddle/quaddle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/math/animation_curve.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/physics_raycaster.h"
#include "framework/core/boot/frame_log_recorder.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/animation/animation_helper.h"
#include "games/quaddle/fliptile.h"
#include "games/quaddle/playfield.h"
#include "games/quaddle/quaddle_test_support.h"
#include "games/quaddle/tile_pointer_receiver.h"
#include "testing/framework/framework_fixture.h"

namespace Quaddle {
namespace {

using engine::GameObject;
using engine::Input;
using engine::InputEvent;
using engine::Vector2;
using engine::Vector3;

constexpr float kFlipTime = 0.25f;

// A board laid out by hand in the test scene, built from the game's own tile template,
// seen from above by a camera whose pointer events reach the tiles.
class BoardTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        log = std::make_unique<FrameLogRecorder>();
        Input::reset();
        engine::Screen::setSize(400, 400);
        createObject("AnimationHelper")->addComponent<AnimationHelper>();
        createObject("EventSystem")->addComponent<engine::EventSystem>();
    }
    void TearDown() override {
        Input::reset();
        engine::Screen::reset();
        log.reset();
        FrameworkFixture::TearDown();
    }

    Playfield* makeBoard(const Layout& rows) {
        GameObject* object = createObject("Playfield");
        board = object->addComponent<Playfield>();
        board->xSize = static_cast<int>(rows[0].size());
        board->ySize = static_cast<int>(rows.size());
        board->tileTemplate = tileTemplate()->getComponent<Fliptile>();
        board->colors.assign(std::begin(kTileColours), std::end(kTileColours));
        board->numColorsToUse = 4;
        board->baseTileMaterial = engine::Material::create("Lit/Diffuse");
        board->flipDuration = kFlipTime;
        board->flipCurve = engine::AnimationCurve::linear(0.0f, 0.0f, 1.0f, 1.0f);
        board->MakeField();
        applyLayout(*board, rows);
        GameObject* eye = createObject("Camera");
        const Vector3 centre = (board->PositionForCoordinate(0, 0) +
                                board->PositionForCoordinate(board->xSize - 1, board->ySize - 1)) *
                               0.5f;
        eye->transform()->setPosition(centre + Vector3(0.0f, 10.0f, 0.0f));
        eye->transform()->lookAt(centre, Vector3::forward);
        camera = eye->addComponent<engine::Camera>();
        eye->addComponent<engine::PhysicsRaycaster>();
        return board;
    }
    Fliptile* at(int x, int y) const { return board->tileAt(x, y); }
    // Starts the flip from one cell to another and lets it run to its end.
    void flip(int sx, int sy, int ex, int ey) {
        board->Flip(at(sx, sy), at(ex, ey));
        ASSERT_TRUE(board->flipping);
        ASSERT_TRUE(runUntil([this] { return !board->flipping; }, 120));
    }
    Vector2 screenPoint(int x, int y) const {
        const Vector3 s = camera->worldToScreenPoint(board->PositionForCoordinate(x, y));
        return Vector2(s.x, s.y);
    }
    void send(InputEvent e) {
        Input::queueEvent(std::move(e));
        runFrames(1);
    }
    // A drag with the left button along the cells, in small steps as a hand moves the
    // mouse; released on the last cell unless `release` is false.
    void drag(const std::vector<std::pair<int, int>>& cells, bool release = true) {
        Vector2 now = screenPoint(cells[0].first, cells[0].second);
        send(InputEvent::mouseMove(now));
        send(InputEvent::mouseDown(now));
        for (std::size_t i = 1; i < cells.size(); ++i) {
            const Vector2 next = screenPoint(cells[i].first, cells[i].second);
            for (int step = 1; step <= 8; ++step)
                send(InputEvent::mouseMove(Vector2::lerp(now, next, step / 8.0f)));
            now = next;
        }
        if (release) send(InputEvent::mouseUp(now));
    }
    std::vector<std::pair<int, int>> highlighted() const {
        std::vector<std::pair<int, int>> cells;
        for (int x = 0; x < board->xSize; ++x) {
            for (int y = 0; y < board->ySize; ++y) {
                if (at(x, y)->highlight->activeSelf()) cells.emplace_back(x, y);
            }
        }
        return cells;
    }

    std::unique_ptr<FrameLogRecorder> log;
    Playfield* board = nullptr;
    engine::Camera* camera = nullptr;
};

TEST(QuaddleRules, TheMirrorCoordinateReflectsAcrossWholeAndHalfLines) {
    struct Case {
        int c;
        float offset;
        int mirror;
    };
    for (const Case& k : {Case{0, 0.5f, 1}, Case{1, 0.5f, 0}, Case{3, 2.0f, 1}, Case{2, 2.0f, 2},
                          Case{2, 3.5f, 5}, Case{0, -0.5f, -1}, Case{7, 3.5f, 0}}) {
        EXPECT_EQ(Playfield::FlipCoordinate(k.c, k.offset), k.mirror) << k.c << " " << k.offset;
    }
}

TEST_F(BoardTest, GroupsAreTheSameColourRegionsAndJoinersLinkSameColouredNeighbours) {
    const std::vector<Layout> layouts = {
        {"aba", "aba", "aaa"},            // a U: its two arms meet only at the top row
        {"ababa", "aaaaa"},               // a comb merged tooth by tooth
        {"aaaaa", "ababa"},               // the comb the other way up
        {"abab", "baba", "abab"},         // no two neighbours alike
        {"aaaa", "aaaa", "aaaa"},         // one colour: one group
        {"abba", "acca", "abba", "dddd"}  // rings round a middle
    };
    for (const Layout& rows : layouts) {
        SCOPED_TRACE(rows[0] + "/" + rows[1]);
        makeBoard(rows);
        ASSERT_EQ(layoutOf(*board), rows);
        expectConsistentBoard(*board);
        engine::destroy(board->gameObject());
        runFrames(1);
    }
    const Layout single = {"aaaa", "aaaa", "aaaa"};
    makeBoard(single);
    EXPECT_EQ(at(0, 0)->group->size(), 12u);
}

TEST_F(BoardTest, RandomBoardsGroupLikeAFloodFill) {
    engine::Random::seed(5);
    for (int colours : {1, 2, 3, 4}) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::to_string(colours) + " colours, board " + std::to_string(round));
            GameObject* object = createObject("Playfield");
            board = object->addComponent<Playfield>();
            board->xSize = 7;
            board->ySize = 9;
            board->tileTemplate = tileTemplate()->getComponent<Fliptile>();
            board->colors.assign(std::begin(kTileColours), std::end(kTileColours));
            board->numColorsToUse = colours;
            board->baseTileMaterial = engine::Material::create("Lit/Diffuse");
            board->MakeField();
            ASSERT_EQ(board->materials.size(), static_cast<std::size_t>(colours));
            expectConsistentBoard(*board);
            expectTilesOnTheirCells(*board);
            engine::destroy(object);
            runFrames(1);
        }
    }
}

// Each flip's result worked out by hand: every tile of both groups and every tile on their
// mirror cells lands on its mirror cell; the rest stays.
TEST_F(BoardTest, AFlipCarriesBothGroupsAndTheirMirrorCellsOntoTheMirrorCells) {
    struct Case {
        const char* name;
        Layout before;
        int sx, sy, ex, ey;
        Layout after;
        std::size_t moved;
    };
    const std::vector<Case> cases = {
        {"across x = 1.5", {"abcc", "abdd", "cbdd"}, 1, 0, 2, 0, {"ccba", "adbd", "cdbd"}, 8},
        {"across y = 1.5",
         {"abc", "abb", "cca", "aaa"},
         1,
         1,
         1,
         2,
         {"aac", "cca", "abb", "aba"},
         8},
        {"within one group", {"aab", "ccb"}, 0, 0, 1, 0, {"aab", "ccb"}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        makeBoard(k.before);
        std::vector<Fliptile*> tiles;
        for (int x = 0; x < board->xSize; ++x)
            for (int y = 0; y < board->ySize; ++y) tiles.push_back(at(x, y));
        board->Flip(at(k.sx, k.sy), at(k.ex, k.ey));
        ASSERT_TRUE(board->flipping);
        engine::Transform* parent = board->transform()->find("Flip parent");
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(static_cast<std::size_t>(parent->childCount()), k.moved);
        ASSERT_TRUE(runUntil([this] { return !board->flipping; }, 120));
        EXPECT_EQ(layoutOf(*board), k.after);
        expectConsistentBoard(*board);
        expectTilesOnTheirCells(*board);
        runFrames(1);
        EXPECT_EQ(board->transform()->find("Flip parent"), nullptr) << "the flip parent is gone";
        // The same tiles, each once: a flip moves tiles, it makes or loses none.
        std::vector<Fliptile*> now;
        for (int x = 0; x < board->xSize; ++x)
            for (int y = 0; y < board->ySize; ++y) now.push_back(at(x, y));
        std::sort(tiles.begin(), tiles.end());
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, tiles);
        engine::destroy(board->gameObject());
        runFrames(1);
    }
}

TEST_F(BoardTest, AFlipThatWouldCarryATileOffTheBoardIsRefusedBeforeAnythingMoves) {
    struct Case {
        Layout rows;
        int sx, sy, ex, ey;
    };
    // The d group reaches two rows above the line, the board one below it; on a board of
    // one colour only the centre line of an even side can be turned over.
    const std::vector<Case> cases = {{{"abcc", "abdd", "cbdd"}, 3, 1, 3, 0},
                                     {{"aaaa", "aaaa", "aaaa"}, 0, 0, 1, 0},
                                     {{"aaaa", "aaaa", "aaaa"}, 0, 1, 0, 2},
                                     {{"aaaa", "aaaa", "aaaa"}, 0, 0, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.sx) + "," + std::to_string(k.sy) + " to " +
                     std::to_string(k.ex) + "," + std::to_string(k.ey));
        makeBoard(k.rows);
        const auto groupBefore = at(k.sx, k.sy)->group;
        log->clear();
        board->Flip(at(k.sx, k.sy), at(k.ex, k.ey));
        EXPECT_FALSE(board->flipping);
        EXPECT_EQ(log->indexOf("Can't flip. Out of bounds"), 0);
        EXPECT_EQ(board->transform()->find("Flip parent"), nullptr);
        runFrames(30);
        EXPECT_EQ(layoutOf(*board), k.rows);
        EXPECT_EQ(at(k.sx, k.sy)->group, groupBefore) << "the groups were not rebuilt";
        expectConsistentBoard(*board);
        expectTilesOnTheirCells(*board);
        engine::destroy(board->gameObject());
        runFrames(1);
    }
    // Across the centre line of the even side the one-colour board turns over whole.
    makeBoard({"aaaa", "aaaa", "aaaa"});
    Fliptile* corner = at(0, 0);
    flip(1, 2, 2, 2);
    EXPECT_EQ(at(3, 0), corner);
    expectTilesOnTheirCells(*board);
}

// The turn lifts the side the drag began on, like a page, in each of the four directions.
TEST_F(BoardTest, TheTurnLiftsTheStartSideOverTheLineInEveryDirection) {
    struct Case {
        int sx, sy, ex, ey;
    };
    for (const Case& k : {Case{1, 1, 2, 1}, Case{2, 1, 1, 1}, Case{1, 1, 1, 2}, Case{1, 2, 1, 1}}) {
        SCOPED_TRACE(std::to_string(k.sx) + "," + std::to_string(k.sy) + " to " +
                     std::to_string(k.ex) + "," + std::to_string(k.ey));
        makeBoard({"aaaa", "aaaa", "aaaa", "aaaa"});
        Fliptile* start = at(k.sx, k.sy);
        Fliptile* end = at(k.ex, k.ey);
        board->Flip(start, end);
        ASSERT_TRUE(board->flipping);
        runFrames(static_cast<int>(kFlipTime * 60.0f / 2.0f));  // about a quarter turn
        EXPECT_GT(start->transform()->position().y, 0.2f) << "the start side rises";
        EXPECT_LT(end->transform()->position().y, -0.2f);
        ASSERT_TRUE(runUntil([this] { return !board->flipping; }, 120));
        EXPECT_EQ(board->tileAt(k.ex, k.ey), start);
        EXPECT_EQ(board->tileAt(k.sx, k.sy), end);
        expectTilesOnTheirCells(*board);
        engine::destroy(board->gameObject());
        runFrames(1);
    }
}

TEST_F(BoardTest, PointingAtATileHighlightsItsGroupUntilAnotherGroupIsPointedAt) {
    makeBoard({"abcc", "abdd", "cbdd"});
    send(InputEvent::mouseMove(screenPoint(1, 1)));
    using Cells = std::vector<std::pair<int, int>>;
    EXPECT_EQ(highlighted(), (Cells{{1, 0}, {1, 1}, {1, 2}}));
    // Leaving the board keeps the highlight; another tile moves it to its own group.
    send(InputEvent::mouseMove(Vector2(2, 2)));
    EXPECT_EQ(highlighted(), (Cells{{1, 0}, {1, 1}, {1, 2}}));
    send(InputEvent::mouseMove(screenPoint(3, 2)));
    EXPECT_EQ(highlighted(), (Cells{{2, 1}, {2, 2}, {3, 1}, {3, 2}}));
    send(InputEvent::mouseMove(screenPoint(0, 2)));
    EXPECT_EQ(highlighted(), (Cells{{0, 2}}));
}

TEST_F(BoardTest, ADragOntoANeighbourFlipsTheBoardBetweenThem) {
    makeBoard({"abcc", "abdd", "cbdd"});
    drag({{1, 0}, {2, 0}});
    EXPECT_EQ(log->indexOf("Starting drag on tile at 1, 0") >= 0, true);
    EXPECT_GT(log->indexOf("Release tile is 2, 0"), log->indexOf("Starting drag on tile at 1, 0"));
    EXPECT_GT(log->indexOf("Ending drag"), log->indexOf("Release tile is 2, 0"));
    EXPECT_EQ(TilePointerReceiver::draggedTile(), nullptr);
    EXPECT_EQ(TilePointerReceiver::releaseTile(), nullptr);
    ASSERT_TRUE(board->flipping);
    ASSERT_TRUE(runUntil([this] { return !board->flipping; }, 120));
    EXPECT_EQ(layoutOf(*board), (Layout{"ccba", "adbd", "cdbd"}));
    expectTilesOnTheirCells(*board);
    // The board answers the pointer where the tiles now lie.
    drag({{1, 0}, {1, 1}});
    EXPECT_GE(log->indexOf("Release tile is 1, 1"), 0);
}

TEST_F(BoardTest, ADragThatEndsOnNoNeighbourRecordsNoReleaseTileAndFlipsNothing) {
    const Layout rows = {"abcc", "abdd", "cbdd"};
    const std::vector<std::vector<std::pair<int, int>>> paths = {
        {{1, 0}, {2, 1}},          // a diagonal neighbour
        {{1, 0}, {3, 0}},          // two cells away, over the neighbour
        {{1, 0}, {2, 0}, {2, 1}},  // onto the neighbour and off it again
        {{1, 1}, {1, 2}, {1, 1}},  // back where it began
    };
    makeBoard(rows);
    for (const auto& path : paths) {
        SCOPED_TRACE(std::to_string(path.back().first) + ", " + std::to_string(path.back().second));
        log->clear();
        drag(path, false);
        EXPECT_NE(TilePointerReceiver::draggedTile(), nullptr);
        EXPECT_EQ(TilePointerReceiver::releaseTile(), nullptr) << "over the last cell";
        send(InputEvent::mouseUp(screenPoint(path.back().first, path.back().second)));
        EXPECT_GE(log->indexOf("Starting drag on tile at"), 0);
        EXPECT_EQ(log->indexOf("Ending drag"), -1);
        EXPECT_FALSE(board->flipping);
        EXPECT_EQ(TilePointerReceiver::releaseTile(), nullptr);
        runFrames(20);
        EXPECT_EQ(layoutOf(*board), rows);
    }
}

TEST_F(BoardTest, ADragBegunDuringAFlipIsIgnored) {
    makeBoard({"abcc", "abdd", "cbdd"});
    board->Flip(at(1, 0), at(2, 0));
    ASSERT_TRUE(board->flipping);
    log->clear();
    drag({{0, 2}, {0, 1}});
    EXPECT_EQ(log->indexOf("Starting drag"), -1);
    EXPECT_EQ(log->indexOf("Ending drag"), -1);
    ASSERT_TRUE(runUntil([this] { return !board->flipping; }, 120));
    EXPECT_EQ(layoutOf(*board), (Layout{"ccba", "adbd", "cdbd"})) << "one flip only";
    // Once the board is idle again a drag is taken.
    drag({{0, 2}, {0, 1}});
    EXPECT_GE(log->indexOf("Starting drag on tile at 0, 2"), 0);
    EXPECT_TRUE(board->flipping);
}

}  // namespace
}  // namespace Quaddle

namespace Quaddle {
namespace {

// Each turn is worked out in floats, about a point taken from two tiles' positions: a
// rounding error in those positions comes back larger after the turn (y' = y1 + y2 - y),
// so left alone it grows flip by flip until the board comes apart. However many turns a
// tile has made, it lies on its cell afterwards.
TEST_F(BoardTest, TilesStayExactlyOnTheirCellsOverManyFlips) {
    engine::Random::seed(3);
    makeBoard({"aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa"});
    for (int x = 0; x < board->xSize; ++x)
        for (int y = 0; y < board->ySize; ++y) at(x, y)->color = engine::Random::range(0, 4);
    board->GroupTiles();
    board->flipDuration = 0.45f;
    board->flipCurve = engine::AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
    int flips = 0;
    for (int i = 0; i < 3000 && flips < 400; ++i) {
        const int x = engine::Random::range(0, board->xSize);
        const int y = engine::Random::range(0, board->ySize);
        const bool across = engine::Random::range(0, 2) == 0;
        Fliptile* end = across ? at(x + 1, y) : at(x, y + 1);
        if (end == nullptr) continue;
        board->Flip(at(x, y), end);
        if (!board->flipping) continue;
        ++flips;
        ASSERT_TRUE(runUntil([this] { return !board->flipping; }, 60));
    }
    ASSERT_EQ(flips, 400);
    for (int x = 0; x < board->xSize; ++x) {
        for (int y = 0; y < board->ySize; ++y) {
            const Vector3 offset =
                at(x, y)->transform()->position() - board->PositionForCoordinate(x, y);
            EXPECT_LT(offset.magnitude(), 1e-5f) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace Quaddle
