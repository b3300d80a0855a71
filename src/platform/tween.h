// Tweens: fire-and-forget animations of a value towards a target over a duration
// with an ease curve, plus delayed calls, shakes and sequences.
//
//   tween::move(planet, {3, 0}, 0.5, "OutQuad").setLoops(-1, LoopType::Yoyo);
//   tween::fade(sprite, 0, 0.3).setUnscaled().onComplete([&] { ... });
//   auto seq = tween::sequence(panel);
//   seq.append(tween::moveY(panel, 20, 0.25, "OutBack")).appendInterval(1).appendCallback(hide);
//
// A tween starts on the first update after it is made (its delay first); the values
// it starts from are read at that moment, so chained settings made right after
// creation take effect. Scaled tweens follow Time::deltaTime and stop while the
// time scale is 0; unscaled ones follow real frame time. A tween tied to an object
// (every object shortcut is; the generic ones take an optional owner) is killed
// silently when that object goes away, so it never touches a dead object.
//
// The manager belongs to the Engine and is updated once per frame after update();
// see engine.h. Main thread only.
#pragma once

#include "platform/ease.h"
#include "platform/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

/// How a looping tween starts each new loop.
enum class LoopType {
    Restart,      ///< from the start value again
    Yoyo,         ///< backwards every other loop
    Incremental,  ///< each loop continues from where the last ended (value tweens)
};

/// A component with a colour that tweens can fade and tint. Sprites, texts and
/// images of the rendering layer implement it.
class Colored {
public:
    virtual ~Colored() = default;
    virtual Color color() const = 0;
    virtual void setColor(Color c) = 0;
};

namespace detail {
struct TweenCore;
}

/// A handle to a tween or sequence. Cheap to copy; stays valid (and inert) after
/// the tween has ended, so it may be kept to kill or query it later.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // --- Settings (make them right after creation, before the tween starts)
    Tween& setEase(Ease ease);
    /// By name (see ease.h); an unknown name logs a warning and keeps the ease.
    Tween& setEase(std::string_view name);
    /// A custom curve from linear progress 0..1 to eased progress.
    Tween& setEase(std::function<float(float)> curve);
    /// Seconds to wait before starting (on the tween's own clock).
    Tween& setDelay(double seconds);
    /// Number of loops, -1 for endless.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    /// Runs on real frame time, unaffected by the time scale.
    Tween& setUnscaled(bool unscaled = true);
    /// Extra identity for killing by target (tween::kill(id)).
    Tween& setId(const void* id);
    /// Ties the tween to an object: it is killed silently when the object goes away.
    Tween& setOwner(GameObject& owner);

    // --- Callbacks
    Tween& onStart(std::function<void()> fn);
    Tween& onUpdate(std::function<void()> fn);
    /// After each loop (also the last).
    Tween& onStepComplete(std::function<void()> fn);
    Tween& onComplete(std::function<void()> fn);
    /// When the tween ends by completing or by kill (not when its owner goes away:
    /// then nothing of the tween runs any more).
    Tween& onKill(std::function<void()> fn);

    // --- Control
    /// Ends the tween; with `complete` it first jumps to its end (onComplete runs).
    void kill(bool complete = false);
    /// Jumps to the end of the last loop (of the current loop when endless) and ends.
    void complete() { kill(true); }
    void pause();
    void play();

    /// Not yet ended (it may be waiting for its delay or paused).
    bool isActive() const;
    bool isPlaying() const;
    bool isComplete() const;
    /// Seconds of one loop.
    double duration() const;
    /// Seconds played so far, delay excluded, loops included.
    double elapsed() const;
    bool valid() const { return core_ != nullptr; }

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    std::shared_ptr<detail::TweenCore> core_;
};

