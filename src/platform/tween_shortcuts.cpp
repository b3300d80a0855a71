// The tween shortcuts: object transforms, colours, plain values, delayed calls,
// shakes and sequences, all made on TweenManager::current().
#include "platform/log.h"
#include "platform/object.h"
#include "platform/tween.h"
#include "platform/tween_core.h"

#include <cmath>

namespace engine::tween {
namespace {

using detail::TweenCore;

// t is not clamped: overshooting eases and incremental loops pass values above 1 and rely on
// extrapolation.
float lerpValue(float a, float b, float t) { return a + (b - a) * t; }
Vec2 lerpValue(Vec2 a, Vec2 b, float t) { return Vec2::lerp(a, b, t); }
Color lerpValue(Color a, Color b, float t) { return Color::lerp(a, b, t); }

// Negative, infinite and NaN times all become 0, so later arithmetic on the duration, such as the
// move count in shake, works with a finite number.
double sanitiseSeconds(double seconds) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    log::warningf("A tween of {} seconds plays instantly", seconds);
    return 0;
}

// `target` is stored as a bare address for matching in kill and isTweening. An unknown ease falls
// back to Linear here, not to the default ease of the shortcuts.
std::shared_ptr<TweenCore> newCore(double seconds, std::string_view ease, const void* target) {
    auto c = std::make_shared<TweenCore>();
    c->duration = sanitiseSeconds(seconds);
    c->target = target;
    if (auto e = easeFromName(ease)) {
        c->ease = *e;
    } else {
        log::warningf("Unknown ease '{}'; using Linear", ease);
        c->ease = Ease::Linear;
    }
    return c;
}

// The last step of each shortcut that builds a core. With a null owner nothing ties the tween to
// an object's lifetime, so whatever its closures refer to must outlive it.
Tween submit(std::shared_ptr<TweenCore> core, GameObject* owner) {
    TweenManager* m = TweenManager::current();
    if (!m) {
        log::error("A tween was made with no tween manager running; it will not play");
        return Tween(std::move(core));  // a valid handle that never advances
    }
    Tween t = m->add(std::move(core));
    if (owner) t.setOwner(*owner);
    return t;
}

// A value tween from whatever `get` returns when it starts to `target`.
template <class T>
Tween valueTween(std::function<T()> get, std::function<void(T)> set, T target, double seconds,
                 std::string_view ease, const void* id, GameObject* owner) {
    auto core = newCore(seconds, ease, id);
    // Shared by the two closures: begin writes the start value when the tween starts, and apply
    // reads it on each step.
    auto from = std::make_shared<T>();
    core->begin = [get, from] { *from = get(); };
    // From 2 to 5 at eased 0.5, loop 0 sets 3.5 and loop 1 sets 6.5, one whole difference further
    // on.
    core->apply = [set = std::move(set), from, target](float e, int loop) {
        // Incremental loops continue from where the previous loop ended.
        set(lerpValue(*from, target, e + float(loop)));
    };
    return submit(std::move(core), owner);
}

// Colored does not derive from Component, so this casts across the object's real type. It gives
// null for a colour that is no component; fade and color then make a tween without an owner, and
// the caller must keep the colour alive.
Component* asComponent(Colored& c) { return dynamic_cast<Component*>(&c); }
// The address of the whole object, so kill(&sprite) finds a tween made through Colored&.
const void* identity(Colored& c) { return dynamic_cast<const void*>(&c); }

}  // namespace

// The closures hold the object by reference. Passing it as owner too is what stops them from
// running after it is gone.
Tween move(GameObject& o, Vec2 target, double seconds, std::string_view ease) {
    return valueTween<Vec2>([&o] { return o.position(); }, [&o](Vec2 v) { o.setPosition(v); }, target, seconds,
                            ease, &o, &o);
}

// The other coordinate is read again on each step rather than stored at the start, so moveX and
// moveY can run on one object together without undoing each other.
Tween moveX(GameObject& o, float x, double seconds, std::string_view ease) {
    return valueTween<float>([&o] { return o.position().x; },
                             [&o](float v) { o.setPosition({v, o.position().y}); }, x, seconds, ease, &o, &o);
}

