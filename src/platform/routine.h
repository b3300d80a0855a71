// Routines: C++20 coroutines resumed by the frame loop and owned by an object.
//
//   Routine blink(GameObject& o) {
//       for (int i = 0; i < 3; ++i) {
//           o.setActive(!o.activeSelf());
//           co_await seconds(0.25);
//       }
//       co_await until([&] { return ready; });
//       co_await loadSong();  // another Routine, run to its end as part of this one
//   }
//   startRoutine(object, blink(object));
//
// A started routine runs at once up to its first wait. Waits end at the earliest on
// the next frame: nextFrame() one frame, seconds(t) after t seconds of scaled time
// (never while the time scale is 0), secondsRealtime(t) after t real seconds,
// until(pred) on the first frame pred() is true (no wait when it is already true).
// Routines resume after the frame's update(), in the order they were started.
//
// A routine dies with its owner: when the object is destroyed or its scene unloads,
// the coroutine frame is destroyed (its locals' destructors run) before any of the
// owner's components get onDestroy. An exception escaping a routine is logged as
// an error and ends that routine only. Main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class Component;
class GameObject;
class RoutineScheduler;

namespace detail {
struct RoutineState;
}

/// The return type of a routine. Await another Routine to run it as a step.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState* state = nullptr;  ///< the started run this frame belongs to
        std::coroutine_handle<> continuation;   ///< the routine awaiting this one
        bool failed = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine inside another runs it now, up to its first wait.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    bool valid() const { return bool(h_); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {

enum class WaitKind { None, NextFrame, Seconds, Realtime, Until };

struct RoutineState {
    RoutineScheduler* scheduler = nullptr;
    Routine root;
    std::coroutine_handle<> leaf;  ///< the innermost routine, suspended
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;
    std::function<bool()> until;
    uint64_t suspendedFrame = 0;
    GameObject* owner = nullptr;
    int goneId = 0;
    bool running = false;
    bool stopRequested = false;
    bool done = false;
};

/// Records what the suspended routine waits for.
void suspendOn(Routine::Handle h, WaitKind kind, double value, std::function<bool()> until);

}  // namespace detail

/// Waits one frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, detail::WaitKind::NextFrame, 0, nullptr); }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled time (at least one frame).
struct WaitSeconds {
    double seconds = 0;
    bool realtime = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::suspendOn(h, realtime ? detail::WaitKind::Realtime : detail::WaitKind::Seconds, seconds, nullptr);
    }
    void await_resume() const noexcept {}
};

/// Waits until a predicate holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate || predicate(); }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, detail::WaitKind::Until, 0, predicate); }
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() { return {}; }
inline WaitSeconds seconds(double s) { return {s, false}; }
inline WaitSeconds secondsRealtime(double s) { return {s, true}; }
inline WaitUntil until(std::function<bool()> predicate) { return {std::move(predicate)}; }

/// Refers to a started routine; stays valid (and reports done) after it ends.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    /// Finished, stopped, failed, or never started.
    bool done() const;
    /// Stops the routine (destroys its frame) unless it has ended already.
    void stop();

private:
    std::weak_ptr<detail::RoutineState> state_;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// The scheduler of this process (the most recently constructed live one), or null.
    static RoutineScheduler* current();

    /// Starts `routine` owned by `owner` (null: owned by nobody, runs to its end) and
    /// runs it up to its first wait.
    RoutineHandle start(GameObject* owner, Routine routine);
    /// Stops every routine owned by `owner`.
    int stopAll(GameObject& owner);
    /// Routines started and not yet ended.
    int runningCount() const;

    /// Marks the start of a frame (waits started before it may end in it).
    void beginFrame() { ++frame_; }
    /// Resumes the routines whose wait is over.
    void tick();

    uint64_t frame() const { return frame_; }

private:
    friend class RoutineHandle;
    void stop(const std::shared_ptr<detail::RoutineState>& s);
    void resume(const std::shared_ptr<detail::RoutineState>& s);
    void finish(detail::RoutineState& s);

    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    uint64_t frame_ = 0;
    RoutineScheduler* previous_ = nullptr;
};

/// Starts a routine on RoutineScheduler::current(), owned by `owner`.
RoutineHandle startRoutine(GameObject& owner, Routine routine);
/// The same, owned by the component's object.
RoutineHandle startRoutine(Component& owner, Routine routine);

/// A pull generator: each next() runs the body to its next co_yield. Routines use
/// it for work that reports a value per step (loading progress and results).
template <class T> class Generator {
public:
    struct promise_type {
        std::optional<T> current;
        Generator get_return_object() { return Generator(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(T v) {
            current = std::move(v);
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };

    Generator(Generator&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Generator& operator=(Generator&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;
    ~Generator() {
        if (h_) h_.destroy();
    }

    /// Runs to the next value; false when the body has ended.
    bool next() {
        if (!h_ || h_.done()) return false;
        h_.promise().current.reset();
        h_.resume();
        return !h_.done() && h_.promise().current.has_value();
    }
    /// The last value yielded (valid after next() returned true).
    const T& value() const { return *h_.promise().current; }

private:
    explicit Generator(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

namespace detail {
void logGeneratorFailure();
}

template <class T> void Generator<T>::promise_type::unhandled_exception() { detail::logGeneratorFailure(); }

}  // namespace engine
