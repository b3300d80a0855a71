/*
 * Samples the object's position into a ring on each late update and builds a mesh at draw time
 * from the samples still young enough to show. Both steps read clock_, and at(0) is the newest
 * sample with higher indices older, so draw() can stop at the first one that has reached duration.
 */
#include "fx/TrailRenderer.h"

#include "platform/render/draw_list.h"
#include "platform/time.h"

#include <cmath>

void TrailRenderer::lateUpdate() {
    clock_ += engine::Time::deltaTime;
    if (!emitting) return;
    engine::Vec2 p = gameObject().position();
    // The count test comes first because after clear() the slot at head_ still holds a forgotten
    // point.
    if (count_ > 0 && (at(0).pos - p).length() < minStep) return;
    head_ = (head_ + 1) % kMaxPoints;
    points_[size_t(head_)] = {p, float(clock_)};
    if (count_ < kMaxPoints) ++count_;
}

void TrailRenderer::draw(engine::DrawContext& ctx, const engine::Affine2&) {
    if (count_ < 2 || color.a <= 0 || duration <= 0) return;
    mesh_.vertices.clear();
    mesh_.indices.clear();
    const float now = float(clock_);
    int used = 0;
    while (used < count_ && (now - at(used).time) < duration) ++used;
    if (used < 2) return;
    for (int i = 0; i < used; ++i) {
        const Point& p = at(i);
        // End points have one neighbour, so the index is clamped and the direction comes from that
        // single segment.
        engine::Vec2 a = at(i > 0 ? i - 1 : 0).pos, b = at(i + 1 < used ? i + 1 : used - 1).pos;
        engine::Vec2 dir = (a - b).normalized();
        engine::Vec2 n{-dir.y, dir.x};
        float t = std::clamp((now - p.time) / duration, 0.f, 1.f);
        // Tapered and fading towards the tail; the last point closes it.
        float life = i + 1 == used ? 0.f : 1 - t;
        float half = width * 0.5f * std::pow(life, 0.6f);
        float alpha = life;
        engine::Color c = engine::Color::white().withAlpha(alpha);
        engine::Color edge = engine::Color::white().withAlpha(0);
        mesh_.vertices.push_back({p.pos + n * half, {}, 0, edge, engine::MeshChannel::Fill});
        mesh_.vertices.push_back({p.pos, {}, 0, c, engine::MeshChannel::Fill});
        mesh_.vertices.push_back({p.pos - n * half, {}, 0, edge, engine::MeshChannel::Fill});
        if (i > 0) {
            // Three vertices per point: for i = 2 the vertices from 6 join those from 3, as two
            // quads.
            int k = (i - 1) * 3, j = i * 3;
            for (int s = 0; s < 2; ++s) {
                mesh_.indices.insert(mesh_.indices.end(), {k + s, k + s + 1, j + s});
                mesh_.indices.insert(mesh_.indices.end(), {k + s + 1, j + s + 1, j + s});
            }
        }
    }
    ctx.list.addMesh(mesh_, ctx.worldToPixels, color, engine::Color::white(), blend);
}
