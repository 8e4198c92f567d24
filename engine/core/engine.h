#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Runtime;
class SceneManager;

// Points in the frame where other engine modules plug in.
enum class FramePhase {
    Input,        // after the clocks advanced: deliver this frame's input events
    PhysicsStep,  // in each fixed step, after fixedUpdate(): step, then contact callbacks
    Render,       // after lateUpdate()
};

// The frame loop. One engine is current per process: constructing one makes it current
// (a second one at the same time is refused with an error and stays inert); destroying
// it unloads every scene and template and resets the clocks. Each frame, step() runs:
//   1 clocks  2 input  3 start()  4 fixed steps (fixedUpdate, physics)  5 update()
//   6 routine step  7 lateUpdate()  8 render  9 end of frame: end-of-frame waits,
//   deferred destroys, scene loads and unloads that are due.
// Application pause, focus and quit events are queued and delivered between frames.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    SceneManager& sceneManager();

    // One frame.
    void step();
    // n frames, fewer if the application asked to quit.
    void runFrames(int n);
    // Steps frames until the predicate holds (tested before each frame and after the
    // last); false if it did not hold within maxFrames.
    bool runUntil(const std::function<bool()>& predicate, int maxFrames);

    // Fixed unscaled step for tests and unpaced runs (default 1/60 s): frames follow each
    // other back to back. 0 selects real time: each frame's step is measured on the real
    // clock (capped at 1/3 s) and frames are paced to framePeriod().
    void setFixedUnscaledStep(double seconds);
    double fixedUnscaledStep() const;

    // Real-time pacing. A window backend whose buffer swap waits for the display's vertical
    // sync (swap interval Time::vSyncCount()) reports it here, so the engine does not sleep
    // as well. Headless, nothing presents: the engine sleeps between frames.
    void setPresentationPacesFrames(bool paces);
    bool presentationPacesFrames() const;
    // Seconds from the start of one frame to the start of the next in real-time runs:
    // with vertical sync on, 0 when the presentation paces the frames and otherwise
    // vSyncCount refreshes of a 60 Hz display; without it 1 / Time::targetFrameRate()
    // (60 frames a second when none is set). 0 in fixed-step runs.
    double framePeriod() const;

    // The application's frame loop: steps frames until maxFrames have run (0: no limit)
    // or a quit is asked for (Application::quit(): a window close, a quit signal, the
    // game), then takes the quit path: the quit event reaches every component and the
    // application's listeners. `beforeFrame`, when given, is called before each frame with
    // the frame's index (0-based) and whether it is the last one (the window's events, a
    // screenshot request). Returns the number of frames run.
    int run(int maxFrames, const std::function<void(int frame, bool last)>& beforeFrame = {});

    using HookId = std::uint64_t;
    HookId addHook(FramePhase phase, std::function<void()> hook);
    void removeHook(HookId id);

    // Application events, delivered before the next frame (or by deliverEvents()):
    // first to components on active objects, then to Application's listeners.
    void queuePause(bool paused);
    void queueFocus(bool focused);
    void queueQuit();
    void deliverEvents();
    // Application::quit() was called or a quit event was delivered.
    bool quitRequested() const;

    // Delivers onApplicationQuit() if not yet delivered, then unloads everything.
    // Called by the destructor; the engine is empty but usable afterwards.
    void shutdown();

    // True while step() runs.
    bool inFrame() const;

  private:
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace engine
