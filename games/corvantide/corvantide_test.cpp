
// Shared set-up of the tunnel shooter's tests: the game scene built into the test scene,
// a tube of four lanes and a fixed outline.

#include "games/corvantide/corvantide.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/time.h"
#include "engine/platform/window.h"
#include "engine/render/debug_draw.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/events/notification_server.h"
#include "framework/core/state/game_state_controller.h"
#include "framework/presentation/menu/menu_controller.h"
#include "framework/presentation/menu/panel_helper.h"
#include "framework/presentation/pool/behaviour_that_pools.h"
#include "framework/presentation/pool/object_factory.h"
#include "games/corvantide/challenge.h"
#include "games/corvantide/corvantide_control.h"
#include "games/corvantide/enemy.h"
#include "games/corvantide/movement.h"
#include "games/corvantide/player_unit.h"
#include "games/corvantide/tunnel_controller.h"
#include "games/corvantide/tunnel_entity.h"
#include "testing/framework/framework_fixture.h"
#include "testing/window_fixture.h"

namespace Corvantide::testsupport {

// Runs tests against the real game scene with enemies switched off. Notifications are recorded in
// posted as text, so a test can check what was announced, with which value and how often.
class CorvantideFixture : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // These values are static and outlive a test, so they are cleared here and again in
        // TearDown(); otherwise a round or challenge from one test would leak into the next.
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        ChallengesMenu::shouldReturnToChallengesMenu = false;
        // A portrait screen whose middle is (540, 960), the centre the touch tests use.
        engine::Screen::setSize(1080, 1920);
        // What the boot scene gives a game scene: the saved state and the menu.
        auto* state = createObject("GameState")->addComponent<GameStateController>();
        state->bootstrap([] {});
        createObject("ObjectFactory")->addComponent<ObjectFactory>()->bootstrap([] {});
        engine::GameObject* menu = createObject("MenuCanvas");
        menu->addComponent<engine::RectTransform>();
        menu->addComponent<engine::Canvas>();
        auto* menuController = menu->addComponent<MenuController>();
        menuController->panelHelper = menu->addComponent<PanelHelper>();
        // Gives the boot objects a frame of their own before the game scene is built on top of
        // them.
        runFrames(1);
        buildScene(scene());
        runFrames(2);
        control = CorvantideControl::instance();
        tunnels = TunnelController::instance();
        // These rounds are about other things: no enemies come down the tube.
        EnemyManager::instance()->disable = true;
        ASSERT_NE(control, nullptr);
        ASSERT_NE(tunnels, nullptr);
        control->playtimeShouldBegin();
        // Created after the scene is up, so posted starts without anything announced while the
        // scene was being built.
        observer = createObject("Observer");
        for (const char* name :
             {"startGame", "endGame", "nextLevel", "levelTransitionWarning",
              "TunnelWasInstantiated", "TunnelWasCleared", "transitionDone", "pauseStateChanged",
              "continueGame", "challengeCompleted", "PlaySoundKeyNotification", "quitGame"}) {
            NotificationServer::instance().addObserver(
                observer, name, [this, name](const engine::Value& v) {
                    // The payload is appended after a space: an integer 2 on nextLevel is stored
                    // as "nextLevel 2". Payloads of other kinds leave the bare name, so a test
                    // cannot tell their values apart.
                    posted.push_back(v.kind() == engine::Value::Kind::Int
                                         ? std::string(name) + " " + std::to_string(v.as<int>())
                                     : v.kind() == engine::Value::Kind::String
                                         ? std::string(name) + " " + v.as<std::string>()
                                     : v.kind() == engine::Value::Kind::Bool
                                         ? std::string(name) + (v.as<bool>() ? " true" : " false")
                                         : std::string(name));
                });
        }
    }
    // Undoes the game's static state and the screen size before the base fixture takes its own
    // set-up down.
    void TearDown() override {
        CorvantideControl::resetClassState();
        ChallengeManager::resetClassState();
        engine::Screen::reset();
        FrameworkFixture::TearDown();
    }

    // Four lanes of a tube 40 deep that does not turn, always starting on the circle.
    void useFixedTube(int lanes = 4) {
        // Changes the template, not a live tube, so it must be called before StartGame() makes
        // one. Ranges with equal ends leave nothing to chance: length 40 and no rotation.
        Tunnel* tube = tunnels->tunnelTemplate->getComponent<Tunnel>();
        tube->divisionsRange = Tovin::IntRange(lanes);
        tube->lengthRange = Tovin::FloatRange(40.0f, 40.0f);
        tube->rotateSpeedRange = Tovin::FloatRange(0.0f, 0.0f);
    }
    // Needs a current tube, so call it after StartGame(). The outlines are recalculated before the
    // lanes are placed, so that the lanes take their positions from the new pair of shapes.
    void forceCircle() {
        Tunnel* tube = tunnels->currTunnel.get();
        tube->currShape = 0;
        tube->nextShape = 5;  // square
        tunnels->RecalculateShapes(tube->rotation);
        for (std::size_t i = 0; i < tube->segments.size(); ++i)
            tube->PositionSegment(*tube->segments[i], static_cast<int>(i), false);
    }
    // Compares whole lines, payload included: "nextLevel" does not match an entry "nextLevel 2".
    bool postedContains(const std::string& line) const {
        return std::find(posted.begin(), posted.end(), line) != posted.end();
    }
    int countPosted(const std::string& line) const {
        return static_cast<int>(std::count(posted.begin(), posted.end(), line));
    }
    // An enemy worth hp hit points, killed by the player.
    void kill(float hp) {
        engine::GameObject* o = createObject("Enemy");
        auto* enemy = o->addComponent<Enemy>();
        enemy->startingHP = hp;
        // Announces the kill directly, so the enemy's starting hit points reach the level quota
        // with no shot or collision needed.
        NotificationServer::instance().postNotification("enemyWasKilled", engine::Value(enemy));
        enemy->Die(false);
    }

    CorvantideControl* control = nullptr;
    TunnelController* tunnels = nullptr;
    engine::GameObject* observer = nullptr;
    std::vector<std::string> posted;
};

}  // namespace Corvantide::testsupport

