// Tween timing, sequences, handles and the manager. The shortcuts that build
// tweens of objects and values are in tween_shortcuts.cpp.
#include "platform/tween.h"

#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween_core.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace detail {
namespace {
constexpr double kEpsilon = 1e-9;
}

// Runs at most once, from whichever comes first: advance() when the delay is over, applySequence()
// when playback reaches a child, or end() when jumping to the end.
void TweenCore::ensureStarted() {
    if (started || dead) return;
    started = true;
    if (duration <= 0 && loops < 0) loops = 1;  // an endless loop of nothing would never end
    // The sort is stable, so entries at the same time keep the order they were added in.
    // applySequence() walks the list in this order forward and in reverse when playing back.
    if (isSequence)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
    if (begin) begin();
    if (onStart) onStart();
}

// Works in a fixed order: delay, start, position, apply, step callbacks, onUpdate, end. Each
// callback may kill the tween or destroy its owner, hence the repeated checks of ended and dead.
void TweenCore::advance(double dt) {
    if (ended || paused || dead) return;
    // The negated comparison also catches NaN. A bad step counts as zero, so position never moves
    // back or becomes infinite here.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    if (!started) {
        if (delayLeft > 0) {
            delayLeft -= dt;
            if (delayLeft > kEpsilon) return;
            // Time left over from the delay is played in the same frame: with 0.05 left and a step
            // of 0.08, delayLeft becomes -0.03 and the tween starts 0.03 in.
            dt = -std::min(0.0, delayLeft);
            delayLeft = 0;
        }
        ensureStarted();
        if (ended || dead) return;  // onStart may kill it
    }
    double total = totalDuration();
    double before = position;
    position += dt;
    bool finished = position >= total - kEpsilon;
    if (finished) position = total;
    applyAt(position);
    if (ended || dead) return;
    if (duration > 0 && onStepComplete) {
        // One call per loop boundary crossed; the last boundary is the end itself.
        auto crossed = int64_t(std::floor((position + kEpsilon) / duration)) -
                       int64_t(std::floor((before + kEpsilon) / duration));
        for (int64_t i = 0; i < crossed && !ended && !dead; ++i) onStepComplete();
    } else if (finished && onStepComplete) {
        // With zero duration there are no boundaries to divide by, so finishing counts as the
        // single step.
        onStepComplete();
    }
    if (ended || dead) return;
    if (onUpdate) onUpdate();
    if (finished && !ended && !dead) {
        // Set before end(), which calls onComplete only for a completed tween. The final value is
        // already applied, so no jump is asked for.
        completed = true;
        end(false);
    }
}

// Turns a position into a loop number and an eased fraction, leaving position itself alone. With a
// duration of 2, position 5 is loop 2 (counted from 0) at fraction 0.5.
void TweenCore::applyAt(double p) {
    if (dead) return;
    int loop = 0;
    double t = 1;  // fraction of the loop
    if (duration > 0) {
        double k = std::floor(p / duration);
        double local = p - k * duration;
        // With a duration of 2, position 4 gives k = 2 and local = 0, which becomes k = 1 and
        // local = 2. Without this a tween stopping on a boundary would show the start of the next
        // loop instead of the end of its last.
        if (k > 0 && local <= kEpsilon) {  // exactly at a boundary: the end of the loop before
            k -= 1;
            local = duration;
        }
        if (loops >= 0 && k >= loops) {
            k = loops - 1;
            local = duration;
        }
        // The cap keeps the conversion to int in range however long an endless tween has run.
        loop = int(std::max(0.0, std::min(k, 2.0e9)));
        t = std::clamp(local / duration, 0.0, 1.0);
    } else {
        // Zero duration lands straight on the last loop, so a Yoyo tween with 2 loops takes loop
        // 1, plays backward and rests at its start value.
        loop = std::max(0, loops - 1);
    }
    bool backward = loopType == LoopType::Yoyo && (loop % 2) == 1;
    // Flipped before easing, so the way back retraces the same curve.
    if (backward) t = 1 - t;
    float eased = easeValue(float(t));
    if (isSequence) {
        // The eased fraction becomes seconds again, so an ease set on a sequence bends the time
        // line of all its children.
        applySequence(double(eased) * duration, !backward, loop);
    } else if (apply) {
        apply(eased, loopType == LoopType::Incremental ? loop : 0);
    }
}

// Goes from last to first, so when several children drive the same value the earliest one's start
// state is written last and stays.
void TweenCore::rewindChildren() {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->tween && it->tween->started && !it->tween->ended) {
            it->tween->position = 0;
            it->tween->applyAt(0);
        }
}

