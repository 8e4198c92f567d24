/*
 * Drives the game one frame at a time and keeps the single current engine of the process. Work is
 * spread over a shared Runtime, which holds the hooks, queued application events, routines, scenes
 * and pacing state, and over the global time state that step() advances before any callback reads
 * it. run(), runFrames() and runUntil() are loops around step() that check for a quit before each
 * frame. Application events are delivered ahead of the frame, and once a quit is delivered step()
 * runs no more frames.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/disk_sync.h"
#include "engine/core/preferences.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/time_state.h"
#include "engine/math/math_log.h"

namespace engine {

namespace {
Engine* currentEngine = nullptr;
// Longest step a measured frame may report, so a 2 s stall advances the unscaled clock by only 1/3
// s.
constexpr double kMaxMeasuredStep = 1.0 / 3.0;
// Real-time pacing: the frame rate when the game sets none, and the display refresh that
// vertical sync counts in when no presentation reports its own pacing.
constexpr double kDefaultFrameRate = 60.0;
constexpr double kAssumedRefreshRate = 60.0;
}  // namespace

Engine::Engine() {
    // Returning here leaves runtime_ null, and that is what makes the refused engine inert:
    // step(), addHook() and the queue methods test the pointer before doing any work.
    if (currentEngine != nullptr) {
        Console::error("[Engine] An engine is already running; this one stays inert");
        return;
    }
    Time::reset();
    // The math layer sits below the console; route its warnings into the engine's log.
    MathLog::setSink([](std::string_view message) { Console::warning(message); });
    runtime_ = std::make_unique<Runtime>();
    Runtime::setCurrent(runtime_.get());
    currentEngine = this;
}

Engine::~Engine() {
    // A refused engine must not tear down the state that belongs to the current one.
    if (currentEngine != this) return;
    // Objects go while the runtime and the current engine are still set, so their onDisable() and
    // onDestroy() can reach both.
    runtime_->destroyEverything();
    runtime_.reset();
    Runtime::setCurrent(nullptr);
    currentEngine = nullptr;
    Time::reset();
    if (Object::liveCount() != 0) {
        Console::error("[Engine] " + std::to_string(Object::liveCount()) +
                       " objects outlived the engine");
    }
}

Engine* Engine::current() {
    return currentEngine;
}

SceneManager& Engine::sceneManager() {
    return runtime_->scenes();
}

void Engine::step() {
    if (!runtime_) return;
    Runtime& rt = *runtime_;
    // A hook or callback that calls step() would otherwise start a second frame in the middle of
    // this one.
    if (rt.inFrame) {
        Console::error("[Engine] step() called from inside a frame; ignored");
        return;
    }
    rt.deliverApplicationEvents();
    if (rt.quitDelivered) return;  // no frame runs after the quit event
    rt.inFrame = true;

    // 1. Clocks.
    detail::TimeState& t = detail::timeState();
    double dt = rt.fixedStep;
    t.measured = rt.fixedStep <= 0.0;
    if (t.measured) {
        using Clock = std::chrono::steady_clock;
        auto now = Clock::now();
        const double period = framePeriod();
        if (period > 0.0 && rt.hasLastFrameStart) {
            const auto periodTicks =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
            // The due time advances from the previous due time, not from now, so small delays do
            // not add up. With a 40 ms period and a frame due at 100 ms that started at 105, the
            // next is due at 140, not 145.
            rt.nextFrameDue += periodTicks;
            if (rt.nextFrameDue + periodTicks < now) {
                // More than a frame behind (a long frame, a suspended process): start
                // afresh instead of running frames back to back to catch up.
                rt.nextFrameDue = now;
            } else if (rt.nextFrameDue > now) {
                std::this_thread::sleep_until(rt.nextFrameDue);
                // The clock is read again because the sleep has made the earlier reading stale,
                // and dt is measured from it.
                now = Clock::now();
            }
        } else {
            // Without a period or a previous frame the schedule follows the present, so pacing
            // that begins later counts from here.
            rt.nextFrameDue = now;
        }
        // The first measured frame has no earlier start to subtract, so it takes 1/60 s.
        dt = rt.hasLastFrameStart ? std::chrono::duration<double>(now - rt.lastFrameStart).count()
                                  : 1.0 / 60.0;
        dt = std::clamp(dt, 0.0, kMaxMeasuredStep);
        rt.lastFrameStart = now;
        rt.hasLastFrameStart = true;
    }
    t.unscaledDelta = dt;
    t.delta = dt * t.timeScale;
    t.time += t.delta;
    t.unscaledTime += dt;
    ++t.frameCount;

    // 2. Input.
    rt.runHooks(FramePhase::Input);
    // 3. start() for components enabled since the last start phase.
    rt.runStartPhase();
    // 4. Fixed steps.
    rt.runFixedPhase();
    // 5. update().
    rt.runUpdatePhase();
    // 6. Routines.
    rt.routines().step();
    // 7. lateUpdate().
    rt.runLateUpdatePhase();
    // 8. Render.
    rt.runHooks(FramePhase::Render);
    // 9. End of frame.
    rt.routines().endOfFrame();
    // Deferred destroys and scene changes both come before flushFrees(), so what they release can
    // go in the same frame.
    rt.processDeferredDestroys();
    rt.scenes().processPending(t.frameCount);
    rt.flushFrees();
    rt.inFrame = false;
}

void Engine::runFrames(int n) {
    // A quit that is only queued is not seen by this check; the next step() delivers it and
    // returns without a frame.
    for (int i = 0; i < n && !quitRequested(); ++i) step();
}

bool Engine::runUntil(const std::function<bool()>& predicate, int maxFrames) {
    if (predicate()) return true;
    for (int i = 0; i < maxFrames && !quitRequested(); ++i) {
        step();
        if (predicate()) return true;
    }
    return false;
}

void Engine::setFixedUnscaledStep(double seconds) {
    if (!runtime_) return;
    runtime_->fixedStep = seconds > 0.0 ? seconds : 0.0;
    // Forgetting the last frame start keeps time spent in fixed-step mode out of the first
    // measured step.
    runtime_->hasLastFrameStart = false;
}

double Engine::fixedUnscaledStep() const {
    return runtime_ ? runtime_->fixedStep : 0.0;
}

void Engine::setPresentationPacesFrames(bool paces) {
    if (runtime_) runtime_->presentationPacesFrames = paces;
}

bool Engine::presentationPacesFrames() const {
    return runtime_ && runtime_->presentationPacesFrames;
}

double Engine::framePeriod() const {
    if (!runtime_ || runtime_->fixedStep > 0.0) return 0.0;
    const detail::TimeState& t = detail::timeState();
    if (t.vSyncCount > 0)
        return runtime_->presentationPacesFrames ? 0.0 : t.vSyncCount / kAssumedRefreshRate;
    return 1.0 / (t.targetFrameRate > 0 ? t.targetFrameRate : kDefaultFrameRate);
}

int Engine::run(int maxFrames, const std::function<void(int frame, bool last)>& beforeFrame) {
    int ran = 0;
    while (runtime_ && (maxFrames <= 0 || ran < maxFrames) && !quitRequested()) {
        // With no limit, maxFrames is 0 or less and can't equal ran + 1, so the `last` flag stays
        // false.
        if (beforeFrame) beforeFrame(ran, ran + 1 == maxFrames);
        step();
        ++ran;
    }
    // Application::quit() ends the loop without delivering the event, so it is delivered here, as
    // it is when the frame limit is reached.
    if (runtime_ && !runtime_->quitDelivered) {
        queueQuit();
        deliverEvents();
    }
    return ran;
}

Engine::HookId Engine::addHook(FramePhase phase, std::function<void()> hook) {
    // An id of 0 tells the caller that nothing was registered.
    if (!runtime_ || !hook) return 0;
    const HookId id = runtime_->nextHookId++;
    runtime_->hooks.push_back(Runtime::Hook{id, phase, std::move(hook)});
    return id;
}

void Engine::removeHook(HookId id) {
    if (!runtime_) return;
    std::erase_if(runtime_->hooks, [id](const Runtime::Hook& h) { return h.id == id; });
}

void Engine::queuePause(bool paused) {
    if (runtime_) runtime_->appEvents.push_back({Runtime::AppEventKind::Pause, paused});
}

void Engine::queueFocus(bool focused) {
    if (runtime_) runtime_->appEvents.push_back({Runtime::AppEventKind::Focus, focused});
}

void Engine::queueQuit() {
    if (runtime_) runtime_->appEvents.push_back({Runtime::AppEventKind::Quit, true});
}

void Engine::deliverEvents() {
    if (runtime_) runtime_->deliverApplicationEvents();
}

bool Engine::quitRequested() const {
    return Application::quitRequested() || (runtime_ && runtime_->quitDelivered);
}

void Engine::shutdown() {
    if (!runtime_) return;
    // The quit goes out first, while components still exist to receive it, and before the save so
    // that preferences changed by quit handlers are included.
    if (!runtime_->quitDelivered) {
        queueQuit();
        deliverEvents();
    }
    // Whatever the host, preferences changed during the run reach the disk on the way out.
    Preferences::save();
    runtime_->destroyEverything();
    // The saves of the run (the quit's among them) are on the disk before the host ends.
    DiskSync::waitForAll();
}

bool Engine::inFrame() const {
    return runtime_ && runtime_->inFrame;
}

}  // namespace engine
