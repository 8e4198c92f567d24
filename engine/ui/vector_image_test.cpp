/*
 * Draws a small two-square image through a component and checks the vertices, colours and indices
 * it appends. The image is parsed from text and added to VectorLibrary first, because the
 * component holds only a name and finds the shapes when the mesh is built. A second part draws
 * with a name that was never added.
 */
#include "engine/ui/vector_image.h"

#include <gtest/gtest.h>

#include "engine/core/console.h"
#include "engine/render/vector_graphics.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

class VectorImageTest : public EngineFixture {};

TEST_F(VectorImageTest, TheViewBoxIsStretchedOverTheRectAndTinted) {
    auto image = parseVectorImage("two_squares", R"({"viewBox": [10, 10, 20, 10], "shapes": [
        {"kind": "polygon", "points": [[10, 10], [20, 10], [20, 20], [10, 20]], "color": "#FF0000FF"},
        {"kind": "polygon", "points": [[20, 10], [30, 10], [30, 20], [20, 20]], "color": "#00FF0080"}]})");
    ASSERT_TRUE(image);
    VectorLibrary::add(std::move(*image));
    VectorImage* element = createObject("Icon")->addComponent<VectorImage>();
    element->setImageName("two_squares");

    // The view box spans x 10 to 30 and y 10 to 20, so the 200 by 50 rectangle scales x by 10 and
    // y by 5. The point (20, 20) lands on (-100 + 10 * 10, -25 + 10 * 5) = (0, 25).
    Mesh2D mesh;
    mesh.vertices.push_back({});  // appended after what is there
    element->populateMesh(Rect(-100.0f, -25.0f, 200.0f, 50.0f), Color(1.0f, 1.0f, 1.0f, 0.5f),
                          mesh);
    ASSERT_EQ(mesh.vertices.size(), 1u + 8u);
    ASSERT_EQ(mesh.indices.size(), 12u);
    // Indices must be offset by the one vertex already in the mesh; an index of 0 would point at
    // it.
    for (std::uint32_t i : mesh.indices) EXPECT_GE(i, 1u);
    EXPECT_EQ(mesh.vertices[1].position, Vector2(-100.0f, -25.0f));
    EXPECT_EQ(mesh.vertices[3].position, Vector2(0.0f, 25.0f));
    EXPECT_EQ(mesh.vertices[7].position, Vector2(100.0f, 25.0f));
    EXPECT_EQ(mesh.vertices[1].color, Color(1.0f, 0.0f, 0.0f, 0.5f));
    // Alpha 0x80 is 128, and the tint's 0.5 halves it to 64.
    EXPECT_EQ(mesh.vertices[5].color, Color(0.0f, 1.0f, 0.0f, 64.0f / 255.0f));
    EXPECT_EQ(mesh.image, nullptr);

    // An unknown name draws nothing and warns once.
    ConsoleCapture capture;
    element->setImageName("missing_icon");
    Mesh2D empty;
    element->populateMesh(Rect(0, 0, 10, 10), Color::white, empty);
    element->populateMesh(Rect(0, 0, 10, 10), Color::white, empty);
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_EQ(capture.count(LogType::Warning), 1u);
    EXPECT_TRUE(capture.contains(LogType::Warning, "No vector image \"missing_icon\""));
}

}  // namespace
}  // namespace engine