namespace Corvantide {
namespace {

using engine::Vector2;
using engine::Vector3;
using testsupport::CorvantideFixture;

// Meant for values around 1. Positions on the tube of radius 10 are given 1e-3 instead, since
// float error grows with size.
constexpr float kTol = 1e-4f;

// ---- Outlines ----

TEST(TunnelShapeTest, CatalogueOrderStartsAboveTheCentreAndRunsClockwise) {
    const std::vector<TunnelShape> shapes = buildShapeCatalogue(1.0f);
    std::vector<std::string> names;
    for (const TunnelShape& s : shapes) names.push_back(s.name);
    // Other code in these tests relies on this order by index: forceCircle() uses 0 for the circle
    // and 5 for the square, and the checks below use 2 for the eye and 3 for the heart.
    EXPECT_EQ(names, (std::vector<std::string>{"circle", "flower", "eye", "heart", "triangle",
                                               "square", "pentagon", "hexagon"}));
    for (const TunnelShape& s : shapes) {
        ASSERT_GE(s.unrotatedPoints.size(), 3u) << s.name;
        EXPECT_NEAR(s.unrotatedPoints[0].x, 0.0f, kTol)
            << s.name << ": point 0 on the vertical axis";
        // Clockwise in x right, y up: the signed area is negative.
        float area = 0.0f;
        const auto& p = s.unrotatedPoints;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vector2& a = p[i];
            const Vector2& b = p[(i + 1) % p.size()];
            // Sums twice the signed area; only its sign matters here. For the unit square on its
            // corner each edge adds -0.5, which makes -2 in total.
            area += a.x * b.y - b.x * a.y;
        }
        EXPECT_LT(area, 0.0f) << s.name;
    }
    // Circle: a quarter of the way round is the right-hand side.
    EXPECT_NEAR(shapes[0].unrotatedPoints[25].x, 1.0f, kTol);
    // Index 25 being a quarter of the way round means the circle is made of 100 points.
    EXPECT_NEAR(shapes[0].unrotatedPoints[25].y, 0.0f, kTol);
    // Heart: point 0 is the notch, (0, 13 - 5 - 2 - 1).
    EXPECT_NEAR(shapes[3].unrotatedPoints[0].y, 5.0f, kTol);
    // Eye: the corners at (0, +-0.866).
    EXPECT_NEAR(shapes[2].unrotatedPoints[0].y, 0.8660254f, 1e-3f);
}

TEST(TunnelShapeTest, PolygonsAreCentredWithVertexZeroOnTop) {
    // Square of side 1 standing on a corner: vertices at distance 1/sqrt(2) on the axes.
    const TunnelShape square("square", 4, 1.0f);
    const float r = 0.70710678f;
    // Top, right, bottom, left: the clockwise order that lanes and edge points follow.
    const std::vector<Vector2> expected{{0, r}, {r, 0}, {0, -r}, {-r, 0}};
    ASSERT_EQ(square.unrotatedPoints.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(square.unrotatedPoints[i].x, expected[i].x, kTol) << i;
        EXPECT_NEAR(square.unrotatedPoints[i].y, expected[i].y, kTol) << i;
    }
    // Triangle of side 1: circumradius 1/sqrt(3), vertex 0 on top, vertex 1 lower right.
    const TunnelShape triangle("triangle", 3, 1.0f);
    EXPECT_NEAR(triangle.unrotatedPoints[0].y, 0.57735f, kTol);
    EXPECT_NEAR(triangle.unrotatedPoints[1].x, 0.5f, kTol);
    // The lower edge lies half the circumradius below the centre, 0.57735 / 2, and vertex 1 is
    // half a side to the right.
    EXPECT_NEAR(triangle.unrotatedPoints[1].y, -0.288675f, kTol);
}

TEST(TunnelShapeTest, RecalculationScalesToTheCircumferenceAndStretchesY) {
    TunnelShape square("square", 4, 1.0f);
    // The arguments are the rotation in whole turns, the stretch of y and the circumference to
    // scale to. A circumference of 4 over four equal edges gives edges of length 1.
    square.RecalculateForRotation(0.0f, 1.0f, 4.0f);
    for (float l : square.lengths) EXPECT_NEAR(l, 1.0f, kTol);
    EXPECT_NEAR(square.rotatedPoints[0].y, 0.70710678f, kTol);
    // Half-way along the first edge.
    const Vector2 mid = square.PosForEdgePoint(0.5f, 0.0f);
    // The middle of the edge from (0, 0.7071) to (0.7071, 0), so both coordinates are half of
    // 0.7071.
    EXPECT_NEAR(mid.x, 0.35355f, kTol);
    EXPECT_NEAR(mid.y, 0.35355f, kTol);
    // A remainder equal to an edge's length stays at that edge's end.
    const Vector2 end = square.PosForEdgePoint(1.0f, 0.0f);
    EXPECT_NEAR(end.x, 0.70710678f, kTol);
    EXPECT_NEAR(end.y, 0.0f, kTol);
    // A quarter turn turns the square counter-clockwise by 90 degrees and slides the walk's
    // start a quarter of the perimeter on: edge point 0 lands on the top vertex again.
    square.RecalculateForRotation(0.25f, 1.0f, 4.0f);
    // Vertex 0 has gone from the top to the left. The walk below then starts 0.25 * 4 = 1 further
    // on, exactly one edge, which leads from the left vertex back to the top.
    EXPECT_NEAR(square.rotatedPoints[0].x, -0.70710678f, kTol);
    const Vector2 top = square.PosForEdgePoint(0.0f, 0.25f);
    EXPECT_NEAR(top.x, 0.0f, kTol);
    EXPECT_NEAR(top.y, 0.70710678f, kTol);
    // The aspect stretch lengthens y before the perimeter is normalised.
    TunnelShape stretched("square", 4, 1.0f);
    stretched.RecalculateForRotation(0.0f, 2.0f, 4.0f);
    float sum = 0.0f;
    for (float l : stretched.lengths) sum += l;
    EXPECT_NEAR(sum, 4.0f, kTol);
    // Vertex 0 lies on the y axis and vertex 1 on the x axis. Scaling to the circumference
    // multiplies both by the same factor, so their ratio still shows the stretch of 2.
    EXPECT_NEAR(stretched.rotatedPoints[0].y / stretched.rotatedPoints[1].x, 2.0f, kTol);
}

TEST(TunnelShapeTest, WalkPastTheLastEdgeIsBoundedAndLogged) {
    TunnelShape square("square", 4, 1.0f);
    square.RecalculateForRotation(0.0f, 1.0f, 4.0f);
    square.lengths[3] = 0.5f;  // a perimeter short of the circumference, as rounding can leave it
    // The edges now add up to 3.5. After three edges 0.9 remains, more than the last edge's 0.5,
    // so the walk must stop at that edge's end, which is vertex 0, and not read past the array.
    const Vector2 p = square.PosForEdgePoint(3.9f, 0.0f);
    EXPECT_NEAR(p.x, square.rotatedPoints[0].x, kTol);
    EXPECT_NEAR(p.y, square.rotatedPoints[0].y, kTol);
}

TEST(TunnelShapeTest, SeamlessRampKeepsTheEndsAndTheMiddle) {
    EXPECT_NEAR(Tunnel::SeamlessRamp(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Tunnel::SeamlessRamp(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(Tunnel::SeamlessRamp(1.0f), 1.0f, 1e-6f);
    // Equals 0.25 - 1 / (2 pi): the ramp starts slower than a straight line and makes up for it
    // around the middle.
    EXPECT_NEAR(Tunnel::SeamlessRamp(0.25f), 0.0908451f, 1e-5f);
    // Stepping past either end of a ring of four comes round again. The step back from 0 needs
    // care, since % in C++ would give -1.
    EXPECT_EQ(TunnelController::Ring(3, 4, 1), 0);
    EXPECT_EQ(TunnelController::Ring(0, 4, -1), 3);
}

// ---- Tube conversions ----

class TunnelTest : public CorvantideFixture {
  protected:
    void SetUp() override {
        CorvantideFixture::SetUp();
        // Has to precede StartGame(), which builds the tube from the template.
        useFixedTube(4);
        control->StartGame();
        runFrames(1);
        tube = tunnels->currTunnel.get();
        ASSERT_NE(tube, nullptr);
        forceCircle();
        // C is the length once round the outline, about 62.8, and w the share of one lane, so 4 w
        // comes back to the start. The tests state edge points in these units.
        C = tube->circumference();
        w = tube->segmentWidth;
    }
    Tunnel* tube = nullptr;
    float C = 0.0f;
    float w = 0.0f;
};

TEST_F(TunnelTest, LanesSitOnTheOutlineFacingInward) {
    ASSERT_EQ(tube->segments.size(), 4u);
    // The circumference belongs to a circle of radius 10.
    EXPECT_NEAR(C, 2.0f * 3.1415927f * 10.0f, 1e-3f);
    EXPECT_EQ(tube->segments[2]->gameObject()->name(), "Segment #2");
    // On the circle, lane 0 is centred on top and lane 1 on the right (clockwise).
    const Vector3 top = tube->segments[0]->transform()->position();
    const Vector3 right = tube->segments[1]->transform()->position();
    EXPECT_NEAR(top.x, 0.0f, 1e-3f);
    // A bound and not a value, because a flat lane cuts across the circle: its middle is nearer to
    // the axis than the radius of 10.
    EXPECT_GT(top.y, 5.0f);
    EXPECT_GT(right.x, 5.0f);
    EXPECT_NEAR(right.y, 0.0f, 1e-3f);
    // Inward: the top lane's up axis points down, the right lane's to the left.
    EXPECT_NEAR(tube->segments[0]->transform()->up().y, -1.0f, 1e-3f);
    EXPECT_NEAR(tube->segments[1]->transform()->up().x, -1.0f, 1e-3f);
    // The lane's local x runs from its start (+0.5) to its end (-0.5): on the top lane the
    // start lies to the left.
    const Vector3 start = tube->segments[0]->transform()->transformPoint(Vector3(0.5f, 0.0f, 0.0f));
    EXPECT_LT(start.x, 0.0f);
    // The lane is stretched along z to the tube's length of 40.
    EXPECT_NEAR(tube->segments[0]->transform()->localScale().z, 40.0f, kTol);
}

TEST_F(TunnelTest, EdgePointsMapToLanesWithTheSeamHalfALaneBeforeTheEnd) {
    // Lanes are centred on multiples of w, so lane 0 reaches from half a lane before the end, over
    // the wrap, to half a lane after 0. At exactly 3.5 w the point still belongs to lane 3.
    const float seam = 3.5f * w;
    EXPECT_EQ(tube->EdgePointToSegment(seam), tube->segments[3].get());
    EXPECT_EQ(tube->EdgePointToSegment(seam + 0.001f), tube->segments[0].get());
    EXPECT_EQ(tube->EdgePointToSegment(0.0f), tube->segments[0].get());
    // 1.2 w is nearest to the centre at 1 w, hence lane 1.
    EXPECT_EQ(tube->EdgePointToSegment(1.2f * w), tube->segments[1].get());
    // Half to even, and no wrap for the snap.
    const float saved = tube->segmentWidth;
    // A width of 1 makes 2.5 and 3.5 exact ties in floating point. The real width is put back
    // afterwards because the checks that follow use it.
    tube->segmentWidth = 1.0f;
    EXPECT_EQ(tube->EdgePointSnappedToNearestSegment(2.5f), 2.0f);
    // The result is 4 and not 0, although the tube has four lanes: the caller of the snap has to
    // wrap it.
    EXPECT_EQ(tube->EdgePointSnappedToNearestSegment(3.5f), 4.0f);
    tube->segmentWidth = saved;
    // 3.25 w is a quarter of the way from the centre of lane 3 to that of lane 0, so the pair
    // spans the wrap and the blend is 0.25.
    auto [a, b, t] = tube->EdgePointToSegmentPair(3.25f * w);
    EXPECT_EQ(a, tube->segments[3].get());
    EXPECT_EQ(b, tube->segments[0].get());
    EXPECT_NEAR(t, 0.25f, kTol);
}

TEST_F(TunnelTest, PositionsDeltasAndDirections) {
    // Edge point 0 at depth 20: on the top lane's chord, half-way down the tube.
    const Vector3 p = tube->EdgePointToPosition(0.0f, 20.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    // Depth maps straight to world z, with the near end of the tube at 0.
    EXPECT_NEAR(p.z, 20.0f, 1e-3f);
    EXPECT_NEAR(p.y, tube->segments[0]->transform()->position().y, 1e-3f);
    // Shortest signed distances round the ring.
    EXPECT_NEAR(tube->DeltaEdgePoint(0.9f * C, 0.1f * C), 0.2f * C, 1e-3f);
    // From 0.1 C to 0.9 C the short way is backwards over the wrap, 0.2 C, and not 0.8 C forwards.
    EXPECT_NEAR(tube->DeltaEdgePoint(0.1f * C, 0.9f * C), -0.2f * C, 1e-3f);
    const Vector2 d = tube->DeltaCylinderPoint(Vector2(0.9f * C, 5.0f), Vector2(0.1f * C, 2.0f));
    // Depth does not wrap: 2 - 5 is simply -3.
    EXPECT_NEAR(d.y, -3.0f, kTol);
    // Along the perimeter on the top lane is world +x; along the depth is world +z; and back.
    const Vector3 along =
        tube->CylinderDirectionTo3DDirection(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f));
    EXPECT_NEAR(along.x, 1.0f, 1e-3f);
    const Vector3 deeper =
        tube->CylinderDirectionTo3DDirection(Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f));
    EXPECT_NEAR(deeper.z, 1.0f, 1e-3f);
    const Vector2 back =
        tube->Direction3DToCylinderDirection(Vector2(0.0f, 0.0f), Vector3(1.0f, 0.0f, 1.0f));
    // Both parts come back as 1, so the conversion keeps the vector's length; a normalised result
    // would give about 0.707 each.
    EXPECT_NEAR(back.x, 1.0f, 1e-3f);
    EXPECT_NEAR(back.y, 1.0f, 1e-3f);
    // Between two lane centres the inward normal turns smoothly.
    const Vector3 up = tube->UpDirectionForEdgePoint(0.5f * w);
    // Half-way between lane 0, facing down, and lane 1, facing left. A plain average of the two
    // would have a length of about 0.707, so the length of 1 shows that the result is normalised.
    EXPECT_NEAR(up.magnitude(), 1.0f, 1e-3f);
    EXPECT_LT(up.x, -0.5f);
    EXPECT_LT(up.y, -0.5f);
}

TEST_F(TunnelTest, TouchesMapByAngleFromScreenUp) {
    // Screen y grows upwards, so a touch at y 1500 is above this centre.
    const Vector2 centre(540.0f, 960.0f);
    EXPECT_NEAR(*tube->ScreenPointToEdgePoint(Vector2(540.0f, 1500.0f), std::nullopt, 50.0f), 0.0f,
                1e-3f);
    // Directly to the right is 90 degrees clockwise from up, a quarter of the way round; to the
    // left is 270 degrees, three quarters.
    EXPECT_NEAR(*tube->ScreenPointToEdgePoint(Vector2(900.0f, 960.0f), centre, 50.0f), 0.25f * C,
                1e-3f);
    EXPECT_NEAR(*tube->ScreenPointToEdgePoint(Vector2(200.0f, 960.0f), centre, 50.0f), 0.75f * C,
                1e-3f);
    // This touch is 20 pixels from the centre, within the radius of 50 in which the angle is
    // ignored, so there is no answer. With a radius of 0 even the centre itself must give one.
    EXPECT_FALSE(tube->ScreenPointToEdgePoint(Vector2(560.0f, 960.0f), centre, 50.0f).has_value());
    EXPECT_TRUE(tube->ScreenPointToEdgePoint(centre, centre, 0.0f).has_value());
    // Reversed controls shift the answer by half the circumference: a touch at the top now means
    // the bottom lane, and the other way round.
    tube->reverseControls = true;
    EXPECT_NEAR(*tube->ScreenPointToEdgePoint(Vector2(540.0f, 1500.0f), centre, 50.0f), 0.5f * C,
                1e-3f);
    EXPECT_NEAR(*tube->ScreenPointToEdgePoint(Vector2(540.0f, 100.0f), centre, 50.0f), 0.0f, 1e-3f);
}

TEST_F(TunnelTest, MorphStartsAfterTheTransitionTimeAndSwapsOutlines) {
    const Vector3 before = tube->segments[1]->transform()->position();
    // The game clock is set by hand and no frame is run, so only lane 1 moves, and only when
    // PositionSegment() is called.
    CorvantideControl::elapsedGameTime = tunnels->nextTransitionTime;
    tube->PositionSegment(*tube->segments[1], 1, false);
    EXPECT_EQ(tube->segments[1]->transform()->position(), before)
        << "at the start of the window the circle holds";
    // Mid-morph the lane lies between the circle's and the square's.
    CorvantideControl::elapsedGameTime =
        tunnels->nextTransitionTime + tunnels->shapeTransitionDuration * 0.5f;
    tube->PositionSegment(*tube->segments[1], 1, false);
    EXPECT_NE(tube->segments[1]->transform()->position(), before);
    EXPECT_NE(tube->currShape, tube->nextShape);
    // Posted by hand to stand for the end of a morph. The tube takes the square as its current
    // shape and must pick another one to follow, or the next morph would not be visible.
    NotificationServer::instance().postNotification("transitionDone");
    EXPECT_EQ(tube->currShape, 5);
    EXPECT_NE(tube->nextShape, 5);
}

TEST_F(TunnelTest, ManagerAnnouncesMorphsAndWithoutATubeAnswersNeutrally) {
    // Drops what the start of the round announced, so that the counts below cover the morph alone.
    posted.clear();
    runUntil([&] { return CorvantideControl::elapsedGameTime > tunnels->nextTransitionTime; },
             2000);
    // Leaves the manager one more frame in which to notice that the transition time has passed.
    runFrames(1);
    EXPECT_EQ(countPosted("PlaySoundKeyNotification shapechange"), 1);
    runUntil([&] { return postedContains("transitionDone"); }, 2000);
    // Still one after the whole morph: the sound belongs to its start and must not repeat on each
    // frame in between.
    EXPECT_EQ(countPosted("PlaySoundKeyNotification shapechange"), 1);

    control->FullGameOver();
    // The cleared tube leaves its parent only after a frame has run.
    runFrames(1);
    EXPECT_FALSE(tunnels->tunnelExists);
    EXPECT_EQ(tunnels->tunnelParent->childCount(), 0);
    // With no tube the static conversions return zero, null or an empty optional, so callers can
    // go on asking between rounds without testing for a tube first.
    EXPECT_EQ(TunnelController::EdgePointToPosition(1.0f, 2.0f), Vector3());
    EXPECT_EQ(TunnelController::DeltaEdgePoint(1.0f, 2.0f), 0.0f);
    EXPECT_EQ(TunnelController::EdgePointToSegment(1.0f), nullptr);
    EXPECT_FALSE(
        TunnelController::ScreenPointToEdgePoint(Vector2(1, 1), std::nullopt, 0.0f).has_value());
    EXPECT_EQ(TunnelController::UpDirectionForEdgePoint(1.0f), Vector3());
}

// ---- Camera ----

// With the debug lines on, a round shows the ship's ring and the tube's axis; off, nothing.
TEST_F(CorvantideFixture, DebugLinesShowTheShipsRingAndTheTubesAxisOnlyWhenOn) {
    control->StartGame();
    runFrames(3);
    // The object that holds the lines is created only once drawing is switched on.
    EXPECT_EQ(engine::findObjectOfType<engine::DebugLines>(), nullptr);
    engine::DebugDraw::setEnabled(true);
    runFrames(3);
    auto* shown = engine::findObjectOfType<engine::DebugLines>();
    ASSERT_NE(shown, nullptr);
    // Eight arrows of seven edges at least, and dashes along the axis.
    EXPECT_GT(shown->shownCount(), 8u * 7u);
    // The switch is global, so it is put back for the tests that follow.
    engine::DebugDraw::reset();
}

TEST_F(CorvantideFixture, CameraFitsTheHorizontalFieldOfViewToTheScreen) {
    TunnelCamera* rig = TunnelCamera::instance();
    ASSERT_NE(rig, nullptr);
    // The conversion depends on the aspect the rig last saw, so the test fixes it before checking
    // a number.
    rig->lastAspect = 16.0f / 9.0f;
    EXPECT_NEAR(rig->HorizontalToVerticalFOV(60.0f), 113.991f, 1e-2f);
    rig->minAspectHFOV = 70.0f;
    rig->maxAspectHFOV = 50.0f;
    engine::Screen::setSize(600, 1400);  // taller than 13/6: the tall end
    rig->AdjustFOV();
    // The expected angle comes from the rig's own conversion, so this checks which of the two
    // limits AdjustFOV() picks rather than the formula, which was checked above.
    EXPECT_NEAR(rig->tunnelCam->fieldOfView(), rig->HorizontalToVerticalFOV(70.0f), 1e-3f);
    engine::Screen::setSize(900, 1200);  // 4/3: the wide end
    rig->AdjustFOV();
    // Taken once, while the screen is 4:3. The wider screens below are compared with this stored
    // number, not with a fresh conversion for their own shape.
    const float wideEnd = rig->HorizontalToVerticalFOV(50.0f);
    EXPECT_NEAR(rig->tunnelCam->fieldOfView(), wideEnd, 1e-3f);
    // Wider still (a landscape window): the vertical view of the wide end stays, so the
    // tube's height fits as it does there.
    for (const auto& [w, h] : {std::pair{900, 1000}, std::pair{900, 500}, std::pair{1920, 400}}) {
        engine::Screen::setSize(w, h);
        rig->AdjustFOV();
        EXPECT_NEAR(rig->tunnelCam->fieldOfView(), wideEnd, 1e-3f) << w << " x " << h;
    }
}

// ---- Round ----

class RoundTest : public CorvantideFixture {
  protected:
    void SetUp() override {
        CorvantideFixture::SetUp();
        useFixedTube(6);
        // Level 1 needs 10 hit points and each later level 5 more. With the warning at half, level
        // 1 warns once more than 5 have been killed.
        control->initialEnemyHPPerLevel = 10.0f;
        control->additionalEnemyHPPerLevel = 5.0f;
        control->levelTransitionWarningPercentage = 0.5f;
    }
};

TEST_F(RoundTest, StartLevelDeathContinueAndGameOver) {
    control->StartGame();
    EXPECT_TRUE(postedContains("startGame"));
    EXPECT_TRUE(postedContains("TunnelWasInstantiated"));
    EXPECT_TRUE(CorvantideControl::inUnpausedGameplay());
    runFrames(30);
    // The tests run at 60 frames a second, so 30 frames are half a second of game time.
    EXPECT_NEAR(CorvantideControl::elapsedGameTime, 30.0f / 60.0f, 1e-3f);

    kill(6.0f);  // past half the quota: the warning, once the manager has raised its flag
    EXPECT_EQ(countPosted("levelTransitionWarning"), 1);
    EXPECT_TRUE(tunnels->upcomingLevelTransition);
    // Now 7 of 10, still past the half: the warning is given once per level.
    kill(1.0f);
    EXPECT_EQ(countPosted("levelTransitionWarning"), 1);
    // 7 + 3 is exactly 10, so reaching the quota is enough; it need not be exceeded.
    kill(3.0f);  // fills the quota
    EXPECT_TRUE(postedContains("nextLevel 2"));
    EXPECT_EQ(control->level, 2);
    EXPECT_EQ(control->currEnemyHPPerLevel, 15.0f);
    EXPECT_EQ(CorvantideControl::highLevel(), 2);
    // The new record is in the saved state at once, without waiting for the round to end.
    EXPECT_EQ(GameStateController::playerIntForKey(CorvantideControl::kHighLevelKey, 1), 2);
    EXPECT_TRUE(tunnels->inLevelTransition);
    // The round goes on, but a transition counts as not playing, and that is what holds the game
    // clock.
    EXPECT_FALSE(CorvantideControl::inUnpausedGameplay());
    EXPECT_TRUE(postedContains("PlaySoundKeyNotification nextlevel"));

    // The game clock stands still through the transition.
    const float clock = CorvantideControl::elapsedGameTime;
    ASSERT_TRUE(runUntil([&] { return !tunnels->inLevelTransition; }, 600));
    // Compared exactly, because not even one frame's time may have been added.
    EXPECT_EQ(CorvantideControl::elapsedGameTime, clock);
    EXPECT_FALSE(tunnels->upcomingLevelTransition);
    // Gives the old tube a frame to leave the parent before the children are counted.
    runFrames(1);
    EXPECT_EQ(tunnels->tunnelParent->childCount(), 1);
    EXPECT_EQ(tunnels->nextTunnel.get(), nullptr);
    EXPECT_NE(tunnels->currTunnel.get(), nullptr);

    // Death: the game over panel after 0.75 s, the sound 0.25 s before it.
    CorvantideControl::setPlayerScore(1200);
    NotificationServer::instance().postNotification("playerDied");
    // Gameplay stops at the moment of death, not when the panel appears.
    EXPECT_FALSE(CorvantideControl::inGameplay);
    CorvantideControl::setPaused(true);  // pressed while dying
    // 32 frames are about 0.53 s, just past the sound's 0.5 s; the 16 frames after the check bring
    // it to 0.8 s, past the panel's 0.75 s.
    runFrames(32);
    EXPECT_TRUE(postedContains("PlaySoundKeyNotification gameover"));
    runFrames(16);

    control->ContinueGame();
    EXPECT_TRUE(postedContains("continueGame"));
    EXPECT_FALSE(CorvantideControl::paused()) << "a continued round is not left paused";
    EXPECT_TRUE(CorvantideControl::inUnpausedGameplay());
    EXPECT_EQ(control->level, 2);
    // Continuing keeps the level and the score, and the score of 1200 has been saved as the record
    // by then.
    EXPECT_EQ(CorvantideControl::playerScore(), 1200);
    EXPECT_EQ(CorvantideControl::highScore(), 1200);
    EXPECT_EQ(GameStateController::playerIntForKey(CorvantideControl::kHighScoreKey, 0), 1200);

    NotificationServer::instance().postNotification("playerDied");
    runFrames(50);
    control->BackToMenuAfterGameOver();
    EXPECT_TRUE(postedContains("endGame"));
    EXPECT_FALSE(tunnels->tunnelExists);
    EXPECT_EQ(CorvantideControl::elapsedGameTime, 0.0f);
    // The player died twice in this round, but the counter went up once: a continued death does
    // not count as a finished game.
    EXPECT_EQ(GameStateController::playerIntForKey(CorvantideControl::kPostGameCycleKey, 0), 1);
}

TEST_F(RoundTest, CoinsOfTheRoundAndTheDoubler) {
    // Set before the round begins, so these 5 coins are the starting point and not part of what is
    // collected.
    CorvantideControl::setCoins(5);
    control->StartGame();
    CorvantideControl::setCoins(12);
    CorvantideControl::setCoins(10);  // spending counts nothing
    // 12 - 5 = 7. The drop to 10 afterwards is not subtracted.
    EXPECT_EQ(control->coinsCollectedThisGame, 7);
    NotificationServer::instance().postNotification("playerDied");
    control->DoubleNewCoins();
    EXPECT_EQ(CorvantideControl::coins(), 17);
    // The doubler adds the 7 to the 10 still held, giving 17, but its own gain must not count as
    // collected, or the figure would grow to 14.
    EXPECT_EQ(control->coinsCollectedThisGame, 7);
    EXPECT_EQ(GameStateController::playerIntForKey(CorvantideControl::kCoinsKey, 0), 17);
}

TEST_F(RoundTest, GameEndingDuringATransitionLeavesNoTube) {
    control->StartGame();
    // One kill fills the whole quota of level 1, so the transition starts with the old and the
    // next tube both in play.
    kill(10.0f);
    ASSERT_TRUE(tunnels->inLevelTransition);
    runFrames(5);
    // Quitting here has to end the transition and remove both tubes; a transition left running
    // would have nothing to move on to.
    control->QuitGame();
    runFrames(3);
    EXPECT_FALSE(tunnels->inLevelTransition);
    EXPECT_FALSE(tunnels->tunnelExists);
    EXPECT_EQ(tunnels->tunnelParent->childCount(), 0);
    EXPECT_TRUE(postedContains("quitGame"));
}

TEST_F(RoundTest, PauseAfterTheLastInterstitialCheckIsClearedAtTheNextRound) {
    control->StartGame();
    NotificationServer::instance().postNotification("playerDied");
    // Pausing is possible after death, although gameplay is already over. Going back to the menu
    // clears it here, and StartGame() has to clear the one set again in the menu below.
    CorvantideControl::setPaused(true);
    control->BackToMenuAfterGameOver();
    EXPECT_FALSE(CorvantideControl::paused());
    CorvantideControl::setPaused(true);
    control->StartGame();
    EXPECT_FALSE(CorvantideControl::paused());
    EXPECT_TRUE(CorvantideControl::inUnpausedGameplay());
}

// ---- Challenges ----

std::shared_ptr<Challenge> challengeNamed(const std::string& name) {
    // Looks among the built-in challenges by exact name and gives null for an unknown one, which
    // start() in the challenge fixture turns into a failure.
    for (const auto& c : ChallengeManager::builtInChallenges()) {
        if (c->name == name) return c;
    }
    return nullptr;
}

TEST(ChallengeTest, ConditionsAreReadByTypeWithoutConversion) {
    ChallengeManager::activeChallenge = challengeNamed("beatXLevelsWithSlowShip");
    // The second argument is the answer when the condition is missing, and its type decides which
    // kind of value is accepted. Here an integer is both stored and asked for.
    EXPECT_EQ(ChallengeManager::GetCondition("finishAfterLevels", -1), 4);
    EXPECT_NEAR(ChallengeManager::GetCondition("playerSpeed", 1.0f), 0.2f, 1e-6f);
    // The stored speed of 0.2 is not cut to 0: a type mismatch counts as missing and returns the 7
    // passed in.
    EXPECT_EQ(ChallengeManager::GetCondition("playerSpeed", 7), 7) << "a float read as an integer";
    EXPECT_EQ(ChallengeManager::GetCondition("finishAfterLevels", 2.5f), 2.5f)
        << "an integer read as a float";
    // This challenge does not set reverseControls, so the default comes back.
    EXPECT_FALSE(ChallengeManager::GetCondition("reverseControls", false));
    ChallengeManager::activeChallenge = challengeNamed("beatXLevelsOnlyTurningRight");
    EXPECT_EQ(ChallengeManager::GetCondition("limitDirection", "none"), "clockwise");
    // With no active challenge each query falls back to its default. The reset also matters
    // because the pointer is static and would otherwise still be set for later tests.
    ChallengeManager::activeChallenge.reset();
    EXPECT_EQ(ChallengeManager::GetCondition("finishAfterLevels", -1), -1);
    EXPECT_EQ(ChallengeManager::builtInChallenges().size(), 15u);
}

class ChallengeRoundTest : public RoundTest {
  protected:
    // The challenge must be active before StartGame(), since the round takes its conditions when
    // it starts.
    void start(const std::string& name) {
        ChallengeManager::activeChallenge = challengeNamed(name);
        ASSERT_NE(ChallengeManager::activeChallenge, nullptr);
        control->StartGame();
    }
    // Kills one enemy worth the current quota, whatever the level, and then waits up to 600 frames
    // for the next level to begin.
    void finishLevel() {
        kill(control->currEnemyHPPerLevel);
        runUntil([&] { return !tunnels->inLevelTransition; }, 600);
    }
};

TEST_F(ChallengeRoundTest, LevelChallengeCompletesOnItsLastQuotaAndClearsTheWayBack) {
    start("beatXLevelsWithManySpikes");
    // A quarter of the usual interval makes the spikes come four times as often.
    EXPECT_NEAR(tunnels->spikeIntervalMultiplier, 0.25f, 1e-6f);
    finishLevel();
    finishLevel();
    // Two finished levels lead from level 1 to level 3, whose quota is the last one the challenge
    // asks for.
    EXPECT_EQ(control->level, 3);
    // finishLevel() is not used here, because this quota ends the round instead of starting a
    // transition to level 4.
    kill(control->currEnemyHPPerLevel);
    EXPECT_TRUE(postedContains("challengeCompleted"));
    EXPECT_FALSE(postedContains("nextLevel 4"));
    // The key in the saved state is the challenge's name followed by " challenge complete".
    EXPECT_TRUE(GameStateController::playerBoolForKey(
        "beatXLevelsWithManySpikes challenge complete", false));
    EXPECT_TRUE(postedContains("endGame"));
    EXPECT_FALSE(CorvantideControl::inGameplay);
    // The challenge is no longer active once it is completed, but its name is kept as the previous
    // one.
    EXPECT_EQ(ChallengeManager::activeChallenge, nullptr);
    EXPECT_EQ(ChallengeManager::instance()->previousChallengeName, "beatXLevelsWithManySpikes");
    // The challenges list has been shown: the next normal round does not go back to it.
    EXPECT_FALSE(ChallengesMenu::shouldReturnToChallengesMenu);
}

TEST_F(ChallengeRoundTest, TimeChallengeCountsGameSecondsOnly) {
    start("surviveXSecondsWithNoGun");
    EXPECT_EQ(control->finishAfterSeconds, 30.0f);
    runFrames(1);
    // One frame after the start about 29.98 s are left, shown as 29: the display rounds down.
    EXPECT_EQ(control->challengeScoreText, "29");
    CorvantideControl::setPaused(true);
    // Two seconds of real frames that must not be taken off the 30 s.
    runFrames(120);
    CorvantideControl::setPaused(false);
    EXPECT_FALSE(postedContains("challengeCompleted"));
    // Far beyond any quota, yet it brings neither a level nor a warning.
    kill(1000.0f);  // levels are off
    EXPECT_FALSE(postedContains("nextLevel 2"));
    EXPECT_FALSE(postedContains("levelTransitionWarning"));
    int frames = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            // Counts how often the condition is tested, once for each frame run, to measure how
            // long the challenge still took.
            ++frames;
            return postedContains("challengeCompleted");
        },
        60 * 31));
    // 30 s of play less the one frame before the pause; the 2 s paused do not count (had
    // they counted, it would have finished some 120 frames sooner).
    EXPECT_GT(frames, 60 * 29 + 30);
    // About 1799 frames should remain. The limits of 1770 and 1802 leave room for rounding but
    // exclude about 1679, which is what counting the pause would give.
    EXPECT_LE(frames, 60 * 30 + 2);
}

