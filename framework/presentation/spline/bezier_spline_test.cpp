/*
 * Checks the Bezier formulas, the spline built on them and the ribbon mesh built on the spline, in
 * that order, so a failure low down explains those after it. The expected numbers are worked out
 * by hand from simple shapes, mostly straight lines along x and one arch inside the unit square.
 * Tests often assign points and modes directly and then call the editing methods, which rely on
 * the two lists matching in length. Refused calls are checked twice: by the logged error and by
 * the state left unchanged.
 */
#include "framework/presentation/spline/bezier_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "framework/core/log/zdebug.h"
#include "framework/presentation/spline/bezier.h"
#include "framework/presentation/spline/bezier_spline_mesh.h"
#include "testing/framework/framework_fixture.h"

using engine::Vector3;

namespace {

// Compares each component by itself, so a failure shows which axis is off.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Gives each test a fresh spline with its default straight segment from x = 1 to x = 4.
class BezierSplineTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Lets all log levels through, as several tests look for logged errors.
        ZDebug::SetLogLevel(ZDebug::LogLevel::All);
        object = createObject("Spline");
        spline = object->addComponent<BezierSpline>();
    }
    engine::GameObject* object = nullptr;
    BezierSpline* spline = nullptr;
};

// The cubic is an arch over the unit square. At t = 0.5 the weights 1/8, 3/8, 3/8, 1/8 give x =
// 3/8 + 1/8 = 0.5 and y = 6/8 = 0.75.
TEST(BezierTest, FormulasMatchHandComputedValues) {
    const Vector3 p0(0, 0, 0), p1(0, 1, 0), p2(1, 1, 0), p3(1, 0, 0);
    expectNear(Bezier::GetPoint(p0, p1, p2, p3, 0.5f), Vector3(0.5f, 0.75f, 0));
    expectNear(Bezier::GetFirstDerivative(p0, p1, p2, p3, 0.5f), Vector3(1.5f, 0, 0));
    expectNear(Bezier::GetPoint(p0, p1, p2, p3, 2.0f), p3);  // clamped
    expectNear(Bezier::GetFirstDerivative(p0, p1, p2, p3, -1.0f), Vector3(0, 3, 0));
    // For the quadratic at t = 0.25 the weights of q1 and q2 are 0.375 and 0.0625, which gives
    // (0.5, 0.75). Its derivative at t = 2 has the factors -2 and 4: (-2, -4) + (4, -8) = (2,
    // -12).
    const Vector3 q1(1, 2, 0), q2(2, 0, 0);
    expectNear(Bezier::GetPoint(p0, q1, q2, 0.25f), Vector3(0.5f, 0.75f, 0));
    expectNear(Bezier::GetPoint(p0, q1, q2, -3.0f), p0);
    // The quadratic derivative is not clamped.
    expectNear(Bezier::GetFirstDerivative(p0, q1, q2, 2.0f), Vector3(2, -12, 0));
}

TEST_F(BezierSplineTest, PointsAndDirectionsThroughTheTransform) {
    spline->points = {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0)};
    object->transform()->setLocalPosition(Vector3(10, 0, 0));
    object->transform()->setLocalScale(Vector3(2, 1, 1));
    // The local point (0.5, 0.75) is doubled in x and moved by 10. The velocity below is doubled
    // too, from 1.5 to 3, but must not contain the offset.
    expectNear(spline->GetPoint(0.5f), Vector3(11, 0.75f, 0));
    expectNear(spline->GetVelocity(0.5f), Vector3(3, 0, 0));
    expectNear(spline->GetDirection(0.5f), Vector3(1, 0, 0));
    expectNear(spline->GetPoint(1.0f), Vector3(12, 0, 0));
    expectNear(spline->GetPoint(1.5f), Vector3(12, 0, 0));
    expectNear(spline->GetPoint(-1.0f), Vector3(10, 0, 0));
    expectNear(spline->GetDirection(1.0f), Vector3(0, -1, 0));

    // Three segments: t = 0.5 is the middle of the second.
    spline->points = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0),
                      Vector3(3, 1, 0), Vector3(4, 1, 0), Vector3(4, 0, 0), Vector3(5, 0, 0),
                      Vector3(6, 0, 0), Vector3(7, 0, 0)};
    // Ten points have four joining points, so four modes; assigning the points directly does not
    // adjust them.
    spline->modes.resize(4);
    object->transform()->setLocalPosition(Vector3::zero);
    object->transform()->setLocalScale(Vector3::one);
    EXPECT_EQ(spline->PointCount(), 3);
    // 0.5 of three segments is 1.5, so points 3 to 6 are evaluated at local t 0.5: x = (3 + 9 + 12
    // + 4) / 8 = 3.5 and y = 6 / 8 = 0.75.
    expectNear(spline->GetPoint(0.5f), Vector3(3.5f, 0.75f, 0));

    // A coincident segment has no direction.
    spline->points.assign(4, Vector3(1, 1, 1));
    expectNear(spline->GetDirection(0.3f), Vector3::zero);
}

