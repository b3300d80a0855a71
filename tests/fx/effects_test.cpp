// The floor effects, each placed from scene text and fired on its floor at song time
// 1 s: its state before, during and after, on the song's virtual clock; the ones that
// move are run at 30 and 240 frames per second and must agree.
#include "scenery_fixture.h"

#include "fx/ffxEffects.h"
#include "platform/render/sprite.h"
#include "platform/tween.h"
#include "platform/tween_path.h"

#include <functional>

namespace {

// Fires effects from floors and checks what they do to the flash, the camera and the sprites as
// song time passes. Scene text puts an effect on a floor, FireAll or beginEffect starts it, frames
// run to chosen song times, and the value it changes is read back. A table drives the simple
// effects through one common routine, while separate tests cover firing again, delays and values
// that must be restored. The flash, the camera and the floors outlive a single table case, so each
// run resets them before it places its own effect.
class Effects : public SceneryFixture {
protected:
    // Neither lookup is checked, so the named object must exist and carry a Sprite.
    float spriteAlpha(const char* name) { return scene->find(name)->getComponent<engine::Sprite>()->color.a; }
};

// The text ends in a comma because the floor entry is appended behind it inside the same array.
// Glow starts inactive and fully transparent, and Path stands still until an effect sets it going.
constexpr const char* kSprites = R"(
  {"name": "Glow", "active": false, "draw": {"shape": "circle", "size": 1, "colour": "#ffffff00"}},
  {"name": "Kite", "draw": {"shape": "rect", "size": [1, 1]}},
  {"name": "Path", "components": [{"kind": "PathAnimation", "points": [0, 0, 4, 0], "duration": 1, "loops": 1,
                                   "playOnStart": false}]},)";

// One row of the table. The probe is read 0.05 s before firing, at half the duration and 0.1 s
// after the end, and compared with the three values.
struct Case {
    const char* effect;      // the floor entry's components
    // Looks its object up by name on each call, because every run destroys and places the sprites
    // anew and a kept pointer would go stale.
    std::function<float()> probe;
    float before, during, after;
    double duration;         // seconds from firing to the end of the effect
    float tolerance = 1e-3f;
    // When false, the case runs at 30 fps only and no comparison between rates is made.
    bool moves = true;       // compared at 30 and 240 fps
};

}  // namespace