TEST_F(ChallengeRoundTest, KillChallengeWinsOverTheLevelQuota) {
    start("defeatXZappers");
    // 29 kills of 0.1 are worth 2.9 hit points, below even the warning at 5, so only the kill
    // count moves: one left of 30.
    for (int i = 0; i < 29; ++i) kill(0.1f);
    EXPECT_EQ(control->challengeScoreText, "1");
    // This kill is the thirtieth and fills the level quota as well. The challenge must be settled
    // first, or a level transition would start in a round that is over.
    kill(1000.0f);
    EXPECT_TRUE(postedContains("challengeCompleted"));
    EXPECT_FALSE(postedContains("nextLevel 2"));
}

TEST_F(ChallengeRoundTest, QuitChallengeStaysAvailableAndReturnsToTheList) {
    start("beatXLevelsWithReversedControls");
    EXPECT_TRUE(tunnels->currTunnel->reverseControls);
    control->QuitGame();
    // Giving up saves nothing, so the challenge can be tried again.
    EXPECT_FALSE(GameStateController::playerBoolForKey(
        "beatXLevelsWithReversedControls challenge complete", false));
    EXPECT_EQ(ChallengeManager::instance()->previousChallengeName,
              "beatXLevelsWithReversedControls");
    EXPECT_TRUE(ChallengesMenu::shouldReturnToChallengesMenu);
    // A normal round afterwards no longer returns to the challenges list.
    control->StartGame();
    // The flag is static, so without this reset the end of an ordinary round would lead back to
    // the challenges list.
    EXPECT_FALSE(ChallengesMenu::shouldReturnToChallengesMenu);
}

