// The point query: circles and boxes on layers, under the full object transform.
#include "platform/engine.h"
#include "platform/physics2d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The defaults leave an object where it is, unturned and at its own size, so a case gives only
// what it changes.
struct Pose {
    Vec2 position{};
    float rotation = 0;
    Vec2 scale{1, 1};
};

}  // namespace

TEST(Physics2D, BoxHonoursPositionRotationAndScale) {
    Engine engine;
    Scene& s = engine.createEmptyScene("s");
    // An unscaled box reaches 0.5 from its centre. Turned by 45 degrees, its corner reaches about
    // 0.707 up the y axis, so (0, 0.7) is inside, while (0.49, 0.49) lies 0.693 out along a
    // diagonal where the side is only 0.5 away. Stretched to 4 and turned by 90 degrees around (1,
    // 1), it reaches y = 3 but only x = 1.5.
    struct Case {
        const char* what;
        Pose pose;
        Vec2 inside, outside;
    } cases[] = {
        {"plain", {}, {0.49f, 0.49f}, {0.51f, 0}},
        {"moved", {{5, -2}}, {5.4f, -2.4f}, {0, 0}},
        {"rotated 45", {{}, 45}, {0, 0.7f}, {0.49f, 0.49f}},
        {"stretched", {{}, 0, {4, 1}}, {1.9f, 0.4f}, {0.1f, 0.6f}},
        {"rotated and stretched", {{1, 1}, 90, {4, 1}}, {1, 2.9f}, {2.9f, 1}},
        {"mirrored", {{}, 0, {-2, 1}}, {-0.9f, 0}, {1.1f, 0}},
    };
    for (auto& c : cases) {
        GameObject& o = s.createObject(c.what);
        o.localPosition = c.pose.position;
        o.localRotation = c.pose.rotation;
        o.localScale = c.pose.scale;
        auto& box = o.addComponent<BoxCollider2D>();
        box.layer = "Floor";
        EXPECT_EQ(physics2d::overlapPoint(s, c.inside, "Floor"), &o) << c.what;
        EXPECT_EQ(physics2d::overlapPoint(s, c.outside, "Floor"), nullptr) << c.what;
        s.destroy(o);
        // Every case uses the same layer near the origin, so the object must be gone before the
        // next query or it could be found in place of the new one.
        s.flushDestroyed();
    }
}

TEST(Physics2D, CircleStaysRoundWithTheLargerScaleAndFollowsItsParent) {
    Engine engine;
    Scene& s = engine.createEmptyScene("s");
    GameObject& parent = s.createObject("parent");
    parent.localPosition = {10, 0};
    parent.localRotation = 90;
    GameObject& floor = s.createObject("floor", &parent);
    floor.localPosition = {2, 0};  // world (10, 2)
    // The larger scale, 3, counts in all directions, giving a radius of 1.5 around (10, 2). The
    // edge is thus at x = 11.5, between the points 11.45 and 11.55 tested below.
    floor.localScale = {1, 3};
    auto& circle = floor.addComponent<CircleCollider2D>();
    circle.radius = 0.5f;
    circle.layer = "Floor";
    EXPECT_EQ(physics2d::overlapPoint(s, {10, 2}, "Floor"), &floor);
    EXPECT_EQ(physics2d::overlapPoint(s, {11.45f, 2}, "Floor"), &floor) << "radius 0.5 x 3 in every direction";
    EXPECT_EQ(physics2d::overlapPoint(s, {10, 3.45f}, "Floor"), &floor);
    EXPECT_EQ(physics2d::overlapPoint(s, {11.55f, 2}, "Floor"), nullptr);
    // The centre moves from (10, 2) to (10, 3), so the circle now reaches up to y = 4.5.
    circle.offset = {1, 0};  // local x turns to world y under the parent's rotation
    EXPECT_EQ(physics2d::overlapPoint(s, {10, 4.4f}, "Floor"), &floor);
}

TEST(Physics2D, OnlyActiveEnabledCollidersOfTheLayerAreFoundInSceneOrder) {
    Engine engine;
    Scene& s = engine.createEmptyScene("s");
    // All these objects sit at the origin, so the point (0, 0) hits each circle and only layer,
    // activity and destruction decide.
    auto add = [&](const char* name, const char* layer) -> GameObject& {
        GameObject& o = s.createObject(name);
        o.addComponent<CircleCollider2D>().layer = layer;
        return o;
    };
    GameObject& first = add("first", "Floor");
    add("otherLayer", "Default");
    GameObject& off = add("inactive", "Floor");
    off.setActive(false);
    GameObject& disabled = add("disabled", "Floor");
    disabled.getComponent<CircleCollider2D>()->enabled = false;
    GameObject& doomed = add("destroyed", "Floor");
    // There is no flushDestroyed here: an object marked for destruction must be skipped even
    // before it is removed.
    s.destroy(doomed);
    GameObject& last = add("last", "Floor");

    auto all = physics2d::overlapPointAll(s, {0, 0}, "Floor");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(&all[0]->gameObject(), &first);
    EXPECT_EQ(&all[1]->gameObject(), &last);
    EXPECT_TRUE(physics2d::overlapPointAll(s, {0, 0}, "floor").empty()) << "layer names are exact";
    EXPECT_TRUE(physics2d::overlapPointAll(s, {NAN, 0}, "Floor").empty()) << "a NaN point hits nothing";

    GameObject& flat = s.createObject("flat");
    // A zero scale can't be inverted to bring the point into the box's own space, so this case
    // needs a defined answer.
    flat.localScale = {0, 1};
    flat.addComponent<BoxCollider2D>().layer = "Flat";
    EXPECT_EQ(physics2d::overlapPoint(s, {0, 0}, "Flat"), nullptr) << "a box scaled to nothing has no inside";

    GameObject& kept = engine.persistentScene().createObject("kept");
    kept.localPosition = {50, 50};
    kept.addComponent<CircleCollider2D>().layer = "Floor";
    // A query on one scene doesn't look into the persistent scene; the overload taking the engine
    // does.
    EXPECT_EQ(physics2d::overlapPoint(s, {50, 50}, "Floor"), nullptr);
    EXPECT_EQ(physics2d::overlapPoint(engine, {50, 50}, "Floor"), &kept) << "the engine query sees every scene";
}
