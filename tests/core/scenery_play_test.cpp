// Scenery in whole levels played by the headless host: effects fire on landing on
// their floors, an effect that stops the camera's glide holds it in a level, the
// background bars flash on hits and damage, floors tagged "Beat" get the beat, and
// a level with scenery still plays exactly as without it.
#include "core/play_harness.h"

#include "fx/scrBackgroundBars.h"
#include "fx/scrCamera.h"
#include "game/SceneryPorts.h"
#include "level/scrVfx.h"
#include "platform/json_lenient.h"

using namespace playtest;

namespace {

// Takes the level by value and returns it with the parsed objects attached. If the JSON does not
// parse, the test is marked as failed and the level comes back without the new objects, so the
// caller still has something to load.
LevelSceneData withScenery(LevelSceneData level, const char* objects) {
    auto parsed = engine::parseLenientJson(objects);
    EXPECT_TRUE(parsed) << parsed.error.describe();
    if (parsed) level.objects = std::make_shared<const nlohmann::ordered_json>(*parsed.value);
    return level;
}

// Counts the beats that reach its object.
class BeatCounter : public engine::Component {
public:
    int beats = 0;
    void awake() override {
        handle("OnBeat", [this](const engine::Message&) { ++beats; });
    }
};

}  // namespace

TEST(SceneryPlay, EffectsFireOnLandingOnTheirFloorsAndAHeldCameraStaysInALevel) {
    PlayHarness h;
    scrController::autoplayFromCommandLine = true;
    h.load(withScenery(Level("RRRRRRRRRRRRRRRR", 120), R"([
        {"floor": 3, "components": [{"kind": "ffxSpeed", "speed": 2.5}, {"kind": "ffxSetMenuPhase", "phase": 4}]},
        {"floor": 5, "components": [{"kind": "ffxCamMove", "follow": false}]},
        {"floor": 2, "tags": ["Beat"]}])"));
    ASSERT_TRUE(h.untilScheduled());
    // Added once the scene is loaded but before the run gets going, so the counter can hear the
    // beats of the floors that follow.
    auto& counter = h.floor(2).gameObject().addComponent<BeatCounter>();
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 2; }));
    // Checked while the planet is on floor 2, one short of the effect's floor; this would catch an
    // effect that fires at load or a floor early.
    EXPECT_FLOAT_EQ(h.ctrl().d_speed, 1) << "not before its floor";
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 3; }));
    EXPECT_FLOAT_EQ(h.ctrl().d_speed, 2.5f) << "in the landing frame";
    EXPECT_EQ(h.ctrl().menuPhase, 4);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 6; }));
    // The effect sits on floor 5; the wait gives any movement still under way time to end before
    // the position is taken.
    h.frames(30);
    scrCamera* cam = scrCamera::instance();
    ASSERT_NE(cam, nullptr);
    const engine::Vec2 held = cam->gameObject().position();
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 10; }));
    // Between floors 6 and 10 the planet travels on to the right, so a camera that still followed
    // it would have moved far more than this tolerance.
    EXPECT_LT((cam->gameObject().position() - held).length(), 1e-3f) << "the camera holds, game world or not";
    EXPECT_GT(counter.beats, 3) << "a floor tagged \"Beat\" gets every beat";
}

TEST(SceneryPlay, BackgroundBarsFlashOnHitsAndDamage) {
    PlayHarness h;
    h.load(withScenery(Level("RRRRRRRRRRRRRRRR", 100), R"([
        {"name": "Bars", "components": [{"kind": "scrBackgroundBars"}]},
        {"name": "Bar", "parent": "Bars", "draw": {"shape": "rect"}, "components": [{"kind": "scrBgbar"}]}])"));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }, 2000));
    h.frames(70);
    scrBgbar* bar = h.engine().activeScene()->findComponent<scrBgbar>();
    ASSERT_NE(bar, nullptr);
    // Copied before the presses, so both colours are compared with the scheme in force at the
    // start.
    const ColourScheme scheme = scrVfx::instance(*h.engine().activeScene())->currentColourScheme;
    h.pressAtSongTime(h.chosen().IdealHitTime());
    h.frames(2);
    EXPECT_EQ(bar->colorStart, scheme.colourBarsHit) << "a hit flashes the bars";
    // After the hit, IdealHitTime() refers to the next floor. Half a beat before it, 0.3 s at 100
    // bpm, is far too early to count as a hit, so the press does damage instead.
    h.pressAtSongTime(h.chosen().IdealHitTime() - h.cond().crotchet / 2);
    h.frames(2);
    EXPECT_EQ(bar->colorStart, scheme.colourBarsMiss) << "damage flashes them red";
}

TEST(SceneryPlay, ALevelWithSceneryPlaysExactlyAsWithout) {
    std::vector<double> hits[2];
    for (int withObjects = 0; withObjects < 2; ++withObjects) {
        // Built anew inside the loop, so the second run does not continue from the first one's
        // harness.
        PlayHarness h;
        scrController::autoplayFromCommandLine = true;
        LevelSceneData level = Level("RRRRURRRDRRRRRRR", 110);
        if (withObjects)
            level = withScenery(level, R"([
                {"name": "Lantern", "layer": "Background", "draw": {"shape": "circle"}, "components": [{"kind": "scrPulseOnBeat"}, {"kind": "scrLanternShake"}]},
                {"floor": 4, "components": [{"kind": "ffxCamShake", "strength": 0.5, "duration": 1}, {"kind": "ffxFlash"}]}])");
        h.load(level);
        ASSERT_TRUE(h.untilScheduled());
        int last = 0;
        ASSERT_TRUE(h.runUntil([&] {
            // Notes the song time of the frame in which a new floor is first seen. Floor 0 is not
            // noted because last starts at 0, and the run is cut off once floor 14 is reached.
            if (h.ctrl().currentSeqID != last) last = h.ctrl().currentSeqID, hits[withObjects].push_back(h.songPos());
            return h.ctrl().currentSeqID >= 14;
        }));
    }
    // The times are compared as exact doubles, without a tolerance: the headless run is expected
    // to repeat itself to the bit, so scenery that moves a landing to another frame fails here.
    EXPECT_EQ(hits[0], hits[1]) << "the same landings at the same song times";
}
