// The play controller through whole runs of small levels: when presses count, when a
// run fails, checkpoints, pausing, and what is saved.
#include "play_harness.h"

#include "base/scrMisc.h"
#include "core/PlayContext.h"
#include "platform/scene.h"
#include "platform/audio/audio_engine.h"
#include "platform/device.h"

#include <cmath>

using namespace playtest;

namespace {

// Presses on the ideal time of floors 0 … count − 1, each as the planet reaches it.
void pressFloorsOnTime(PlayHarness& h, int count, double error = 0) {
    for (int k = 0; k < count; ++k) {
        const int before = h.ctrl().currentSeqID;
        h.pressAtSongTime(h.chosen().IdealHitTime() + error);
        ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID > before || h.ctrl().runEnded(); }, 2000));
    }
}

}  // namespace

TEST(PlayController, ALateMissFailsInTheFirstFrameOneBeatPastTheNextFloor) {
    // Floor 3 doubles the speed, so a miss there fails half a beat sooner.
    struct Case {
        int floorsPressed;
        double beatsAfter;  // beats at the current speed past the next floor's entry time
    };
    for (int fps : {30, 60, 144})
        for (Case c : {Case{0, 1}, Case{2, 1}, Case{3, 0.5}}) {
            SCOPED_TRACE(testing::Message() << fps << " fps, " << c.floorsPressed << " floors pressed");
            PlayHarness h(fps);
            h.load(Level("RRRMRRRRRRRR", 100));
            ASSERT_TRUE(h.untilScheduled());
            pressFloorsOnTime(h, c.floorsPressed);
            const scrFloor& next = h.floor(c.floorsPressed + 1);
            const double limit = double(next.entryTime) + 0.6 * c.beatsAfter;
            double lastBelow = -1e9;
            ASSERT_TRUE(h.runUntil([&] {
                if (h.ctrl().currentState == States::PlayerControl) lastBelow = h.songPos();
                return h.ctrl().currentState == States::Fail;
            }));
            EXPECT_GT(h.songPos(), limit);
            EXPECT_LE(lastBelow, limit);
            EXPECT_LE(h.songPos() - limit, 1.0 / fps + 1e-6);
            EXPECT_EQ(h.ctrl().currentSeqID, c.floorsPressed);
        }
}

TEST(PlayController, TheSpecExampleFailsJustPastTenPointSix) {
    // bpm 100, speed 1, the next floor entered at 10.0 s: the run fails in the first
    // frame past 10.6 s. Floor 1 is entered at 2.4 s, floor 13 twelve beats later at
    // 9.6 s, and its 120° turn takes two thirds of a beat: floor 14 at 10.0 s.
    PlayHarness h;
    h.load(Level("RRRRRRRRRRRRRTTTTT", 100));
    ASSERT_TRUE(h.untilScheduled());
    int k = 0;
    while (std::fabs(h.floor(k + 1).entryTime - 10.f) > 1e-4f) ++k;
    pressFloorsOnTime(h, k);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::Fail; }));
    EXPECT_GT(h.songPos(), 10.6);
    EXPECT_LE(h.songPos(), 10.6 + 1.0 / 60 + 1e-6);
}

TEST(PlayController, AutoplayWinsEveryFloorPerfectAndIgnoresThePlayer) {
    PlayHarness h;
    scrController::autoplayFromCommandLine = true;
    h.load(Level("RRRRDDRRUURRRRRR", 110));
    ASSERT_TRUE(h.untilScheduled());
    // Mashing the key meanwhile changes nothing.
    for (int i = 0; i < 40; ++i) h.pressAtSongTime(2.0 + i * 0.13);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().runEnded(); }));
    EXPECT_EQ(h.ctrl().currentState, States::Won);
    const auto& tally = h.ctrl().mistakesManager;
    EXPECT_EQ(int(tally.hitMargins.size()), h.ctrl().floorCount() - 1);
    EXPECT_EQ(tally.GetHits(HitMargin::Perfect), h.ctrl().floorCount() - 1);
    EXPECT_TRUE(h.ctrl().autoplayPressed());
}

