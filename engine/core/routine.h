#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Behaviour;
struct RoutineRecord;

// Handle of a started routine. Stays valid to test after the routine ended.
class RoutineHandle {
  public:
    RoutineHandle() = default;

    // True while the routine has neither finished nor been stopped.
    bool isRunning() const;
    explicit operator bool() const { return isRunning(); }
    bool isNone() const { return index_ == 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

  private:
    friend class RoutineScheduler;
    RoutineHandle(std::uint32_t index, std::uint32_t generation)
        : index_(index), generation_(generation) {}
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// Return type of a routine: a C++20 coroutine run by the engine's routine step.
//   Routine Blinker::blink(int times) {
//       for (int i = 0; i < times; ++i) { toggle(); co_await waitSeconds(0.5); }
//   }
//   startRoutine(blink(3));
// Nothing runs until a Behaviour starts it. Arguments are copied into the routine;
// a lambda's captures are not, so wrap capturing lambdas with makeRoutine().
class Routine {
  public:
    struct promise_type {
        RoutineRecord* record = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over (to the scheduler); the Routine is empty afterwards.
    Handle release() { return std::exchange(handle_, {}); }

    // co_await of a Routine inside a routine: runs it on the same host, its first step
    // at once; the caller resumes when it ends (in the same routine step, unless the
    // caller already ran in this frame). Stopping the caller stops it too.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle caller);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && { return Awaiter{release()}; }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Awaitables. A wait that begins in frame N ends no earlier than the routine step of
// frame N + 1 (endOfFrame() excepted), and a routine resumes at most once per routine
// step.
struct WaitFrames {
    int frames;
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitSeconds {
    double seconds;
    bool realTime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const;
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitRoutine {
    RoutineHandle routine;
    bool await_ready() const noexcept { return !routine.isRunning(); }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine step.
inline WaitFrames nextFrame() {
    return {1};
}
// Resumes in the routine step n frames later (n <= 0: does not wait).
inline WaitFrames waitFrames(int n) {
    return {n};
}
// Resumes in the first routine step of a later frame whose game clock (scaled) is at
// least `seconds` past the clock when the wait began; stands still at time scale 0.
inline WaitSeconds waitSeconds(double seconds) {
    return {seconds, false};
}
// The same on the real (unscaled) clock.
inline WaitSeconds waitRealSeconds(double seconds) {
    return {seconds, true};
}
// Resumes at the end of the current frame, after rendering (the next frame's end when
// the wait begins during the end of a frame).
inline WaitEndOfFrame endOfFrame() {
    return {};
}
// Tests the predicate at once, then in each later routine step; resumes when it holds.
inline WaitUntil waitUntil(std::function<bool()> predicate) {
    return {std::move(predicate)};
}
// Waits until another started routine has ended (finished or stopped).
inline WaitRoutine operator co_await(RoutineHandle handle) {
    return {handle};
}

// Keeps a capturing callable alive for the routine it makes:
//   startRoutine(makeRoutine([this, done] () -> Routine { co_await nextFrame(); done(); }));
template <class F>
Routine makeRoutine(F callable) {
    co_await callable();
}

}  // namespace engine
