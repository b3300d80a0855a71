// Internal state of one tween or sequence; shared by tween.cpp and tween_shortcuts.cpp.
#pragma once

#include "platform/tween.h"

#include <limits>

namespace engine::detail {

struct TweenCore : std::enable_shared_from_this<TweenCore> {
    // --- Timing
    double duration = 0;  ///< one loop
    double delay = 0;
    int loops = 1;        ///< -1: endless
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    Ease ease = Ease::OutQuad;
    std::function<float(float)> customEase;

    // --- Identity and lifetime
    const void* target = nullptr;
    const void* id = nullptr;
    GameObject* owner = nullptr;
    int goneId = 0;

    // --- Behaviour: `begin` reads the start values, `apply` sets the value for an
    // eased progress in loop number `loop` (0 based).
    std::function<void()> begin;
    std::function<void(float eased, int loop)> apply;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // --- State
    double delayLeft = 0;
    double position = 0;  ///< seconds into the loops
    bool started = false;
    bool paused = false;
    bool ended = false;
    bool completed = false;
    bool nested = false;  ///< played by a sequence, not by the manager
    bool dead = false;    ///< the owner went away: never touch the closures again

    // --- Sequence timeline (empty for plain tweens)
    struct Entry {
        double at = 0;
        std::shared_ptr<TweenCore> tween;  ///< null for a callback
        std::function<void()> callback;
    };
    bool isSequence = false;
    std::vector<Entry> entries;
    double sequencePosition = -1;  ///< last local time applied (-1: none yet)
    int sequenceLoop = -1;         ///< loop of the last application

    /// Seconds of all loops (infinity when endless).
    double totalDuration() const {
        if (loops < 0) return std::numeric_limits<double>::infinity();
        return duration * loops;
    }
    float easeValue(float t) const { return customEase ? customEase(t) : evaluate(ease, t); }

    /// Advances by `dt` seconds of the tween's own clock.
    void advance(double dt);
    /// Sets the values for `position` (seconds into the loops).
    void applyAt(double position);
    /// Starts if not yet started (reads start values, runs onStart).
    void ensureStarted();
    /// Ends the tween; with `jumpToEnd` first applies its final state and onComplete.
    void end(bool jumpToEnd);
    /// Ends without callbacks (children of an ending sequence).
    void endQuietly();
    /// The owner went away: end without touching any value or running onComplete.
    void ownerGone();

private:
    void applySequence(double local, bool forward, int loop);
    void rewindChildren();
};

}  // namespace engine::detail
