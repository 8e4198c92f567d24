/*
 * Tests the route from raw points and JSON text to triangles, the shared library and a world mesh.
 * Geometry is judged by area: triangles that are all positively wound and add up to the outline's
 * area neither overlap nor leave gaps. Bad input is judged by the console lines captured and by
 * what survives beside it. The fixture writes files to a temporary folder, while the last two
 * tests use the images in the assets folder.
 */
#include "engine/render/vector_graphics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/core/console.h"
#include "engine/core/text_asset.h"

namespace engine {
namespace {

// Area computed from the outline alone, for either winding, so it checks the triangles
// independently.
double shoelace(const std::vector<Vector2>& p) {
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return std::fabs(a) / 2.0;
}

// Signed areas of the triangles; counter-clockwise ones are positive.
std::vector<double> triangleAreas(const std::vector<Vector2>& p,
                                  const std::vector<std::uint32_t>& indices) {
    // Uses no code of the tessellator, so a sign mistake there cannot hide itself here.
    std::vector<double> out;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vector2& a = p[indices[t]];
        const Vector2& b = p[indices[t + 1]];
        const Vector2& c = p[indices[t + 2]];
        out.push_back(((static_cast<double>(b.x) - a.x) * (c.y - a.y) -
                       (static_cast<double>(b.y) - a.y) * (c.x - a.x)) /
                      2.0);
    }
    return out;
}

TEST(VectorGraphicsTest, EarClippingCoversExactlyThePolygon) {
    struct Case {
        const char* name;
        std::vector<Vector2> points;
    };
    std::vector<Vector2> star;
    // Corners alternate between radius 48 and 20 in steps of 36° from the top, so each inner
    // corner is reflex and cannot be clipped at first.
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 == 0 ? 48.0 : 20.0;
        double a = std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    const std::vector<Case> cases = {
        {"convex square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"convex pentagon, clockwise", {{0, 0}, {-2, 6}, {4, 10}, {10, 6}, {8, 0}}},
        {"concave arrow", {{22, 50}, {50, 78}, {50, 60}, {78, 60}, {78, 40}, {50, 40}, {50, 22}}},
        {"concave U", {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}},
        {"concave star", star},
        {"collinear corner on an edge", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> indices;
        ASSERT_TRUE(tessellatePolygon(c.points, 0, indices));
        double sum = 0.0;
        for (double a : triangleAreas(c.points, indices)) {
            EXPECT_GT(a, 0.0);  // all wound alike, so equal total area means no overlap
            sum += a;
        }
        // The tolerance is relative to the area, because the cases differ in size and the star's
        // corners are rounded to float.
        EXPECT_NEAR(sum, shoelace(c.points), 1e-6 * shoelace(c.points));
    }
    // A repeated closing point is the same polygon; the base shifts the indices.
    std::vector<std::uint32_t> closed;
    // The fourth point is dropped as a repeat of the first, leaving one triangle numbered 7, 8, 9.
    ASSERT_TRUE(tessellatePolygon(std::vector<Vector2>{{0, 0}, {4, 0}, {0, 4}, {0, 0}}, 7, closed));
    EXPECT_EQ(closed.size(), 3u);
    for (std::uint32_t i : closed) EXPECT_TRUE(i >= 7 && i <= 9);
}

TEST(VectorGraphicsTest, PolygonsThatAreNotSimpleAreRefused) {
    const std::vector<std::vector<Vector2>> bad = {
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}},          // bow tie
        {{0, 0}, {5, 5}, {10, 10}},                    // no area
        {{0, 0}, {1, 1}, {1, 1}, {0, 0}},              // two distinct corners
        {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}},  // touches its own edge
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // Starts with three unrelated indices, so the test also shows that a refusal leaves a
        // caller's earlier content in place.
        std::vector<std::uint32_t> indices{1, 2, 3};
        EXPECT_FALSE(tessellatePolygon(bad[i], 0, indices)) << i;
        EXPECT_EQ(indices.size(), 3u) << i;  // nothing appended
    }
}