/// A timeline of tweens, intervals and callbacks played as one tween. The tweens
/// added are played by the sequence only (they stop running on their own).
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    /// Adds at the end (after the tween's own delay).
    Sequence& append(Tween t);
    /// Starts together with the last added tween.
    Sequence& join(Tween t);
    /// Starts at `seconds` from the sequence start.
    Sequence& insert(double seconds, Tween t);
    Sequence& appendInterval(double seconds);
    /// Shifts everything added so far by `seconds`.
    Sequence& prependInterval(double seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& insertCallback(double seconds, std::function<void()> fn);

private:
    double lastStart_ = 0;
};

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// The manager of this process (the most recently constructed live one), or null.
    static TweenManager* current();

    /// Advances every running tween; tweens made during the update start next time.
    void update(double scaledDelta, double unscaledDelta);

    /// Kills the tweens whose target, id or owner is `target`. Returns how many.
    int kill(const void* target, bool complete = false);
    int killAll(bool complete = false);
    /// Some active tween has this target, id or owner.
    bool isTweening(const void* target) const;
    /// Tweens not yet ended (sequences count once).
    int activeCount() const;

    /// Seeds the generator of shake offsets (runs are deterministic by default).
    void setSeed(uint32_t seed) { random_.seed(seed); }
    std::mt19937& random() { return random_; }

    /// Starts managing a tween built by the shortcuts below.
    Tween add(std::shared_ptr<detail::TweenCore> core);

private:
    std::vector<std::shared_ptr<detail::TweenCore>> active_;
    std::vector<std::shared_ptr<detail::TweenCore>> added_;
    std::mt19937 random_{20240611u};
    TweenManager* previous_ = nullptr;
};

/// Shortcuts. Each makes a tween on TweenManager::current(); without a manager
/// they log an error and return an inert handle. The default ease is OutQuad.
namespace tween {

inline constexpr std::string_view kDefaultEase = "OutQuad";

Tween move(GameObject& object, Vec2 worldTarget, double seconds, std::string_view ease = kDefaultEase);
Tween moveX(GameObject& object, float worldX, double seconds, std::string_view ease = kDefaultEase);
Tween moveY(GameObject& object, float worldY, double seconds, std::string_view ease = kDefaultEase);
Tween moveLocal(GameObject& object, Vec2 localTarget, double seconds, std::string_view ease = kDefaultEase);
Tween scale(GameObject& object, Vec2 localScale, double seconds, std::string_view ease = kDefaultEase);
Tween scale(GameObject& object, float uniformScale, double seconds, std::string_view ease = kDefaultEase);
/// World rotation in degrees (counter-clockwise), taking the plain difference (no wrap).
Tween rotate(GameObject& object, float worldDegrees, double seconds, std::string_view ease = kDefaultEase);
Tween rotateLocal(GameObject& object, float localDegrees, double seconds, std::string_view ease = kDefaultEase);
/// Alpha of a coloured component; owned by its object when it is a component.
Tween fade(Colored& target, float alpha, double seconds, std::string_view ease = kDefaultEase);
Tween color(Colored& target, Color to, double seconds, std::string_view ease = kDefaultEase);

/// Any value through a getter and a setter.
Tween to(std::function<float()> get, std::function<void(float)> set, float target, double seconds,
         std::string_view ease = kDefaultEase, GameObject* owner = nullptr);
Tween to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 target, double seconds,
         std::string_view ease = kDefaultEase, GameObject* owner = nullptr);
Tween to(std::function<Color()> get, std::function<void(Color)> set, Color target, double seconds,
         std::string_view ease = kDefaultEase, GameObject* owner = nullptr);
/// A float that lives as long as the tween (its target is its address).
Tween value(float& ref, float target, double seconds, std::string_view ease = kDefaultEase,
            GameObject* owner = nullptr);
/// Calls `set` with values from `from` to `target`.
Tween fromTo(float from, float target, double seconds, std::function<void(float)> set,
             std::string_view ease = kDefaultEase, GameObject* owner = nullptr);

/// Calls `fn` after `seconds`.
Tween delayedCall(double seconds, std::function<void()> fn, GameObject* owner = nullptr);

/// Shakes around the start value and returns to it: `vibrato` moves per second,
/// each turning by up to `randomness` degrees from the reverse of the last, with
/// the strength fading towards the end when `fadeOut`.
Tween shakePosition(GameObject& object, double seconds, Vec2 strength, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween shakeRotation(GameObject& object, double seconds, float strengthDegrees, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween shake(std::function<Vec2()> get, std::function<void(Vec2)> set, double seconds, Vec2 strength,
            int vibrato = 10, float randomness = 90, bool fadeOut = true, GameObject* owner = nullptr);

/// An empty sequence, optionally tied to an object.
Sequence sequence(GameObject* owner = nullptr);

/// Kills the tweens of a target, id or owner (TweenManager::kill).
int kill(const void* target, bool complete = false);
bool isTweening(const void* target);

}  // namespace tween
}  // namespace engine