TEST(PlayController, OnTheLastFloorAPressTravelsOnAndIsNotJudged) {
    PlayHarness h;
    h.load(Level("RRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    pressFloorsOnTime(h, 3);
    ASSERT_EQ(h.ctrl().currentState, States::Won);
    scrController* won = &h.ctrl();
    const size_t judged = won->mistakesManager.hitMargins.size();
    // Waiting on the portal nothing fails, however long.
    h.frames(400);
    EXPECT_EQ(won->currentState, States::Won);
    // A press is not judged: it takes the player on (here to the level select).
    h.pressAtSongTime(h.songPos() + 0.05);
    bool left = h.runUntil([&] {
        if (scrController::instance() != won) return true;
        EXPECT_EQ(won->mistakesManager.hitMargins.size(), judged);
        return false;
    }, 300);
    EXPECT_TRUE(left);
}

TEST(PlayController, ACheckpointStartHandsOverOnTheThirdFloorAfterIt) {
    PlayHarness h;
    GCS::checkpointNum = 10;
    h.load(Level("RRRRRRRRRRRRRRRRRRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    EXPECT_EQ(h.ctrl().currentState, States::Checkpoint);
    EXPECT_EQ(h.ctrl().currentSeqID, 10);
    EXPECT_EQ(h.chosen().currfloor, &h.floor(10));
    int handedOverOn = -1;
    ASSERT_TRUE(h.runUntil([&] {
        if (h.ctrl().currentState == States::PlayerControl && handedOverOn < 0) handedOverOn = h.ctrl().currentSeqID;
        return handedOverOn >= 0;
    }, 2000));
    EXPECT_EQ(handedOverOn, 13);
    // The first three floors were played for the player, on time.
    EXPECT_EQ(h.ctrl().mistakesManager.GetHits(HitMargin::Perfect), 3);
}

TEST(PlayController, TheFloorsPlayedAfterACheckpointStartShowNoJudgmentUntilThePlayerPresses) {
    // Counts what the run shows of its hits.
    struct Shown final : PlayEffectsPort {
        int texts = 0, barHits = 0;
        void ShowHitText(scrController&, HitMargin, engine::Vec2, float) override { ++texts; }
        void BarsHit(scrController&) override { ++barHits; }
    } shown;
    PlayHarness h;
    GCS::checkpointNum = 7;
    h.load(Level("RRRRRRRRRRRRRRRRRRRR", 100));
    PlayContext* context = h.ctrl().scene().findComponent<PlayContext>();
    ASSERT_NE(context, nullptr);
    context->look = &shown;
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_EQ(h.ctrl().currentState, States::Checkpoint);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }, 2000));
    // The lead-in moved the planet on three floors, and showed nothing of it.
    EXPECT_EQ(h.ctrl().currentSeqID, 10);
    EXPECT_EQ(shown.texts, 0);
    EXPECT_EQ(shown.barHits, 0);
    // The player's first press is judged on screen.
    pressFloorsOnTime(h, 1);
    EXPECT_EQ(shown.texts, 1);
    EXPECT_EQ(shown.barHits, 1);
}

TEST(PlayController, ReservedKeysVoidTheirFrameAndSeveralPressesAreJudgedInOrder) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }));
    // Tab (reserved) and Space in the same frame: no press at all.
    const double t = h.chosen().IdealHitTime();
    h.pressAtSongTime(t, SDLK_TAB);  // the same moment: the same frame
    h.pressAtSongTime(t);
    h.frames(4);
    EXPECT_EQ(h.ctrl().currentSeqID, 0);
    EXPECT_TRUE(h.ctrl().mistakesManager.hitMargins.empty());

    // Floors 2 to 5 last 0.15 s and a frame 0.25 s: four presses within 0.45 s fall
    // in at most three frames, so some frame sees two, each judged at its own moment
    // on its own floor.
    PlayHarness h2(4);
    h2.load(Level("RRNRNRNRNRRR", 100));
    ASSERT_TRUE(h2.untilScheduled());
    for (int k = 1; k <= 8; ++k) h2.pressAtSongTime(h2.floor(k).entryTime);
    int most = 0, last = 0;
    ASSERT_TRUE(h2.runUntil([&] {
        int now = h2.ctrl().currentSeqID;
        most = std::max(most, now - last);
        last = now;
        return now >= 8;
    }, 200));
    EXPECT_GE(most, 2);
    EXPECT_EQ(h2.ctrl().mistakesManager.GetHits(HitMargin::Perfect), 8);
}

