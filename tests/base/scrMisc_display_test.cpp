// scrMisc's display utilities on a scene run by the frame loop: the colour an object
// is drawn in (sprite, UI graphic or text) faded and hidden, UI anchors, depths.
#include "base/scrMisc.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

using engine::Color;

// Owns an engine with one empty scene. Time is global, so it is reset before and after each test;
// `runTo` depends on it starting at zero.
class DisplayUtilities : public ::testing::Test {
protected:
    DisplayUtilities() {
        engine::log::setQuiet(true);
        engine::Time::reset();
        scene = &eng.createEmptyScene("display");
    }
    ~DisplayUtilities() override { engine::Time::reset(); }
    // Runs whole frames of 1/100 s up to `seconds` after the start.
    void runTo(double seconds) {
        while (engine::Time::unscaledTime < seconds - 1e-9) eng.step(0.01);
    }
    engine::Engine eng;
    engine::Scene* scene = nullptr;
};

TEST_F(DisplayUtilities, DisappearAndAppearSetTheOpacityOfWhatTheObjectDraws) {
    engine::GameObject& sprite = scene->createObject("Sprite");
    // The opacity starts at 0.5, so that both 0 and 1 count as a change.
    sprite.addComponent<engine::Sprite>().color = Color{1, 0, 0, 0.5f};
    engine::GameObject& image = scene->createObject("Image");
    image.addComponent<engine::UIImage>().color = Color{0, 1, 0, 0.5f};
    engine::GameObject& text = scene->createObject("Text");
    text.addComponent<engine::TextMesh>().color = Color{0, 0, 1, 0.5f};
    // An object with no sprite, graphic or text goes through both calls too: having nothing to
    // colour must not fail.
    engine::GameObject& empty = scene->createObject("Nothing drawn");
    for (engine::GameObject* o : {&sprite, &image, &text, &empty}) scrMisc::Disappear(*o);
    EXPECT_EQ(sprite.getComponent<engine::Sprite>()->color, (Color{1, 0, 0, 0}));
    EXPECT_EQ(image.getComponent<engine::UIImage>()->color, (Color{0, 1, 0, 0}));
    EXPECT_EQ(text.getComponent<engine::TextMesh>()->color, (Color{0, 0, 1, 0}));
    for (engine::GameObject* o : {&sprite, &image, &text, &empty}) scrMisc::Appear(*o);
    EXPECT_EQ(sprite.getComponent<engine::Sprite>()->color, (Color{1, 0, 0, 1})) << "the colour itself is kept";
    EXPECT_EQ(image.getComponent<engine::UIImage>()->color.a, 1.f);
}

TEST_F(DisplayUtilities, FadeInStartsWhiteWaitsItsDelayAndTakesHalfASecondWhateverTheDuration) {
    engine::GameObject& o = scene->createObject("Planet");
    o.localScale = {2, 2};
    auto& s = o.addComponent<engine::Sprite>();
    // The starting opacity of 0.2 should play no part: the fade begins at the opacity passed in
    // and ends at 1.
    s.color = Color{1, 0, 0, 0.2f};
    // The arguments give a delay of 0.3 s, a duration of 4 s, a start opacity of 0.5 and scaling
    // switched on. The colour fade takes 0.5 s regardless of the duration, so it runs from 0.3 s
    // to 0.8 s.
    scrMisc::FadeIn(o, 0.3f, 4.f, 0.5f, true);
    EXPECT_EQ(s.color, (Color{1, 1, 1, 0.5f})) << "white at the start opacity";
    // The object jumps to a scale of 5 and shrinks back to the scale it had, here 2.
    EXPECT_EQ(o.localScale, (engine::Vec2{5, 5}));
    runTo(0.25);
    EXPECT_EQ(s.color, (Color{1, 1, 1, 0.5f})) << "the colour waits its delay";
    EXPECT_LT(o.localScale.x, 5.f) << "the scale does not";
    runTo(0.55);
    // At 0.55 s the fade is (0.55 - 0.3) / 0.5 = half done. Opacity is midway from 0.5 to 1, which
    // is 0.75, and green midway from 1 to 0. The tolerance allows for a frame of 0.01 s either
    // way.
    EXPECT_NEAR(s.color.a, 0.75f, 0.02f) << "half way, in-out";
    EXPECT_NEAR(s.color.g, 0.5f, 0.02f);
    runTo(0.85);
    EXPECT_EQ(s.color, (Color{1, 0, 0, 1})) << "its own colour, fully opaque, after 0.5 s";
    EXPECT_EQ(o.localScale, (engine::Vec2{2, 2}));
}

TEST_F(DisplayUtilities, FadeOutTakesHalfASecondAndMayGrowTheObject) {
    engine::GameObject& o = scene->createObject("Planet");
    auto& s = o.addComponent<engine::Sprite>();
    s.color = Color{0, 1, 0, 1};
    // Neither 2 nor 3 affects the timing of the colour, which starts at once and ends after 0.5 s.
    scrMisc::FadeOut(o, 2.f, 3.f, true);
    runTo(0.25);
    // Halfway through the 0.5 s the opacity has gone from 1 to 0.5.
    EXPECT_NEAR(s.color.a, 0.5f, 0.02f) << "the delay does not hold it";
    runTo(0.55);
    EXPECT_EQ(s.color, (Color{0, 1, 0, 0}));
    // The object grows from its default scale to the same 5 that fading in starts from.
    EXPECT_EQ(o.localScale, (engine::Vec2{5, 5}));
}

TEST_F(DisplayUtilities, AnchorsAndDepths) {
    engine::GameObject& o = scene->createObject("Element");
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.anchoredPosition = {10, 20};
    // Each call replaces one coordinate and must keep the other, so the pair is checked together
    // after both.
    scrMisc::AnchorPosX(rt, -4);
    scrMisc::AnchorPosY(rt, 7);
    EXPECT_EQ(rt.anchoredPosition, (engine::Vec2{-4, 7}));
    // A local type with x, y and z is enough for the depth helpers; they are not tied to an engine
    // vector.
    struct Depth {
        float x, y, z;
    };
    // Depth 3 is replaced by -10 and then raised by 2.5 to -7.5. The helpers return the changed
    // value, which is why the calls can be nested.
    const Depth d = scrMisc::incrementZ(scrMisc::setZ(Depth{1, 2, 3}, -10), 2.5f);
    EXPECT_EQ(d.x, 1.f);
    EXPECT_EQ(d.y, 2.f);
    EXPECT_EQ(d.z, -7.5f);
}

}  // namespace