// Places every child for the sequence time `local`. Children are positioned from here, not by
// their own advance(), which is why they follow the sequence's ease, loops and direction.
void TweenCore::applySequence(double local, bool forward, int loop) {
    double previous = sequencePosition;
    if (loop != sequenceLoop) {
        // A restarted loop begins from a clean slate; a yoyo turn just plays back.
        if (forward && sequenceLoop >= 0 && loopType != LoopType::Yoyo) rewindChildren();
        // Below any entry time, so callbacks at 0 pass the strict comparison below when a forward
        // loop begins.
        if (forward) previous = -1;
        sequenceLoop = loop;
    }
    sequencePosition = local;
    if (forward) {
        for (size_t i = 0; i < entries.size() && !ended && !dead; ++i) {
            Entry& e = entries[i];
            if (!e.tween) {
                // Runs when playback passes its time: a step from 0.95 to 1.02 runs a callback at
                // 1.0, and the next step, from 1.02, does not. Backward playback skips callbacks.
                if (e.callback && previous < e.at && e.at <= local + kEpsilon) e.callback();
                continue;
            }
            TweenCore& c = *e.tween;
            if (c.ended || e.at > local + kEpsilon) continue;
            // A child starts when playback first reaches it, not when the sequence is built or
            // started.
            c.ensureStarted();
            double span = c.totalDuration();
            c.position = std::clamp(local - e.at, 0.0, span);
            c.applyAt(c.position);
            // The child stays at its end while the sequence goes on, so `completed` keeps
            // onComplete from repeating each frame. It is not marked ended, because a later loop
            // may play it again.
            if (c.position >= span - kEpsilon && !c.completed) {
                c.completed = true;
                if (c.onComplete) c.onComplete();
            }
        }
    } else {
        for (auto it = entries.rbegin(); it != entries.rend() && !ended && !dead; ++it) {
            if (!it->tween) continue;
            TweenCore& c = *it->tween;
            if (c.ended || !c.started) continue;
            c.position = std::clamp(local - it->at, 0.0, c.totalDuration());
            c.applyAt(c.position);
            // Cleared so that the next forward loop can report completion again.
            c.completed = false;
        }
    }
}

// The flag `ended` is set before onComplete and onKill, so a kill() made from either returns at
// once. onKill runs after any ending here, completed or not.
void TweenCore::end(bool jumpToEnd) {
    if (ended || dead) return;
    if (jumpToEnd) {
        // A tween killed during its delay has not started yet, and it must before its end state
        // can be applied.
        ensureStarted();
        if (dead) return;
        double endAt = totalDuration();
        // With a duration of 2 and position 5, this gives (floor(2.5) + 1) * 2 = 6.
        if (!std::isfinite(endAt))  // endless: the end of the loop being played
            endAt = duration > 0 ? (std::floor(position / duration + kEpsilon) + 1) * duration : 0;
        position = endAt;
        applyAt(endAt);
        completed = true;
    }
    ended = true;
    if (owner) {
        owner->cancelOnGone(goneId);
        owner = nullptr;
    }
    for (auto& e : entries)
        if (e.tween) e.tween->endQuietly();
    if (completed && onComplete) onComplete();
    if (onKill) onKill();
}

// Ends a child along with its sequence: no callbacks run and the values stay as last applied.
void TweenCore::endQuietly() {
    if (ended) return;
    ended = true;
    if (owner && !dead) owner->cancelOnGone(goneId);
    owner = nullptr;
    for (auto& e : entries)
        if (e.tween) e.tween->endQuietly();
}

// Called from the owner's onGone. Setting `dead` stops applyAt() from touching the object, and
// neither onComplete nor onKill runs.
void TweenCore::ownerGone() {
    owner = nullptr;
    dead = true;
    ended = true;
    for (auto& e : entries)
        if (e.tween) e.tween->ownerGone();
}

}  // namespace detail

// ---------------------------------------------------------------- Tween handle

