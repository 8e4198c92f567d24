/*
 * Checks the debug shapes by reading the lines that DebugDraw has pending, mostly by their number
 * and at chosen places by their end points. One test also runs frames to see the lines turn into
 * line renderers and expire. DebugDraw's switch, colour and pending lines are global, so the
 * fixture and the tests reset them between drawings and switch drawing on again before the next
 * one. Expected end points follow from the order in which the outlines list their points.
 */
#include "framework/presentation/debug/debug_draw_extensions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics3d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/renderer.h"
#include "testing/framework/framework_fixture.h"

using engine::DebugDraw;
using engine::Vector3;

namespace {

// Resetting on both sides keeps lines and settings from leaking into or out of a test. The first
// test depends on drawing being off after SetUp.
class DebugDrawTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        DebugDraw::reset();
    }
    void TearDown() override {
        DebugDraw::reset();
        FrameworkFixture::TearDown();
    }
    std::size_t lines() const { return DebugDraw::pendingLines().size(); }
};

TEST_F(DebugDrawTest, OffIsFreeAndOnShowsLinesForAFrame) {
    DebugDrawExtensions::DrawBounds(Vector3::zero, Vector3::one);
    DebugDraw::drawWireSphere(Vector3::zero, 1);
    EXPECT_EQ(lines(), 0u);
    // While drawing is off, not even the object that would show the lines may be created.
    EXPECT_EQ(engine::findObjectOfType<engine::DebugLines>(), nullptr);

    DebugDraw::setEnabled(true);
    DebugDraw::drawLine(Vector3::zero, Vector3::one, engine::Color(1, 0, 0, 1));
    // The last argument keeps this line for a time of 1.0, while the line before it lasts a single
    // frame.
    DebugDraw::drawLine(Vector3::zero, Vector3::up, engine::Color(0, 1, 0, 1), 1.0);
    runFrames(1);
    auto* shown = engine::findObjectOfType<engine::DebugLines>();
    ASSERT_NE(shown, nullptr);
    engine::GameObject* host = shown->gameObject();
    EXPECT_EQ(host->name(), "DebugLines");
    EXPECT_EQ(shown->shownCount(), 2u);
    auto renderers = host->getComponentsInChildren<engine::LineRenderer>();
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0]->positions(), (std::vector<Vector3>{Vector3::zero, Vector3::one}));
    EXPECT_EQ(renderers[0]->startColor, engine::Color(1, 0, 0, 1));
    runFrames(1);  // the one-frame line is gone, the timed one stays
    EXPECT_EQ(shown->shownCount(), 1u);
    // The remaining line has moved to the first renderer; the second is switched off but still
    // exists, so the pointers fetched earlier can be used again.
    EXPECT_FALSE(renderers[1]->enabled());
    // These frames have to span more time than the second line's 1.0.
    runFrames(70);
    EXPECT_EQ(shown->shownCount(), 0u);
}

TEST_F(DebugDrawTest, TheDebugCameraIsKeptButChangesNothingDrawn) {
    DebugDraw::setEnabled(true);
    DebugDrawExtensions::DrawBounds(Vector3::zero, Vector3::one);
    // The count without a camera is the yardstick for the same box drawn with one.
    const std::size_t without = lines();
    DebugDraw::reset();
    DebugDraw::setEnabled(true);
    auto* camera = createObject("DebugView")->addComponent<engine::Camera>();
    DebugDrawExtensions::DebugCamera = camera;
    DebugDrawExtensions::DrawBounds(Vector3::zero, Vector3::one);
    EXPECT_EQ(lines(), without);
    EXPECT_FALSE(DebugDrawExtensions::IsDebugCamera());
    // A kept camera that is destroyed reads as none.
    engine::destroy(camera->gameObject());
    runFrames(1);
    EXPECT_EQ(DebugDrawExtensions::DebugCamera.get(), nullptr);
}