// Handles at the thirds make x equal to t, so the expected length is simply the range that was
// sampled.
TEST_F(BezierSplineTest, WorldSpaceLengthAppliesTheScaleOnTopOfTheTransform) {
    spline->points = {Vector3(0, 0, 0), Vector3(1.0f / 3, 0, 0), Vector3(2.0f / 3, 0, 0),
                      Vector3(1, 0, 0)};
    // The steps add up in floating point and may just miss t = 1, so the tolerance is a little
    // more than one step of 0.01. A granularity of 1 has no such error, as it samples only the two
    // ends.
    EXPECT_NEAR(spline->GetWorldSpaceLength(0.01f), 1.0f, 0.011f);
    EXPECT_FLOAT_EQ(spline->GetWorldSpaceLength(1.0f), 1.0f);
    EXPECT_EQ(spline->GetWorldSpaceLength(1.5f), 0.0f);
    EXPECT_EQ(spline->GetWorldSpaceLength(0.0f), 0.0f);
    object->transform()->setLocalScale(Vector3(2, 2, 2));
    expectNear(spline->GetPoint(1.0f) - spline->GetPoint(0.0f), Vector3(2, 0, 0));
    // The world length is 2, and scaling each sample once more doubles it to 4. One step is now
    // worth 0.04, hence the wider tolerance.
    EXPECT_NEAR(spline->GetWorldSpaceLength(0.01f), 4.0f, 0.05f);
    EXPECT_FLOAT_EQ(spline->GetWorldSpaceLength(1.0f), 4.0f);
}

// Handles 2 and 4 belong to the joining point at (3, 0, 0); moving either must adjust the other as
// the mode demands.
TEST_F(BezierSplineTest, ModesKeepTheOppositeHandleInLine) {
    const std::vector<Vector3> straight = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0),
                                           Vector3(3, 0, 0), Vector3(4, 0, 0), Vector3(5, 0, 0),
                                           Vector3(6, 0, 0)};
    spline->points = straight;
    spline->modes.assign(3, BezierControlPointMode::Free);

    spline->SetControlPointMode(3, BezierControlPointMode::Aligned);
    // The tangent from the handle to the joining point is (1, -1, 0). Aligned normalizes it and
    // applies the opposite handle's own length of 1.
    spline->SetControlPoint(2, Vector3(2, 1, 0));
    const float h = std::sqrt(0.5f);
    expectNear(spline->points[4], Vector3(3 + h, -h, 0));  // turned, length 1 kept
    EXPECT_EQ(spline->GetControlPointMode(4), BezierControlPointMode::Aligned);

    spline->points = straight;
    spline->SetControlPointMode(3, BezierControlPointMode::Mirrored);
    // Mirrored takes the tangent (1, -1, 0) at full length, so the opposite handle lands on (4,
    // -1, 0).
    spline->SetControlPoint(2, Vector3(2, 1, 0));
    expectNear(spline->points[4], Vector3(4, -1, 0));
    // Moving the handle on the other side adjusts the first one.
    spline->SetControlPoint(4, Vector3(5, 0, 0));
    expectNear(spline->points[2], Vector3(1, 0, 0));

    // A joining point carries both handles.
    spline->points = straight;
    spline->SetControlPointMode(3, BezierControlPointMode::Free);
    // The move by (0, 2, 0) is passed on to handles 2 and 4, but not to point 1, which belongs to
    // the first joining point.
    spline->SetControlPoint(3, Vector3(3, 2, 0));
    expectNear(spline->points[2], Vector3(2, 2, 0));
    expectNear(spline->points[4], Vector3(4, 2, 0));
    expectNear(spline->points[1], Vector3(1, 0, 0));

    // The end modes are not enforced on an open spline.
    spline->points = straight;
    // Point 0 has only one handle on an open chain, so there is nothing to mirror it against.
    spline->SetControlPointMode(0, BezierControlPointMode::Mirrored);
    expectNear(spline->points[1], Vector3(1, 0, 0));
}

