#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace engine {

class RenderTexture;

// What sampling does outside the texture coordinates 0..1: keep the edge pixels, or
// repeat the picture.
enum class TextureWrapMode : std::uint8_t { Clamp, Repeat };

// A CPU-side RGBA8 picture (rows bottom-up, 4 bytes a pixel). The renderer keeps one GPU
// texture per Image2D and uploads it again whenever `revision` has changed, so the owner
// (a glyph atlas, a decoded PNG) bumps `revision` after each edit of `rgba`.
struct Image2D {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t revision = 0;
    // Read when the picture is sampled; changing it needs no new upload.
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
};

// One corner of a 2D triangle: position in the element's local space (canvas units,
// relative to its pivot), texture coordinate, colour (multiplied with the texture).
struct Vertex2D {
    Vector2 position;
    Vector2 uv;
    Color color;
};

// Coloured, optionally textured triangles: what images, text and vector images hand to
// the renderer. `image` null draws plain vertex colours; `renderTexture`, when set, is
// sampled instead of `image` (what a camera drew into it).
struct Mesh2D {
    std::vector<Vertex2D> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    const Image2D* image = nullptr;
    std::shared_ptr<RenderTexture> renderTexture;

    void clear() {
        vertices.clear();
        indices.clear();
        image = nullptr;
        renderTexture.reset();
    }
};

}  // namespace engine