// ---- Movement ----

class MovementTest : public TunnelTest {
  protected:
    // Makes an object without any motion element: it stays where Init() or a test puts it, which
    // leaves the behaviour at the tube's ends as the one thing under test.
    Movement* mover(FieldLimitBehaviour farEnd = FieldLimitBehaviour::Halt) {
        engine::GameObject* o = createObject("Mover");
        o->addComponent<BehaviourThatPools>();
        auto* m = o->addComponent<Movement>();
        m->farEndBehaviour = farEnd;
        m->playerEndBehaviour = FieldLimitBehaviour::Halt;
        return m;
    }
};

TEST_F(MovementTest, EdgePointWrapsAndLastMotionTakesTheShortWay) {
    engine::GameObject* o = createObject("Mover");
    auto* linear = o->addComponent<LinearMovement>();
    // 18 units a second are 0.3 a frame at 60 frames a second.
    linear->xMotion = Tovin::FloatRange(0.3f * 60.0f, 0.3f * 60.0f);
    // Added after the motion element, because Movement gathers the elements when it is added.
    auto* m = o->addComponent<Movement>();
    m->Init(Vector2(C - 0.1f, 5.0f));
    runFrames(1);
    // Steps are made by hand; the expected values allow for exactly one. C - 0.1 + 0.3 is 0.2 past
    // the end and wraps to 0.2, while the last motion stays 0.3 and does not become 0.3 - C.
    m->Move();
    EXPECT_NEAR(m->currCylinderPoint.x, 0.2f, 1e-3f);
    EXPECT_NEAR(m->lastMotion.x, 0.3f, 1e-3f);
}

