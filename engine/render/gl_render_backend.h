#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/render_backend.h"

namespace engine {

// Draws with OpenGL 3.3 core (loaded through libepoxy) into the context that is current
// when it is made; the window owns the context and presents the frames. The built-in
// shaders run as one program per mode (vertex colours, texturing, lighting).
class GlRenderBackend final : public RenderBackend {
  public:
    // nullptr (with an error line) when the current context cannot run the shaders.
    static std::unique_ptr<GlRenderBackend> create(std::function<void()> present);
    ~GlRenderBackend() override;

    // The current context's renderer string (GL_RENDERER); empty when it gives none.
    static std::string rendererName();

    bool drawsPixels() const override { return true; }
    void beginFrame(int width, int height) override;
    void setTarget(const RenderTexture* target, int x, int y, int width, int height) override;
    void clear(bool clearColor, const Color& color, bool clearDepth) override;
    void drawMesh(const Mesh& mesh, int subMesh, const Material& material, const Matrix4x4& mvp,
                  const Matrix4x4& model) override;
    void drawDynamic(const DynamicVertex* vertices, std::size_t vertexCount,
                     const std::uint32_t* indices, std::size_t indexCount, const Image2D* texture,
                     const Material& material, const Matrix4x4& mvp, bool depthTest) override;
    void endFrame() override;
    void present() override;
    bool readPixels(const RenderTexture* target, int width, int height,
                    std::vector<std::uint8_t>& rgba) override;
    void forget(const void* resource) override;

  private:
    struct State;
    explicit GlRenderBackend(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace engine