TEST(PlayController, FrameTimeJudgmentAgreesWhenThePressFallsOnAFrame) {
    // Presses stamped exactly at frame starts: judging at the press and at the frame
    // gives the same judgments.
    std::vector<HitMargin> results[2];
    for (bool atFrame : {false, true}) {
        PlayHarness h(50);
        GCS::judgePressAtFrame = atFrame;
        h.load(Level("RRRRRRRR", 100));
        ASSERT_TRUE(h.untilScheduled());
        const double errors[] = {0.04, -0.06, 0.1, 0.0, -0.14};
        for (double e : errors) {
            const int before = h.ctrl().currentSeqID;
            double audio = h.cond().AudioTimeOfSongTime(h.chosen().IdealHitTime() + e);
            double onFrame = std::round(audio * 50) / 50;  // a frame start of the 50 fps host
            h.keyAt(onFrame);
            ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID > before; }, 300));
        }
        results[atFrame] = h.ctrl().mistakesManager.hitMargins;
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0].size(), 5u);
}

TEST(PlayController, EscapePausesTheClockAndAPressWithItDoesNotCount) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }));
    const double t = h.chosen().IdealHitTime();
    h.pressAtSongTime(t, SDLK_ESCAPE);
    h.pressAtSongTime(t);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().paused; }, 200));
    h.frame();
    EXPECT_EQ(h.ctrl().currentSeqID, 0);
    EXPECT_EQ(engine::Time::timeScale, 0);
    EXPECT_TRUE(engine::AudioEngine::current()->paused());
    // While paused the song stands still and nothing fails, however long.
    const double at = h.songPos();
    h.frames(600);
    EXPECT_NEAR(h.songPos(), at, 0.05);
    EXPECT_EQ(h.ctrl().currentState, States::PlayerControl);
    // Escape again resumes and the run goes on from where it stood.
    h.keyAt(h.host().now() + 0.001, SDLK_ESCAPE);
    ASSERT_TRUE(h.runUntil([&] { return !h.ctrl().paused; }, 10));
    EXPECT_EQ(engine::Time::timeScale, 1);
    // The planet is a little past floor 0's exit: a press right now is accepted late.
    h.pressAtSongTime(h.songPos() + 0.01);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID == 1; }, 10));
    pressFloorsOnTime(h, 2);
    EXPECT_EQ(h.ctrl().currentSeqID, 3);
    EXPECT_EQ(h.ctrl().mistakesManager.hitMargins.size(), 3u);
}

TEST(PlayController, LosingFocusMidLevelPauses) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRR", 100));
    // Focus lost while the level wipes in: the pause comes as soon as it may.
    h.ctrl().OnFocusChanged(false);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().paused; }, 120));
    EXPECT_NE(h.ctrl().currentState, States::Fail);
    h.keyAt(h.host().now() + 0.001, SDLK_ESCAPE);  // the pause menu resumes
    ASSERT_TRUE(h.runUntil([&] { return !h.ctrl().paused; }, 120));
    // Focus lost mid-level pauses at once.
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }));
    h.ctrl().OnFocusChanged(false);
    EXPECT_TRUE(h.ctrl().paused);
    h.frames(300);
    EXPECT_NE(h.ctrl().currentState, States::Fail);
    h.ctrl().OnFocusChanged(true);  // coming back does not resume by itself
    EXPECT_TRUE(h.ctrl().paused);
}

TEST(PlayController, KeysMashedDuringTheCountdownAreNotJudged) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_EQ(h.ctrl().currentState, States::Countdown);
    for (int i = 0; i < 30; ++i) h.pressAtSongTime(-0.5 + i * 0.07, SDL_Keycode('a' + i % 26));
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }));
    EXPECT_TRUE(h.ctrl().mistakesManager.hitMargins.empty());
    pressFloorsOnTime(h, 2);
    EXPECT_EQ(h.ctrl().mistakesManager.GetHits(HitMargin::Perfect), 2);
}