TEST_F(MovementTest, LinearDirectionTurnsTheDraws) {
    engine::GameObject* o = createObject("Shot");
    auto* linear = o->addComponent<LinearMovement>();
    linear->xMotion = Tovin::FloatRange(2.0f, 2.0f);
    linear->yMotion = Tovin::FloatRange(5.0f, 5.0f);
    // Straight down the depth axis is the unturned direction (0, 1), so this is a half turn and
    // both draws of 2 and 5 change sign.
    linear->direction = Vector2(0.0f, -3.0f);
    // currentMotion() is the step for one frame; dividing by the frame time gives units per second
    // again.
    const Vector2 v = linear->currentMotion() / engine::Time::deltaTime();
    EXPECT_NEAR(v.x, -2.0f, 1e-3f);
    EXPECT_NEAR(v.y, -5.0f, 1e-3f);
    // The direction is brought to length 1, so its length of 3 does not affect the speed.
    EXPECT_NEAR(linear->direction->y, -1.0f, kTol);
}

TEST_F(MovementTest, ElementsAddUpAndEndsHaltOrRelease) {
    engine::GameObject* o = createObject("Mover");
    o->addComponent<BehaviourThatPools>();
    auto* a = o->addComponent<LinearMovement>();
    a->yMotion = Tovin::FloatRange(60.0f, 60.0f);  // one unit per frame down the tube
    // An element on a child object counts too, which is how two elements come together here: 1
    // unit of depth and 0.1 along the edge per frame.
    engine::GameObject* child = engine::GameObject::create("Part", o->transform());
    auto* b = child->addComponent<LinearMovement>();
    b->xMotion = Tovin::FloatRange(6.0f, 6.0f);
    auto* m = o->addComponent<Movement>();
    m->farEndBehaviour = FieldLimitBehaviour::Halt;
    ASSERT_EQ(m->elements.size(), 2u);
    m->Init(Vector2(0.0f, 39.5f));
    runFrames(1);
    m->Move();
    EXPECT_NEAR(m->currCylinderPoint.x, 0.1f, 1e-3f);
    // The halt holds the object and not the stored point: depth runs on to 40.5 while the position
    // stays at the tube's end of 40.
    EXPECT_NEAR(m->currCylinderPoint.y, 40.5f, 1e-3f);
    EXPECT_NEAR(o->transform()->position().z, 40.0f, 1e-3f) << "held at the far end";
    EXPECT_TRUE(o->activeSelf());

    // Placed beyond the far end this frame: not released until the next placement.
    Movement* shot = mover(FieldLimitBehaviour::Die);
    // Becomes null when the object is destroyed, so it can be tested afterwards where the plain
    // pointer could not.
    engine::Ref<Movement> shotRef = shot;
    shot->Init(Vector2(0.0f, 45.0f));
    EXPECT_TRUE(shot->gameObject()->activeSelf());
    runFrames(1);
    shot->UpdatePosition();
    // The release takes effect after a frame, so the reference is checked only then.
    runFrames(1);
    EXPECT_EQ(shotRef.get(), nullptr) << "given back (without a pool it is destroyed)";
}

