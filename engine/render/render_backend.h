#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

struct Image2D;
class Material;
class Mesh;
class RenderTexture;

// A corner of geometry built on the CPU each frame (lines, sprites, user interface).
struct DynamicVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

// What a backend did in one frame.
struct RenderStats {
    int drawCalls = 0;
    int meshUploads = 0;
    int textureUploads = 0;
    int programChanges = 0;
    int uniformUpdates = 0;
    int cameras = 0;
    // Renderers culled by the cameras.
    int culled = 0;
};

// The drawing half of the renderer: the render system walks the scene and hands the
// backend ready-made draws in order. The null backend draws nothing and counts.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;

    // False for the null backend.
    virtual bool drawsPixels() const = 0;
    // Start of a frame for a drawable of this size in pixels.
    virtual void beginFrame(int width, int height) = 0;
    // Where the next draws go: a render texture, or the window for nullptr. The
    // viewport is in pixels of that target.
    virtual void setTarget(const RenderTexture* target, int x, int y, int width, int height) = 0;
    virtual void clear(bool clearColor, const Color& color, bool clearDepth) = 0;
    // Sub-mesh `subMesh` of a mesh with its material; `mvp` maps the mesh to clip space,
    // `model` to the world (where a lit shader turns its normals).
    virtual void drawMesh(const Mesh& mesh, int subMesh, const Material& material,
                          const Matrix4x4& mvp, const Matrix4x4& model) = 0;
    // Triangles in world space (or screen space, by `mvp`), textured by `texture` (may be
    // null) or by the material's main texture; user-interface draws ask for no depth test.
    virtual void drawDynamic(const DynamicVertex* vertices, std::size_t vertexCount,
                             const std::uint32_t* indices, std::size_t indexCount,
                             const Image2D* texture, const Material& material, const Matrix4x4& mvp,
                             bool depthTest) = 0;
    // End of the frame's drawing (before presenting).
    virtual void endFrame() = 0;
    // Shows the frame (swaps the window's buffers).
    virtual void present() {}
    // The pixels of a render texture, or of the window's frame for nullptr (read before
    // present), rows bottom-up, RGBA8. False when the backend has no pixels.
    virtual bool readPixels(const RenderTexture* target, int width, int height,
                            std::vector<std::uint8_t>& rgba) = 0;
    // A mesh or render texture is going away: free its GPU copy.
    virtual void forget(const void* resource) {}

    const RenderStats& stats() const { return stats_; }
    RenderStats& stats() { return stats_; }

  protected:
    RenderStats stats_;
};

// Draws nothing: the backend of headless runs. It walks the same scene and counts the
// draw calls a GPU backend would issue.
class NullRenderBackend final : public RenderBackend {
  public:
    bool drawsPixels() const override { return false; }
    void beginFrame(int, int) override { stats_ = RenderStats{}; }
    void setTarget(const RenderTexture*, int, int, int, int) override {}
    void clear(bool, const Color&, bool) override {}
    void drawMesh(const Mesh&, int, const Material&, const Matrix4x4&, const Matrix4x4&) override {
        ++stats_.drawCalls;
    }
    void drawDynamic(const DynamicVertex*, std::size_t, const std::uint32_t*,
                     std::size_t indexCount, const Image2D*, const Material&, const Matrix4x4&,
                     bool) override {
        if (indexCount > 0) ++stats_.drawCalls;
    }
    void endFrame() override {}
    bool readPixels(const RenderTexture*, int, int, std::vector<std::uint8_t>& rgba) override {
        rgba.clear();
        return false;
    }
};

}  // namespace engine