TEST(PlayController, ALevelWhoseSongDoesNotLoadPlaysSilentWithAWarning) {
    engine::log::Capture log;
    PlayHarness h;
    PlaySource src;
    src.scene = Level("RRRRRR", 100, "silent");
    src.songPath = "/nonexistent/song.ogg";
    PlayRunOptions o = h.options;
    h.engine().registerScene("silent", [src, o](engine::Scene& s) { BuildPlayScene(s, src, o); });
    h.engine().loadScene("silent");
    h.frame();
    EXPECT_GE(log.count(engine::LogLevel::Warning, "/nonexistent/song.ogg"), 1);
    ASSERT_TRUE(h.untilScheduled());
    pressFloorsOnTime(h, 6);
    EXPECT_EQ(h.ctrl().currentState, States::Won);
}

TEST(PlayController, AutoplayNeverWritesProgressAndAPlayedBossWinDoes) {
    for (bool autoplay : {true, false}) {
        SCOPED_TRACE(autoplay ? "autoplay" : "played");
        PlayHarness h;
        scrController::autoplayFromCommandLine = autoplay;
        LevelSceneData d = Level("RRRRRR", 100, "1-X");
        d.controller.isbosslevel = true;
        h.load(d);
        ASSERT_TRUE(h.untilScheduled());
        if (!autoplay) pressFloorsOnTime(h, 6);
        ASSERT_TRUE(h.runUntil([&] { return h.ctrl().runEnded(); }));
        ASSERT_EQ(h.ctrl().currentState, States::Won);
        EXPECT_EQ(h.prefs().hasKey("percentCompletion00"), !autoplay);
        EXPECT_EQ(h.prefs().hasKey("maxlevel"), !autoplay);
        EXPECT_EQ(h.prefs().hasKey("currentLevel"), !autoplay);
        if (!autoplay) {
            EXPECT_EQ(Persistence::GetPercentCompletion(0), 1.f);
            EXPECT_EQ(h.ctrl().endLevelType, EndLevelType::FirstWin);
        }
    }
}

TEST(PlayController, ASavedCurrentLevelOutOfRangeIsNotTrusted) {
    PlayHarness h;
    LevelSceneData d = Level("RRR", 100, "1-1");
    h.load(d);
    EXPECT_EQ(h.prefs().getInt("currentLevel"), 1);  // index 0, stored plus one
    // A damaged store: the travel to the last level played falls back to a level
    // that exists, and entering it saves a sound value over the bad one.
    h.prefs().setInt("currentLevel", 999);
    const uint64_t loads = h.engine().sceneGeneration();
    h.ctrl().portalDestination = PortalDestination::LastLevelPlayed;
    h.ctrl().PortalTravelAction(-999);
    // Through the wipe and the loading scene. The new scene's controller may sit at the
    // old one's address, so the scene generation tells them apart.
    ASSERT_TRUE(h.runUntil([&] {
        engine::Scene* s = h.engine().activeScene();
        return h.engine().sceneGeneration() > loads && s && s->name() != GCNS::sceneLoading &&
               scrController::instance();
    }, 600));
    h.frame();
    EXPECT_EQ(h.ctrl().levelName, "1-1");
    EXPECT_EQ(h.prefs().getInt("currentLevel"), 1);
}

