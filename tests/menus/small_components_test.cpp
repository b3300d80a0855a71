// The small display components placed from scene text: the texts' choices and
// phases, floating, moving, scrolling and animated scenery, and the faults mended
// (an animation with nothing to show, a fader that starts outside its phase, a
// painting without its picture).
#include "fx/scenery_fixture.h"

#include "core/scrController.h"
#include "menus/MenuKinds.h"
#include "menus/SmallComponents.h"
#include "platform/prefs.h"
#include "platform/render/font.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"

namespace {

// The tests place objects from scene text with place(), let frames pass with step() or run(), and
// read the components back. place() must come back empty before an object is looked up, which is
// why each call to it sits in an ASSERT. Components that are awkward to reach from text are added
// to objects in code instead.
class SmallComponents : public SceneryFixture {
protected:
    SmallComponents() {
        // gtest builds a new fixture for each test, but a function-local static is initialised
        // once per process, so the kinds are registered a single time. The comma expression is
        // there only to give the bool a value after the call.
        static bool registered = (scenery::RegisterMenuKinds(scenery::ComponentRegistry::instance()), true);
        (void)registered;
        // The controller is in the scene and has had one frame before a test places its scenery.
        ctrl = &scene->createObject("Controller").addComponent<scrController>();
        step(1.0 / 60);
    }
    // Both the lookup and the component are dereferenced unchecked, so `name` must belong to a
    // placed object that has a TextMesh.
    engine::TextMesh& text(const char* name) { return *scene->find(name)->getComponent<engine::TextMesh>(); }
    // Borrowed from its object in the scene. A test moves the menu from phase to phase by setting
    // menuPhase through it.
    scrController* ctrl = nullptr;
};

}  // namespace

// The choice is tested first on a bare changer that belongs to no object, then through placed
// texts, where the chosen candidate is also looked up as a key.
TEST_F(SmallComponents, TextChangerPicksTheVariantForTheSwitchesInOrder) {
    // These are all four combinations of the two switches. With both on, the combined variant wins
    // over either single one.
    const struct {
        bool booth, drum;
        const char* expected;
    } cases[] = {{false, false, "desk"}, {true, false, "booth"}, {false, true, "drum"}, {true, true, "drumbooth"}};
    for (const auto& c : cases) {
        // Candidate() takes no switches as arguments: it reads these statics, so they must be set
        // before the call.
        GCS::d_booth = c.booth;
        GCS::d_drumcontroller = c.drum;
        scrTextChanger changer;
        changer.desktopText = "desk", changer.boothText = "booth", changer.drumText = "drum", changer.drumboothText = "drumbooth";
        EXPECT_EQ(changer.Candidate("as made"), c.expected) << c.booth << c.drum;
    }
    // The last case leaves both switches on. Hint below has only a desktopText, so the switches
    // must be off again for that variant to be the one asked for.
    GCS::reset();
    ASSERT_TRUE(place(R"([{"name": "Sign", "draw": {"text": "not a key"}, "components": [{"kind": "scrTextChanger"}]},
                          {"name": "Hint", "draw": {"text": "x"}, "components": [{"kind": "scrTextChanger", "desktopText": "status.congratulations"}]}])")
                    .empty());
    step(1.0 / 60);
    EXPECT_EQ(text("Sign").text, "not a key") << "a candidate that is no key is shown unchanged";
    // This check and the next show that the lookup gave a text, without tying the test to the
    // wording in the string table.
    EXPECT_NE(text("Hint").text, "status.congratulations") << "a key is looked up";
    EXPECT_FALSE(text("Hint").text.empty());
}

