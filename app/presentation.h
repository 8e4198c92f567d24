#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
class RenderSystem;
class Window;
}  // namespace engine

// What the player sees and touches: a window with the OpenGL renderer, or the null
// renderer when headless. The render system draws every frame either way.
class Presentation {
  public:
    struct Options {
        bool window = false;
        int width = 540;
        int height = 960;
        // Written after the last frame of a run with a frame count.
        std::string screenshot;
    };

    // Opens the window when asked for and possible; falls back to headless with a warning.
    explicit Presentation(const Options& options);
    ~Presentation();

    bool windowed() const { return window_ != nullptr; }
    // Before each frame: the window's events; on the last one, the screenshot request.
    void beforeFrame(engine::Engine& engine, bool lastFrame);
    // After the run: false when a screenshot was asked for and none was written.
    bool finish();

  private:
    Options options_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderSystem> renderer_;
    bool screenshotRequested_ = false;
};
