/*
 * Chooses what a run draws to: a window with an OpenGL backend when one was asked for and both can
 * be created, otherwise a null backend and no window. During the run, beforeFrame feeds window
 * events to the engine and, on the last frame, asks the render system for a screenshot. finish
 * then turns the outcome into a success flag, so it belongs after the last frame has been drawn.
 */
#include "presentation.h"

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/platform/system_info.h"
#include "engine/platform/window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"

Presentation::Presentation(const Options& options) : options_(options) {
    if (options_.window) {
        window_ = engine::Window::open(engine::Application::productName(), options_.width,
                                       options_.height);
        if (window_) {
            // The callback holds a raw pointer, so the window must outlive the backend; the
            // destructor resets the renderer first for this reason.
            engine::Window* window = window_.get();
            auto backend = engine::GlRenderBackend::create([window] { window->present(); });
            if (backend) {
                engine::SystemInfo::setGraphicsDeviceName(engine::GlRenderBackend::rendererName());
                renderer_ = std::make_unique<engine::RenderSystem>(std::move(backend));
            } else {
                window_.reset();
            }
        }
        if (!window_) engine::Console::warning("[App] No window could be opened; running headless");
    }
    // Covers headless runs, a failed window and a failed backend alike, so renderer_ is set from
    // here until destruction.
    if (!renderer_) {
        renderer_ =
            std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderBackend>());
    }
    if (!options_.screenshot.empty() && !window_) {
        engine::Console::warning(
            "[App] --screenshot needs a window (run with --window, under "
            "xvfb-run where there is no screen): headless, nothing is written");
    }
}

Presentation::~Presentation() {
    // The renderer's GPU objects go with the context, before the window.
    renderer_.reset();
    window_.reset();
}

void Presentation::beforeFrame(engine::Engine& engine, bool lastFrame) {
    if (window_) window_->pollEvents(engine);
    if (lastFrame && window_ && !options_.screenshot.empty() && !screenshotRequested_) {
        renderer_->requestScreenshot(options_.screenshot);
        screenshotRequested_ = true;
    }
}

bool Presentation::finish() {
    if (options_.screenshot.empty()) return true;
    if (!screenshotRequested_ || !renderer_->lastScreenshotWritten()) {
        engine::Console::error("[App] No screenshot was written to " + options_.screenshot);
        return false;
    }
    return true;
}
