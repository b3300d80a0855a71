/*
 * Measures a path once, when it is built, and then turns progress into distance along it. The
 * constructor stores the running length at each sample; pointAt searches that table for the wanted
 * distance and converts it back to a leg parameter for evaluate. The tween feeds eased progress
 * into pointAt, and the component builds that tween on demand.
 */
#include "platform/tween_path.h"

#include "platform/log.h"
#include "platform/tween_core.h"

#include <algorithm>
#include <cmath>

namespace engine {

PathCurve::PathCurve(std::vector<Vec2> points, PathShape shape, bool closed) : shape_(shape), closed_(closed) {
    for (Vec2 p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) points_.push_back(p);
        else log::warning("A path point that is not a number is left out");
    }
    if (points_.size() < 2) closed_ = false;
    // Four points make 3 legs when open and 4 when closed, the extra one leading back to the first
    // point.
    legs_ = points_.empty() ? 0 : int(points_.size()) - (closed_ ? 0 : 1);
    if (legs_ <= 0) return;
    // One step measures a straight leg exactly; a curved one is approximated by short chords.
    const int samples = legs_ * (shape_ == PathShape::Linear ? 1 : kSamplesPerLeg);
    lengths_.reserve(size_t(samples) + 1);
    lengths_.push_back(0);
    Vec2 prev = evaluate(0);
    for (int s = 1; s <= samples; ++s) {
        Vec2 p = evaluate(float(s) / float(samples) * float(legs_));
        lengths_.push_back(lengths_.back() + (p - prev).length());
        prev = p;
    }
}

Vec2 PathCurve::control(int i) const {
    const int n = int(points_.size());
    // The second modulo handles negative indices: with 4 points, -1 becomes 3.
    if (closed_) return points_[size_t(((i % n) + n) % n)];
    return points_[size_t(std::clamp(i, 0, n - 1))];
}

Vec2 PathCurve::evaluate(float u) const {
    if (points_.empty()) return {};
    if (legs_ <= 0) return points_.front();
    u = std::clamp(u, 0.f, float(legs_));
    // At the far end u equals legs_, so the index stays on the last leg and t becomes 1.
    int i = std::min(int(u), legs_ - 1);
    float t = u - float(i);
    Vec2 p1 = control(i), p2 = control(i + 1);
    if (shape_ == PathShape::Linear) return Vec2::lerp(p1, p2, t);
    // Centripetal-free uniform Catmull-Rom: passes through p1 at t 0 and p2 at t 1.
    Vec2 p0 = control(i - 1), p3 = control(i + 2);
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.f * p1) + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                   (3.f * p1 - p0 - 3.f * p2 + p3) * t3);
}

Vec2 PathCurve::pointAt(float progress) const {
    if (points_.empty()) return {};
    if (legs_ <= 0 || !(length() > 0)) return points_.front();
    if (!std::isfinite(progress)) progress = 0;
    const float target = std::clamp(progress, 0.f, 1.f) * length();
    auto it = std::lower_bound(lengths_.begin(), lengths_.end(), target);
    // A target of 0 finds the first entry; k starts at 1 so that k - 1 stays valid.
    size_t k = size_t(std::max<std::ptrdiff_t>(1, it - lengths_.begin()));
    k = std::min(k, lengths_.size() - 1);
    float a = lengths_[k - 1], b = lengths_[k];
    // With straight legs and lengths 0, 1, 4, progress 0.5 wants distance 2: k is 2, f is 1/3, and
    // evaluate gets 1.33.
    float f = b > a ? (target - a) / (b - a) : 0;
    const int samples = int(lengths_.size()) - 1;
    return evaluate((float(k - 1) + f) / float(samples) * float(legs_));
}

namespace tween {

Tween path(GameObject& object, PathCurve curve, double seconds, std::string_view ease) {
    // A value tween of the progress; its setter places the object on the curve.
    auto shared = std::make_shared<PathCurve>(std::move(curve));
    GameObject* o = &object;
    return fromTo(0, 1, seconds, [o, shared](float t) { o->localPosition = shared->pointAt(t); }, ease, &object)
        .setId(&object);
}

}  // namespace tween

void PathAnimation::ensureTween() {
    // A paused or delayed tween is kept, so play() resumes it; an ended one is replaced using the
    // current field values.
    if (tween_.isActive()) return;
    tween_ = tween::path(gameObject(), curve, duration, ease).setLoops(loops, loopType);
}

void PathAnimation::start() {
    if (playOnStart) ensureTween();
}

void PathAnimation::play() {
    ensureTween();
    tween_.play();
}

void PathAnimation::pause() {
    // Pausing before the first play makes the tween and holds it at once; a later start() leaves
    // it paused.
    ensureTween();
    tween_.pause();
}

}  // namespace engine
