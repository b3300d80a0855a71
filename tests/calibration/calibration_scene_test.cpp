// The calibration scene played by the headless host: presses fed at song times with
// known delays, judged at their own moment, saved when accepted, read by the next
// level; leaving without saving, the cooldown, giving up, a held key.
#include "core/play_harness.h"

#include "calibration/CalibrationScene.h"
#include "calibration/scrCalibrationPlanet.h"
#include "calibration/scrCalibrax.h"
#include "core/PlayEffects.h"
#include "platform/files.h"
#include "platform/scene.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Joined at compile time from the build's generated folder, so the tests read the song and
// manifest produced there.
constexpr const char* kSongs = VORLO_GENERATED_DIR "/songs";

// Plays the calibration scene in a headless harness. A test calls start, then open with press
// times or openPlain without them, then runs frames until a phase is reached or the scene is left.
// What happened on leaving is kept in members, because the planet may be gone by then.
class CalibrationRun : public ::testing::Test {
protected:
    // May be called several times in one test, as the frame-rate loops do. `options` outlives the
    // harness, so its clock conversion is taken again from the new one.
    void start(int fps = 60, engine::HostConfig window = {}) {
        h = std::make_unique<playtest::PlayHarness>(fps, window);
        KrString::reset();
        options.songsFolder = kSongs;
        options.hostToAudioTime = h->options.hostToAudioTime;
        for (auto name : {GCNS::sceneLevelSelectDesktop, GCNS::sceneLevelSelectMobile})
            h->engine().registerScene(std::string(name), [this](engine::Scene&) { levelSelectLoaded = true; });
    }
    void TearDown() override {
        // The renderer was built on the harness's engine and host, so it has to go first.
        renderer.reset();
        h.reset();
        KrString::reset();
    }

    /// Opens the scene with `times` fed as presses (see CalibrationScene::FeedPressTimes).
    void open(std::vector<double> times) {
        // Remembers the planet so that the leaving callback can ask it for its attempts.
        options.onPlanet = [this](scrCalibrationPlanet& p) { fed = &p; };
        // Runs when the scene is left. Until then leftSaved stays empty, which is the condition
        // untilLeft polls.
        CalibrationScene::FeedPressTimes(options, h->host(), std::move(times), [this](bool saved) {
            leftSaved = saved;
            attemptsWhenLeaving = fed ? fed->attempts() : -1;
        });
        openPlain();
    }
    void openPlain() {
        // `options` must be complete by now, callbacks included, since registration is what hands
        // them to the scene.
        CalibrationScene::Register(h->engine(), options);
        h->engine().loadScene(CalibrationScene::kName);
        h->frame();
        // A fatal assertion in a helper returns from the helper only; the calling test carries on.
        ASSERT_NE(planet(), nullptr);
    }
    // Looks the planet up afresh on every call and gives null when no scene is active or the
    // active one has no planet. Prefer it to a stored pointer wherever the scene may change.
    scrCalibrationPlanet* planet() {
        engine::Scene* s = h->engine().activeScene();
        return s ? s->findComponent<scrCalibrationPlanet>() : nullptr;
    }
    /// Runs until the scene is left (or the frame limit).
    bool untilLeft(int maxFrames = 60 * 200) {
        // The limit counts frames, not seconds: 12000 frames are 200 s at 60 fps but less at a
        // higher rate.
        return h->runUntil([&] { return leftSaved.has_value(); }, maxFrames);
    }
    // The planet is checked on each frame because the scene can be left while waiting. The default
    // of 3600 frames is a minute at 60 fps; a test at another rate passes its own limit to keep
    // that minute.
    bool untilPhase(CalibrationPhase phase, int maxFrames = 60 * 60) {
        return h->runUntil([&] { return planet() && planet()->measure.phase == phase; }, maxFrames);
    }

    /// Presses `delay` seconds after every beat of the song's music.
    static std::vector<double> onEveryBeat(double delay, double noise = 0) {
        // Tempo and length come from the manifest, so the presses follow the song. At 130 bpm with
        // a delay of 0.1, the first is at 4 × 0.4615 + 0.1 = 1.946 s. Noise is subtracted on even
        // beats and added on odd ones.
        const CalibrationSong song = CalibrationScene::ReadSong(kSongs);
        const double crotchet = 60.0 / song.bpm;
        std::vector<double> times;
        // Beat 4 of the song's time axis is the music's first beat; stop two beats
        // before its end.
        for (int k = 4; (k + 2) * crotchet < song.lengthSeconds; ++k)
            times.push_back(k * crotchet + delay + (k % 2 ? noise : -noise));
        return times;
    }