Tween moveY(GameObject& o, float y, double seconds, std::string_view ease) {
    return valueTween<float>([&o] { return o.position().y; },
                             [&o](float v) { o.setPosition({o.position().x, v}); }, y, seconds, ease, &o, &o);
}

Tween moveLocal(GameObject& o, Vec2 target, double seconds, std::string_view ease) {
    return valueTween<Vec2>([&o] { return o.localPosition; }, [&o](Vec2 v) { o.localPosition = v; }, target,
                            seconds, ease, &o, &o);
}

Tween scale(GameObject& o, Vec2 target, double seconds, std::string_view ease) {
    return valueTween<Vec2>([&o] { return o.localScale; }, [&o](Vec2 v) { o.localScale = v; }, target, seconds,
                            ease, &o, &o);
}

// Both axes share the target but start from their own scale: (1, 3) going to 2 is (1.5, 2.5) at
// eased 0.5.
Tween scale(GameObject& o, float uniform, double seconds, std::string_view ease) {
    return scale(o, Vec2{uniform, uniform}, seconds, ease);
}

// A start angle read as 350 with a target of 10 turns back through 340 degrees, not forward
// through 20.
Tween rotate(GameObject& o, float degrees, double seconds, std::string_view ease) {
    return valueTween<float>([&o] { return o.rotation(); }, [&o](float v) { o.setRotation(v); }, degrees, seconds,
                             ease, &o, &o);
}

Tween rotateLocal(GameObject& o, float degrees, double seconds, std::string_view ease) {
    return valueTween<float>([&o] { return o.localRotation; }, [&o](float v) { o.localRotation = v; }, degrees,
                             seconds, ease, &o, &o);
}

Tween fade(Colored& c, float alpha, double seconds, std::string_view ease) {
    Component* comp = asComponent(c);
    // Only alpha is replaced, in the colour read at that step, so a tint changed elsewhere
    // meanwhile survives.
    return valueTween<float>([&c] { return c.color().a; }, [&c](float a) { c.setColor(c.color().withAlpha(a)); },
                             alpha, seconds, ease, identity(c), comp ? &comp->gameObject() : nullptr);
}

// This writes the whole colour, alpha included, so running it together with fade on one target
// makes both write alpha, and the later write wins.
Tween color(Colored& c, Color target, double seconds, std::string_view ease) {
    Component* comp = asComponent(c);
    return valueTween<Color>([&c] { return c.color(); }, [&c](Color v) { c.setColor(v); }, target, seconds, ease,
                             identity(c), comp ? &comp->gameObject() : nullptr);
}

// The getter and setter give no address to match, so the target stays null in these overloads;
// kill finds such a tween by its owner or by an id set on the handle.
Tween to(std::function<float()> get, std::function<void(float)> set, float target, double seconds,
         std::string_view ease, GameObject* owner) {
    return valueTween<float>(std::move(get), std::move(set), target, seconds, ease, nullptr, owner);
}

Tween to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 target, double seconds,
         std::string_view ease, GameObject* owner) {
    return valueTween<Vec2>(std::move(get), std::move(set), target, seconds, ease, nullptr, owner);
}

Tween to(std::function<Color()> get, std::function<void(Color)> set, Color target, double seconds,
         std::string_view ease, GameObject* owner) {
    return valueTween<Color>(std::move(get), std::move(set), target, seconds, ease, nullptr, owner);
}

// Holds a reference to the float: it must outlive the tween, or belong to the owner passed in.
Tween value(float& ref, float target, double seconds, std::string_view ease, GameObject* owner) {
    return valueTween<float>([&ref] { return ref; }, [&ref](float v) { ref = v; }, target, seconds, ease, &ref,
                             owner);
}

// The getter returns the constant `from`, so nothing is read from the outside when the tween
// starts.
Tween fromTo(float from, float target, double seconds, std::function<void(float)> set, std::string_view ease,
             GameObject* owner) {
    return valueTween<float>([from] { return from; }, std::move(set), target, seconds, ease, nullptr, owner);
}

// A tween of zero length whose wait is all delay, with `fn` as its completion callback. Killing it
// with `complete` therefore runs `fn` early, while a plain kill drops it.
Tween delayedCall(double seconds, std::function<void()> fn, GameObject* owner) {
    auto core = newCore(0, "Linear", nullptr);
    // Both fields are set because the core is filled in directly, not through setDelay: delayLeft
    // is the running state, delay the setting.
    core->delay = core->delayLeft = sanitiseSeconds(seconds);
    core->onComplete = std::move(fn);
    return submit(std::move(core), owner);
}

