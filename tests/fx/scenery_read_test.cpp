// The scenery reader and builder: a complete scene builds as written; each kind of
// mistake gives one message at the value at fault; the builder skips what is left
// wrong and builds the rest.
#include "scenery_fixture.h"

#include "fx/ffxEffects.h"
#include "fx/scrBeatDecorations.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"

namespace {

// Feeds JSON object lists through the scenery reader and builder, then checks the objects that
// come out and the problems reported. The first two tests go through place(), which parses, reads
// and builds in one call and returns the problems, while the last calls BuildSceneryFromJson
// directly on parsed JSON. Floor entries land on the objects the fixture made beforehand, while
// named entries become new objects found by name. GoogleTest makes a fresh fixture for each test,
// but the rows of the mistake table share one scene.
class SceneryRead : public SceneryFixture {};

// Joins the problems as "pointer: message" lines, so a failed count shows what was reported; an
// empty list gives an empty string.
std::string errorsOf(const std::vector<Vorlo::LevelProblem>& problems) {
    std::string s;
    for (auto& p : problems) s += p.pointer + ": " + p.message + "\n";
    return s;
}

}  // namespace

TEST_F(SceneryRead, ACompleteSceneBuildsAsWritten) {
    // The entries lean on one another by name: Lantern hangs under Sky, and the floor entry's fade
    // points at Lantern. A reference must therefore resolve across the whole list and not just
    // within its own entry.
    auto problems = place(R"([
      {"name": "Sky", "position": [1, 2], "rotation": 15, "scale": 2, "layer": "Background", "order": 3,
       "draw": {"shape": "rect", "size": [4, 3], "colour": "#336699"}},
      {"name": "Lantern", "parent": "Sky", "position": [0.5, 0], "tags": ["Lantern"], "active": false,
       "draw": {"shape": "circle", "size": 1, "colour": [1, 0.5, 0, 1]},
       "components": [{"kind": "scrPulseOnBeat", "pulsewidth": 1.5, "time": 0.25},
                      {"kind": "scrColorChangeOnBeat", "arrcolors": ["#ff0000", "#00ff00"], "enabled": false}]},
      {"name": "Words", "draw": {"text": "no such key", "size": 0.7}},
      {"floor": 2, "tags": ["Marked"], "components": [{"kind": "ffxFadeIn", "objFade": "Lantern", "time": 2, "value": 0.5}]}
    ])");
    EXPECT_TRUE(problems.empty()) << errorsOf(problems);
    engine::GameObject* sky = scene->find("Sky");
    engine::GameObject* lantern = scene->find("Lantern");
    // Stops here on a missing object because the checks below go through both pointers. Lantern is
    // written with "active": false, so the lookup has to return inactive objects as well.
    ASSERT_TRUE(sky && lantern);
    EXPECT_EQ(sky->localPosition, (engine::Vec2{1, 2}));
    EXPECT_FLOAT_EQ(sky->localRotation, 15);
    // The single number 2 in "scale" fills both axes.
    EXPECT_EQ(sky->localScale, (engine::Vec2{2, 2}));
    auto* skySprite = sky->getComponent<engine::Sprite>();
    ASSERT_NE(skySprite, nullptr);
    EXPECT_EQ(skySprite->color, engine::Color::hex(0x336699));
    EXPECT_NE(cam->BGcam, nullptr) << "a background layer brings the background cameras";
    EXPECT_EQ(lantern->parent(), sky);
    EXPECT_TRUE(lantern->hasTag("Lantern"));
    EXPECT_TRUE(lantern->hasTag("Beat")) << "an on-beat component joins the beat";
    EXPECT_FALSE(lantern->activeSelf());
    auto* pulse = lantern->getComponent<scrPulseOnBeat>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_FLOAT_EQ(pulse->pulsewidth, 1.5f);
    // A component's "enabled" is separate from the object's "active": here the colour change is
    // off, while the pulse beside it is read with its own values.
    EXPECT_FALSE(lantern->getComponent<scrColorChangeOnBeat>()->enabled);
    EXPECT_EQ(scene->find("Words")->getComponent<engine::TextMesh>()->text, "no such key")
        << "a text that is no key is shown as written";
    // "floor": 2 is an index into the fixture's list, so the component must appear on the object
    // made there as "floor 2".
    auto* fade = floors[2]->getComponent<ffxFadeIn>();
    ASSERT_NE(fade, nullptr) << "a floor entry adds to the floor's own object";
    EXPECT_EQ(fade->objFade, lantern);
    EXPECT_FLOAT_EQ(fade->value, 0.5f);
    EXPECT_TRUE(floors[2]->hasTag("Marked"));
}

