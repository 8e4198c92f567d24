#pragma once

#include <memory>
#include <string>

#include "engine/input/input.h"

union SDL_Event;

namespace engine {

class Engine;

// The application's window: SDL2 with an OpenGL 3.3 core context. Each frame the host
// calls pollEvents() before stepping the engine; present() swaps the buffers, with
// vertical sync while Time::vSyncCount() asks for it. Window events become application
// events: close is Application::quit(); minimising or losing focus pauses (and reports
// the focus), restoring or regaining focus resumes. The drawable size is the Screen
// size, kept up to date when the window is resized.
class Window {
  public:
    // nullptr, with a warning saying why, when no window or context can be made (no
    // display, no OpenGL 3.3).
    static std::unique_ptr<Window> open(const std::string& title, int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands the pending events to the input and to `engine` (pause, focus); close asks
    // the application to quit.
    void pollEvents(Engine& engine);
    void present();

    int drawableWidth() const;
    int drawableHeight() const;

    // One SDL event as an input event (positions in drawable pixels, y up); false for
    // events that are no input. `pixelScale` is drawable pixels per window unit.
    static bool translate(const SDL_Event& event, int drawableHeight, float pixelScale,
                          InputEvent& out);

  private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void updateScreenSize();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