Tween shake(std::function<Vec2()> get, std::function<void(Vec2)> set, double seconds, Vec2 strength, int vibrato,
            float randomness, bool fadeOut, GameObject* owner) {
    TweenManager* m = TweenManager::current();
    auto core = newCore(seconds, "Linear", nullptr);
    struct State {
        Vec2 start;
        std::vector<Vec2> points;  // offsets visited in turn; the last is zero
    };
    auto st = std::make_shared<State>();
    // Half a second at vibrato 10 gives 5 moves; at least one is made however short the shake is.
    int moves = std::max(1, int(std::lround(double(std::max(vibrato, 1)) * core->duration)));
    float spread = std::clamp(randomness, 0.f, 180.f);
    // Draws the whole route at the start, so each step in apply only interpolates between fixed
    // offsets.
    core->begin = [get, st, m, moves, spread, strength, fadeOut] {
        st->start = get();
        st->points.clear();
        std::uniform_real_distribution<float> any(0, 360), turn(-spread, spread);
        std::mt19937 fallback(1);
        std::mt19937& rng = m ? m->random() : fallback;
        float angle = any(rng);
        for (int i = 0; i < moves; ++i) {
            // With 4 moves the strength factors are 1, 0.75, 0.5 and 0.25.
            float k = fadeOut ? float(moves - i) / float(moves) : 1.f;
            float r = angle * kDeg2Rad;
            st->points.push_back({std::cos(r) * strength.x * k, std::sin(r) * strength.y * k});
            // A spread of 90 puts the next direction 90 to 270 degrees from this one; a spread of
            // 0 reverses it exactly.
            angle = angle + 180 + turn(rng);  // roughly back the other way each move
        }
        // The closing zero offset brings the value back to its start, making one segment more than
        // there are moves.
        st->points.push_back({});
    };
    core->apply = [st, set = std::move(set)](float e, int) {
        size_t segments = st->points.size();
        float along = e * float(segments);
        // Five moves give 6 segments: eased 0.25 is 1.5 along, halfway from the first offset to
        // the second. At eased 1 the index would be one past the end, so it is held at the last
        // segment.
        size_t i = std::min(segments - 1, size_t(along));
        Vec2 a = i == 0 ? Vec2{} : st->points[i - 1];
        Vec2 b = st->points[i];
        set(st->start + Vec2::lerp(a, b, along - float(i)));
    };
    return submit(std::move(core), owner);
}

Tween shakePosition(GameObject& o, double seconds, Vec2 strength, int vibrato, float randomness, bool fadeOut) {
    Tween t = shake([&o] { return o.localPosition; }, [&o](Vec2 v) { o.localPosition = v; }, seconds, strength,
                    vibrato, randomness, fadeOut, &o);
    // shake leaves the target null, so it is filled in afterwards, through the core that the
    // handle shares with the manager.
    if (t.core()) t.core()->target = &o;
    return t;
}

// Carries the angle in x through the Vec2 shake. With y strength 0 only the cosine of each drawn
// direction counts, so swings vary in size even without fading.
Tween shakeRotation(GameObject& o, double seconds, float strength, int vibrato, float randomness, bool fadeOut) {
    Tween t = shake([&o] { return Vec2{o.localRotation, 0}; }, [&o](Vec2 v) { o.localRotation = v.x; }, seconds,
                    {strength, 0}, vibrato, randomness, fadeOut, &o);
    if (t.core()) t.core()->target = &o;
    return t;
}

Sequence sequence(GameObject* owner) {
    auto core = newCore(0, "Linear", owner);
    // Set before submitting, so the manager receives the core already marked as a sequence. The
    // owner also serves as its target.
    core->isSequence = true;
    Tween t = submit(core, owner);
    return Sequence(t.core());
}

// Without a manager nothing can be running, so the count is 0.
int kill(const void* target, bool complete) {
    TweenManager* m = TweenManager::current();
    return m ? m->kill(target, complete) : 0;
}

bool isTweening(const void* target) {
    TweenManager* m = TweenManager::current();
    return m && m->isTweening(target);
}

}  // namespace engine::tween