TEST_F(Effects, EachEffectBeforeDuringAndAfterAtSongTimes) {
    auto flashAlpha = [] { return scrFlash::CurrentColor().a; };
    auto size = [this] { return cam->camobj->orthographicSize; };
    // Many midway values follow a curve that slows towards its end, 1 - (1 - t)²: at half time it
    // stands at 0.75, so a turn to 90° is at 67.5 and a scale from 1 to 3 at 2.5. A turn of 60°
    // about x is at 45° by then and shows as a y scale of cos 45°, ending at cos 60° = 0.5. Others
    // are linear, such as the camera size from 5 to 8, at 6.5. The offset probe subtracts y from
    // x, 2 - (-1) = 3, to check both axes in one number.
    const Case cases[] = {
        {R"({"kind": "ffxFlash"})", flashAlpha, 0, 0.5f, 0, 0.4},
        {R"({"kind": "ffxFlash", "flashstyle": "Reverse", "timeInCrotchets": 2, "color": "#000000"})", flashAlpha, 0, 0.5f, 1, 1},
        {R"({"kind": "ffxFlash", "flashstyle": "StayBlack"})", flashAlpha, 0, 1, 1, 0.2, 1e-3f, false},
        {R"({"kind": "ffxFadeIn", "objFade": "Glow", "time": 1, "value": 1})",
         [this] { return scene->find("Glow")->activeSelf() ? spriteAlpha("Glow") : -1.f; }, -1, 0.75f, 1, 1},
        {R"({"kind": "ffxFlashSprite", "objFade": "Kite", "time": 1})", [this] { return spriteAlpha("Kite"); }, 1,
         0.25f, 0, 1},
        {R"({"kind": "ffxHueSpriteTween", "spriteObject": "Kite", "color": "#ff0000", "time": 1})",
         [this] { return scene->find("Kite")->getComponent<engine::Sprite>()->color.g; }, 1, 0.25f, 0, 1},
        {R"({"kind": "ffxSpriteRotate", "spriteObject": "Kite", "angleDegrees": [0, 0, 90], "time": 1})",
         [this] { return scene->find("Kite")->localRotation; }, 0, 67.5f, 90, 1},
        {R"({"kind": "ffxSpriteRotate", "spriteObject": "Kite", "angleDegrees": [60, 0, 0], "time": 1})",
         [this] { return scene->find("Kite")->localScale.y; }, 1, std::cos(45.f * engine::kDeg2Rad), 0.5f, 1},
        {R"({"kind": "ffxSpriteScale", "spriteObject": "Kite", "scale": [2, 3], "time": 1})",
         [this] { return scene->find("Kite")->localScale.y; }, 1, 2.5f, 3, 1},
        {R"({"kind": "ffxScriptEnable", "path": "Path"})", [this] { return scene->find("Path")->localPosition.x; }, 0,
         2, 4, 1, 0.15f},
        {R"({"kind": "ffxCamSetParams", "size": 8, "tweenDuration": 1})", size, 5, 6.5f, 8, 1},
        {R"({"kind": "ffxCamSetParams", "size": 8})", size, 5, 5, 5, 1, 1e-3f, false},  // only at the next pulse
        {R"({"kind": "ffxJerkCam", "size": 4})", size, 5, 3.85f, 3.7f, 1},
        {R"({"kind": "ffxCamShake", "strength": 0.5, "duration": 0.5})",
         [this] { return std::abs(cam->shake.x) + std::abs(cam->shake.y) > 0.01f ? 1.f : 0.f; }, 0, 1, 0, 0.5,
         1e-3f, false},
        {R"({"kind": "ffxPulseMag", "pulsemag": 0.6})", [this] { return cam->pulsemagnitude; }, 0.1f, 0.6f, 0.6f, 0.2,
         1e-5f, false},
        {R"({"kind": "ffxSetOffset", "xoffset": 2, "yoffset": -1})", [this] { return cam->offset.x - cam->offset.y; },
         0, 3, 3, 0.2, 1e-5f, false},
        {R"({"kind": "ffxBgColor", "color": "#ff0000"})",
         [this] { return cam->Bgcamstatic ? cam->Bgcamstatic->backgroundColor.r : -1.f; }, 0.0627f, 1, 1, 1.5, 1e-3f,
         false},
        {R"({"kind": "ffxCallFunction", "actions": ["camera.pulse", "flash.kill"]})", [this] { return cam->fromsize; }, 5, 4.9f,
         4.9f, 0.2, 1e-4f, false},
    };
    for (const Case& c : cases) {
        float during[2] = {0, 0};
        const double fpsList[] = {30, 240};
        for (int r = 0; r < (c.moves ? 2 : 1); ++r) {
            // A fresh scene for each run: the fixture's objects, this case's scenery.
            for (auto& o : scene->objects())
                if (o->name == "Glow" || o->name == "Kite" || o->name == "Path") scene->destroy(*o);
            // Floors stay from run to run and place() adds one more effect to floor 1 each time,
            // so FireAll would otherwise also meet the effect of this case's own 30 fps run.
            for (auto* f : floors)
                for (auto* fx : f->getComponents<ffxBase>()) fx->enabled = false;  // earlier cases stay out
            // This frame comes before the resets, so whatever earlier effects still do in it is
            // overwritten below.
            step(1.0 / 60);
            scrFlash::Reset();
            // Rewind goes first, because the values set by hand after it are the ones the cases
            // start from.
            cam->Rewind();
            cam->camobj->orthographicSize = 5;
            cam->camobj->backgroundColor = engine::Color::hex(0x101020);
            // The red of this colour is 0x10 = 16, and 16 / 255 = 0.0627 is the value the
            // background case expects before firing.
            if (cam->Bgcamstatic) cam->Bgcamstatic->backgroundColor = engine::Color::hex(0x101020);
            cam->isSizeTweening = true;
            // With both ends equal, blending between them gives 5 at any moment, which is the size
            // the camera cases expect before firing.
            cam->fromsize = cam->tosize = 5;
            cam->coldur = 1e9f;  // the background fade stands still
            cam->fromcol = cam->tocol = engine::Color::hex(0x101020);
            const std::string text = std::string("[") + kSprites + R"({"floor": 1, "components": [)" + c.effect + "]}]";
            auto problems = place(text);
            // The streamed message is evaluated only when the assertion fails, so front() is not
            // called on an empty list.
            ASSERT_TRUE(problems.empty()) << c.effect << ": " << problems.front().pointer << " " << problems.front().message;
            // Song time runs on through all cases and is not set back, so each run measures from
            // its own start half a second ahead.
            const double t0 = songTime + 0.5;
            runTo(t0 - 0.05, fpsList[r]);
            EXPECT_NEAR(c.probe(), c.before, c.tolerance) << c.effect << " before";
            runTo(t0, fpsList[r]);
            ffxBase::FireAll(*floors[1], true);
            runTo(t0 + c.duration / 2, fpsList[r]);
            during[r] = c.probe();
            // Midway the value is still moving and is read at a frame's edge, so it gets a slack
            // of at least 0.02; the settled value afterwards is held to the case's own tolerance.
            EXPECT_NEAR(during[r], c.during, std::max(c.tolerance, 0.02f)) << c.effect << " during at " << fpsList[r] << " fps";
            runTo(t0 + c.duration + 0.1, fpsList[r]);
            EXPECT_NEAR(c.probe(), c.after, c.tolerance) << c.effect << " after at " << fpsList[r] << " fps";
        }
        // Without a second run during[1] would still be 0, so there is nothing to compare.
        if (c.moves) {
            EXPECT_NEAR(during[0], during[1], std::max(c.tolerance, 0.02f)) << c.effect << ": 30 and 240 fps agree";
        }
    }
}

// Fires a one-second shake at 1 s and again at 1.3 s, so the first would end at 2.0 and the second
// ends at 2.3.
TEST_F(Effects, ACameraShakeFiredAgainStopsItsRunningShake) {
    ASSERT_TRUE(place(R"([{"floor": 1, "components": [{"kind": "ffxCamShake", "strength": 0.5, "duration": 1}]}])").empty());
    runTo(1);
    // Counted before firing, so tweens that are already running do not disturb the comparison.
    const int idle = engine::TweenManager::current()->activeCount();
    ffxBase::FireAll(*floors[1], true);
    runTo(1.3);
    EXPECT_EQ(engine::TweenManager::current()->activeCount(), idle + 1);
    EXPECT_GT(cam->shake.xy().length(), 0.f) << "shaking";
    ffxBase::FireAll(*floors[1], true);
    // No frame has run since the second firing, so the old tween has to be dropped within that
    // call.
    EXPECT_EQ(engine::TweenManager::current()->activeCount(), idle + 1) << "one shake, not two on the same offset";
    // Past the first shake's end at 2.0 but before 2.3, so any movement here belongs to the
    // second.
    runTo(2.1);
    EXPECT_GT(cam->shake.xy().length(), 0.f) << "the second shake runs its whole second";
    runTo(2.4);
    EXPECT_EQ(cam->shake.xy(), (engine::Vec2{})) << "and then the camera rests";
}

// The effect is due at song time 2.0; the checks sit just before it, in a pause and just after it.
TEST_F(Effects, ADelayedEffectWaitsOnTheSongClockThroughAPause) {
    auto problems = place(R"([{"floor": 1, "components": [{"kind": "ffxFlash", "beatDelay": 2}]}])");
    ASSERT_TRUE(problems.empty());
    ffxFlash* flash = floors[1]->getComponent<ffxFlash>();
    ASSERT_NE(flash, nullptr);
    runTo(1);
    flash->beginEffect();  // two beats at 120 bpm: one second of song
    EXPECT_TRUE(flash->pending());
    runTo(1.9);
    EXPECT_FLOAT_EQ(scrFlash::CurrentColor().a, 0) << "not yet";
    // A pause: frames go on, the song does not.
    for (int i = 0; i < 120; ++i) frame(1.0 / 60);
    EXPECT_TRUE(flash->pending()) << "a pause holds the delay";
    EXPECT_FLOAT_EQ(scrFlash::CurrentColor().a, 0);
    runTo(2.02);
    EXPECT_FALSE(flash->pending());
    // The flash fades over 0.4 s, so about 0.02 s after firing its opacity is still near 1 - 0.02
    // / 0.4 = 0.95.
    EXPECT_GT(scrFlash::CurrentColor().a, 0.9f) << "it fired when the song reached its time";

    // A restart takes the floor away: a waiting effect goes with it.
    flash->beginEffect();
    // The effect is waiting again when its floor goes. Neither flash nor floors[1] may be used
    // after this.
    scene->destroy(*floors[1]);
    runTo(4);
    EXPECT_LT(scrFlash::CurrentColor().a, 0.01f);
}

// Three firings 0.01 s apart overlap, so each later one finds a value that an earlier one has
// already changed.
TEST_F(Effects, APulseMagnitudeFiredTwiceInItsMomentReturnsToTheValueFromBeforeTheFirst) {
    auto problems = place(R"([{"floor": 1, "components": [{"kind": "ffxPulseMag", "pulsemag": 0.7, "justOnce": true}]},
                              {"floor": 2, "components": [{"kind": "ffxPulseMag", "pulsemag": 0.9, "justOnce": true}]}])");
    ASSERT_TRUE(problems.empty());
    cam->pulsemagnitude = 0.2f;
    ffxBase::FireAll(*floors[1], true);
    step(0.01);
    EXPECT_FLOAT_EQ(cam->pulsemagnitude, 0.7f);
    // The magnitude is 0.7 at this point; saving it again as the value to return to would lose the
    // 0.2.
    ffxBase::FireAll(*floors[1], true);  // the same one again
    step(0.01);
    // This is a different component on another floor, so the value to return to cannot be kept by
    // each effect for itself.
    ffxBase::FireAll(*floors[2], true);  // and another
    EXPECT_FLOAT_EQ(cam->pulsemagnitude, 0.9f);
    // Long enough for the moment of the last firing to end as well.
    runTo(songTime + 0.1);
    EXPECT_FLOAT_EQ(cam->pulsemagnitude, 0.2f) << "back to the value from before the first";
}
