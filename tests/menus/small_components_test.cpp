// The small display components placed from scene text: the texts' choices and
// phases, floating, moving, scrolling and animated scenery, and the faults mended
// (an animation with nothing to show, a fader that starts outside its phase, a
// painting without its picture).
#include "fx/scenery_fixture.h"

#include "core/scrController.h"
#include "menus/MenuKinds.h"
#include "menus/SmallComponents.h"
#include "platform/prefs.h"
#include "platform/render/text_mesh.h"
#include "text/KrString.h"

namespace {

class SmallComponents : public SceneryFixture {
protected:
    SmallComponents() {
        static bool registered = (scenery::RegisterMenuKinds(scenery::ComponentRegistry::instance()), true);
        (void)registered;
        ctrl = &scene->createObject("Controller").addComponent<scrController>();
        step(1.0 / 60);
    }
    engine::TextMesh& text(const char* name) { return *scene->find(name)->getComponent<engine::TextMesh>(); }
    scrController* ctrl = nullptr;
};

}  // namespace

TEST_F(SmallComponents, TextChangerPicksTheVariantForTheSwitchesInOrder) {
    const struct {
        bool booth, drum;
        const char* expected;
    } cases[] = {{false, false, "desk"}, {true, false, "booth"}, {false, true, "drum"}, {true, true, "drumbooth"}};
    for (const auto& c : cases) {
        GCS::d_booth = c.booth;
        GCS::d_drumcontroller = c.drum;
        scrTextChanger changer;
        changer.desktopText = "desk", changer.boothText = "booth", changer.drumText = "drum", changer.drumboothText = "drumbooth";
        EXPECT_EQ(changer.Candidate("as made"), c.expected) << c.booth << c.drum;
    }
    GCS::reset();
    ASSERT_TRUE(place(R"([{"name": "Sign", "draw": {"text": "not a key"}, "components": [{"kind": "scrTextChanger"}]},
                          {"name": "Hint", "draw": {"text": "x"}, "components": [{"kind": "scrTextChanger", "desktopText": "status.congratulations"}]}])")
                    .empty());
    step(1.0 / 60);
    EXPECT_EQ(text("Sign").text, "not a key") << "a candidate that is no key is shown unchanged";
    EXPECT_NE(text("Hint").text, "status.congratulations") << "a key is looked up";
    EXPECT_FALSE(text("Hint").text.empty());
}

TEST_F(SmallComponents, TextChangerGivesAFoundTextTheLanguagesFont) {
    engine::Preferences prefs;  // in memory
    prefs.setString("language", "Korean");
    KrString::reset();
    ASSERT_TRUE(place(R"([{"name": "Sign", "draw": {"text": "not a key", "size": 0.5}, "components": [{"kind": "scrTextChanger"}]},
                          {"name": "Hint", "draw": {"text": "x", "size": 0.5}, "components": [{"kind": "scrTextChanger", "desktopText": "status.congratulations"}]}])")
                    .empty());
    step(1.0 / 60);
    const FontData korean = KrString::GetFontDataForLanguage(SystemLanguage::Korean);
    EXPECT_EQ(text("Hint").font, korean.font);
    EXPECT_FLOAT_EQ(text("Hint").size, 0.5f * korean.fontScale) << "the language's size";
    EXPECT_FLOAT_EQ(text("Sign").size, 0.5f) << "a text that is no key keeps its font";
    KrString::reset();
}

TEST_F(SmallComponents, AFaderOutsideItsPhaseAtTheStartShowsWhenItsPhaseComes) {
    ctrl->menuPhase = 0;
    ASSERT_TRUE(place(R"([{"name": "Typed", "draw": {"text": "Hello"}, "components": [{"kind": "scrTextFader", "activephase": 2}]},
                          {"name": "Faded", "draw": {"text": "World"}, "components": [{"kind": "scrTextFader", "activephase": 2, "typing": false}]}])")
                    .empty());
    run(0.5);
    EXPECT_EQ(text("Typed").text, "");
    EXPECT_EQ(text("Faded").text, "") << "both start empty outside their phase";
    ctrl->menuPhase = 2;
    run(0.5);
    EXPECT_EQ(text("Typed").text.size(), 2u) << "half typed after half a second";
    run(1);
    EXPECT_EQ(text("Typed").text, "Hello");
    EXPECT_EQ(text("Faded").text, "World") << "the fading text comes back with its phase (it used to stay empty)";
    EXPECT_NEAR(text("Faded").color.a, 1, 1e-3f);
    ctrl->menuPhase = 3;
    run(0.6);
    EXPECT_EQ(text("Typed").text, "");
    EXPECT_EQ(text("Faded").color, engine::Color::black());
}

TEST_F(SmallComponents, SceneryFloatsMovesScrollsAndAnimatesByTime) {
    ASSERT_TRUE(place(R"([
      {"name": "Mover", "components": [{"kind": "scrMove", "velocity": [2, 0], "delay": 0.5}]},
      {"name": "Scroller", "draw": {"shape": "rect", "size": [4, 1]}, "components": [{"kind": "scrScroller", "scrollspeed": -3}]},
      {"name": "Right", "draw": {"shape": "rect", "size": [4, 1]}, "components": [{"kind": "scrScroller", "scrollspeed": 3}]},
      {"name": "Empty", "draw": {"shape": "circle"}, "components": [{"kind": "scrSpriteAnimator", "fps": 8}]},
      {"name": "Float", "position": [0, 1], "components": [{"kind": "scrGfxFloat", "amplitude": 0.5}]}])")
                    .empty());
    run(1.0);
    EXPECT_NEAR(scene->find("Mover")->localPosition.x, 1, 0.05f) << "moves after its delay at 2 units per second";
    EXPECT_NEAR(scene->find("Scroller")->getComponent<scrScroller>()->curroffset, -3.0f, 0.1f);
    run(1.0);
    EXPECT_GT(scene->find("Scroller")->getComponent<scrScroller>()->curroffset, -4.f) << "wrapped after a tile's width";
    EXPECT_GT(scene->find("Right")->getComponent<scrScroller>()->curroffset, 5.5f) << "a rightward scroll never wraps";
    const float y = scene->find("Float")->position().y;
    EXPECT_LE(std::abs(y - 1), 0.5f + 1e-4f) << "a float stays within its amplitude";
    // The animation without pictures was skipped (a warning), and the scene runs on.
    EXPECT_EQ(scene->find("Empty")->getComponent<scrSpriteAnimator>()->frame, 0);
}

TEST_F(SmallComponents, AnimatorShowsEachPictureForItsShareOfASecond) {
    engine::GameObject& o = scene->createObject("Anim");
    auto& sprite = o.addComponent<engine::Sprite>();
    auto& anim = o.addComponent<scrSpriteAnimator>();
    for (int i = 0; i < 4; ++i) anim.sprites.push_back(engine::CircleShape{0.1f * float(i + 1)});
    anim.fps = 8;
    std::vector<int> shown;
    for (int f = 0; f < 60; ++f) {
        step(1.0 / 60);
        shown.push_back(int(anim.frame));
    }
    // At 8 fps four pictures take half a second: frame 0 again after 0.5 s.
    EXPECT_EQ(shown[6], 0);
    EXPECT_EQ(shown[8], 1);
    EXPECT_EQ(shown[31], 0) << "started over after half a second";
    ASSERT_NE(sprite.shape(), nullptr);
    EXPECT_FLOAT_EQ(std::get<engine::CircleShape>(*sprite.shape()).radius, 0.1f * float(int(anim.frame) + 1))
        << "the sprite shows the present picture";
}