// Closing the loop moves the last point from (0, 3, 0) onto the first. From then on both ends move
// as one, with handles 1 and 5 on either side of the join.
TEST_F(BezierSplineTest, LoopJoinsTheEnds) {
    spline->points = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(2, 2, 0),
                      Vector3(2, 3, 0), Vector3(1, 3, 0), Vector3(0, 3, 0)};
    spline->modes = {BezierControlPointMode::Free, BezierControlPointMode::Free,
                     BezierControlPointMode::Free};
    spline->setLoop(true);
    expectNear(spline->points[6], Vector3(0, 0, 0));
    spline->SetControlPoint(0, Vector3(0, 1, 0));
    expectNear(spline->points[6], Vector3(0, 1, 0));
    expectNear(spline->points[1], Vector3(1, 1, 0));
    expectNear(spline->points[5], Vector3(1, 4, 0));
    // Setting the mode through the last point must reach the first mode too. Handle 5 stays fixed,
    // and handle 1 becomes (0, 1, 0) + ((0, 1, 0) - (1, 4, 0)) = (-1, -2, 0).
    spline->SetControlPointMode(6, BezierControlPointMode::Mirrored);
    EXPECT_EQ(spline->modes[0], BezierControlPointMode::Mirrored);
    // Mirrored at the join: the handle after the start mirrors the one before the end.
    expectNear(spline->points[5], Vector3(1, 4, 0));
    expectNear(spline->points[1], Vector3(-1, -2, 0));
}

// Every accepted edit adds or removes three points and one mode, so the counts go 4, 7, 10, 7, 4.
TEST_F(BezierSplineTest, EditingAddsAndDeletesWholeSegments) {
    engine::ConsoleCapture capture;
    spline->AddPoint();
    EXPECT_EQ(spline->ControlPointCount(), 7);
    EXPECT_EQ(spline->modes.size(), 3u);
    // The new points continue from (4, 0, 0) in steps of one along x.
    expectNear(spline->points[6], Vector3(7, 0, 0));

    // Index 2 is a handle, so the call is refused and nothing is removed.
    spline->DeletePoint(2);
    EXPECT_TRUE(capture.contains(engine::LogType::Error,
                                 "[BezierSpline] Tried to delete an invalid index"));
    EXPECT_EQ(spline->ControlPointCount(), 7);

    spline->AddPoint();
    spline->DeletePoint(3);  // an inner joining point
    EXPECT_EQ(spline->ControlPointCount(), 7);
    EXPECT_EQ(spline->modes.size(), 3u);
    spline->DeletePoint(0);  // the first: its handle and the next incoming handle go too
    EXPECT_EQ(spline->ControlPointCount(), 4);
    // Index 3 is a valid joining point, but with one segment left the deletion is refused as well.
    spline->DeletePoint(3);
    EXPECT_TRUE(capture.contains("[BezierSpline] A spline keeps at least one segment"));
    EXPECT_EQ(spline->ControlPointCount(), 4);
    spline->Reset();
    expectNear(spline->points[0], Vector3(1, 0, 0));
}

// Puts a ribbon on the spline's own object and lists it in `meshes`, so that the spline's start
// builds it.
class BezierSplineMeshTest : public BezierSplineTest {
  protected:
    void SetUp() override {
        BezierSplineTest::SetUp();
        ribbon = object->addComponent<BezierSplineMesh>();
        spline->meshes = {engine::Ref<BezierSplineMesh>(ribbon)};
    }
    BezierSplineMesh* ribbon = nullptr;
};