// Three ways for a text to get its content are compared in each language: a key in the draw data,
// a key from a changer, and words that are no key. All three take the language's font and line
// spacing, but only the first two take its size.
TEST_F(SmallComponents, EveryTextOfASceneHasTheLanguagesFontAndItsGlyphs) {
    engine::Preferences prefs;  // in memory
    const struct {
        const char* language;
        SystemLanguage id;
    } cases[] = {{"Japanese", SystemLanguage::Japanese},
                 {"Korean", SystemLanguage::Korean},
                 {"ChineseSimplified", SystemLanguage::ChineseSimplified},
                 {"ChineseTraditional", SystemLanguage::ChineseTraditional}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The setting has to be in place before KrString starts over, so that the texts placed
        // below come up in this language.
        prefs.setString("language", c.language);
        KrString::reset();
        // Names are prefixed by language so that text() cannot find an object placed for an
        // earlier case.
        const std::string prefix = c.language;
        ASSERT_TRUE(place(R"([{"name": ")" + prefix + R"( keyed", "draw": {"text": "levelSelect.subtitle", "size": 0.5}},
                              {"name": ")" + prefix + R"( changed", "draw": {"text": "x", "size": 0.5}, "components": [{"kind": "scrTextChanger", "desktopText": "status.congratulations"}]},
                              {"name": ")" + prefix + R"( literal", "draw": {"text": "not a key", "size": 0.5}, "components": [{"kind": "scrTextChanger"}]}])")
                        .empty());
        step(1.0 / 60);
        const FontData fd = KrString::GetFontDataForLanguage(c.id);
        for (const char* which : {" keyed", " changed", " literal"}) {
            const engine::TextMesh& t = text((prefix + which).c_str());
            EXPECT_EQ(t.font, fd.font) << which;
            // The literal keeps its 0.5. A keyed text is scaled one time only: with a scale of 0.8
            // it would be 0.4, while scaling by both the lookup and the changer would give 0.32.
            const float scale = std::string(which) == " literal" ? 1.f : fd.fontScale;
            EXPECT_FLOAT_EQ(t.size, 0.5f * scale) << which << ": the language's size for its texts, once";
            EXPECT_FLOAT_EQ(t.lineSpacing, fd.lineSpacing) << which;
            // The language's own face draws every character: no glyph comes from a
            // stand-in face of another script, nor is a missing-glyph box.
            char32_t missing = 0;
            EXPECT_TRUE(engine::FontLibrary::get().covers(t.font, t.text, &missing))
                << which << " \"" << t.text << "\" lacks U+" << std::hex << uint32_t(missing);
        }
        EXPECT_EQ(text((prefix + " keyed").c_str()).text, KrString::Get("levelSelect.subtitle"));
        EXPECT_EQ(text((prefix + " literal").c_str()).text, "not a key") << "no key: shown as written";
    }
    // KrString's state is static and would otherwise stay at Traditional Chinese for the next
    // test.
    KrString::reset();
}

// Nothing is placed again after the first frame: each change of language must reach the objects
// already there. English comes last as well as first, so a size that compounded from change to
// change would show.
TEST_F(SmallComponents, SceneTextsFollowAChangeOfLanguageWhileTheSceneIsOpen) {
    engine::Preferences prefs;  // in memory
    prefs.setString("language", "English");
    KrString::reset();
    ASSERT_TRUE(place(R"([{"name": "Keyed", "draw": {"text": "levelSelect.subtitle", "size": 0.4}},
                          {"name": "Cue", "draw": {"text": "x", "size": 0.4}, "components": [{"kind": "scrTextChanger", "desktopText": "levelSelect.worldStatsIncomplete", "specialFormatting": true}]},
                          {"name": "Counter", "draw": {"text": "", "size": 0.4}}])")
                    .empty());
    // A UI text with a changer: the changer works on it as on a world text.
    engine::GameObject& label = scene->createObject("Label");
    auto& ui = label.addComponent<engine::UIText>();
    ui.fontSize = 40;
    auto& changer = label.addComponent<scrTextChanger>();
    changer.desktopText = "levelSelect.subtitle";
    step(1.0 / 60);
    // Written after the first frame, so the text differs from the empty one in the scene data. A
    // change of language must not put the scene's text back over it.
    text("Counter").text = "12 / 30";  // set at run time by a component
    EXPECT_EQ(ui.text, KrString::Get("levelSelect.subtitle"));

    for (SystemLanguage l : {SystemLanguage::Korean, SystemLanguage::Japanese, SystemLanguage::English}) {
        SCOPED_TRACE(SystemLanguageName(l));
        KrString::ChangeLanguage(l);
        step(1.0 / 60);
        const FontData fd = KrString::GetFontDataForLanguage(l);
        EXPECT_EQ(text("Keyed").text, KrString::Get("levelSelect.subtitle"));
        std::string cued = KrString::Get("levelSelect.worldStatsIncomplete");
        // Builds the expected text by hand: "[[3]] left" becomes "<color=red>3</color> left". Both
        // cues are two characters long, hence the 2 in replace(). Searching from the start each
        // time ends, because neither replacement contains a cue.
        for (auto [from, to] : {std::pair{"[[", "<color=red>"}, std::pair{"]]", "</color>"}})
            for (size_t at = cued.find(from); at != std::string::npos; at = cued.find(from)) cued.replace(at, 2, to);
        EXPECT_EQ(text("Cue").text, cued) << "looked up again, with its cues";
        EXPECT_EQ(text("Counter").text, "12 / 30") << "a text set at run time is kept";
        for (const char* name : {"Keyed", "Cue", "Counter"}) {
            EXPECT_EQ(text(name).font, fd.font) << name;
            const float scale = std::string(name) == "Counter" ? 1.f : fd.fontScale;  // not the table's text
            EXPECT_FLOAT_EQ(text(name).size, 0.4f * scale) << name << ": scaled from the scene's size, not compounded";
        }
        EXPECT_EQ(ui.text, KrString::Get("levelSelect.subtitle"));
        EXPECT_EQ(ui.font, fd.font);
        // UI sizes are rounded to whole numbers, from the original 40 each time: a scale of 0.83
        // gives 33.2, so 33.
        EXPECT_EQ(ui.fontSize, std::round(40 * fd.fontScale));
    }
    KrString::reset();
}