    std::unique_ptr<playtest::PlayHarness> h;
    std::unique_ptr<engine::Renderer> renderer;
    CalibrationSceneOptions options;
    // Empty while the scene is open, then true if it was left with a save and false if without.
    std::optional<bool> leftSaved;
    scrCalibrationPlanet* fed = nullptr;
    // Stays −1 if the scene was never left or no planet had been recorded.
    int attemptsWhenLeaving = -1;
    bool levelSelectLoaded = false;
};

}  // namespace

TEST_F(CalibrationRun, TheSongManifestGivesTheTempoAndTheBeatOffset) {
    const CalibrationSong song = CalibrationScene::ReadSong(kSongs);
    EXPECT_EQ(song.bpm, 130);
    EXPECT_GT(song.lengthSeconds, 30);
    EXPECT_TRUE(engine::files::exists(song.path));
    // Capturing starts after the good read, so the single warning counted below belongs to the
    // missing folder.
    engine::log::Capture log;
    const CalibrationSong none = CalibrationScene::ReadSong("/nonexistent");
    EXPECT_EQ(none.bpm, 130) << "without a manifest the defaults";
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "manifest"), 1);
}

// Follows one accepted run from the presses to the next level. The rank is already stored when the
// result appears, while the offset is checked after the player has accepted and the scene is left.
TEST_F(CalibrationRun, PressesATenthLateAreMeasuredSavedAndReadByTheNextLevel) {
    start();
    open(onEveryBeat(0.1));
    ASSERT_TRUE(untilPhase(CalibrationPhase::Passed)) << "phase " << planet()->currentmessagenum();
    // This refers into the planet, so it is used only before the scene is left.
    const CalibrationMeasurement& m = planet()->measure;
    EXPECT_NEAR(m.avgtimeoffset, 0.1, 0.0005) << "each press is judged at its own moment";
    EXPECT_LT(m.s_dev, 0.0005);
    EXPECT_EQ(Persistence::GetMaxCalibrationRank(), int(Rank::S));
    EXPECT_EQ(GCS::maxcalibrationrank, int(Rank::S));
    EXPECT_NE(planet()->txtAvgOffset->text.find("0.10"), std::string::npos) << planet()->txtAvgOffset->text;
    EXPECT_FALSE(leftSaved.has_value()) << "the result waits for the player";

    // The test presses nothing here: the press feed itself accepts the result, within 300 frames
    // or 5 s.
    ASSERT_TRUE(untilLeft(300));
    EXPECT_TRUE(*leftSaved);
    const float saved = Persistence::GetOffset();
    EXPECT_NEAR(saved, 0.1, 0.0005);
    EXPECT_TRUE(h->runUntil([&] { return levelSelectLoaded; }, 600)) << "then the level select";

    // The next level plays with the saved offset.
    h->options.inputOffset = std::numeric_limits<float>::quiet_NaN();
    h->load(playtest::Level("RRRRRRRRRR", 120, "2-3"));
    // Compared exactly, because the level must use the stored float unchanged.
    EXPECT_EQ(h->cond().calibration_i, saved);
}

// A frame lasts 27 ms at 37 fps and 7 ms at 144 fps. Presses judged at the frame that sees them
// would be off by up to that much, far beyond the 0.5 ms allowed.
TEST_F(CalibrationRun, TheMeasureDoesNotDependOnTheFrameRate) {
    std::vector<float> measured;
    for (int fps : {60, 37, 144}) {
        // The previous rate's result would otherwise still be there when the new scene opens.
        leftSaved.reset();
        start(fps);
        open(onEveryBeat(0.043, 0.004));
        // Scaled by the rate so that each run gets the same 60 s.
        ASSERT_TRUE(untilPhase(CalibrationPhase::Passed, fps * 60)) << fps;
        measured.push_back(planet()->measure.avgtimeoffset);
        // Delays alternate between 0.039 and 0.047 s, so the deviation should come out as the
        // noise itself.
        EXPECT_NEAR(planet()->measure.s_dev, 0.004, 0.0005) << fps;
    }
    for (float m : measured) EXPECT_NEAR(m, 0.043, 0.0005);
    EXPECT_NEAR(measured[1], measured[0], 0.0002) << "37 fps measures what 60 fps does";
    EXPECT_NEAR(measured[2], measured[0], 0.0002);
}

