// The game camera: the glide to the pivot planet, the rotation and colour timers,
// the size pulse and zooms, and what a held size key freezes.
#include "fx_fixture.h"

#include "core/scrController.h"
#include "fx/scrCamera.h"
#include "level/scrVfx.h"
#include "platform/render/camera.h"
#include "platform/scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Spherical interpolation written the textbook way (sines of the split angle), to
// check the camera's own construction against.
fx::Vec3 textbookSlerp(fx::Vec3 a, fx::Vec3 b, double t) {
    // Direction and length are handled apart: the sines turn the unit directions along the arc,
    // and the length runs linearly from la to lb. Both vectors need a length above zero and must
    // point in different directions, since the weights divide by sin(theta).
    double la = a.length(), lb = b.length();
    double c = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (la * lb);
    // Rounding can push the cosine slightly past 1, where acos would give NaN, hence the clamp.
    double theta = std::acos(std::clamp(c, -1.0, 1.0));
    // At t = 0 the weights are 1 and 0, at t = 1 they are 0 and 1, and at t = 0.5 they are equal.
    double wa = std::sin((1 - t) * theta) / std::sin(theta), wb = std::sin(t * theta) / std::sin(theta);
    double x = wa * a.x / la + wb * b.x / lb, y = wa * a.y / la + wb * b.y / lb, z = wa * a.z / la + wb * b.z / lb;
    double len = la + (lb - la) * t;
    return {float(x * len), float(y * len), float(z * len)};
}