TEST_F(BezierSplineMeshTest, FullRibbonLayoutAtTheDefaults) {
    runFrames(1);  // the spline's start builds its meshes
    ASSERT_NE(ribbon->mesh(), nullptr);
    const engine::Mesh& mesh = *ribbon->mesh();
    // 204 strip vertices are 102 pairs: 101 from the loop, as the added steps of 0.01 stay just
    // under 1 after a hundred of them, and one for the end. Each cap adds a centre and 30 arc
    // points.
    EXPECT_EQ(mesh.vertices().size(), 204u + 2 * 31);
    // The 101 gaps between pairs give 202 triangles, and each fan of 30 arc points gives 29.
    EXPECT_EQ(mesh.triangles().size(), 3u * (202 + 2 * 29));
    expectNear(mesh.vertices()[0], Vector3(1, 0.5f, 0));
    expectNear(mesh.vertices()[1], Vector3(1, -0.5f, 0));
    expectNear(mesh.vertices()[203], Vector3(4, -0.5f, 0));
    // Strip triangles (0, 2, 1), (1, 2, 3).
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.triangles().begin(), mesh.triangles().begin() + 6),
              (std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3}));
    // Start cap: centre, then a half circle behind the start, from right to left.
    expectNear(mesh.vertices()[204], Vector3(1, 0, 0));
    // The start cap holds vertices 204 to 234 and the end cap 235 to 265, each beginning with its
    // centre. Their first and last arc points meet the corners of the strip.
    expectNear(mesh.vertices()[205], Vector3(1, -0.5f, 0));
    const float midAngle = engine::Mathf::PI * 14 / 29;  // just short of the back point
    expectNear(mesh.vertices()[205 + 14],
               Vector3(1 - 0.5f * std::sin(midAngle), -0.5f * std::cos(midAngle), 0), 1e-4f);
    expectNear(mesh.vertices()[234], Vector3(1, 0.5f, 0));
    // End cap ahead of the end, left to right.
    expectNear(mesh.vertices()[235], Vector3(4, 0, 0));
    expectNear(mesh.vertices()[236], Vector3(4, 0.5f, 0));
    expectNear(mesh.vertices()[265], Vector3(4, -0.5f, 0));
    EXPECT_EQ(mesh.normals()[7], Vector3(0, 0, -1));
    EXPECT_EQ(object->getComponent<engine::MeshRenderer>()->mesh(), ribbon->mesh());
}

TEST_F(BezierSplineMeshTest, PartialRangesAndCaps) {
    ribbon->renderPartialSpline = true;
    // With start equal to end the sampling loop does not run, so only the end pair is left.
    ribbon->SetPartialSplineValues(0.5f, 0.5f);
    ASSERT_NE(ribbon->mesh(), nullptr);
    // One pair and two caps, which close into a full disc.
    EXPECT_EQ(ribbon->mesh()->vertices().size(), 2u + 62);
    expectNear(ribbon->mesh()->vertices()[3], ribbon->mesh()->vertices()[63]);
    // Vertices 3 and 20 lie on the first cap's arc, 40 and 63 on the second's. All are half a unit
    // from the middle of the line from x = 1 to x = 4.
    for (int i : {3, 20, 40, 63}) {
        EXPECT_NEAR(Vector3::distance(ribbon->mesh()->vertices()[i], Vector3(2.5f, 0, 0)), 0.5f,
                    1e-5f);
    }

    ribbon->roundPartialEnds = false;
    // Neither 0.2 nor 0.6 is an end of the spline, so no cap is added and the vertices are pairs
    // alone, an even number.
    ribbon->SetPartialSplineValues(0.2f, 0.6f);
    const std::size_t flat = ribbon->mesh()->vertices().size();
    EXPECT_EQ(flat % 2, 0u);
    ribbon->SetPartialSplineValues(0.0f, 0.6f);
    // Starting from 0 adds 0.2 of t, or 20 steps of 0.01, and the cap at the true start with its
    // 31 vertices.
    EXPECT_EQ(ribbon->mesh()->vertices().size() - flat, 20u * 2 + 31);  // 20 more pairs, one cap

    engine::ConsoleCapture capture;
    // Holds on to the current mesh, so the comparison shows that a refused range leaves that very
    // object in place.
    const auto before = ribbon->mesh();
    ribbon->SetPartialSplineValues(0.7f, 0.3f);
    EXPECT_EQ(ribbon->mesh(), before);
    EXPECT_TRUE(capture.contains(
        engine::LogType::Error,
        "[BezierSplineMesh] The partial spline values are configured incorrectly."));
    // The refused values were stored all the same, so a valid range has to be set before the
    // colour change can rebuild the mesh.
    ribbon->SetPartialSplineValues(0.1f, 0.3f);
    ribbon->SetMeshColor(engine::Color(1, 0, 0, 1));
    EXPECT_EQ(ribbon->mesh()->colors()[0], engine::Color(1, 0, 0, 1));
}

TEST_F(BezierSplineMeshTest, WithoutASplineNothingIsBuilt) {
    auto* lone = createObject("Lone")->addComponent<BezierSplineMesh>();
    engine::ConsoleCapture capture;
    // Neither the argument nor the object or a parent supplies a spline, so the error is logged
    // and no first mesh appears.
    lone->UpdateMesh(nullptr);
    EXPECT_EQ(lone->mesh(), nullptr);
    EXPECT_TRUE(capture.contains("[BezierSplineMesh] Could not find an associated BezierSpline"));
}

}  // namespace