TEST_F(CalibrationRun, TheRingTurnsAtTheSamePaceAtAnyFrameRate) {
    for (int fps : {60, 240}) {
        start(fps);
        openPlain();
        auto* ring = h->engine().activeScene()->findComponent<scrCalibrationRing>();
        ASSERT_NE(ring, nullptr);
        const float before = ring->gameObject().localRotation;
        // 120 frames at 60 fps and 480 at 240 fps both make two seconds, so the ring should have
        // turned by 60 degrees either way. A step fixed per frame would turn it four times as far
        // at the higher rate.
        h->frames(2 * fps);  // two seconds
        const float turned = ring->gameObject().localRotation - before;
        EXPECT_NEAR(turned, -2 * scrCalibrationRing::DegreesPerSecond, 0.5f) << fps << " fps: clockwise, 30 degrees a second";
    }
}

// On-beat presses sit where the offset wraps: slightly early reads about 0.46 s instead of 0. Half
// a beat would be 0.23 s, so the tolerance rules out both mistakes.
TEST_F(CalibrationRun, PressesOnTheBeatMeasureZeroNotHalfABeat) {
    start();
    open(onEveryBeat(0));
    ASSERT_TRUE(untilPhase(CalibrationPhase::Passed));
    EXPECT_NEAR(planet()->measure.avgtimeoffset, 0, 0.0005);
}

TEST_F(CalibrationRun, QuitAndEscapeLeaveWithoutSavingAnything) {
    for (SDL_Keycode k : {SDLK_q, SDLK_ESCAPE}) {
        leftSaved.reset();
        levelSelectLoaded = false;
        start();
        open(onEveryBeat(0.1));
        ASSERT_TRUE(untilPhase(CalibrationPhase::Passed));
        // The key must act before the feed accepts the result; otherwise leftSaved would be true
        // and an offset stored.
        h->keyAt(h->host().now() + 1.2, k);  // after the cooldown, when a press would accept
        ASSERT_TRUE(untilLeft(300));
        EXPECT_FALSE(*leftSaved);
        EXPECT_EQ(Persistence::GetOffset(), Persistence::offsetNeverCalibrated)
            << "a player who never stored an offset is sent here again";
        EXPECT_TRUE(h->runUntil([&] { return levelSelectLoaded; }, 600));
    }
}

// The world map sends a fresh player to calibration, and leaving loads the map again with still no
// offset stored. The test checks that this second load does not start the same round trip once
// more.
TEST_F(CalibrationRun, APlayerWhoLeavesWithoutCalibratingPlaysOnAndIsNotSentBack) {
    start();
    // The level select is a play scene, as the world map is: on a fresh profile it
    // sends the player here, and it is where leaving returns to.
    const std::string map(GCNS::sceneLevelSelect);
    PlaySource src;
    src.scene = playtest::Level("RRRRRRRRRRRRRRRR", 120, map);
    PlayRunOptions o = h->options;
    o.inputOffset = std::numeric_limits<float>::quiet_NaN();  // the saved one: none yet
    // Captured by value because the builder runs each time the map is loaded, which happens twice
    // here.
    h->engine().registerScene(map, [src, o](engine::Scene& s) { BuildPlayScene(s, src, o); });
    CalibrationScene::Register(h->engine(), options);
    // Gives an empty name when no scene is active, so it can be polled across a scene change.
    auto active = [this] { return h->engine().activeScene() ? h->engine().activeScene()->name() : std::string(); };

    h->engine().loadScene(map);
    ASSERT_TRUE(h->runUntil([&] { return planet() != nullptr; }, 600)) << "a fresh profile goes to calibration first";
    h->keyAt(h->host().now() + 0.5, SDLK_ESCAPE);
    // Waiting for the controller as well as the name makes sure that the play scene has been
    // built.
    ASSERT_TRUE(h->runUntil([&] { return active() == map && h->engine().activeScene()->findComponent<scrController>(); }, 600));
    // Four seconds at 60 fps, time for a second redirect to show.
    h->frames(240);
    EXPECT_EQ(active(), map) << "leaving calibration is not answered by calibration again";
    // With nothing stored, the map cannot have stayed open merely because an offset was found.
    EXPECT_EQ(Persistence::GetOffset(), Persistence::offsetNeverCalibrated) << "asked again at the next start";
}

