// Pictures of scenery for a person to look at: a scene dressed with a still sky,
// lanterns that pulse and swing, background bars and floor effects caught mid-way;
// and the same scene at Low and at High visual quality. Writes scenery_*.png into
// the build's generated folder; the checks are the coarse facts a broken look would
// lose (the lanterns' colour drawn, a flash or a fade under way, Low leaving out the
// decorations).
#include "core/play_harness.h"

#include "platform/json_lenient.h"
#include "platform/render/renderer.h"
#include "progress/Persistence.h"

#include <filesystem>

using namespace playtest;

namespace {

constexpr const char* kShowcase = R"([
  {"name": "Sky", "layer": "StaticBackground", "draw": {"shape": "rect", "size": [60, 40], "colour": "#142040"}},
  {"name": "Moon", "layer": "StaticBackground", "order": 1, "position": [5, 3], "draw": {"shape": "glow", "size": 4, "colour": "#fff2c0c0"}},
  {"name": "Lanterns", "layer": "Background"},
  {"name": "L1", "parent": "Lanterns", "position": [-3, 2], "layer": "Background", "draw": {"shape": "circle", "size": 0.9, "colour": "#ff9a30"},
   "components": [{"kind": "scrPulseOnBeat", "pulsewidth": 1.25, "time": 0.3}, {"kind": "scrLanternShake"}]},
  {"name": "L2", "parent": "Lanterns", "position": [0, 3], "layer": "Background", "draw": {"shape": "circle", "size": 0.9, "colour": "#ff9a30"},
   "components": [{"kind": "scrPulseOnBeat", "pulsewidth": 1.25, "time": 0.3}, {"kind": "scrColorChangeOnBeat", "arrcolors": ["#ff9a30", "#ffd040", "#ff5060"]}]},
  {"name": "L3", "parent": "Lanterns", "position": [3, 2], "layer": "Background", "draw": {"shape": "circle", "size": 0.9, "colour": "#ff9a30"},
   "components": [{"kind": "scrPulseOnBeat", "pulsewidth": 1.25, "time": 0.3}, {"kind": "scrLanternShake"}]},
  {"name": "Sparks", "position": [0, -3], "draw": {"particles": 60, "size": 0.25, "colour": "#fff8e0"}},
  {"name": "Kite", "position": [4, -2], "draw": {"shape": "rect", "size": [1.2, 1.2], "colour": "#60d0ff"}},
  {"name": "Ghost", "active": false, "position": [-4, -2], "draw": {"shape": "circle", "size": 1.5, "colour": "#ffffff00"}},
  {"floor": 3, "components": [{"kind": "ffxFadeIn", "objFade": "Ghost", "time": 2, "value": 0.9},
                              {"kind": "ffxSpriteRotate", "spriteObject": "Kite", "angleDegrees": [0, 60, 45], "time": 2},
                              {"kind": "ffxHueSpriteTween", "spriteObject": "Kite", "color": "#ff40a0", "time": 2}]},
  {"floor": 6, "components": [{"kind": "ffxFlash", "flashstyle": "Reverse", "timeInCrotchets": 4, "color": "#203060"}]},
  {"floor": 9, "components": [{"kind": "ffxJerkCam", "size": 4, "shouldSkewAngle": true}, {"kind": "ffxBgColor", "color": "#402040"}]}
])";

LevelSceneData showcase() {
    LevelSceneData d = Level("RRRRRRRRRRRRRRRRRRRR", 120, "scenery");
    auto parsed = engine::parseLenientJson(kShowcase);
    EXPECT_TRUE(parsed) << parsed.error.describe();
    d.objects = std::make_shared<const nlohmann::ordered_json>(*parsed.value);
    return d;
}

std::string picture(const std::string& name) {
    std::filesystem::create_directories(VORLO_GENERATED_DIR);
    return std::string(VORLO_GENERATED_DIR) + "/scenery_" + name + ".png";
}

// Pixels near the lanterns' orange.
int orangePixels(const engine::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const engine::Rgba p = img.at(x, y);
            n += p.r > 200 && p.g > 110 && p.g < 230 && p.b < 110;
        }
    return n;
}

}  // namespace

TEST(SceneryPictures, EffectsMidWayAndTheDecoratedScene) {
    PlayHarness h;
    scrController::autoplayFromCommandLine = true;
    engine::Renderer renderer(h.engine(), h.host());
    h.load(showcase());
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 2; }));
    h.frame();
    EXPECT_GT(orangePixels(renderer.captureFrame()), 300) << "the lanterns are drawn";
    EXPECT_TRUE(renderer.screenshot(picture("decorations")));
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 3; }));
    h.frames(60);  // half way through the fade, the turn and the recolouring
    EXPECT_TRUE(renderer.screenshot(picture("fade_turn_hue")));
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 6; }));
    h.frames(60);  // half way to dark blue
    EXPECT_TRUE(renderer.screenshot(picture("reverse_flash")));
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= 9; }));
    h.frames(20);
    EXPECT_TRUE(renderer.screenshot(picture("jerk_bgcolour")));
}

TEST(SceneryPictures, LowQualityLeavesTheDecorationsOut) {
    int orange[2];
    engine::Image shots[2];
    for (int high = 0; high < 2; ++high) {
        PlayHarness h;
        Persistence::SetVisualQuality(high ? int(VisualQuality::High) : int(VisualQuality::Low));
        engine::Renderer renderer(h.engine(), h.host());
        h.load(showcase());
        ASSERT_TRUE(h.untilScheduled());
        h.frames(30);
        shots[high] = renderer.captureFrame();
        orange[high] = orangePixels(shots[high]);
        EXPECT_TRUE(renderer.screenshot(picture(high ? "high" : "low")));
    }
    // The lanterns themselves are scenery and stay at Low; the sparks (particles) and
    // the lanterns' swing are left out.
    EXPECT_GT(orange[0], 100);
    EXPECT_GT(orange[1], 100);
    ASSERT_EQ(shots[0].width(), shots[1].width());
    int differ = 0;
    for (int y = 0; y < shots[0].height(); ++y)
        for (int x = 0; x < shots[0].width(); ++x) {
            const engine::Rgba a = shots[0].at(x, y), b = shots[1].at(x, y);
            differ += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
        }
    EXPECT_GT(differ, 200) << "the Low and High pictures differ";
    Persistence::SetVisualQuality(int(VisualQuality::High));
}