TEST_F(DebugDrawTest, ShapesDrawTheirSegments) {
    DebugDraw::setEnabled(true);
    // A closed outline has as many segments as points: arrow 7, block 6, square 4, triangle 3.
    // Dashes of 1 with gaps of 1 over 10 units start at 0, 2, 4, 6 and 8, hence 5. The capsule
    // adds four side lines to two spheres of 72 lines each.
    const struct {
        const char* what;
        std::function<void()> draw;
        std::size_t segments;
    } cases[] = {
        {"bounds", [] { DebugDrawExtensions::DrawBounds(Vector3::zero, Vector3::one); }, 12},
        {"arrow",
         [] { DebugDrawExtensions::DrawArrow(Vector3::zero, engine::Quaternion::identity, 1); }, 7},
        {"block",
         [] { DebugDrawExtensions::DrawBlock(Vector3::zero, engine::Quaternion::identity, 1); }, 6},
        {"square",
         [] { DebugDrawExtensions::DrawSquare(Vector3::zero, engine::Quaternion::identity, 1); },
         4},
        {"triangle", [] { DebugDrawExtensions::DrawTriangle(engine::Matrix4x4::identity); }, 3},
        {"cross",
         [] {
             // The braced pair selects the overload for a list of points; two crosses of three
             // lines make 6.
             DebugDrawExtensions::DrawCross({Vector3::zero, Vector3::one}, 1);
         },
         6},
        {"circle", [] { DebugDrawExtensions::DrawWireCircle(Vector3::zero, 2); }, 8},
        {"circle xz", [] { DebugDrawExtensions::DrawWireCircleXZ(Vector3::zero, 2); }, 24},
        {"circle of radius 0", [] { DebugDrawExtensions::DrawWireCircle(Vector3::zero, 0); }, 0},
        {"line array",
         [] {
             // Three points joined without closing give two segments.
             DebugDrawExtensions::DrawLineArray({Vector3::zero, Vector3::up, Vector3::one});
         },
         2},
        {"dashes",
         [] { DebugDrawExtensions::DrawDashedLine(Vector3::zero, Vector3(10, 0, 0), 1, 1); }, 5},
        {"one dash",
         [] { DebugDrawExtensions::DrawDashedLine(Vector3::zero, Vector3(1, 0, 0), 2, 0); }, 1},
        {"dash of length 0",
         [] { DebugDrawExtensions::DrawDashedLine(Vector3::zero, Vector3(1, 0, 0), 0, 0); }, 0},
        {"capsule",
         [] { DebugDrawExtensions::DrawWireCapsule(Vector3(1, 0, 0), 1, Vector3(1, 5, 0), 1); },
         2 * 72 + 4},
    };
    for (const auto& c : cases) {
        // Starting from nothing makes the count belong to this case alone.
        DebugDraw::reset();
        DebugDraw::setEnabled(true);
        c.draw();
        EXPECT_EQ(lines(), c.segments) << c.what;
    }
    // The (p, r, s) arrow scales its points twice; the square once.
    DebugDraw::reset();
    DebugDraw::setEnabled(true);
    DebugDrawExtensions::DrawArrow(Vector3(1, 0, 0), engine::Quaternion::identity, 2);
    // The tip's z is 0.5 * 2 * 2 = 2, and the position adds 1 to x.
    EXPECT_EQ(DebugDraw::pendingLines()[0].start, Vector3(1, 0, 2));
    DebugDrawExtensions::DrawSquare(Vector3::zero, engine::Quaternion::identity, 2);
    // Indices 0 to 6 are the arrow's seven lines, so 7 is the square's first. Its corner is 0.5 *
    // 2 = 1.
    EXPECT_EQ(DebugDraw::pendingLines()[7].start, Vector3(1, 1, 0));

    engine::GameObject* object = createObject("Axis");
    DebugDrawExtensions::DrawAxis(*object->transform(), 3);
    // The right axis is drawn last, so its ray and its red are what remain to be seen.
    EXPECT_EQ(DebugDraw::pendingLines().back().end, Vector3(3, 0, 0));
    EXPECT_EQ(DebugDraw::color(), engine::Color(1, 0, 0, 1));
}

// A 4 x 2 x 2 box: the ring is the ellipse of half-axes 2 (x) and 1 (z) around its centre.
TEST_F(DebugDrawTest, ARingOfArrowsStandsOnTheCollidersBoundsAndPointsAsAsked) {
    DebugDraw::setEnabled(true);
    engine::GameObject* object = createObject("Ring");
    object->transform()->setPosition(Vector3(10, 0, 0));
    object->addComponent<engine::BoxCollider>()->setSize(Vector3(4, 2, 2));
    // The ring goes through sine, cosine and rotations, so exact equality would be too strict.
    const auto near = [](const Vector3& a, const Vector3& b) {
        return (a - b).magnitude() < 1e-4f;
    };
    // Outwards: the first arrow's tip (its first point, half a unit ahead) lies beyond the
    // ring at angle 0 (+z), the second beyond it at a quarter turn (+x).
    DebugDrawExtensions::DrawCircleArray(*object->transform(), 1, 0, 4, true);
    // At least, not exactly: the closing step may draw the first arrow a second time.
    ASSERT_GE(lines(), 4u * 7u);
    // The ring point is z = 1 and the tip adds 0.5. The next arrow starts at index 7, with its tip
    // at 12 + 0.5.
    EXPECT_TRUE(near(DebugDraw::pendingLines()[0].start, Vector3(10, 0, 1.5f)));
    EXPECT_TRUE(near(DebugDraw::pendingLines()[7].start, Vector3(12.5f, 0, 0)));
    // Inwards the tips point back at the centre.
    DebugDraw::reset();
    DebugDraw::setEnabled(true);
    DebugDrawExtensions::DrawCircleArray(*object->transform(), 1, 1, 4, true);
    // The same ring points now have the half unit taken off: 1 - 0.5 and 12 - 0.5.
    EXPECT_TRUE(near(DebugDraw::pendingLines()[0].start, Vector3(10, 0, 0.5f)));
    EXPECT_TRUE(near(DebugDraw::pendingLines()[7].start, Vector3(11.5f, 0, 0)));
    // Barriers have six edges each.
    DebugDraw::reset();
    DebugDraw::setEnabled(true);
    DebugDrawExtensions::DrawCircleArray(*object->transform(), 1, 2, 3, false);
    EXPECT_GE(lines(), 3u * 6u);
    // A remainder would mean that a barrier was drawn incompletely.
    EXPECT_EQ(lines() % 6u, 0u);

    // No collider, or no shapes asked for: nothing.
    DebugDraw::reset();
    DebugDraw::setEnabled(true);
    DebugDrawExtensions::DrawCircleArray(*object->transform(), 1, 0, 0, true);
    DebugDrawExtensions::DrawCircleArray(*createObject("Bare")->transform(), 1, 0, 4, true);
    EXPECT_EQ(lines(), 0u);
}

}  // namespace
