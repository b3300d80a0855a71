/*
 * Runs coroutines step by step from the frame loop. start() registers a routine and resumes it to
 * its first wait; the awaiters record that wait in the shared state through suspendOn(), and
 * tick() resumes the innermost frame once the wait is over. beginFrame() must come before tick()
 * in each frame, since a wait is not examined in the frame that began it. Every ending goes
 * through finish(), which destroys the frames, and tick() then drops the finished states.
 */
#include "platform/routine.h"

#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <algorithm>
#include <exception>

namespace engine {
namespace {

RoutineScheduler* g_scheduler = nullptr;

// Called inside a catch context (unhandled_exception): names what escaped.
void logCurrentException(const char* what) {
    // Rethrows the exception in flight to learn its type, so it may be called only while one is
    // being handled.
    try {
        throw;
    } catch (const std::exception& e) {
        log::errorf("{} failed: {}", what, e.what());
    } catch (...) {
        log::errorf("{} failed with an unknown exception", what);
    }
}

}  // namespace

// ---------------------------------------------------------------- Routine

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

void Routine::promise_type::unhandled_exception() {
    failed = true;
    logCurrentException("A routine");
}

// Runs when a body has ended. After a failure the awaiting parents are not resumed; marking the
// state done makes resume() destroy the whole chain.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // A finished child hands control back to its parent; a failure ends the whole run.
    if (p.continuation && !p.failed) return p.continuation;
    if (p.state) {
        p.state->done = true;
        p.state->leaf = {};
    }
    // Nothing else to run, so control returns to the scheduler's resume() call.
    return std::noop_coroutine();
}

// The child joins the parent's run and is entered directly by returning its handle. Its waits then
// make it the leaf, so the scheduler resumes it and not the parent.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    h_.promise().state = parent.promise().state;
    h_.promise().continuation = parent;
    return h_;
}

namespace detail {

void suspendOn(Routine::Handle h, WaitKind kind, double value, std::function<bool()> until) {
    RoutineState* s = h.promise().state;
    if (!s) {
        log::error("A routine waited without being started by a scheduler; it will never resume");
        return;
    }
    s->leaf = h;
    s->wait = kind;
    s->until = std::move(until);
    // Stamped so that tick() can tell waits begun in this frame from older ones.
    s->suspendedFrame = s->scheduler ? s->scheduler->frame() : 0;
    if (kind == WaitKind::Seconds) s->wakeAt = Time::time + value;
    if (kind == WaitKind::Realtime) s->wakeAt = Time::unscaledTime + value;
}

void logGeneratorFailure() { logCurrentException("A generator"); }

}  // namespace detail

// ---------------------------------------------------------------- Handle

bool RoutineHandle::done() const {
    auto s = state_.lock();
    // An expired state counts as done, because the scheduler drops states once they have ended.
    return !s || s->done;
}

void RoutineHandle::stop() {
    auto s = state_.lock();
    if (s && !s->done && s->scheduler) s->scheduler->stop(s);
}

// ---------------------------------------------------------------- Scheduler

RoutineScheduler::RoutineScheduler() {
    previous_ = g_scheduler;
    g_scheduler = this;
}

RoutineScheduler::~RoutineScheduler() {
    // The list is moved out first, so destructors of routine locals that run in finish() do not
    // alter the list being walked.
    auto all = std::move(routines_);
    for (auto& s : all) {
        // Handles that outlive the scheduler see null here and stop() does nothing.
        s->scheduler = nullptr;
        if (!s->done) finish(*s);
    }
    if (g_scheduler == this) g_scheduler = previous_;
}

RoutineScheduler* RoutineScheduler::current() { return g_scheduler; }