TEST(VectorGraphicsTest, CirclesAndRoundedRectsAreFansOfTheExpectedArea) {
    ConsoleCapture capture;
    auto image = parseVectorImage("shapes", R"({"viewBox": [0, 0, 100, 100], "shapes": [
        {"kind": "circle", "center": [50, 50], "radius": 20, "color": "#FF000080"},
        {"kind": "roundedRect", "rect": [0, 0, 60, 40], "radius": 10},
        {"kind": "roundedRect", "rect": [0, 0, 60, 40], "radius": 0}]})");
    ASSERT_TRUE(image);
    EXPECT_EQ(capture.lines().size(), 0u);
    ASSERT_EQ(image->shapeCount, 3u);
    const std::vector<double> areas = triangleAreas(image->positions, image->indices);
    const std::size_t circleTriangles = kCircleSegments;
    // Each corner has 9 points, not 8, because both ends of its arc are kept: 36 triangles. With
    // 48 for the circle and 4 for the square-cornered rectangle that makes 88.
    const std::size_t roundTriangles = 4 * (kCornerSegments + 1);
    ASSERT_EQ(areas.size(), circleTriangles + roundTriangles + 4);
    double circle = 0.0, round = 0.0, square = 0.0;
    // Shapes keep their file order, so the triangle number tells which shape an area belongs to.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        EXPECT_GT(areas[i], 0.0);
        (i < circleTriangles                    ? circle
         : i < circleTriangles + roundTriangles ? round
                                                : square) += areas[i];
    }
    const double n = kCircleSegments;
    // The area of a regular polygon with n corners, not of the true circle: with radius 20 and 48
    // corners about 1253.05, where the circle has about 1256.64. The tolerance of 0.01 would tell
    // them apart.
    EXPECT_NEAR(circle, n / 2.0 * 400.0 * std::sin(2.0 * std::numbers::pi / n), 1e-2);
    // Each corner is a fan of kCornerSegments slices of a quarter circle of radius 10.
    const double quarter =
        kCornerSegments / 2.0 * 100.0 * std::sin(std::numbers::pi / 2 / kCornerSegments);
    // The four 10 x 10 corner squares are taken off and the sliced quarters, about 78.04 each, put
    // back: about 2312.14.
    EXPECT_NEAR(round, 60.0 * 40.0 - 4 * 100.0 + 4 * quarter, 1e-2);
    EXPECT_NEAR(square, 2400.0, 1e-3);
    // The first vertex belongs to the circle; its last colour pair, 80, is 128 of 255 as alpha.
    EXPECT_EQ(image->colors.front(), Color(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
    EXPECT_EQ(image->colors.back(), Color::white);  // no colour given
}

TEST(VectorGraphicsTest, BadShapesAreRefusedAndTheRestStillLoad) {
    // A circle that touches the view box, put before and after each bad shape, so that damage to
    // what is stored already and to what follows would both show.
    const std::string good = R"({"kind": "circle", "center": [5, 5], "radius": 5})";
    struct Case {
        const char* bad;
        const char* error;
    };
    // Each entry pairs one fault with a part of the message it must produce. The 1e300 case is a
    // valid JSON number that does not fit a float; "NaN" is a string, since JSON has no such
    // number.
    const std::vector<Case> cases = {
        {R"({"kind": "polygon", "points": [[0, 0], [1, 1]]})", "too few points (2, at least 3)"},
        {R"({"kind": "polygon", "points": [[0, 0], ["NaN", 1], [1, 0]]})",
         "point 1 is not two finite numbers"},
        {R"({"kind": "polygon", "points": [[0, 0], [1e300, 1], [1, 0]]})",
         "point 1 is not two finite numbers"},
        {R"({"kind": "polygon", "points": [[0, 0], [10, 10], [10, 0], [0, 10]]})",
         "polygon is not simple"},
        {R"({"kind": "star", "points": [[0, 0], [1, 1], [1, 0]]})", "unknown kind \"star\""},
        {R"({"points": [[0, 0], [1, 1], [1, 0]]})", "has no \"kind\""},
        {R"({"kind": "circle", "center": [5, 5], "radius": 0})", "\"radius\" is not a finite"},
        {R"({"kind": "circle", "center": [5, null], "radius": 2})", "\"center\" is not two"},
        {R"({"kind": "roundedRect", "rect": [0, 0, -4, 3]})", "\"rect\" is not"},
        {R"({"kind": "circle", "center": [5, 5], "radius": 1, "color": "red"})", "bad \"color\""},
        {R"(17)", "is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        ConsoleCapture capture;
        auto image =
            parseVectorImage("icon", std::string(R"({"viewBox": [0, 0, 10, 10], "shapes": [)") +
                                         good + "," + c.bad + "," + good + "]}");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->shapeCount, 2u);
        // Two circles of 48 triangles give 288 indices, so nothing of the bad shape is left over.
        EXPECT_EQ(image->indices.size(), 2u * 3u * kCircleSegments);
        EXPECT_EQ(image->positions.size(), image->colors.size());
        // The second circle is numbered from the vertex count after the roll-back; a wrong base
        // would point past the end.
        for (std::uint32_t i : image->indices) ASSERT_LT(i, image->positions.size());
        ASSERT_EQ(capture.count(LogType::Error), 1u);
        // The number is the place in the file's list, counting from 0, so the middle shape is 1.
        EXPECT_TRUE(capture.contains(LogType::Error, "[VectorImage] \"icon\" shape 1: "));
        EXPECT_TRUE(capture.contains(LogType::Error, c.error)) << capture.lines()[0].text;
    }
}

TEST(VectorGraphicsTest, WholeFilesAreRefusedWhenTooLargeNotJsonOrWithoutViewBox) {
    // Valid JSON apart from its length, so only the size limit can refuse it.
    const std::string large =
        R"({"viewBox": [0, 0, 1, 1], "shapes": [)" + std::string(kMaxVectorFileBytes, ' ') + "]}";
    struct Case {
        std::string text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {large, "over the limit of 262144"},
        {"{\"viewBox\": [0, 0, 1, 1], ", "not a JSON object"},
        {R"({"viewBox": [0, 0, 0, 1], "shapes": []})", "\"viewBox\""},
        {R"({"viewBox": [0, 0, 1, 1]})", "no \"shapes\" list"},
    };
    for (const Case& c : cases) {
        ConsoleCapture capture;
        EXPECT_FALSE(parseVectorImage("file", c.text)) << c.error;
        EXPECT_TRUE(capture.contains(LogType::Error, c.error)) << c.error;
    }
}

// Gives each test an empty place for files. Images loaded from it stay in the process-wide library
// after the folder is removed, so names used here remain known to later tests.
class VectorLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("vector_library_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the test loads it.
        std::ofstream(folder_ / name) << text;
    }
    std::filesystem::path folder_;
};

