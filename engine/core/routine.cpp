/*
 * Runs coroutines on behalf of host Behaviours. start() binds a coroutine to a pooled record and
 * runs it to its first wait; the awaitable writes into that record what is awaited, and step()
 * resumes the records whose wait is over. endOfFrame() serves a list of its own, and
 * notifyWaiters() wakes routines that wait for another one. Ending has two stages: the record is
 * marked ended and its coroutine frame destroyed, and later its slot is released for reuse, which
 * handles detect by comparing generations.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/console.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/time_state.h"

namespace engine {

namespace {

// A wait for a clock target ends within a microsecond of it, so that a sum of frame
// steps meets a target those steps add up to despite rounding (also of float seconds).
constexpr double kClockEpsilon = 1e-6;

RoutineScheduler* scheduler() {
    Runtime* rt = Runtime::current();
    return rt ? &rt->routines() : nullptr;
}

RoutineRecord* recordOf(Routine::Handle h) {
    return h.promise().record;
}

std::int64_t currentFrame() {
    return detail::timeState().frameCount;
}

// Small free lists for coroutine frames, so that starting routines every frame does not
// go to the general allocator each time.
struct FramePool {
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kClasses = 8;  // up to 512 bytes
    struct Node {
        Node* next;
    };
    Node* heads[kClasses] = {};
    ~FramePool() {
        for (Node*& head : heads) {
            while (head != nullptr) {
                Node* n = head;
                head = head->next;
                ::operator delete(n);
            }
        }
    }
    // Rounds up to whole granules, counted from 0: 200 bytes give (200 + 63) / 64 - 1 = 3, the
    // 256-byte class; 513 bytes give 8, past the last class, and bypass the pool.
    static std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }
};
thread_local FramePool framePool;

}  // namespace

// ---- promise and handles --------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_FRAMES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOL_FRAMES 0
#endif
#endif
#ifndef ENGINE_POOL_FRAMES
#define ENGINE_POOL_FRAMES 1  // AddressSanitizer builds leave frames to the sanitizer
#endif

void* Routine::promise_type::operator new(std::size_t size) {
    if (!ENGINE_POOL_FRAMES) return ::operator new(size);
    const std::size_t cls = FramePool::classOf(size);
    if (cls < FramePool::kClasses) {
        if (FramePool::Node* n = framePool.heads[cls]) {
            framePool.heads[cls] = n->next;
            return n;
        }
        // The full class size is allocated, since the block may later serve a larger frame of the
        // same class.
        return ::operator new((cls + 1) * FramePool::kGranule);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    if (!ENGINE_POOL_FRAMES) {
        ::operator delete(p);
        return;
    }
    const std::size_t cls = FramePool::classOf(size);
    if (cls < FramePool::kClasses) {
        // The dead frame's own first bytes hold the list link. The size must be the one used to
        // allocate, or the block would join the wrong class.
        auto* n = static_cast<FramePool::Node*>(p);
        n->next = framePool.heads[cls];
        framePool.heads[cls] = n;
        return;
    }
    ::operator delete(p);
}

// Runs while the escaped exception is being handled, which is why a bare throw can fetch it.
// Returning normally takes the coroutine to its final suspend point, so resume() finds it done and
// finishes it as usual.
void Routine::promise_type::unhandled_exception() {
    std::string where = "a routine";
    if (record != nullptr && record->host != nullptr) {
        where = std::string("a routine of ") + std::string(record->host->typeName());
        if (record->host->gameObject() != nullptr)
            where += " on '" + record->host->gameObject()->name() + "'";
    }
    try {
        throw;
    } catch (const std::exception& e) {
        Console::error("[Engine] Exception in " + where + ": " + e.what());
    } catch (...) {
        Console::error("[Engine] Exception in " + where);
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

// Destroys a coroutine that was not handed over; after release() the handle is empty and the frame
// belongs to the receiver.
Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool RoutineHandle::isRunning() const {
    RoutineScheduler* s = scheduler();
    if (s == nullptr) return false;
    const RoutineRecord* r = s->find(*this);
    return r != nullptr && !r->ended;
}

// ---- awaitables ------------------------------------------------------------------------

bool Routine::Awaiter::await_suspend(Handle caller) {
    // Returning false resumes the caller at once, so without a record or scheduler the child is
    // dropped unrun and the caller goes on.
    RoutineRecord* record = recordOf(caller);
    RoutineScheduler* s = scheduler();
    if (record == nullptr || s == nullptr) {
        child.destroy();
        child = {};
        return false;
    }
    Handle h = std::exchange(child, {});
    return s->startNested(record, h);
}

void WaitFrames::await_suspend(Routine::Handle h) const {
    RoutineRecord* r = recordOf(h);
    r->wait = RoutineRecord::Wait::Frames;
    r->untilFrame = currentFrame() + frames;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutineRecord* r = recordOf(h);
    const detail::TimeState& t = detail::timeState();
    r->wait = realTime ? RoutineRecord::Wait::RealSeconds : RoutineRecord::Wait::Seconds;
    // The target is an absolute clock reading fixed now. Even a zero or negative wait lasts to a
    // later frame, because due() refuses a second step in the same one.
    r->target = (realTime ? Time::realtimeSinceStartupAsDouble() : t.time) + seconds;
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    if (RoutineScheduler* s = scheduler()) s->waitEndOfFrame(recordOf(h));
}

// True means do not suspend: an empty predicate, or one that throws a std::exception, lets the
// routine go on instead of hanging.
bool WaitUntil::await_ready() const {
    if (!predicate) return true;
    try {
        return predicate();
    } catch (const std::exception& e) {
        Console::error(std::string("[Engine] Exception in a routine's waitUntil: ") + e.what());
        return true;
    }
}

void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineRecord* r = recordOf(h);
    r->wait = RoutineRecord::Wait::Until;
    r->extra().predicate = std::move(predicate);
}

bool WaitRoutine::await_suspend(Routine::Handle h) const {
    RoutineScheduler* s = scheduler();
    if (s == nullptr || !routine.isRunning()) return false;
    s->waitFor(recordOf(h), routine);
    return true;
}

// ---- scheduler ---------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    clear();
}

// Takes a freed slot first, else the next new one. Slots live in separately allocated chunks, so
// record pointers stay valid as the pool grows.
RoutineRecord* RoutineScheduler::allocate() {
    RoutineRecord* r;
    if (!free_.empty()) {
        r = &slot(free_.back());
        free_.pop_back();
    } else {
        if (slotCount_ == 0) slotCount_ = 1;  // slot 0 stays unused
        if (slotCount_ / kChunk >= chunks_.size())
            chunks_.push_back(std::make_unique<RoutineRecord[]>(kChunk));
        r = &slot(slotCount_);
        r->index = slotCount_++;
    }
    // A new generation makes handles to the slot's former routine stale. Zero is skipped on
    // wrap-around, as the empty handle carries it.
    ++r->generation;
    if (r->generation == 0) r->generation = 1;
    return r;
}

RoutineRecord* RoutineScheduler::find(RoutineHandle handle) const {
    if (handle.index_ == 0 || handle.index_ >= slotCount_) return nullptr;
    RoutineRecord* r = &slot(handle.index_);
    return r->generation == handle.generation_ ? r : nullptr;
}

RoutineHandle RoutineScheduler::start(Behaviour* host, Routine::Handle coroutine) {
    RoutineRecord* r = allocate();
    r->handle = coroutine;
    r->host = host;
    r->wait = RoutineRecord::Wait::None;
    r->ended = false;
    r->active = true;
    // The record must be bound and listed before the first step, because that step may already
    // wait, start other routines or stop this one.
    coroutine.promise().record = r;
    r->hostIndex = static_cast<std::uint32_t>(host->routines_.size());
    host->routines_.push_back(r);
    active_.push_back(r);
    const RoutineHandle handle = handleOf(r);
    resume(r);
    return handle;
}

// The result goes back through await_suspend: true keeps the caller suspended, false lets it run
// on. A caller stopped during its own step has to stay suspended so that resume() can destroy its
// frame.
bool RoutineScheduler::startNested(RoutineRecord* caller, Routine::Handle coroutine) {
    if (caller->host == nullptr || caller->ended) {
        coroutine.destroy();
        return caller->ended;
    }
    const RoutineHandle child = start(caller->host, coroutine);
    RoutineRecord* c = find(child);
    if (caller->ended) return true;              // the child's first step ended the caller
    if (c == nullptr || c->ended) return false;  // finished at once: go on
    caller->extra().child = child;
    waitFor(caller, child);
    return true;
}

// Links both ways: the target lists the waiter, and the waiter names its target so that
// notifyWaiters() can check that the wait still stands. If the target has ended, the waiter
// becomes Ready for a later step.
void RoutineScheduler::waitFor(RoutineRecord* waiter, RoutineHandle awaited) {
    RoutineRecord* target = find(awaited);
    if (target == nullptr || target->ended) {
        waiter->wait = RoutineRecord::Wait::Ready;
        return;
    }
    waiter->wait = RoutineRecord::Wait::Routine;
    waiter->extra().awaited = awaited;
    target->extra().waiters.push_back(handleOf(waiter));
}

void RoutineScheduler::waitEndOfFrame(RoutineRecord* record) {
    record->wait = RoutineRecord::Wait::EndOfFrame;
    endOfFrame_.push_back(handleOf(record));
}

// While running is set, stop() and clear() leave the coroutine frame alone, since its code is
// executing. The wait is reset beforehand because the routine's next co_await writes the new one.
void RoutineScheduler::resume(RoutineRecord* r) {
    Runtime::DispatchScope scope;
    r->running = true;
    r->lastStepFrame = currentFrame();
    r->wait = RoutineRecord::Wait::None;
    if (r->hasPredicate()) r->extra_->predicate = nullptr;
    r->handle.resume();
    r->running = false;
    if (r->handle.done()) {
        finish(r);
    } else if (r->ended) {
        retire(r);  // stopped during its own step
    }
}

void RoutineScheduler::finish(RoutineRecord* r) {
    if (!r->ended) {
        r->ended = true;
        detachFromHost(r);
    }
    retire(r);
    notifyWaiters(r, stepping_);
}

void RoutineScheduler::retire(RoutineRecord* r) {
    if (r->handle) {
        // The handle is emptied first, as destroying the frame runs the destructors of the
        // routine's locals, which may call back into the scheduler.
        Routine::Handle h = std::exchange(r->handle, {});
        h.destroy();
    }
    r->host = nullptr;
    if (r->hasPredicate()) r->extra_->predicate = nullptr;
    dirty_ = true;
}

void RoutineScheduler::notifyWaiters(RoutineRecord* r, bool resumeNow) {
    if (!r->hasWaiters()) return;
    std::vector<RoutineHandle> waiters;
    waiters.swap(r->extra_->waiters);
    const RoutineHandle self = handleOf(r);
    for (RoutineHandle wh : waiters) {
        RoutineRecord* w = find(wh);
        if (w == nullptr || w->ended || w->wait != RoutineRecord::Wait::Routine ||
            !(w->awaited() == self)) {
            continue;
        }
        w->extra().awaited = {};
        if (w->child() == self) w->extra().child = {};
        // Keeps to one step per frame: if the awaited routine finishes in the step of frame 12, a
        // waiter last run in frame 10 goes on at once, while one already run in frame 12 becomes
        // Ready.
        if (resumeNow && w->lastStepFrame < currentFrame() && !w->running) {
            resume(w);
        } else {
            w->wait = RoutineRecord::Wait::Ready;
        }
    }
}

void RoutineScheduler::detachFromHost(RoutineRecord* r) {
    if (r->host == nullptr) return;
    auto& list = r->host->routines_;
    if (r->hostIndex < list.size() && list[r->hostIndex] == r) {
        // The last entry fills the gap: taking A from A, B, C leaves C, B, and C's hostIndex
        // becomes 0. Host order is not kept.
        list[r->hostIndex] = list.back();
        list[r->hostIndex]->hostIndex = r->hostIndex;
        list.pop_back();
    }
}

void RoutineScheduler::stop(RoutineRecord* r) {
    if (r == nullptr || r->ended) return;
    // Set first, so that a nested stop() of this record returns at once and the child's
    // notification skips this caller as ended.
    r->ended = true;
    detachFromHost(r);
    if (RoutineRecord* child = find(r->child())) stop(child);
    if (r->extra_) r->extra_->child = {};
    // A routine that stops itself is still executing; resume() retires it once it suspends.
    if (!r->running) retire(r);
    notifyWaiters(r, false);
}

void RoutineScheduler::stopAll(Behaviour* host) {
    while (!host->routines_.empty()) stop(host->routines_.back());
}

bool RoutineScheduler::due(RoutineRecord* r, std::int64_t frame) {
    if (r->lastStepFrame >= frame) return false;
    const detail::TimeState& t = detail::timeState();
    switch (r->wait) {
        case RoutineRecord::Wait::Frames:
            return frame >= r->untilFrame;
        case RoutineRecord::Wait::Seconds:
            // Ten steps of 0.1 sum to 0.9999999999999999 in doubles, which the margin accepts for
            // a target of 1.
            return t.time + kClockEpsilon >= r->target;
        case RoutineRecord::Wait::RealSeconds:
            return Time::realtimeSinceStartupAsDouble() + kClockEpsilon >= r->target;
        case RoutineRecord::Wait::Ready:
            return true;
        case RoutineRecord::Wait::Until: {
            if (!r->hasPredicate()) return true;
            bool holds = true;
            try {
                holds = r->extra_->predicate();
            } catch (const std::exception& e) {
                Console::error(std::string("[Engine] Exception in a routine's waitUntil: ") +
                               e.what());
            }
            return holds;
        }
        default:
            return false;
    }
}

void RoutineScheduler::step() {
    Runtime::DispatchScope scope;
    stepping_ = true;
    const std::int64_t frame = currentFrame();
    const std::size_t n = active_.size();  // routines started during the step wait
    std::size_t kept = 0;
    // Walks by index because a resumed routine may start others, and growing active_ would
    // invalidate iterators.
    for (std::size_t i = 0; i < n; ++i) {
        RoutineRecord* r = active_[i];
        if (!r->ended && !r->running && r->lastStepFrame < frame &&
            (r->wait == RoutineRecord::Wait::Frames ? frame >= r->untilFrame : due(r, frame))) {
            resume(r);
        }
        // A record that has ended is freed here, while it is still in cache; one that ends
        // after the walk has passed it waits for compact().
        if (reusable(r)) {
            release(r);
        } else {
            // kept does not pass i, so survivors slide down over entries already visited and keep
            // their order.
            active_[kept++] = r;
        }
    }
    // Routines started during the step follow the kept ones.
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(kept),
                  active_.begin() + static_cast<std::ptrdiff_t>(n));
    stepping_ = false;
    if (dirty_) compact();
}

void RoutineScheduler::endOfFrame() {
    if (endOfFrame_.empty()) return;
    Runtime::DispatchScope scope;
    // After the swap, a routine that waits for the end of frame again joins the other list and is
    // not resumed twice in this pass.
    endOfFrameSwap_.swap(endOfFrame_);
    for (RoutineHandle h : endOfFrameSwap_) {
        RoutineRecord* r = find(h);
        if (r != nullptr && !r->ended && !r->running && r->wait == RoutineRecord::Wait::EndOfFrame)
            resume(r);
    }
    endOfFrameSwap_.clear();
}

bool RoutineScheduler::reusable(const RoutineRecord* r) {
    return r->ended && !r->running && !r->handle;
}

void RoutineScheduler::release(RoutineRecord* r) {
    r->active = false;
    if (r->extra_) {
        r->extra_->waiters.clear();
        r->extra_->awaited = {};
        r->extra_->child = {};
    }
    // The generation is left as it is, so old handles still find the record and read it as ended
    // until allocate() reuses the slot.
    free_.push_back(r->index);
}

void RoutineScheduler::compact() {
    // The walk in step() relies on positions in active_, so dirty_ stays set and step() compacts
    // when the walk is over.
    if (stepping_) return;
    std::erase_if(active_, [this](RoutineRecord* r) {
        if (!reusable(r)) return false;
        release(r);
        return true;
    });
    dirty_ = false;
}

std::size_t RoutineScheduler::runningCount() const {
    return static_cast<std::size_t>(std::count_if(
        active_.begin(), active_.end(), [](const RoutineRecord* r) { return !r->ended; }));
}

void RoutineScheduler::clear() {
    for (RoutineRecord* r : active_) {
        r->ended = true;
        if (r->handle && !r->running) {
            Routine::Handle h = std::exchange(r->handle, {});
            h.destroy();
        }
        r->host = nullptr;
    }
    active_.clear();
    endOfFrame_.clear();
    free_.clear();
    // Rebuilds the free list from nothing, so no slot is listed twice. A slot whose routine is
    // still running keeps its handle and is not offered for reuse.
    for (std::uint32_t i = 1; i < slotCount_; ++i) {
        if (!slot(i).handle) free_.push_back(i);
    }
}

}  // namespace engine