RoutineHandle RoutineScheduler::start(GameObject* owner, Routine routine) {
    auto s = std::make_shared<detail::RoutineState>();
    if (!routine.valid()) {
        s->done = true;
        return RoutineHandle(s);
    }
    s->scheduler = this;
    s->root = std::move(routine);
    // Awaiters find the run through the promise, so this must be set before the first resume.
    s->root.h_.promise().state = s.get();
    s->leaf = s->root.h_;
    s->owner = owner;
    routines_.push_back(s);
    if (owner) {
        // Held weakly, so the owner's callback does not keep an ended routine's state alive.
        std::weak_ptr<detail::RoutineState> weak = s;
        s->goneId = owner->onGone([weak] {
            auto st = weak.lock();
            if (!st || st->done) return;
            st->owner = nullptr;  // it is going away: nothing to unregister from
            if (st->scheduler) st->scheduler->stop(st);
        });
        if (s->done) return RoutineHandle(s);  // the owner was already gone
    }
    resume(s);
    return RoutineHandle(s);
}

void RoutineScheduler::resume(const std::shared_ptr<detail::RoutineState>& s) {
    // Copied because the routine may set another leaf while it runs, by waiting inside a child.
    std::coroutine_handle<> leaf = s->leaf;
    s->wait = detail::WaitKind::None;
    s->until = nullptr;
    if (leaf && !leaf.done()) {
        s->running = true;
        leaf.resume();
        s->running = false;
    } else {
        s->done = true;
    }
    // done comes from the final awaiter, stopRequested from a stop() made while the routine was
    // running. Either way the coroutine is suspended now and its frame can be destroyed.
    if (s->done || s->stopRequested) finish(*s);
}

void RoutineScheduler::finish(detail::RoutineState& s) {
    // Set before the frame is destroyed, so a stop() called from a local's destructor returns at
    // once.
    s.done = true;
    if (s.owner) {
        s.owner->cancelOnGone(s.goneId);
        s.owner = nullptr;
    }
    s.leaf = {};
    s.until = nullptr;
    // Destroying the root frame destroys the frames of the routines it awaits.
    Routine dying = std::move(s.root);
}

void RoutineScheduler::stop(const std::shared_ptr<detail::RoutineState>& s) {
    if (s->done) return;
    // A running coroutine must not be destroyed, so the request waits until control is back in
    // resume().
    if (s->running) {
        s->stopRequested = true;  // destroyed when it next suspends
        return;
    }
    finish(*s);
}

int RoutineScheduler::stopAll(GameObject& owner) {
    int n = 0;
    // Works on a copy, as destructors run by stop() may start routines and reallocate the list.
    auto copy = routines_;
    for (auto& s : copy)
        if (!s->done && s->owner == &owner) {
            stop(s);
            ++n;
        }
    return n;
}

int RoutineScheduler::runningCount() const {
    return int(std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->done; }));
}

void RoutineScheduler::tick() {
    // Index loop: routines started while resuming others are appended and wait.
    size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        // Holding a shared pointer keeps the state alive even if the list reallocates during the
        // resume.
        auto s = routines_[i];
        // A wait begun in frame 7 is skipped while frame_ is 7 and examined from frame 8 on.
        if (s->done || s->running || s->suspendedFrame >= frame_) continue;
        if (s->owner && s->owner->scene().unloading()) continue;  // its scene was just replaced
        bool ready = false;
        switch (s->wait) {
            case detail::WaitKind::None:
            case detail::WaitKind::NextFrame: ready = true; break;
            // The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
            // just under 1.0 and still end a one second wait.
            case detail::WaitKind::Seconds: ready = Time::time + 1e-9 >= s->wakeAt; break;
            case detail::WaitKind::Realtime: ready = Time::unscaledTime + 1e-9 >= s->wakeAt; break;
            case detail::WaitKind::Until: ready = !s->until || s->until(); break;
        }
        if (ready && !s->done) resume(s);
    }
    // Ended states are removed only after the loop, so indexes stay stable during it.
    std::erase_if(routines_, [](auto& s) { return s->done; });
}

RoutineHandle startRoutine(GameObject& owner, Routine routine) {
    RoutineScheduler* s = RoutineScheduler::current();
    if (!s) {
        log::error("A routine was started with no routine scheduler running; it will not run");
        return {};
    }
    return s->start(&owner, std::move(routine));
}

RoutineHandle startRoutine(Component& owner, Routine routine) {
    return startRoutine(owner.gameObject(), std::move(routine));
}

}  // namespace engine