TEST_F(VectorLibraryTest, AFolderLoadsItsGoodFilesAndRefusesTheBadOnes) {
    write("good.json", R"({"viewBox": [0, 0, 10, 10], "shapes": [
        {"kind": "roundedRect", "rect": [0, 0, 10, 10], "radius": 2}]})");
    write("part.json", R"({"viewBox": [0, 0, 10, 10], "shapes": [
        {"kind": "blob"}, {"kind": "circle", "center": [5, 5], "radius": 5}]})");
    // One byte above the limit, the smallest size that is refused.
    write("huge.json", std::string(kMaxVectorFileBytes + 1, ' '));
    write("broken.json", "{ nope");
    write("notes.txt", "not an image");
    ConsoleCapture capture;
    // good and part count as loaded, part in spite of its bad shape; notes.txt is passed over
    // without a message.
    EXPECT_EQ(VectorLibrary::loadFolder(folder_.string()), 2);
    EXPECT_TRUE(capture.contains(LogType::Error, "\"huge\" refused: 262145 bytes"));
    EXPECT_TRUE(capture.contains(LogType::Error, "\"broken\" refused: not a JSON object"));
    EXPECT_TRUE(capture.contains(LogType::Error, "\"part\" shape 0: has an unknown kind"));
    // One line each for huge, broken and the first shape of part.
    EXPECT_EQ(capture.count(LogType::Error), 3u);
    ASSERT_NE(VectorLibrary::get("good"), nullptr);
    ASSERT_NE(VectorLibrary::get("part"), nullptr);
    EXPECT_EQ(VectorLibrary::get("part")->shapeCount, 1u);

    // Cleared so that the count below covers the lookups alone. The second lookup of "huge" must
    // add no warning.
    capture.clear();
    EXPECT_EQ(VectorLibrary::get("huge"), nullptr);
    EXPECT_EQ(VectorLibrary::get("huge"), nullptr);
    EXPECT_EQ(capture.count(LogType::Warning), 1u);
}

TEST(VectorLibraryShippedTest, TheShippedImagesLoadCleanlyByName) {
    ConsoleCapture capture;
    // Listing the names sets off the folder load if nothing has looked anything up before; the
    // capture is already open, so faults in the files would show.
    const std::vector<std::string> names = VectorLibrary::names();
    for (const char* name :
         {"button", "panel", "icon_play", "icon_pause", "icon_close", "icon_star", "icon_back"}) {
        const VectorImageData* image = VectorLibrary::get(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_GT(image->indices.size(), 0u) << name;
    }
    EXPECT_EQ(capture.lines().size(), 0u);
}

TEST(VectorLibraryShippedTest, WorldMeshIsInWorldUnitsAroundThePivot) {
    Mesh2D mesh;
    ASSERT_TRUE(VectorLibrary::worldMesh("button", Color(1, 1, 1, 0.5f), mesh));
    // Starting values lie far outside the expected mesh, so the first vertex replaces them.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vertex2D& v : mesh.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
        // Tint alpha multiplies the shape's own, which is at most 1, so 0.5 is the ceiling rather
        // than the exact value.
        EXPECT_LE(v.color.a, 0.5f);
    }
    // 400 × 120 view-box units at 100 a unit, centred.
    EXPECT_NEAR(minX, -2.0f, 1e-4);
    // The outermost shape has to fill the view box for these to hold, since the extremes are taken
    // from vertices and not from the box.
    EXPECT_NEAR(maxX, 2.0f, 1e-4);
    EXPECT_NEAR(minY, -0.6f, 1e-4);
    EXPECT_NEAR(maxY, 0.6f, 1e-4);
    // Appending touches only vertices and indices; the colour is carried by the vertices, so no
    // picture is set.
    EXPECT_EQ(mesh.image, nullptr);
    Mesh2D none;
    EXPECT_FALSE(VectorLibrary::worldMesh("no such image", Color::white, none));
    EXPECT_TRUE(none.vertices.empty());
}

}  // namespace
}  // namespace engine