TEST_F(SmallComponents, AFaderOutsideItsPhaseAtTheStartShowsWhenItsPhaseComes) {
    // Set before the faders are placed, so that they start outside phase 2.
    ctrl->menuPhase = 0;
    ASSERT_TRUE(place(R"([{"name": "Typed", "draw": {"text": "Hello"}, "components": [{"kind": "scrTextFader", "activephase": 2}]},
                          {"name": "Faded", "draw": {"text": "World"}, "components": [{"kind": "scrTextFader", "activephase": 2, "typing": false}]}])")
                    .empty());
    run(0.5);
    EXPECT_EQ(text("Typed").text, "");
    EXPECT_EQ(text("Faded").text, "") << "both start empty outside their phase";
    ctrl->menuPhase = 2;
    run(0.5);
    // Half of five letters is 2.5, and only whole letters show.
    EXPECT_EQ(text("Typed").text.size(), 2u) << "half typed after half a second";
    run(1);
    EXPECT_EQ(text("Typed").text, "Hello");
    EXPECT_EQ(text("Faded").text, "World") << "the fading text comes back with its phase (it used to stay empty)";
    EXPECT_NEAR(text("Faded").color.a, 1, 1e-3f);
    ctrl->menuPhase = 3;
    run(0.6);
    EXPECT_EQ(text("Typed").text, "");
    // The two kinds leave differently: the typed text loses its letters, while the fading one is
    // judged by its colour, which must have reached black exactly after 0.6 s.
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
    // One second less the delay of 0.5 s leaves half a second of movement, and at 2 units per
    // second that is 1 unit.
    EXPECT_NEAR(scene->find("Mover")->localPosition.x, 1, 0.05f) << "moves after its delay at 2 units per second";
    EXPECT_NEAR(scene->find("Scroller")->getComponent<scrScroller>()->curroffset, -3.0f, 0.1f);
    run(1.0);
    // Two seconds at -3 would give -6 without wrapping. The tile is 4 wide, so a wrapped offset is
    // near -2.
    EXPECT_GT(scene->find("Scroller")->getComponent<scrScroller>()->curroffset, -4.f) << "wrapped after a tile's width";
    // Two seconds at 3 give about 6, already past the width of 4 at which a wrap would have shown.
    EXPECT_GT(scene->find("Right")->getComponent<scrScroller>()->curroffset, 5.5f) << "a rightward scroll never wraps";
    // Only the range around the placed height of 1 is checked, 0.5 to 1.5, so the test does not
    // depend on where in its swing the float is.
    const float y = scene->find("Float")->position().y;
    EXPECT_LE(std::abs(y - 1), 0.5f + 1e-4f) << "a float stays within its amplitude";
    // The animation without pictures was skipped (a warning), and the scene runs on.
    EXPECT_EQ(scene->find("Empty")->getComponent<scrSpriteAnimator>()->frame, 0);
}

TEST_F(SmallComponents, AnimatorShowsEachPictureForItsShareOfASecond) {
    engine::GameObject& o = scene->createObject("Anim");
    auto& sprite = o.addComponent<engine::Sprite>();
    auto& anim = o.addComponent<scrSpriteAnimator>();
    // The radii run from 0.1 to 0.4, so the radius alone tells which picture the sprite has.
    for (int i = 0; i < 4; ++i) anim.sprites.push_back(engine::CircleShape{0.1f * float(i + 1)});
    anim.fps = 8;
    std::vector<int> shown;
    for (int f = 0; f < 60; ++f) {
        step(1.0 / 60);
        shown.push_back(int(anim.frame));
    }
    // At 8 fps four pictures take half a second: frame 0 again after 0.5 s.
    EXPECT_EQ(shown[6], 0);
    // A picture lasts 7.5 frames at 60 steps a second. Entry 6 is taken after 7 steps (0.117 s,
    // still the first picture) and entry 8 after 9 steps (0.15 s, the second); the step at the
    // boundary is left out.
    EXPECT_EQ(shown[8], 1);
    EXPECT_EQ(shown[31], 0) << "started over after half a second";
    ASSERT_NE(sprite.shape(), nullptr);
    // The 60 steps end on a full second, right where one picture gives way to the next, so the
    // radius is compared with whatever frame the animator reports rather than a fixed one.
    EXPECT_FLOAT_EQ(std::get<engine::CircleShape>(*sprite.shape()).radius, 0.1f * float(int(anim.frame) + 1))
        << "the sprite shows the present picture";
}
