/*
 * Finds the colliders that contain a world point by walking a scene's objects and their components
 * one after another, with no spatial index. Both overlapPointAll overloads append to one vector
 * through collect, which does the filtering. Each overlapPoint builds that full list and takes its
 * front, so it costs as much as asking for every hit.
 */
#include "platform/physics2d.h"

#include "platform/engine.h"
#include "platform/scene.h"

#include <cmath>

namespace engine {

bool CircleCollider2D::containsPoint(Vec2 world) const {
    const GameObject& o = gameObject();
    Vec2 s = o.lossyScale();
    float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
    // Written as a negated test so that a NaN radius is refused along with zero and negative ones,
    // which squaring below would hide.
    if (!(r > 0)) return false;
    Vec2 d = world - o.transformPoint(offset);
    return d.x * d.x + d.y * d.y <= r * r;
}

bool BoxCollider2D::containsPoint(Vec2 world) const {
    const GameObject& o = gameObject();
    Vec2 s = o.lossyScale();
    if (s.x == 0 || s.y == 0) return false;  // flattened to nothing
    // Testing in local space undoes rotation and scale: with size.x 2 and a world scale of 3, a
    // point 2.7 units along the box's x axis becomes 0.9, within the half width of 1.
    Vec2 local = o.inverseTransformPoint(world) - offset;
    return std::fabs(local.x) <= std::fabs(size.x) * 0.5f && std::fabs(local.y) <= std::fabs(size.y) * 0.5f;
}

namespace physics2d {
namespace {

void collect(const Scene& scene, Vec2 point, std::string_view layer, std::vector<Collider2D*>& out) {
    for (auto& o : scene.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            auto* col = dynamic_cast<Collider2D*>(c.get());
            if (col && col->enabled && col->layer == layer && col->containsPoint(point)) out.push_back(col);
        }
    }
}

}  // namespace

std::vector<Collider2D*> overlapPointAll(const Scene& scene, Vec2 point, std::string_view layer) {
    std::vector<Collider2D*> out;
    collect(scene, point, layer, out);
    return out;
}

std::vector<Collider2D*> overlapPointAll(const Engine& engine, Vec2 point, std::string_view layer) {
    std::vector<Collider2D*> out;
    for (auto& s : engine.scenes()) collect(*s, point, layer, out);
    collect(engine.persistentScene(), point, layer, out);
    return out;
}

GameObject* overlapPoint(const Scene& scene, Vec2 point, std::string_view layer) {
    auto all = overlapPointAll(scene, point, layer);
    return all.empty() ? nullptr : &all.front()->gameObject();
}

GameObject* overlapPoint(const Engine& engine, Vec2 point, std::string_view layer) {
    auto all = overlapPointAll(engine, point, layer);
    return all.empty() ? nullptr : &all.front()->gameObject();
}

}  // namespace physics2d
}  // namespace engine
