#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "engine/core/console.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/rect_transform.h"
#include "testing/engine_fixture.h"

namespace engine {
namespace {

class TextTest : public EngineFixture {
  protected:
    Text* makeText(const std::string& content, Vector2 size) {
        GameObject* object = createObject("Label");
        object->addComponent<RectTransform>()->setSizeDelta(size);
        Text* text = object->addComponent<Text>();
        text->setText(content);
        text->setFontSize(20);
        return text;
    }
};

TEST_F(TextTest, LinesFollowTheRectangleAndTheSettings) {
    Text* text = makeText("alpha beta gamma", Vector2(1000.0f, 100.0f));
    EXPECT_EQ(text->lineCount(), 1);
    text->getComponent<RectTransform>()->setSizeDelta(Vector2(1.0f, 100.0f));
    // Every letter on its own line; the spaces hang at the end of theirs.
    EXPECT_EQ(text->lineCount(), 14);
    text->setWordWrap(false);
    EXPECT_EQ(text->lineCount(), 1);
    text->setText("a\nb");
    ASSERT_EQ(text->lineCount(), 2);
    EXPECT_EQ(text->lines()[1].startCharIdx, 2);
    // A size below 1 is refused and the old one kept.
    ConsoleCapture capture;
    text->setFontSize(0);
    EXPECT_EQ(text->fontSize(), 20);
    EXPECT_TRUE(capture.contains(LogType::Warning, "Font size 0 refused"));
}

TEST_F(TextTest, MeshHasOneTexturedQuadAGlyphFromTheAtlas) {
    Text* text = makeText("Hi <color=#00FF00>there</color>", Vector2(400.0f, 100.0f));
    text->setColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    Mesh2D mesh;
    const Rect rect = text->getComponent<RectTransform>()->rect();
    text->populateMesh(rect, Color(1.0f, 0.0f, 0.0f, 0.5f), mesh);

    const Image2D& atlas = GlyphAtlas::instance().image();
    ASSERT_EQ(mesh.image, &atlas);
    ASSERT_EQ(mesh.vertices.size(), 7u * 4u);  // "Hi" and "there"; the space draws nothing
    ASSERT_EQ(mesh.indices.size(), 7u * 6u);
    EXPECT_EQ(mesh.vertices[0].color, Color(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(mesh.vertices[8].color, Color(0.0f, 1.0f, 0.0f, 0.5f));  // tag colour, tint alpha

    for (std::size_t q = 0; q < mesh.vertices.size(); q += 4) {
        // Quads stay in the rectangle horizontally and sample covered atlas pixels.
        EXPECT_GE(mesh.vertices[q].position.x, rect.xMin() - 2.0f);
        EXPECT_LE(mesh.vertices[q + 2].position.x, rect.xMax());
        const int x0 = static_cast<int>(mesh.vertices[q].uv.x * atlas.width + 0.5f);
        const int y0 = static_cast<int>(mesh.vertices[q].uv.y * atlas.height + 0.5f);
        const int x1 = static_cast<int>(mesh.vertices[q + 2].uv.x * atlas.width + 0.5f);
        const int y1 = static_cast<int>(mesh.vertices[q + 2].uv.y * atlas.height + 0.5f);
        int covered = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                covered += atlas.rgba[(y * atlas.width + x) * 4 + 3] > 128;
        }
        EXPECT_GT(covered, 0) << "quad " << q / 4;
    }

    // Drawing again adds no glyphs; a canvas scale factor rasterises at a new size.
    const std::uint64_t revision = atlas.revision;
    mesh.clear();
    text->populateMesh(rect, Color::white, mesh);
    EXPECT_EQ(atlas.revision, revision);
    GameObject* canvasObject = createObject("Canvas");
    canvasObject->addComponent<RectTransform>();
    canvasObject->addComponent<Canvas>()->setScaleFactor(2.0f);
    text->transform()->setParent(canvasObject->transform());
    mesh.clear();
    text->populateMesh(rect, Color::white, mesh);
    EXPECT_GT(atlas.revision, revision);
}

// The release badge's outline: a black copy of every glyph beneath the text at each of
// (±1, ±1), in the text's alpha, whatever colour tags the text carries.
TEST_F(TextTest, AnOutlineDrawsFourShiftedCopiesBeneathTheGlyphs) {
    Text* text = makeText("R<color=#00FF00>E</color>", Vector2(400.0f, 100.0f));
    const Rect rect = text->getComponent<RectTransform>()->rect();
    Mesh2D plain;
    text->populateMesh(rect, Color(1, 0, 0, 0.5f), plain);
    ASSERT_EQ(plain.vertices.size(), 2u * 4u);

    text->setOutline(Color::black, Vector2(1, -1));
    EXPECT_TRUE(text->hasOutline());
    Mesh2D outlined;
    text->populateMesh(rect, Color(1, 0, 0, 0.5f), outlined);
    ASSERT_EQ(outlined.vertices.size(), 5u * 2u * 4u);
    ASSERT_EQ(outlined.indices.size(), 5u * 2u * 6u);
    const Vector2 offsets[] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    for (std::size_t copy = 0; copy < 4; ++copy) {
        for (std::size_t v = 0; v < plain.vertices.size(); ++v) {
            const Vertex2D& shifted = outlined.vertices[copy * plain.vertices.size() + v];
            EXPECT_EQ(shifted.position, plain.vertices[v].position + offsets[copy]);
            EXPECT_EQ(shifted.uv, plain.vertices[v].uv);
            EXPECT_EQ(shifted.color, Color(0, 0, 0, 0.5f));
        }
    }
    // The text itself comes last, on top, as it was.
    for (std::size_t v = 0; v < plain.vertices.size(); ++v) {
        EXPECT_EQ(outlined.vertices[4 * plain.vertices.size() + v].color, plain.vertices[v].color);
    }

    // A zero distance or a clear colour draw none; a non-finite distance is refused.
    ConsoleCapture log;
    text->setOutline(Color::black, Vector2(INFINITY, 1));
    EXPECT_EQ(text->outlineDistance(), Vector2(1, -1));
    EXPECT_EQ(log.count(LogType::Warning), 1u);
    for (const auto& [color, distance] :
         {std::pair{Color::black, Vector2::zero}, std::pair{Color::clear, Vector2(2, 2)}}) {
        text->setOutline(color, distance);
        Mesh2D none;
        text->populateMesh(rect, Color::white, none);
        EXPECT_EQ(none.vertices.size(), plain.vertices.size());
    }
}

}  // namespace
}  // namespace engine