TEST_F(CalibrationRun, ALevelOpenedDirectlyOnAFreshProfileIsWhereCalibrationReturns) {
    start();
    const std::string level = "1-1";
    PlaySource src;
    src.scene = playtest::Level("RRRRRRRRRRRRRRRR", 120, level);
    PlayRunOptions o = h->options;
    o.inputOffset = std::numeric_limits<float>::quiet_NaN();
    h->engine().registerScene(level, [src, o](engine::Scene& s) { BuildPlayScene(s, src, o); });
    CalibrationScene::Register(h->engine(), options);
    auto active = [this] { return h->engine().activeScene() ? h->engine().activeScene()->name() : std::string(); };

    h->engine().loadScene(level);
    ASSERT_TRUE(h->runUntil([&] { return planet() != nullptr; }, 600)) << "calibration first";
    h->keyAt(h->host().now() + 0.5, SDLK_ESCAPE);
    // Either destination ends the wait, so a return to the wrong place fails on the names below
    // and not by running out of frames.
    ASSERT_TRUE(h->runUntil([&] { return active() == level || levelSelectLoaded; }, 600));
    EXPECT_EQ(active(), level) << "back to the level asked for, not the level select";
    EXPECT_FALSE(levelSelectLoaded);
}

TEST_F(CalibrationRun, APressDuringTheCooldownAfterTheSongDoesNothing) {
    start();
    openPlain();
    scrCalibrationPlanet* p = planet();
    const std::vector<double> times = onEveryBeat(0.08);
    // Song times can be turned into host times only once the song is scheduled, because
    // dspTimeSong is the start they count from. The lead-in is added and the sum divided by the
    // pitch.
    p->onSongScheduled = [this, p, times] {
        const scrConductor* c = p->conductor();
        for (double t : times) h->keyAt(c->dspTimeSong + (t + c->addoffset) / c->pitch());
    };
    // Queued from the end of the song, so the press falls half a second into the cooldown whatever
    // the song's length.
    p->onSongEnd = [this](const CalibrationSongEnd&) { h->keyAt(h->host().now() + 0.5); };
    h->keyAt(h->host().now() + 0.2);  // start
    ASSERT_TRUE(untilPhase(CalibrationPhase::Passed));
    // 50 frames are 0.83 s, enough for that press to have arrived. Had it been accepted, the phase
    // would no longer be Passed.
    h->frames(50);
    EXPECT_EQ(planet()->measure.phase, CalibrationPhase::Passed) << "the press half a second after the end was ignored";
    EXPECT_EQ(Persistence::GetOffset(), Persistence::offsetNeverCalibrated);
}

TEST_F(CalibrationRun, ThreeFailedRunsGiveUpAndThePressThenTakesTheDefaults) {
    start();
    // On the beat and 0.22 s late in turn: a spread of 0.11 s, too uneven every time.
    open(onEveryBeat(0.11, 0.11));
    // Three whole songs have to play before the scene gives up, hence the long limit.
    ASSERT_TRUE(untilLeft(60 * 200));
    // Taking the defaults counts as leaving with a save: what is stored is a marker value, not a
    // measured offset.
    EXPECT_TRUE(*leftSaved);
    EXPECT_EQ(attemptsWhenLeaving, 3);
    EXPECT_EQ(Persistence::GetOffset(), Persistence::offsetPlatformDefault) << "99: use the platform's offsets";
    EXPECT_EQ(Persistence::GetMaxCalibrationRank(), 0) << "no rank for a run that never passed";
}

TEST_F(CalibrationRun, AHeldKeyIsOnePressAndNoPressesAreNoCrash) {
    start();
    openPlain();
    // A key pressed and held: the system repeats it, the game sees one press.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_j;
    e.key.state = SDL_PRESSED;
    // The first event carries no repeat flag and is the one real press; it starts the song.
    h->host().pushScriptedEvent(e, h->host().now() + 0.1);
    e.key.repeat = 1;
    // 59 repeats, 33 ms apart, the last at 0.1 + 59 × 0.033 = 2.05 s. The 150 frames below last
    // 2.5 s and so take in all of them.
    for (int i = 1; i < 60; ++i) h->host().pushScriptedEvent(e, h->host().now() + 0.1 + i * 0.033);
    h->frames(150);
    EXPECT_EQ(planet()->measure.phase, CalibrationPhase::Measuring) << "the first press started the song";
    EXPECT_TRUE(planet()->measure.listOffsets.empty()) << "the repeats are not presses";
    // Nobody presses again: the song ends with nothing to measure.
    ASSERT_TRUE(untilPhase(CalibrationPhase::Sparse));
    EXPECT_TRUE(std::isfinite(planet()->measure.avgtimeoffset));
}