// Compares the depth as well, so it suits glides that start and end on the camera plane.
void expectNear(fx::Vec3 got, fx::Vec3 want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// The picture only sees x and y; a glide cut short leaves the depth where it was
// (a new target keeps the camera's present depth).
void expectOnScreen(fx::Vec3 got, engine::Vec2 want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

// The tolerance is far finer than one step of an 8-bit channel (1/255, about 0.004), so a colour
// one hex digit off fails.
void expectColour(engine::Color got, engine::Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

// Holds a scene with a conductor and one camera that has already had its first frame, so tests
// start from a settled view of size 5 at the origin. The scene owns the camera object; the two
// pointers only refer to it.
class CameraTest : public FxFixture {
protected:
    CameraTest() {
        addConductor(120);  // crotchet 0.5 s: a glide takes 1 s
        camObj = &scene->createObject("Camera");
        cam = &camObj->addComponent<scrCamera>();
        frame();  // before-first-frame set-up
    }
    // Reads what the engine camera really shows, with pulse, zoom and user multiplier applied,
    // unlike the resting size in camsizenormal.
    float size() const { return cam->camobj->orthographicSize; }

public:
    // Public because hitAtVisualOffset, a free function, has to advance the frames.
    void step(double dt) { frame(dt); }

protected:

    engine::GameObject* camObj = nullptr;
    scrCamera* cam = nullptr;
};

}  // namespace

TEST_F(CameraTest, AHitGlidesAlongTheSphericalPathAndArrivesAfterTwoBeats) {
    // Both ends have the same depth, so any bend seen half way comes from the spherical path and
    // not from a difference in depth between the ends.
    const fx::Vec3 from{0, 0, scrCamera::CameraZ}, planet{3, 1.5f, scrCamera::CameraZ};
    cam->FollowAfterHit(planet.xy());
    run(0.5);
    fx::Vec3 half = cam->currentPosition();
    expectNear(half, textbookSlerp(from, planet, 0.5), 1e-3f, "half way after one beat");
    // The camera plane lies behind the world, so the path bends off the straight line.
    fx::Vec3 straight = fx::Vec3::lerp(from, planet, 0.5f);
    // Shows that the check above can tell the two paths apart: the straight midpoint lies further
    // off than the 1e-3 tolerance allowed there.
    EXPECT_GT((half - straight).length(), 1e-3f) << "the glide is not a straight line";
    run(0.5);
    expectNear(cam->currentPosition(), planet, 1e-4f, "on the planet after two beats");
    run(1);
    expectNear(cam->currentPosition(), planet, 1e-4f, "and it stays there");
}

TEST_F(CameraTest, ASecondHitRestartsFromWhereTheCameraIsShakeIncluded) {
    cam->FollowAfterHit({4, 0});
    run(0.5);
    cam->shake = {0.3f, -0.2f, 0};
    // The shake only reaches the camera's position when a frame is run, so this must come before
    // the position is read.
    frame();
    fx::Vec3 shaken = cam->currentPosition();
    cam->FollowAfterHit({4, 4});
    EXPECT_EQ(cam->frompos, shaken) << "the new glide starts at the shaken position";
    // Cleared so that the end position is the planet alone; a shake left in place would still
    // shift it.
    cam->shake = {};
    run(1.0);
    expectOnScreen(cam->currentPosition(), {4, 4}, 1e-4f, "then reaches the new planet");
}

TEST_F(CameraTest, TheOffsetAndTheOriginSwitchMoveTheTarget) {
    cam->SetXOffset(1);
    cam->SetYOffset(3);
    cam->FollowAfterHit({2, 0});
    run(1.2);
    // Planet (2, 0) plus offset (1, 3) gives (3, 3); the 1.2 s run outlasts the 1 s glide.
    expectNear(cam->currentPosition(), {3, 3, scrCamera::CameraZ}, 1e-4f, "planet plus offset");
    cam->moveToOrigin = true;
    // With the switch on, the target is (0, 0) plus the offset, so (1, 3); had the refocus
    // counted, it would have been (10, 12).
    cam->Refocus({9, 9});
    run(1.2);
    expectOnScreen(cam->currentPosition(), {1, 3}, 1e-4f, "origin plus offset wins over the refocus");
}

TEST_F(CameraTest, ViewObjectInstantJumpsWithoutTouchingTheGlideClock) {
    // Lets the glide clock move away from its starting value, so that a reset by the jump would
    // show.
    run(0.3);
    float clock = cam->timer;
    cam->offset = {0, 2, 0};
    // The flag decides whether the offset is added: (5, 5) becomes (5, 7) with it and stays (5, 5)
    // without, although the offset remains set. No frame is run in between, so the position must
    // change within the call itself.
    cam->ViewObjectInstant({5, 5}, true);
    EXPECT_EQ(cam->currentPosition(), (fx::Vec3{5, 7, scrCamera::CameraZ}));
    EXPECT_EQ(cam->timer, clock);
    cam->ViewObjectInstant({5, 5}, false);
    EXPECT_EQ(cam->currentPosition(), (fx::Vec3{5, 5, scrCamera::CameraZ}));
}

TEST_F(CameraTest, APulseSnapsInAndReturnsLinearlyToTheRestingSize) {
    cam->FollowAfterHit({1, 0});
    // A frame of zero length brings the pulse to the camera before any of it has returned.
    frame(0);
    EXPECT_FLOAT_EQ(size(), 5 - 0.2f) << "snapped in by the pulse magnitude";
    run(0.5);
    EXPECT_NEAR(size(), 5 - 0.1f, 1e-3f) << "half way back after half the pulse";
    // Makes 1.1 s in all, past the 1 s pulse, so the size must rest at exactly 5.
    run(0.6);
    EXPECT_FLOAT_EQ(size(), 5);
}

namespace {

// The size and the position, frame by frame, after a hit at a visual offset. Frames of
// 1/64 s and offsets of whole frames keep the arithmetic exact.
struct Picture {
    // Entry k is taken after k + 1 frames, so entry 0 already holds 1/64 s of movement since the
    // hit.
    std::vector<float> size;
    std::vector<float> x;
};

// Each run has a camera of its own, set up by one frame.
Picture hitAtVisualOffset(CameraTest& t, engine::Scene& scene, float visualOffset) {
    // Set on the shared conductor in every run, 0 included, so the offset of one run does not
    // carry into the next.
    scrConductor::instance()->calibration_v = visualOffset;
    auto& cam = scene.createObject("Camera").addComponent<scrCamera>();
    t.step(1.0 / 64);
    cam.Pulse();  // an earlier hit, half returned, so a late pulse shows what it waits on
    // 32 frames are 0.5 s, which leaves the earlier pulse half returned, at about 4.9.
    for (int i = 0; i < 32; ++i) t.step(1.0 / 64);
    cam.FollowAfterHit({2, 0});
    Picture p;
    // 80 frames are 1.25 s, enough to take in the whole 1 s glide and pulse.
    for (int i = 0; i < 80; ++i) {
        t.step(1.0 / 64);
        p.size.push_back(cam.camobj->orthographicSize);
        p.x.push_back(cam.currentPosition().x);
    }
    return p;
}

}  // namespace

TEST_F(CameraTest, TheHitPulseLagsByTheVisualOffsetAsTheGlideDoes) {
    const Picture now = hitAtVisualOffset(*this, *scene, 0);
    // Entry 0 is one frame in, so 1/64 of the 0.2 has already come back.
    EXPECT_FLOAT_EQ(now.size[0], 5 - 0.2f + 0.2f / 64) << "without an offset the pulse starts at the hit";
    struct Case {
        float offset;
        int shift;  // frames the picture lags (negative: leads)
    };
    for (const Case c : {Case{4 / 64.f, 4}, Case{-3 / 64.f, -3}}) {
        SCOPED_TRACE(c.offset);
        const Picture shifted = hitAtVisualOffset(*this, *scene, c.offset);
        // Lines up the same moment in both runs and keeps both indices inside the 80 entries. For
        // a shift of 4, entries 4 to 79 are compared with 0 to 75; for -3, entries 0 to 76 with 3
        // to 79.
        for (int k = std::max(0, c.shift); k < 80 && k - c.shift < 80; ++k) {
            EXPECT_NEAR(shifted.size[k], now.size[k - c.shift], 1e-5f) << "frame " << k;
            EXPECT_NEAR(shifted.x[k], now.x[k - c.shift], 1e-4f) << "frame " << k;
        }
        // Until the frame that shows the moment of the hit, the last pulse goes on returning.
        for (int k = 0; k + 1 < c.shift; ++k)
            EXPECT_GT(shifted.size[k], 5 - 0.15f) << "frame " << k << ": not yet snapped in";
        if (c.shift > 0) {
            // With a lag of 4 frames, entry 3 is drawn 4/64 s after the hit and so shows the hit
            // itself: 4.8, with nothing returned yet. Entries 0 to 2 still belong to the earlier
            // pulse, near 4.9 and well above the 4.85 limit.
            EXPECT_FLOAT_EQ(shifted.size[c.shift - 1], 5 - 0.2f) << "the moment of the hit";
        }
    }
}

TEST_F(CameraTest, AFailureZoomDropsAPulseStillWaitingOnTheVisualOffset) {
    // ZoomOut does nothing while this switch is on, and the switch is static, so the test sets it
    // for itself.
    GCS::DisableAllZooming = false;
    scrConductor::instance()->calibration_v = 0.1f;
    cam->FollowAfterHit({1, 0});
    // No frame has run since the hit, so the 0.1 s offset still holds the pulse back.
    EXPECT_TRUE(cam->pulsePending());
    cam->ZoomOut();
    EXPECT_FALSE(cam->pulsePending());
    // Runs well past the 0.1 s wait: a pulse that had survived would have fired by now and pulled
    // the size in.
    run(0.5);
    EXPECT_GT(size(), 5) << "zooming out, not pulsing in";
}

TEST_F(CameraTest, WithPulsingOffAHitMovesButDoesNotZoom) {
    cam->isPulsing = false;
    cam->FollowAfterHit({2, 0});
    run(0.25);
    // A pulse would stand at about 4.85 after this quarter second, so an exact 5 means that none
    // was started.
    EXPECT_FLOAT_EQ(size(), 5);
    EXPECT_GT(cam->currentPosition().x, 0.1f) << "the glide still runs";
}

TEST_F(CameraTest, ZoomOutAfterAPulseTweensToOneHundredOverTenSeconds) {
    GCS::DisableAllZooming = false;
    cam->Pulse();
    cam->ZoomOut();
    EXPECT_TRUE(cam->isZoomingOut);
    run(5);
    // The zoom starts from the snapped-in 4.8, not from the resting 5, and is linear: half of the
    // 95.2 to go puts it at 52.4 after 5 s.
    EXPECT_NEAR(size(), 4.8f + (100 - 4.8f) * 0.5f, 0.05f);
    run(6);
    EXPECT_FLOAT_EQ(size(), 100);
}

TEST_F(CameraTest, ZoomOutDoesNothingWhileZoomingIsDisabled) {
    GCS::DisableAllZooming = true;
    cam->ZoomOut();
    // Two seconds of a running zoom would have brought the size to about 24.
    run(2);
    EXPECT_FALSE(cam->isZoomingOut);
    EXPECT_FLOAT_EQ(size(), 5);
}

TEST_F(CameraTest, SizeOperationsSetTheirTweens) {
    cam->setCamSizeLerp(4, 8, 2);
    run(1);
    // Half of the 2 s from 4 to 8.
    EXPECT_NEAR(size(), 6, 1e-3f);
    cam->setCamSizeSmooth(10, 4);
    EXPECT_FLOAT_EQ(cam->fromsize, 6.f) << "starts from the present size";
    EXPECT_FLOAT_EQ(cam->camsizenormal, 10);
    // Only the duration is kept from the call before: the target changes to 3, while the time
    // stays 4.
    cam->setCamSizeSmooth(3, scrCamera::KeepDuration);
    EXPECT_FLOAT_EQ(cam->sizeTweenTime, 4) << "the sentinel keeps the previous duration";
    // Has to push aside the 4 s tween towards 3 that was just started, or the size would still be
    // on its way after 0.1 s.
    cam->setNewCamSizeNormal(7, false);
    run(0.1);
    EXPECT_FLOAT_EQ(size(), 7);
    // The multiplier scales the shown size, 7 times 2.
    cam->userSizeMultiplier = 2;
    run(0.1);
    EXPECT_FLOAT_EQ(size(), 14) << "the user's zoom applies on top";
}

TEST_F(CameraTest, RotateSmoothAddsToTheTargetAndTurnsLinearlyOverItsDuration) {
    cam->RotateSmooth(30);
    run(1);
    cam->RotateSmooth(30);
    EXPECT_FLOAT_EQ(cam->torot, 60) << "added to the previous target, not the present angle";
    float start = cam->fromrot;
    // A turn takes 5 s, so one second covers 6 of the first 30 degrees. The second turn starts
    // from there and not from 30.
    EXPECT_NEAR(start, 6, 0.05f) << "one fifth of the first turn";
    run(2.5);
    // Half of the second turn: from 6 towards 60 gives 33 degrees.
    EXPECT_NEAR(camObj->localRotation, start + (60 - start) * 0.5f, 0.05f);
    run(3);
    EXPECT_FLOAT_EQ(camObj->localRotation, 60);
}

TEST_F(CameraTest, FlashBgFadesFromTheColourToTheSchemeBackground) {
    auto& vfx = scene->createObject("Vfx").addComponent<scrVfx>();
    vfx.currentColourScheme.colourBg = engine::Color::hex(0x102030);
    cam->coldur = 1;
    cam->FlashBg(engine::Color{0, 1, 0, 1});
    run(0.5);
    engine::Color c = cam->camobj->backgroundColor;
    // Half way between the flash and the scheme: green falls from 1 towards 0x20 (about 0.13) and
    // stands near 0.56, while red rises from 0 to about 0.03.
    EXPECT_NEAR(c.g, (1 + 0x20 / 255.f) / 2, 0.02f);
    EXPECT_NEAR(c.r, 0x10 / 255.f / 2, 0.02f);
    run(0.6);
    expectColour(cam->camobj->backgroundColor, vfx.currentColourScheme.colourBg, "the fade ends on the scheme");
    cam->FlashBg();
    EXPECT_EQ(cam->fromcol, engine::Color::white()) << "white when no colour is given";
    vfx.currentColourScheme.colourBg = engine::Color::hex(0x405060);
    // A white flash was started just above; this call must end it and pick up the changed scheme,
    // so that a single frame shows the new background.
    cam->SetBgColour();
    frame();
    expectColour(cam->camobj->backgroundColor, vfx.currentColourScheme.colourBg, "lands at once");
}

TEST_F(CameraTest, HoldingTheSizeKeyFreezesPositionRotationAndColourButNotSize) {
    cam->FollowAfterHit({3, 0});
    cam->RotateSmooth(45);
    cam->FlashBg(engine::Color{1, 0, 0, 1});
    // Puts the glide, turn, colour fade and pulse all part way through, so that each has something
    // left to freeze or go on with.
    run(0.2);
    fx::Vec3 p = cam->currentPosition();
    float r = camObj->localRotation;
    engine::Color c = cam->camobj->backgroundColor;
    float s = size();
    holdKey(SDLK_MINUS);  // no debug switch: the freeze holds in a release build too
    run(0.3);
    // Compared exactly, because the timers must stand still and not merely slow down.
    EXPECT_EQ(cam->currentPosition(), p);
    EXPECT_EQ(camObj->localRotation, r);
    EXPECT_EQ(cam->camobj->backgroundColor, c);
    // The pulse returns 0.06 during the 0.3 s hold, from about 4.84 to 4.90.
    EXPECT_NE(size(), s) << "the pulse's size tween goes on";
    releaseKey(SDLK_MINUS);
    run(0.1);
    EXPECT_NE(cam->currentPosition(), p) << "and the glide resumes";
}

TEST_F(CameraTest, DebugSizeKeysChangeTheRestingSizeOnlyInDebugMode) {
    holdKey(SDLK_EQUALS);
    run(0.1);
    EXPECT_FLOAT_EQ(cam->camsizenormal, 5) << "without the debug switch nothing changes the size";
    KrC::setDebug(true);
    // The key is still held from before, so switching debug on is enough: one frame raises the
    // resting size by 0.3.
    frame();
    EXPECT_NEAR(cam->camsizenormal, 5.3f, 1e-4f);
    releaseKey(SDLK_EQUALS);
}

TEST_F(CameraTest, ZeroDurationsLandAtOnceInsteadOfBreakingTheView) {
    // A zero duration would divide by zero: a NaN size or turn leaves nothing drawn.
    cam->FollowAfterHit({2, 2});
    // Comes after the hit, whose pulse also drives the size, so that this tween is the one in
    // charge when the frame runs.
    cam->setCamSizeLerp(4, 8, 0);
    cam->SetRotAngleLerp(0, 30, 0);
    cam->coldur = 0;
    cam->FlashBg(engine::Color{0, 1, 0, 1});
    scene->findComponent<scrConductor>()->bpm = 0;  // a broken tempo: no beat length
    // One frame has to finish the zero-length tweens at their end values, 8 and 30, not at the 4
    // and 0 they start from.
    frame();
    EXPECT_FLOAT_EQ(size(), 8);
    EXPECT_FLOAT_EQ(camObj->localRotation, 30);
    // For the colour and the position only finite numbers are asked for, not a particular place to
    // land.
    EXPECT_TRUE(std::isfinite(cam->camobj->backgroundColor.r));
    EXPECT_TRUE(std::isfinite(camObj->localPosition.x) && std::isfinite(camObj->localPosition.y));
}

TEST_F(CameraTest, RewindRestoresThePlayTestValues) {
    cam->FollowAfterHit({3, 3});
    cam->RotateSmooth(90);
    // This and the next two values are moved off what Rewind should give back, so each check below
    // would fail if its field were left alone.
    cam->pulsemagnitude = 0.7f;
    cam->isPulsing = false;
    cam->camsizenormal = 9;
    run(0.4);
    cam->Rewind();
    // Read before another frame runs, so Rewind itself must put the camera back.
    EXPECT_EQ(cam->currentPosition(), (fx::Vec3{0, 0, scrCamera::CameraZ}));
    EXPECT_EQ(cam->topos, cam->currentPosition()) << "the before-first-frame step ran again";
    EXPECT_TRUE(cam->isPulsing);
    EXPECT_FLOAT_EQ(cam->pulsemagnitude, 0.1f);
    EXPECT_FLOAT_EQ(cam->tosize, 5);
    EXPECT_FLOAT_EQ(cam->coldur, 1);
    EXPECT_EQ(cam->fromcol, engine::Color::clear());
}

// Uses no fixture, because CameraTest makes a camera while it is set up and the instance must
// first be seen as null.
TEST(CameraInstance, IsPublishedOnCreationAndWithdrawnWithItsObject) {
    engine::log::setQuiet(true);
    engine::Engine e;
    engine::Scene& s = e.createEmptyScene("cam");
    EXPECT_EQ(scrCamera::instance(), nullptr);
    auto& obj = s.createObject("Camera");
    auto& c = obj.addComponent<scrCamera>();
    EXPECT_EQ(scrCamera::instance(), &c);
    EXPECT_NE(c.camobj, nullptr) << "the camera component is fetched (made when missing)";
    s.destroy(obj);
    // Carries the removal out at once, so the instance can be checked without running a frame.
    s.flushDestroyed();
    EXPECT_EQ(scrCamera::instance(), nullptr);
}

// A change of speed flashes the background in the world's own colours, a soft step
// from its background towards its accent, never a fixed bright green over every world.
TEST_F(CameraTest, ASpecialFloorFlashesSoftlyInTheWorldsOwnAccent) {
    auto& vfx = scene->createObject("Vfx").addComponent<scrVfx>();
    cam->coldur = 1;
    struct Scheme {
        uint32_t bg, accent;
    };
    for (Scheme s : {Scheme{0x3b1f2b, 0xffb4a2}, Scheme{0x102542, 0x67e0ff}, Scheme{0x231942, 0xe0b1cb}}) {
        const engine::Color bg = engine::Color::hex(s.bg), accent = engine::Color::hex(s.accent);
        vfx.currentColourScheme.colourBg = bg;
        vfx.currentColourScheme.colourBarsHit = accent;
        // Puts the plain scheme on screen first, so that what follows is due to the flash alone.
        cam->SetBgColour();
        frame();
        cam->FlashSpecialFloor();
        // Taken before any frame, so this is the flash at full strength, with no fade in it yet.
        const engine::Color from = cam->fromcol;
        // One row for each of red, green and blue, holding background, accent and flash start.
        const float channels[3][3] = {{bg.r, accent.r, from.r}, {bg.g, accent.g, from.g}, {bg.b, accent.b, from.b}};
        float towardsAccent = 0, total = 0;
        for (const auto& c : channels) {
            // The flash must lie between background and accent in every channel; min and max let
            // the check work whichever of the two is brighter.
            EXPECT_GE(c[2], std::min(c[0], c[1]) - 1e-4f) << std::hex << s.bg;
            EXPECT_LE(c[2], std::max(c[0], c[1]) + 1e-4f) << std::hex << s.bg;
            // Adds up the steps over the three channels, so the limits below apply to the colour
            // as a whole. For the first scheme the full distance is 464/255, about 1.82, and the
            // flash may cover between 0.18 and 0.91 of it.
            towardsAccent += std::fabs(c[2] - c[0]);
            total += std::fabs(c[1] - c[0]);
        }
        EXPECT_GT(towardsAccent, 0.1f * total) << "the flash shows";
        EXPECT_LT(towardsAccent, 0.5f * total) << "nearer the background than the accent";
        run(1.1);
        expectColour(cam->camobj->backgroundColor, bg, "and it fades back to the scheme");
    }
}

// Speed changes may come every beat or two (world B): each flash is back on the
// scheme's background before the next, so the sky never stays tinted.
TEST_F(CameraTest, SpecialFloorFlashesInQuickSuccessionLeaveTheBackgroundUntinted) {
    auto& vfx = scene->createObject("Vfx").addComponent<scrVfx>();
    const engine::Color bg = engine::Color::hex(0x0b0b0f), accent = engine::Color::hex(0xff4fd8);
    vfx.currentColourScheme.colourBg = bg;
    vfx.currentColourScheme.colourBarsHit = accent;
    cam->SetBgColour();
    frame();
    // Repeats the flash because a small leftover would add up from one round to the next; each
    // round must end within 1e-5 of the scheme.
    for (int flash = 0; flash < 6; ++flash) {
        cam->FlashSpecialFloor();
        frame();
        // Taken one frame into the fade, so slightly below full strength. The red channels are
        // 0x0b and 0xff, about 0.96 apart, which allows a step between roughly 0.10 and 0.24.
        const engine::Color peak = cam->camobj->backgroundColor;
        EXPECT_GT(peak.r - bg.r, 0.1f * (accent.r - bg.r)) << "the flash shows";
        EXPECT_LT(peak.r - bg.r, 0.25f * (accent.r - bg.r)) << "a soft step towards the accent";
        run(0.4);  // the next speed change, 150 beats a minute
        expectColour(cam->camobj->backgroundColor, bg, "back on the background before the next flash");
    }
}

TEST(CameraLowFidelity, ColoursTheSceneByItsWorld) {
    struct Case {
        bool level;
        int world, highest;
        size_t expected;  // scheme index; the scene's own when out of the list
    };
    // In a level the current world picks the scheme, so world 2 gives index 2. Outside one the
    // highest level reached does, so 1 gives index 1. World 999 is past the list and must leave
    // the scene's own scheme; size_t(-1) is the largest index and so never passes the size check
    // below.
    const Case cases[] = {{true, 2, 0, 2}, {false, 0, 1, 1}, {true, 999, 1, size_t(-1)}};
    for (const Case& c : cases) {
        engine::log::setQuiet(true);
        GCS::reset();
        GCS::lofiVersion = true;
        engine::Engine eng;
        engine::Scene& scene = eng.createEmptyScene("lofi");
        // Outside a level there is no play controller (whose set-up reads the stored progress).
        if (c.level) scene.createObject("Controller").addComponent<scrController>();
        GCS::maxlevel = c.highest;
        scrController::currentworld = c.world;
        auto& vfx = scene.createObject("Vfx").addComponent<scrVfx>();
        // A colour set by the test, so that a scheme left untouched can be recognised in the last
        // case.
        vfx.currentColourScheme.colourBg = engine::Color::hex(0x010203);
        auto& cam = scene.createObject("Camera").addComponent<scrCamera>();
        eng.step(1.0 / 60);
        eng.step(1.0 / 60);
        const auto& schemes = KrConstants::data().worldColourScheme;
        const engine::Color want =
            c.expected < schemes.size() ? schemes[c.expected].colourBg : engine::Color::hex(0x010203);
        expectColour(vfx.currentColourScheme.colourBg, want, "the scene's scheme");
        expectColour(cam.camobj->backgroundColor, want, "the camera takes its background");
    }
    // These are static and outlive the test; without this, later tests would start in world 999
    // with the low-fidelity switch still on.
    scrController::currentworld = 0;
    GCS::reset();
}