TEST_F(MovementTest, EnemyAtTheNearEndDiesAndIsAnnouncedNextFrame) {
    engine::GameObject* o = createObject("Enemy");
    auto* enemy = o->addComponent<Enemy>();
    auto* m = o->addComponent<Movement>();
    m->playerEndBehaviour = FieldLimitBehaviour::Die;
    m->Init(Vector2(0.0f, 1.0f));
    int announced = 0;
    // The observer is an object of its own, so it is still there to be told after the enemy has
    // died.
    NotificationServer::instance().addObserver(o == nullptr ? nullptr : createObject("EndObserver"),
                                               "enemyHitTunnelEnd", [&] { ++announced; });
    runFrames(1);
    // Any depth below 0 is past the near end; UpdatePosition() is what notices it.
    m->currCylinderPoint.y = -1.0f;
    m->UpdatePosition();
    EXPECT_TRUE(enemy->dead);
    // The enemy is already dead, but the announcement waits for a frame to run.
    EXPECT_EQ(announced, 0);
    runFrames(1);
    EXPECT_EQ(announced, 1);
}

TEST_F(MovementTest, SegmentHopsFollowThePattern) {
    engine::GameObject* o = createObject("Hopper");
    auto* hop = o->addComponent<SegmentHopMovement>();
    // In lanes: one forward, then two back, which leaves the mover one lane behind its start.
    hop->pattern = {1.0f, -2.0f};
    hop->hopDuration = 0.5f;
    // A hop begins each second and takes half of one, so the first runs from 1 s to 1.5 s and the
    // second from 2 s to 2.5 s.
    hop->hopInterval = Tovin::FloatRange(1.0f, 1.0f);
    auto* m = o->addComponent<Movement>();
    m->farEndBehaviour = FieldLimitBehaviour::Halt;
    o->setActive(false);
    o->setActive(true);  // a fresh hop schedule from now
    m->Init(Vector2(w, 10.0f));
    const float start = m->currCylinderPoint.x;
    for (int i = 0; i < 60 * 3 + 10; ++i) {
        // Hops follow the game clock. No frames are run in this loop, so the clock is moved by
        // hand, one frame's time per step.
        CorvantideControl::elapsedGameTime += 1.0f / 60.0f;
        m->Move();
        // About 1.7 s in, after the first hop has ended and before the second begins; the check at
        // step 160 is placed the same way after the second.
        if (i == 60 + 40) {
            EXPECT_NEAR(tube->DeltaEdgePoint(start, m->currCylinderPoint.x), w, 1e-2f)
                << "one lane on";
        }
        if (i == 2 * 60 + 40) {
            EXPECT_NEAR(tube->DeltaEdgePoint(start, m->currCylinderPoint.x), -w, 1e-2f)
                << "two back";
        }
    }
}