TEST_F(CalibrationRun, PictureOfTheResultScreen) {
    start(30);  // half the frames to draw; the measure does not depend on them
    renderer = std::make_unique<engine::Renderer>(h->engine(), h->host());
    engine::Image last;
    // Each rendered frame replaces the last image, so a save takes the newest one. The callback
    // refers to a local, so no frame may run after the test body ends.
    h->engine().addFrameCallback(engine::FramePhase::Render, [&] { last = renderer->captureFrame(); }, 1000);
    open(onEveryBeat(0.062, 0.006));
    // Twelve seconds at 30 fps, which lands in the middle of the song, for a picture of the
    // measuring screen.
    h->frames(30 * 12);
    std::filesystem::create_directories(VORLO_GENERATED_DIR);
    std::string error;
    EXPECT_TRUE(last.savePng(VORLO_GENERATED_DIR "/calibration_measuring.png", error)) << error;
    ASSERT_TRUE(untilPhase(CalibrationPhase::Passed));
    // Gives the result text time to fade in before its alpha is checked and the picture saved.
    h->frames(20);
    EXPECT_TRUE(planet()->txtAvgOffset->color.a > 0.99f) << "the result shows";
    EXPECT_TRUE(last.savePng(VORLO_GENERATED_DIR "/calibration_result.png", error)) << error;
    EXPECT_EQ(planet()->txtAvgOffset->layout().missingGlyphs, 0);
}

namespace {

// The ring stands in the middle of the window under the centred instructions at any
// window size, the result beside it clear of the ring and its average line; the blue
// planet the instructions name rests on the right-hand mark before the song starts.
TEST_F(CalibrationRun, TheRingIsCentredAtEveryWindowSizeWithTheBluePlanetInViewFromTheStart) {
    // Two window shapes, 16:9 and 4:3, since a layout that suits one can be off centre or cut off
    // in the other.
    for (SDL_Point size : {SDL_Point{1280, 720}, SDL_Point{1024, 768}, SDL_Point{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        engine::HostConfig window;
        window.width = size.x;
        window.height = size.y;
        start(60, window);
        renderer = std::make_unique<engine::Renderer>(h->engine(), h->host());
        openPlain();
        h->frames(10);
        engine::Scene& scene = *h->engine().activeScene();
        engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const engine::Vec2 ring = scene.find("Ring")->position();
        const engine::Vec2 onScreen = cam->worldToScreen(ring);
        // The ring is placed in world units and the texts in screen pixels, so the ring's centre
        // is projected through the camera before the two are compared.
        EXPECT_NEAR(onScreen.x, float(size.x) / 2, 1) << "the ring's centre";
        const engine::Rect message = planet()->txtMessage->gameObject().getComponent<engine::RectTransform>()->screenRect();
        EXPECT_NEAR(message.x + message.w / 2, onScreen.x, 1) << "under the instructions";
        const engine::Rect result = planet()->txtAvgOffset->gameObject().getComponent<engine::RectTransform>()->screenRect();
        // The line is taken to reach 1.3 world units right of the ring's centre, and the result
        // has to begin beyond that point.
        EXPECT_GT(result.x, cam->worldToScreen(ring + engine::Vec2{1.3f, 0}).x) << "the result clears the average line";
        EXPECT_LE(result.x + result.w, cam->pixelRect().x + cam->pixelRect().w) << "and stays on the picture";
        // The blue planet: drawn, on the right-hand beat mark, still until the song starts.
        scrCalibrationPlanet& blue = *planet();
        auto* sprite = blue.gameObject().getComponent<engine::Sprite>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->color.a, 1);
        // The right-hand mark lies one unit from the centre. The same distance is checked again 30
        // frames later, so a planet already in orbit would be caught.
        EXPECT_NEAR((blue.gameObject().position() - (ring + engine::Vec2{1, 0})).length(), 0, 1e-3);
        h->frames(30);
        EXPECT_NEAR((blue.gameObject().position() - (ring + engine::Vec2{1, 0})).length(), 0, 1e-3);
        // Both are released inside the loop, renderer first. Otherwise the next start would build
        // its harness while this one still exists, because the assignment there destroys the old
        // one last.
        renderer.reset();
        h.reset();
    }
}

}  // namespace