Tween& Tween::setEase(Ease ease) {
    if (core_) {
        core_->ease = ease;
        // Drops an earlier custom curve, so the last setter called decides.
        core_->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::setEase(std::string_view name) {
    if (!core_) return *this;
    if (auto e = easeFromName(name))
        setEase(*e);
    else
        log::warningf("Unknown ease '{}'; keeping {}", name, easeName(core_->ease));
    return *this;
}

Tween& Tween::setEase(std::function<float(float)> curve) {
    if (core_) core_->customEase = std::move(curve);
    return *this;
}

Tween& Tween::setDelay(double seconds) {
    // Both fields are set because advance() counts down delayLeft while a sequence reads `delay`
    // as the gap before its child.
    if (core_ && !core_->started) core_->delay = core_->delayLeft = std::isfinite(seconds) ? std::max(0.0, seconds) : 0;
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    if (core_) {
        // Any negative count means endless and is stored as -1; 0 becomes 1.
        core_->loops = loops < 0 ? -1 : std::max(1, loops);
        core_->loopType = type;
    }
    return *this;
}

Tween& Tween::setUnscaled(bool unscaled) {
    if (core_) core_->unscaled = unscaled;
    return *this;
}

Tween& Tween::setId(const void* id) {
    if (core_) core_->id = id;
    return *this;
}

Tween& Tween::setOwner(GameObject& owner) {
    if (!core_ || core_->ended) return *this;
    // One registration at a time: the former owner must no longer end this tween.
    if (core_->owner) core_->owner->cancelOnGone(core_->goneId);
    core_->owner = &owner;
    // Weak, so the callback held by the owner does not keep the tween alive.
    std::weak_ptr<detail::TweenCore> weak = core_;
    core_->goneId = owner.onGone([weak] {
        if (auto c = weak.lock()) c->ownerGone();
    });
    return *this;
}

Tween& Tween::onStart(std::function<void()> fn) { if (core_) core_->onStart = std::move(fn); return *this; }
Tween& Tween::onUpdate(std::function<void()> fn) { if (core_) core_->onUpdate = std::move(fn); return *this; }
Tween& Tween::onStepComplete(std::function<void()> fn) { if (core_) core_->onStepComplete = std::move(fn); return *this; }
Tween& Tween::onComplete(std::function<void()> fn) { if (core_) core_->onComplete = std::move(fn); return *this; }
Tween& Tween::onKill(std::function<void()> fn) { if (core_) core_->onKill = std::move(fn); return *this; }

void Tween::kill(bool complete) {
    if (core_) core_->end(complete);
}

void Tween::pause() { if (core_) core_->paused = true; }
void Tween::play() { if (core_) core_->paused = false; }
bool Tween::isActive() const { return core_ && !core_->ended; }
bool Tween::isPlaying() const { return isActive() && !core_->paused; }
bool Tween::isComplete() const { return core_ && core_->completed; }
double Tween::duration() const { return core_ ? core_->duration : 0; }
double Tween::elapsed() const { return core_ ? core_->position : 0; }

// ---------------------------------------------------------------- Sequence

namespace {

// Takes a tween into a sequence: its delay becomes a gap before it.
bool adoptChild(detail::TweenCore& seq, Tween& t, double& span, double& delay) {
    auto& c = t.core();
    if (!c || c->ended || c.get() == &seq) return false;
    // The span is added into the sequence's duration, so it has to be finite.
    if (c->loops < 0) {
        log::warning("An endless tween inside a sequence plays one loop");
        c->loops = 1;
    }
    // From now on the manager neither advances nor counts this tween and drops it from its list;
    // the sequence's entry keeps it alive.
    c->nested = true;
    delay = c->delay;
    c->delay = c->delayLeft = 0;
    span = c->totalDuration();
    return true;
}

}  // namespace

// In a sequence 1.0 long, a tween with delay 0.5 and span 2 starts at 1.5 and makes the duration
// 3.5. The span covers all the tween's loops.
Sequence& Sequence::append(Tween t) {
    double span = 0, delay = 0;
    if (core_ && !core_->started && adoptChild(*core_, t, span, delay)) {
        lastStart_ = core_->duration + delay;
        core_->entries.push_back({lastStart_, t.core(), nullptr});
        core_->duration = lastStart_ + span;
    }
    return *this;
}

// Starts alongside the tween placed last: if that began at 1.5, a delay of 0.25 gives 1.75. The
// sequence grows only if this one ends later.
Sequence& Sequence::join(Tween t) {
    double span = 0, delay = 0;
    if (core_ && !core_->started && adoptChild(*core_, t, span, delay)) {
        double at = lastStart_ + delay;
        core_->entries.push_back({at, t.core(), nullptr});
        core_->duration = std::max(core_->duration, at + span);
    }
    return *this;
}

Sequence& Sequence::insert(double seconds, Tween t) {
    double span = 0, delay = 0;
    if (core_ && !core_->started && adoptChild(*core_, t, span, delay)) {
        double at = std::max(0.0, seconds) + delay;
        // A join() after this lines up with the inserted tween.
        lastStart_ = at;
        core_->entries.push_back({at, t.core(), nullptr});
        core_->duration = std::max(core_->duration, at + span);
    }
    return *this;
}

Sequence& Sequence::appendInterval(double seconds) {
    // Only the end moves: the next append() starts later, while join() still lines up with the
    // last tween.
    if (core_ && !core_->started && seconds > 0 && std::isfinite(seconds)) core_->duration += seconds;
    return *this;
}

Sequence& Sequence::prependInterval(double seconds) {
    if (!core_ || core_->started || !(seconds > 0) || !std::isfinite(seconds)) return *this;
    for (auto& e : core_->entries) e.at += seconds;
    core_->duration += seconds;
    // Shifted with the entries, so a later join() still meets the same tween.
    lastStart_ += seconds;
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    if (core_ && !core_->started) core_->entries.push_back({core_->duration, nullptr, std::move(fn)});
    return *this;
}

Sequence& Sequence::insertCallback(double seconds, std::function<void()> fn) {
    if (core_ && !core_->started) {
        double at = std::max(0.0, seconds);
        core_->entries.push_back({at, nullptr, std::move(fn)});
        // Extended if needed, so that playback reaches the callback.
        core_->duration = std::max(core_->duration, at);
    }
    return *this;
}

// ---------------------------------------------------------------- Manager

namespace {
TweenManager* g_manager = nullptr;

// A null target matches nothing; otherwise it would hit every tween with an unset target, id or
// owner.
bool matches(const detail::TweenCore& c, const void* target) {
    return target && (c.target == target || c.id == target || c.owner == target);
}
}  // namespace

TweenManager::TweenManager() {
    previous_ = g_manager;
    g_manager = this;
}

TweenManager::~TweenManager() {
    // Owners that outlive the manager must not call back into freed tweens; the
    // callbacks hold weak references, so ending them here is only tidiness.
    for (auto* list : {&active_, &added_})
        for (auto& c : *list)
            if (c->owner && !c->dead) {
                c->owner->cancelOnGone(c->goneId);
                c->owner = nullptr;
            }
    if (g_manager == this) g_manager = previous_;
}

TweenManager* TweenManager::current() { return g_manager; }

Tween TweenManager::add(std::shared_ptr<detail::TweenCore> core) {
    // Kept apart from active_, so a tween created by a callback does not alter the list update()
    // is walking.
    added_.push_back(core);
    return Tween(std::move(core));
}

void TweenManager::update(double scaledDelta, double unscaledDelta) {
    // Tweens made before this update start now; those made during it wait.
    for (auto& c : added_) active_.push_back(std::move(c));
    added_.clear();
    for (size_t i = 0; i < active_.size(); ++i) {
        auto core = active_[i];  // keep alive: a callback may kill everything
        if (core->nested) continue;
        if (core->owner && core->owner->scene().unloading()) continue;  // its scene was just replaced
        core->advance(core->unscaled ? unscaledDelta : scaledDelta);
    }
    std::erase_if(active_, [](const std::shared_ptr<detail::TweenCore>& c) {
        if (c->dead) {
            // The closures may refer to the dead owner; drop them now nothing runs them.
            c->begin = nullptr;
            c->apply = nullptr;
        }
        return c->ended || c->nested;
    });
}

// Counts tweens, with a sequence as one. Nested ones are skipped because they end with their
// sequence.
int TweenManager::kill(const void* target, bool complete) {
    int n = 0;
    for (auto* list : {&active_, &added_}) {
        // Walks a copy because callbacks may add tweens. One created while active_ is handled
        // lands in added_, which is copied next, so it is ended too if it matches.
        auto copy = *list;
        for (auto& c : copy)
            if (!c->ended && !c->nested && matches(*c, target)) {
                c->end(complete);
                ++n;
            }
    }
    return n;
}

int TweenManager::killAll(bool complete) {
    int n = 0;
    for (auto* list : {&active_, &added_}) {
        auto copy = *list;
        for (auto& c : copy)
            if (!c->ended && !c->nested) {
                c->end(complete);
                ++n;
            }
    }
    return n;
}

// Looks in both lists, so a tween counts from the moment it is added, even before its first update
// or while paused.
bool TweenManager::isTweening(const void* target) const {
    for (auto* list : {&active_, &added_})
        for (auto& c : *list)
            if (!c->ended && !c->nested && matches(*c, target)) return true;
    return false;
}

int TweenManager::activeCount() const {
    int n = 0;
    for (auto* list : {&active_, &added_})
        for (auto& c : *list)
            if (!c->ended && !c->nested) ++n;
    return n;
}

}  // namespace engine