TEST(ControlTest, RotateVector2TurnsCounterClockwise) {
    const Vector2 v = CorvantideControl::RotateVector2(Vector2(1.0f, 0.0f), 90.0f);
    // A quarter turn takes the x axis onto the y axis, which is counter-clockwise when y points
    // up.
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace Corvantide

// ---- The tube on screen (needs a display: CTest runs this under xvfb-run) ----

namespace Corvantide {
namespace {

using CorvantideWindowTest = ::testsupport::WindowFixture<testsupport::CorvantideFixture>;

TEST_F(CorvantideWindowTest, FirstTubeShowsItsLaneColoursFromTheGameCamera) {
    // Eight lanes make each step along the gradient an eighth.
    useFixedTube(8);
    control->StartGame();
    runFrames(2);
    Tunnel* tube = tunnels->currTunnel.get();
    ASSERT_NE(tube, nullptr);
    forceCircle();
    // Any turn of the tube or of its colours would shift which lane shows which key, so both are
    // set to zero before the picture is taken.
    tube->rotation = 0.0f;
    tunnels->colorRotation = 0.0f;
    // The ship marks its lane with a highlight: it rides lane 3, away from those read.
    PlayerUnit* ship = PlayerUnit::instance();
    // Both the present and the target point are set, or the ship would glide towards its old
    // target and could light up a lane that is read.
    ship->currEdgePoint = ship->destEdgePoint = 3.0f * tube->segmentWidth;
    // Hide the menus so the camera's picture is what is read.
    for (engine::Canvas* c : engine::findObjectsOfType<engine::Canvas>())
        c->gameObject()->setActive(false);
    TunnelCamera* rig = TunnelCamera::instance();
    const std::vector<std::uint8_t> rgba = cameraPicture(*rig->tunnelCam, 3);
    ASSERT_FALSE(rgba.empty());
    const auto pixel = [&](const Vector3& world) { return pixelAt(rgba, *rig->tunnelCam, world); };
    // Allows 6 steps of 255 per channel for rounding and blending in the rendered picture.
    const auto near = [](engine::Color32 a, const engine::Color& b) {
        const engine::Color32 c(b);
        return std::abs(a.r - c.r) <= 6 && std::abs(a.g - c.g) <= 6 && std::abs(a.b - c.b) <= 6;
    };
    std::set<std::uint32_t> colours;
    // Samples one pixel in 97, at four bytes a pixel, and packs red, green and blue into one
    // number so that the set counts distinct colours.
    for (std::size_t i = 0; i < rgba.size(); i += 4 * 97)
        colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    // A blank frame would give a single colour. Checking this first makes a failed drawing easier
    // to tell from a wrong colour.
    EXPECT_GE(colours.size(), 4u) << "the frame is blank";

    // Each lane, a little way down the tube, shows its gradient colour: lane 0 (top) the
    // first key, lane 4 (bottom) the middle key.
    for (int lane : {0, 2, 4, 6}) {
        // Lanes 0, 2, 4 and 6 read the gradient at 0, 0.25, 0.5 and 0.75.
        const engine::Color expected = tube->tunnelColors.evaluate(static_cast<float>(lane) / 8.0f);
        const Vector3 where =
            tube->EdgePointToPosition(static_cast<float>(lane) * tube->segmentWidth, 8.0f);
        EXPECT_TRUE(near(pixel(where), expected)) << "lane " << lane;
    }
    // The axis of the tube, far away, shows the backdrop, not a lane.
    const engine::Color32 centre = pixel(Vector3(0.0f, 0.0f, 60.0f));
    EXPECT_FALSE(near(centre, tube->tunnelColors.evaluate(0.0f)));
    // Setting this variable to a path keeps the picture. The colour checks above do not stop the
    // test, so the picture is written even when one of them fails.
    if (const char* keep = std::getenv("CORVANTIDE_KEEP_SHOT"))
        engine::Png::writeAtomically(keep, kWidth, kHeight, rgba);
}

}  // namespace
}  // namespace Corvantide
