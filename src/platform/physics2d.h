// 2D point queries against circle and box colliders on named layers.
//
// A collider is a component with a layer name and a shape in its object's local
// space. Boxes follow the object's full transform (position, rotation, scale, the
// parents'); circles stay circles, their radius scaled by the larger of the two
// world scale factors.
#pragma once

#include "platform/object.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Scene;

class Collider2D : public Component {
public:
    /// The layer the collider is on ("Floor").
    std::string layer = "Default";
    /// Centre of the shape in local space.
    Vec2 offset{};

    /// Whether the world point lies inside (edges included).
    virtual bool containsPoint(Vec2 world) const = 0;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    bool containsPoint(Vec2 world) const override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<CircleCollider2D>(*this); }
};

class BoxCollider2D : public Collider2D {
public:
    /// Width and height in local space.
    Vec2 size{1, 1};

    bool containsPoint(Vec2 world) const override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<BoxCollider2D>(*this); }
};

namespace physics2d {

/// Every active, enabled collider on `layer` containing `point`, in scene order.
std::vector<Collider2D*> overlapPointAll(const Scene& scene, Vec2 point, std::string_view layer);
/// The same over every loaded scene of the engine and its persistent objects.
std::vector<Collider2D*> overlapPointAll(const Engine& engine, Vec2 point, std::string_view layer);
/// The object of the first collider found, or null.
GameObject* overlapPoint(const Scene& scene, Vec2 point, std::string_view layer);
GameObject* overlapPoint(const Engine& engine, Vec2 point, std::string_view layer);

}  // namespace physics2d
}  // namespace engine
