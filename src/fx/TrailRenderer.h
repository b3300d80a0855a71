// A soft ribbon behind a moving object: the path it took in the last fraction of a
// second, widest and brightest at the object and fading to nothing at the end.
//
// Points are sampled in world space every frame into a fixed ring, and the ribbon is
// rebuilt into a mesh the renderer keeps, so a trail costs no allocation once warm.
// Its edges fade to transparent, so it needs no smoothing fringe.
#pragma once

#include "platform/render/mesh.h"
#include "platform/render/renderable.h"

#include <array>

class TrailRenderer : public engine::Renderable {
public:
    /// Seconds of path shown.
    float duration = 0.16f;
    /// Full width at the head, world units.
    float width = 0.4f;
    engine::Color color = engine::Color::white();
    engine::BlendMode blend = engine::BlendMode::Additive;
    /// Points closer than this (world units) are not sampled again.
    float minStep = 0.01f;
    bool emitting = true;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void lateUpdate() override;
    /// Forgets the path (a teleport, a revive).
    void clear() { count_ = 0; }
    int pointCount() const { return count_; }

    engine::Rect localBounds() const override { return {}; }
    bool cullable() const override { return false; }
    void draw(engine::DrawContext& ctx, const engine::Affine2& localToPixels) override;

private:
    static constexpr int kMaxPoints = 48;
    struct Point {
        engine::Vec2 pos;
        float time;
    };
    const Point& at(int i) const { return points_[size_t((head_ - i + kMaxPoints) % kMaxPoints)]; }
    std::array<Point, kMaxPoints> points_{};
    int head_ = -1, count_ = 0;
    double clock_ = 0;
    engine::Mesh mesh_;
};
