/*
 * Checks which of several overlapping sprites is drawn last: the sorting layer decides first, then
 * the order in layer, then the order of creation. A helper stacks differently coloured squares on
 * one spot, and the colour of the centre pixel tells which is on top. Sorting layers are global,
 * so tests that depend on them define or reset them first.
 */
#include "render_fixture.h"

#include "platform/render/camera.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite.h"

#include <vector>

using namespace engine;

namespace {

// Sprites stacked on the same spot; the picture shows which one is drawn last.
class Stack {
public:
    explicit Stack(test::RenderFixture& f) : f_(f) {
        f.scene->createObject("cam").addComponent<Camera>();
    }
    Sprite& add(Color c) {
        auto& s = f_.scene->createObject("s").addComponent<Sprite>(SpriteArt{Shape{RoundedRectShape{{4, 4}}}});
        s.color = c;
        return s;
    }
    // Each call runs a whole frame, so changes made to sprites since the last call take effect
    // here. The point (80, 45) is the centre only for a fixture of 160 × 90.
    Rgba top() { return f_.frame().at(80, 45); }

private:
    // Held by reference, so the fixture has to be declared before the stack and outlive it.
    test::RenderFixture& f_;
};

// Opaque and clearly different colours, so an exact comparison of one pixel identifies a single
// sprite.
const Color kColors[] = {Color::hex(0xff0000), Color::hex(0x00ff00), Color::hex(0x0000ff),
                         Color::hex(0xffff00), Color::hex(0xff00ff), Color::hex(0x00ffff)};

}  // namespace

TEST(Sorting, EqualKeysDrawInCreationOrderEvenAfterOthersAreDestroyed) {
    test::RenderFixture f(160, 90);
    Stack stack(f);
    std::vector<Sprite*> sprites;
    for (Color c : kColors) sprites.push_back(&stack.add(c));
    EXPECT_EQ(stack.top(), Rgba::from(kColors[5]));
    // Removing early renderers reshuffles the registry; the order must not follow it.
    f.scene->destroy(sprites[0]->gameObject());
    // The pointers at 0 and 2 must not be used from here on; the checks below touch only 4 and 5.
    f.scene->destroy(sprites[2]->gameObject());
    f.frame();
    // Several frames are compared because an unstable sort could give the right order once and
    // another the next time.
    for (int round = 0; round < 3; ++round) EXPECT_EQ(stack.top(), Rgba::from(kColors[5])) << "round " << round;
    // Hide the last: the one created before it shows, and so on down.
    sprites[5]->enabled = false;
    EXPECT_EQ(stack.top(), Rgba::from(kColors[4]));
    // The previous sprite was hidden through its component, this one through its whole object;
    // both ways must take it out of the picture.
    sprites[4]->gameObject().setActive(false);
    EXPECT_EQ(stack.top(), Rgba::from(kColors[3]));
}

TEST(Sorting, OrderInLayerThenSortingLayerDecide) {
    // The names are listed from back to front. Sprites that are given no layer belong to Default.
    SortingLayers::define({"Background", "Default", "Planets", "Foreground"});
    test::RenderFixture f(160, 90);
    Stack stack(f);
    Sprite& red = stack.add(kColors[0]);
    Sprite& green = stack.add(kColors[1]);
    Sprite& blue = stack.add(kColors[2]);
    red.setOrderInLayer(5);
    EXPECT_EQ(stack.top(), Rgba::from(kColors[0])) << "a higher order in layer draws later";
    blue.setSortingLayer("Planets");
    EXPECT_EQ(stack.top(), Rgba::from(kColors[2])) << "a later layer beats any order in layer";
    green.setSortingLayer("Foreground");
    // Even a very low order cannot pull a sprite below an earlier layer, as the order is compared
    // only within a layer.
    green.setOrderInLayer(-100);
    EXPECT_EQ(stack.top(), Rgba::from(kColors[1]));
    // Redefining the layers re-sorts what is already there.
    SortingLayers::define({"Foreground", "Default", "Planets"});
    // Foreground is now the first layer, so green drops to the back and blue in Planets ends up on
    // top.
    EXPECT_EQ(stack.top(), Rgba::from(kColors[2]));
    // Puts the global layer list back for the tests that follow.
    SortingLayers::reset();
}

TEST(Sorting, AnUnknownLayerWarnsOnceAndDrawsInDefault) {
    SortingLayers::reset();
    test::RenderFixture f(160, 90);
    Stack stack(f);
    log::Capture capture;
    Sprite& a = stack.add(kColors[0]);
    a.setSortingLayer("Nowhere");
    stack.add(kColors[1]);
    // Red was created first and green second. Green on top means that the unknown layer counts as
    // Default, where creation order decides.
    EXPECT_EQ(stack.top(), Rgba::from(kColors[1]));
    // One more frame, to catch a warning repeated on every draw.
    stack.top();
    Sprite& b = stack.add(kColors[2]);
    b.setSortingLayer("Nowhere");
    EXPECT_EQ(stack.top(), Rgba::from(kColors[2]));
    EXPECT_EQ(capture.count(LogLevel::Warning, "Nowhere"), 1);
}

TEST(Sorting, ClonedRenderersKeepTheirKeysAndSortAsNewOnes) {
    test::RenderFixture f(160, 90);
    Stack stack(f);
    Sprite& red = stack.add(kColors[0]);
    red.setOrderInLayer(2);
    Sprite& green = stack.add(kColors[1]);
    green.setOrderInLayer(2);
    // A copy made from the first one is newer than both: it draws on top of equal keys.
    GameObject& copy = f.scene->instantiate(red.gameObject());
    ASSERT_NE(copy.getComponent<Sprite>(), nullptr);
    EXPECT_EQ(copy.getComponent<Sprite>()->orderInLayer(), 2);
    // The original red sprite lies under green, so red on top can only be the copy. It kept order
    // 2 but took a new place in the order of creation.
    EXPECT_EQ(stack.top(), Rgba::from(kColors[0]));
    copy.getComponent<Sprite>()->color = kColors[3];
    EXPECT_EQ(stack.top(), Rgba::from(kColors[3]));
}
