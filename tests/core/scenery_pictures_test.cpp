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
#include <iterator>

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

// Every effect on a floor of its own (floor i + 1 has effect i), over a few objects
// the effects change.
constexpr const char* kEveryEffect[] = {
    R"({"kind": "ffxCamInst"})",
    R"({"kind": "ffxFlash", "color": "#ffffff"})",
    R"({"kind": "ffxBgColor", "color": "#503060"})",
    R"({"kind": "ffxCallFunction", "actions": ["camera.pulse", "flash.white"]})",
    R"({"kind": "ffxCamMove", "follow": false})",
    R"({"kind": "ffxCamRestore"})",
    R"({"kind": "ffxCamSetParams", "size": 3, "tweenDuration": 0.5})",
    R"({"kind": "ffxCamShake", "strength": 0.8, "duration": 0.5})",
    R"({"kind": "ffxFadeIn", "objFade": "Ghost", "time": 0.5, "value": 0.9})",
    R"({"kind": "ffxFlashSprite", "objFade": "Spark", "time": 0.5})",
    R"({"kind": "ffxHueSpriteTween", "spriteObject": "Kite", "color": "#ff40a0", "time": 0.5})",
    R"({"kind": "ffxJerkCam", "size": 4, "shouldSkewAngle": true})",
    R"({"kind": "ffxPulseMag", "pulsemag": 0.8})",
    R"({"kind": "ffxScriptEnable", "path": "Runner", "enable": true})",
    R"({"kind": "ffxSetMenuPhase", "phase": 1})",
    R"({"kind": "ffxSetOffset", "xoffset": 1.5, "yoffset": -1})",
    R"({"kind": "ffxSpeed", "speed": 2})",
    R"({"kind": "ffxSpriteRotate", "spriteObject": "Kite", "angleDegrees": [0, 60, 45], "time": 0.5})",
    R"({"kind": "ffxSpriteScale", "spriteObject": "Kite", "scale": [2, 0.5], "time": 0.5})",
    R"({"kind": "scrIntroFloorLock"})",
};
constexpr int kEffects = int(std::size(kEveryEffect));

LevelSceneData everyEffect() {
    std::string objects = R"([
      {"name": "Kite", "position": [3, 2], "draw": {"shape": "rect", "size": [1.5, 1.5], "colour": "#60d0ff"}},
      {"name": "Ghost", "active": false, "position": [-3, 2], "draw": {"shape": "circle", "size": 1.5, "colour": "#ffffff00"}},
      {"name": "Spark", "position": [-3, -2], "draw": {"shape": "circle", "size": 1.2, "colour": "#ffd040"}},
      {"name": "Runner", "position": [0, 3], "draw": {"shape": "circle", "size": 0.8, "colour": "#ff6080"},
       "components": [{"kind": "PathAnimation", "points": [0, 0, 4, 0], "duration": 1, "loops": 1, "playOnStart": false}]})";
    for (int i = 0; i < kEffects; ++i)
        objects += ",\n{\"floor\": " + std::to_string(i + 1) + ", \"components\": [" + kEveryEffect[i] + "]}";
    objects += "]";
    LevelSceneData d = Level(std::string(size_t(kEffects + 4), 'R'), 120, "effects");
    auto parsed = engine::parseLenientJson(objects);
    EXPECT_TRUE(parsed) << parsed.error.describe();
    d.objects = std::make_shared<const nlohmann::ordered_json>(*parsed.value);
    return d;
}

// A quarter-size copy of `shot` into the sheet's cell (column, row).
void paste(engine::Image& sheet, const engine::Image& shot, int column, int row) {
    const int w = shot.width() / 4, h = shot.height() / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sheet.at(column * w + x, row * h + y) = shot.at(x * 4 + 2, y * 4 + 2);
}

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

TEST(SceneryPictures, EveryEffectMidWayOnOneSheet) {
    PlayHarness h;
    scrController::autoplayFromCommandLine = true;
    h.load(everyEffect());
    ASSERT_TRUE(h.untilScheduled());
    engine::Image sheet;
    std::vector<double> brightness;
    for (int i = 0; i < kEffects; ++i) {
        // Floor i + 1 fires effect i; the picture is taken a sixth of a second later,
        // a third of the way through the effects of half a second.
        ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID >= i + 1; })) << i;
        h.frames(9);
        // Drawn only for the pictures: the run itself needs no renderer.
        engine::Renderer renderer(h.engine(), h.host());
        h.frame();
        const engine::Image shot = renderer.captureFrame();
        ASSERT_FALSE(shot.empty());
        if (sheet.empty()) sheet = engine::Image(shot.width() / 4 * 5, shot.height() / 4 * 4);
        paste(sheet, shot, i % 5, i / 5);
        double sum = 0;
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4) sum += shot.at(x, y).r + shot.at(x, y).g + shot.at(x, y).b;
        brightness.push_back(sum);
    }
    EXPECT_GT(brightness[1], 1.3 * brightness[0]) << "the white flash shows half way";
    std::string error;
    EXPECT_TRUE(sheet.savePng(picture("every_effect"), error)) << error;
}