TEST_F(SceneryRead, EachMistakeGivesOneMessageAtTheValueAtFault) {
    // `pointer` is the JSON path expected in the report, with list positions counted from 0, and
    // `says` is a part of the message. A bad value is reported at the value itself, down to the
    // list element as in arrOpacity/1. Something absent has no value to point at, so the report
    // names the enclosing component or object, as for "spriteObject" and "name". With kFloors at 8
    // the floors run from 0 to 7, which makes floor 8 the first one off the path.
    const struct {
        const char* what;
        const char* objects;
        const char* pointer;
        const char* says;
    } cases[] = {
        {"unknown kind", R"([{"name": "A", "components": [{"kind": "ffxNothing"}]}])", "/objects/0/components/0/kind",
         "no component kind \"ffxNothing\""},
        {"unknown field", R"([{"name": "A", "components": [{"kind": "ffxFlash", "colour": "#ffffff"}]}])",
         "/objects/0/components/0/colour", "ffxFlash has no field \"colour\""},
        {"wrong type", R"([{"name": "A", "components": [{"kind": "ffxCamShake", "strength": "hard"}]}])",
         "/objects/0/components/0/strength", "must be a number"},
        {"missing reference", R"([{"floor": 1, "components": [{"kind": "ffxFadeIn", "objFade": "Ghost"}]}])",
         "/objects/0/components/0/objFade", "\"Ghost\", which the scene does not have"},
        {"missing required reference", R"([{"floor": 1, "components": [{"kind": "ffxSpriteScale", "time": 1}]}])",
         "/objects/0/components/0", "needs \"spriteObject\""},
        {"negative duration", R"([{"floor": 1, "components": [{"kind": "ffxCamShake", "duration": -1}]}])",
         "/objects/0/components/0/duration", "must be from 0"},
        {"absurd value", R"([{"floor": 1, "components": [{"kind": "ffxCamSetParams", "size": 1e30}]}])",
         "/objects/0/components/0/size", "must be from 0.1 to 1000"},
        {"not a choice", R"([{"floor": 1, "components": [{"kind": "ffxFlash", "flashstyle": "Strobe"}]}])",
         "/objects/0/components/0/flashstyle", "one of: Flash, Reverse, StayBlack, Kill"},
        {"floor off the path", R"([{"floor": 8, "components": []}])", "/objects/0/floor", "floor 8 is not on the path"},
        {"bad colour", R"([{"name": "A", "draw": {"shape": "circle", "colour": "#12"}}])", "/objects/0/draw/colour",
         "must be a colour"},
        {"missing parent", R"([{"name": "A", "parent": "Nobody"}])", "/objects/0/parent", "\"Nobody\" is not an object"},
        {"parent loop", R"([{"name": "A", "parent": "A"}])", "/objects/0/parent", "its own parent"},
        {"twice the same name", R"([{"name": "A"}, {"name": "A"}])", "/objects/1/name", "two objects named \"A\""},
        {"unknown object setting", R"([{"name": "A", "colour": "#fff"}])", "/objects/0/colour", "no setting \"colour\""},
        {"no name", R"([{"position": [1, 2]}])", "/objects/0", "needs its \"name\""},
        {"unknown layer", R"([{"name": "A", "layer": "Sky"}])", "/objects/0/layer", "must be one of"},
        {"list of the wrong element", R"([{"name": "A", "components": [{"kind": "scrOpacityChangeOnBeat", "arrOpacity": [0.5, "x"]}]}])",
         "/objects/0/components/0/arrOpacity/1", "must be a number"},
        {"unknown action", R"([{"floor": 0, "components": [{"kind": "ffxCallFunction", "actions": ["format.disk"]}]}])",
         "/objects/0/components/0/actions/0", "must be one of"},
        {"far out", R"([{"name": "A", "position": [1, 1e300]}])", "/objects/0/position", "too far out"},
        {"arc past a turn", R"([{"name": "A", "draw": {"shape": "arc", "sweep": 720}}])", "/objects/0/draw/sweep",
         "from -360 to 360"},
    };
    // Each place() call starts a new problem list, so the count belongs to this row alone. More
    // than one entry would mean that a single mistake set off a second report.
    for (const auto& c : cases) {
        auto problems = place(c.objects);
        // An ASSERT because problems[0] is read next; a failure here ends the whole loop, and
        // `what` tells which row it was.
        ASSERT_EQ(problems.size(), 1u) << c.what << "\n" << errorsOf(problems);
        EXPECT_EQ(problems[0].pointer, c.pointer) << c.what;
        // Looks for a fragment, so the wording around it can change without breaking the row.
        EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << c.what << ": " << problems[0].message;
        EXPECT_EQ(problems[0].severity, Vorlo::LevelProblem::Severity::Error) << c.what;
    }
}

TEST_F(SceneryRead, WhatIsStillWrongIsSkippedAndTheRestIsBuilt) {
    // Parsed here and not through place(), because BuildSceneryFromJson takes the JSON itself and
    // is the call under test.
    auto parsed = engine::parseLenientJson(R"([
      {"name": "Good", "draw": {"shape": "ring", "size": 2}},
      {"name": "Bad", "components": [{"kind": "ffxNothing"}]},
      {"floor": 1, "components": [{"kind": "ffxFlash"}, {"kind": "ffxCamShake", "duration": "long"}]}
    ])");
    ASSERT_TRUE(parsed);
    scenery::SceneryLimits limits{size_t(kFloors), scenery::PlaySceneObjectNames()};
    int made = scenery::BuildSceneryFromJson(*scene, *parsed.value, limits, [&](int i) { return floors[size_t(i)]; });
    EXPECT_NE(scene->find("Good"), nullptr);
    EXPECT_EQ(scene->find("Bad"), nullptr) << "an object with a mistake is left out";
    // The count stays 0 even though "Good" was built, so a plain object without components does
    // not add to it.
    EXPECT_EQ(made, 0) << "so is a floor entry with a mistake: nothing half-built";
    // The flash has no mistake of its own; it is absent because "duration": "long" on its
    // neighbour drops the whole entry.
    EXPECT_EQ(floors[1]->getComponent<ffxFlash>(), nullptr);
    // Nothing is checked after this: the half second of frames only has to pass with the partly
    // built scene.
    run(0.5);  // and the scene plays on
}
