// Movement along a path: a curve through points, walked at an even speed, and the
// tween and the component that move an object along it.
//
//   PathCurve curve({{0, 0}, {2, 1}, {4, 0}}, PathShape::CatmullRom);
//   tween::path(cloud, curve, 4.0, "Linear").setLoops(-1, LoopType::Yoyo);
//
// Progress 0..1 along the curve is by length, not by segment, so a path of one short
// and one long leg takes each at the same speed.
#pragma once

#include "platform/object.h"
#include "platform/tween.h"

#include <string_view>
#include <vector>

namespace engine {

enum class PathShape {
    Linear,      ///< straight legs between the points
    CatmullRom,  ///< a smooth curve through every point
};

class PathCurve {
public:
    /// Samples per leg used to measure a curved path.
    static constexpr int kSamplesPerLeg = 16;

    PathCurve() = default;
    /// Non-finite points are dropped (with a warning); a closed path returns to its first point.
    PathCurve(std::vector<Vec2> points, PathShape shape = PathShape::Linear, bool closed = false);

    /// The point at `progress` (clamped to 0..1) of the length; the only point, or
    /// (0, 0) for an empty path.
    Vec2 pointAt(float progress) const;
    /// Length in world units.
    float length() const { return lengths_.empty() ? 0 : lengths_.back(); }
    const std::vector<Vec2>& points() const { return points_; }
    bool empty() const { return points_.empty(); }

private:
    // Point at parameter `u` along the legs (leg index + fraction).
    Vec2 evaluate(float u) const;
    Vec2 control(int i) const;

    std::vector<Vec2> points_;
    PathShape shape_ = PathShape::Linear;
    bool closed_ = false;
    int legs_ = 0;
    std::vector<float> lengths_;  ///< cumulative length at each sample
};

namespace tween {
/// Moves `object` (its local position, so the path is in its parent's space) along
/// `curve` over `seconds`. Loops and eases as any tween; pause() and play() hold it.
Tween path(GameObject& object, PathCurve curve, double seconds, std::string_view ease = "Linear");
}  // namespace tween

/// A path animation placed on an object: it plays its path tween from the start,
/// or waits for play() when `playOnStart` is off. Killing the object ends the tween.
class PathAnimation : public Cloneable<PathAnimation> {
public:
    PathCurve curve;
    double duration = 1;
    int loops = -1;  ///< -1: endless
    LoopType loopType = LoopType::Restart;
    std::string ease = "Linear";
    bool playOnStart = true;

    void start() override;
    void onDestroy() override { tween_.kill(); }
    /// Starts or resumes the path (builds the tween when not yet made).
    void play();
    void pause();
    bool isPlaying() const { return tween_.isPlaying(); }
    const Tween& tween() const { return tween_; }

private:
    void ensureTween();
    Tween tween_;
};

}  // namespace engine