TEST(PlayController, DebugKeysActOnlyInDebugModeWithShiftHeldAndOneAFrame) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRRRRRRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }));
    // Shift held, then keys going down together in one frame.
    auto chord = [&](std::initializer_list<SDL_Keycode> keys) {
        const double at = h.host().now() + 0.001;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_LSHIFT;
        e.key.keysym.mod = KMOD_LSHIFT;
        h.host().pushScriptedEvent(e, at);
        for (SDL_Keycode k : keys) {
            e.key.keysym.sym = k;
            h.host().pushScriptedEvent(e, at);
        }
        e.type = SDL_KEYUP;
        for (SDL_Keycode k : keys) {
            e.key.keysym.sym = k;
            h.host().pushScriptedEvent(e, at + 0.02);
        }
        e.key.keysym.sym = SDLK_LSHIFT;
        e.key.keysym.mod = 0;
        h.host().pushScriptedEvent(e, at + 0.02);
        h.frames(3);
    };
    chord({SDLK_a});
    EXPECT_FALSE(KrC::autoPlay()) << "no debug keys outside debug mode";
    KrC::setDebug(true);
    chord({SDLK_a});
    EXPECT_TRUE(KrC::autoPlay());
    // M comes before Z: the two in one frame only flip the hit sounds.
    const bool hitsounds = GCS::d_hitsounds;
    chord({SDLK_z, SDLK_m});
    EXPECT_NE(GCS::d_hitsounds, hitsounds);
    EXPECT_FALSE(GCS::d_stationary);
    // Shift+. scrubs a floor forward.
    const int seq = h.ctrl().currentSeqID;
    chord({SDLK_PERIOD});
    EXPECT_EQ(h.ctrl().currentSeqID, seq + 1);
    EXPECT_EQ(h.chosen().currfloor, &h.floor(seq + 1));
    // Shift+\ hides the level's background and shows it again.
    ASSERT_NE(h.ctrl().background, nullptr) << "the controller finds the background the look adds";
    chord({SDLK_BACKSLASH});
    EXPECT_FALSE(h.ctrl().background->activeSelf());
    chord({SDLK_BACKSLASH});
    EXPECT_TRUE(h.ctrl().background->activeSelf());
}

TEST(PlayController, RejectedPressesInQuickSuccessionOverflowTheBarAndFailTheRun) {
    // Three presses far too early within a beat fill the bar past 1; two never do.
    for (int rejected : {2, 3}) {
        SCOPED_TRACE(rejected);
        PlayHarness h;
        h.load(Level("RRRRRRRRRRRRRRRRRRRR", 100));
        ASSERT_TRUE(h.untilScheduled());
        pressFloorsOnTime(h, 2);
        const double ideal = h.chosen().IdealHitTime();
        for (int i = 0; i < rejected; ++i) h.pressAtSongTime(ideal - 0.5 + 0.12 * i);
        h.runUntil([&] { return h.songPos() > ideal - 0.1; }, 600);
        const auto& tally = h.ctrl().mistakesManager;
        EXPECT_EQ(tally.GetHits(HitMargin::TooEarly), rejected);
        if (rejected == 3) {
            EXPECT_EQ(h.ctrl().currentState, States::Fail);
            EXPECT_EQ(h.ctrl().currentSeqID, 2);
        } else {
            EXPECT_EQ(h.ctrl().currentState, States::PlayerControl);
            pressFloorsOnTime(h, 1);  // and the run goes on
            EXPECT_EQ(h.ctrl().currentSeqID, 3);
        }
    }
}

TEST(PlayController, OnlyTheBoundKeysPressWhenTheBindingsSaySoAndTheBoundPauseKeyPauses) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }));
    KeyBindings& b = h.ctrl().keyBindings;
    b.onlyBoundKeys = true;
    ASSERT_EQ(b.bind(KeyAction::Press1, SDLK_f), KeyBindings::Refusal::None);
    ASSERT_EQ(b.bind(KeyAction::Pause, SDLK_p), KeyBindings::Refusal::None);
    const double t = h.chosen().IdealHitTime();
    h.pressAtSongTime(t - 0.03, SDLK_a);
    ASSERT_TRUE(h.runUntil([&] { return h.cond().songposition_minusi() > t - 0.01; }, 120));
    EXPECT_EQ(h.ctrl().currentSeqID, 0) << "A is not bound";
    h.pressAtSongTime(t, SDLK_f);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID == 1; }, 120)) << "F is";
    EXPECT_EQ(h.ctrl().mistakesManager.hitMargins, std::vector<HitMargin>{HitMargin::Perfect});
    h.pressAtSongTime(h.floor(2).entryTime, SDLK_p);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().paused; }, 120));
    EXPECT_EQ(h.ctrl().currentSeqID, 1) << "the pause key is no press";
}

TEST(PlayController, TheLogNamesTheSystemTheGameRunsOn) {
    scrController::firstRun = true;
    engine::log::Capture log;
    PlayHarness h;
    h.load(Level("RRRR", 100));
    EXPECT_EQ(log.count(engine::LogLevel::Info, "platform: " + engine::device::platformName()), 1);
    if (engine::device::platformName() != "Windows") {
        EXPECT_EQ(log.count(engine::LogLevel::Info, "Windows"), 0) << "on " << engine::device::platformName();
    }
}
