// The conductor's clock, beats and bars, the start of the song, which runs schedule
// metronome sounds, scrubbing, and the input offset.
#include "audio/ConductorFixture.h"
#include "core/scrDebugHUDMessage.h"

#include "platform/input.h"

#include <gtest/gtest.h>

namespace {

using audiotest::ConductorRun;

/// Counts the beat and bar messages that reach a tagged object.
struct BeatListener : engine::Component {
    // Handlers are registered in `awake`, and the counts only grow, so a test compares totals
    // since the scene was built.
    int beats = 0, bars = 0;
    void awake() override {
        handle("OnBeat", [this](const engine::Message&) { ++beats; });
        handle("OnBar", [this](const engine::Message&) { ++bars; });
    }
};

class Conductor : public ConductorRun {
protected:
    // A single object carries both tags, so one listener counts beats and bars alike.
    Conductor() {
        engine::GameObject& o = scene->createObject("listener");
        o.addTag("Beat");
        o.addTag("Bar");
        listener = &o.addComponent<BeatListener>();
    }
    /// Puts the song's start `secondsAgo` before the present audio clock and updates.
    void songStartedAgo(double secondsAgo) {
        // Moving the start instead of the clock lets a test jump to any song time without
        // rendering audio. The update is called directly, so the clock stands still between two
        // calls.
        conductor->dspTimeSong = audio.audioTime() - secondsAgo;
        conductor->update();
    }
    BeatListener* listener = nullptr;
};

TEST_F(Conductor, SongPositionFollowsTheClockThePitchAndBothOffsets) {
    struct Case {
        double pitch;
        float addoffset, calibration;
        double sinceStart, position;
    };
    // Each expected value is pitch × (time since start − calibration) − offset. The calibration is
    // in clock seconds and is scaled by the pitch, while the offset is in song seconds and is not.
    // The last case checks that the precision still holds ten minutes in: 1.25 × 600 − 0.5 =
    // 749.5.
    const Case cases[] = {
        {1.0, 0.5f, 0.1f, 2.0, 1.4},   // 1 × (2 − 0.1) − 0.5
        {1.2, 0.5f, 0.1f, 2.0, 1.78},  // 1.2 × (2 − 0.1) − 0.5
        {1.0, 0.0f, 0.0f, 2.0, 2.0},
        {0.75, -0.25f, 0.05f, 3.0, 0.75 * 2.95 + 0.25},
        {1.25, 0.5f, 0.0f, 600.0, 1.25 * 600 - 0.5},
    };
    runFrames(30);
    for (const Case& c : cases) {
        song->setPitch(c.pitch);
        conductor->addoffset = c.addoffset;
        conductor->calibration_i = c.calibration;
        songStartedAgo(c.sinceStart);
        EXPECT_NEAR(conductor->songposition_minusi(), c.position, 1e-6) << "pitch " << c.pitch;
        // The visual position is the audio's: the input offset counts at the song's pace.
        EXPECT_NEAR(conductor->songposition_minusv(), c.pitch * c.sinceStart - c.addoffset, 1e-6);
    }

    // The browser variant reads up to 0.074 s early, growing with the pitch.
    GCS::d_webglConductor = true;
    song->setPitch(1.4);
    // At pitch 1.4 the lead is half of its maximum, 0.037 s.
    conductor->setSongposition_minusi(5.0);
    EXPECT_NEAR(conductor->songposition_minusi(), 5.0 - 0.037, 1e-6);
}

TEST_F(Conductor, AJumpOfTwoBeatsIsAnnouncedOneBeatPerFrame) {
    conductor->bpm = 120;  // a beat every 0.5 s
    conductor->crotchetsPerBar = 2;
    conductor->dspTimeSong = 100;  // not yet
    runFrames(2);
    // The first beat and the first bar both fall at song time 0, so 0.01 s is enough to count one
    // of each.
    songStartedAgo(0.01);
    EXPECT_EQ(conductor->beatNumber, 1);
    EXPECT_EQ(conductor->barNumber, 1);
    songStartedAgo(1.2);  // past the beats at 0.5 and 1.0 in one frame
    // Only the beat at 0.5 is counted in this update, and the next one due is at 1.0, although the
    // position is already 1.2. Bars are counted separately: at two beats of 0.5 s, the second bar
    // starts at 1.0 and is announced at once, ahead of its beat.
    EXPECT_EQ(conductor->beatNumber, 2);
    EXPECT_DOUBLE_EQ(conductor->nextBeatTime, 1.0);
    EXPECT_EQ(conductor->barNumber, 2) << "the bar at 1.0 s";
    // The clock has not moved since the jump, so this update only catches up on the beat at 1.0.
    // The one after it finds the next beat at 1.5, still ahead of 1.2, and adds nothing.
    conductor->update();
    EXPECT_EQ(conductor->beatNumber, 3) << "the second beat follows in the next frame";
    conductor->update();
    EXPECT_EQ(conductor->beatNumber, 3);
    EXPECT_EQ(listener->beats, 3);
    EXPECT_EQ(listener->bars, 2);
    EXPECT_GE(conductor->deltaSongPos, 0.0);
}

TEST_F(Conductor, RightAfterStartMusicThePositionIsNegativeAndNoBeatComesBeforeZero) {
    const auto& floors = build("RRRRRRRRRRRRRRRR", 120, 1.25f);
    conductor->addoffset = 0.2f;
    conductor->calibration_i = 0.04f;
    song->setClip(engine::AudioEngine::clipFromSamples(std::vector<float>(size_t(kRate) * 3, 0.1f), 1, kRate));
    runFrames(3);
    int scheduledFrames = -1, completedFrames = -1;
    // The first callback is for the end of the song, the second for the moment it is scheduled.
    // Each records the frame in which it ran, and -1 means it never did.
    conductor->StartMusic([&] { completedFrames = int(frames); }, [&] { scheduledFrames = int(frames); });
    const double startedAt = conductor->dspTime;
    frame();
    // The start lies 0.1 s of delay plus 1 s of lead away. With the input offset that is 1.14 s of
    // clock time, or 1.425 s of song at pitch 1.25, and the song offset takes off another 0.2,
    // giving -1.625. The tolerance is two frames at that pitch.
    const double expected = -1.25 * (1.0 + 0.1 + 0.04) - 0.2;
    EXPECT_NEAR(conductor->songposition_minusi(), expected, 1.25 * 2.0 / kFps);
    double previous = conductor->songposition_minusi();
    // The loop ends on the first frame with a positive position, and that same frame must already
    // have announced the first beat.
    while (conductor->songposition_minusi() <= 0) {
        EXPECT_EQ(listener->beats, 0) << "at " << conductor->songposition_minusi();
        EXPECT_GE(conductor->songposition_minusi(), previous) << "the position never goes back";
        previous = conductor->songposition_minusi();
        frame();
    }
    EXPECT_EQ(listener->beats, 1) << "the first beat comes with the first positive position";
    EXPECT_NEAR(conductor->dspTimeSong, startedAt + 0.1 + 1.0, 1.5 / kFps) << "scheduled 0.1 s later, 1 s ahead";
    EXPECT_GT(scheduledFrames, 0);
    EXPECT_TRUE(conductor->hasSongStarted);
    EXPECT_TRUE(song->isPlaying());
    EXPECT_EQ(scheduled("sndKick"), int(floors.size()) - 1) << "a kick for every floor after the first";

    // The 3 s clip lasts 2.4 s of clock time at pitch 1.25. The further 4.5 s leave room for the
    // completion callback.
    runUntil(conductor->dspTimeSong + 3.0 / 1.25 + 4.5);
    EXPECT_FALSE(song->isPlaying());
    EXPECT_GT(completedFrames, 0) << "onComplete once the song has ended";
}

TEST_F(Conductor, OnlyTheEditorOrARequestSchedulesFloorKicksInAPlayScene) {
    build("RRRRRRRRRR", 100, 1.0f);  // 11 floors: 10 kicks, 4 hats and a crash
    struct Case {
        const char* what;
        bool controller, editor, force, forceRun, hitsounds, hats;
        int kicks, hatCount, crashes;
    };
    // Without a controller the sounds are scheduled by default; with one, the editor or either
    // force flag is needed. The hit sound switch turns off everything, the count-in included,
    // while the count-in switch removes just the hats and the crash.
    const Case cases[] = {
        {"no play controller", false, false, false, false, true, true, 10, 4, 1},
        {"normal play", true, false, false, false, true, true, 0, 0, 0},
        {"the editor", true, true, false, false, true, true, 10, 4, 1},
        {"forceHitSounds", true, false, true, false, true, true, 10, 4, 1},
        {"--hitsounds", true, false, false, true, true, true, 10, 4, 1},
        {"hit sounds switched off", false, false, false, false, false, true, 0, 0, 0},
        {"no count-in", false, false, false, false, true, false, 10, 0, 0},
    };
    runFrames(1);
    for (const Case& c : cases) {
        // `scheduled` must count this case's sounds alone, so those of the previous case are
        // cleared first. Every switch is then set again, which keeps the cases independent of
        // their order.
        AudioManager::Instance()->StopAllSounds();
        context->pause = c.controller ? &controller : nullptr;
        LevelHost::current().levelEditorMode = c.editor;
        conductor->forceHitSounds = c.force;
        scrConductor::forceHitSoundsForRun = c.forceRun;
        GCS::d_hitsounds = c.hitsounds;
        GCS::playCountdownHatsAndCymbal = c.hats;
        // A value other than zero, so that the check below can see scheduling clear it.
        conductor->hitsound_offset = 0.01f;
        // A start one second ahead keeps every sound in the future; those already due would be
        // left out and the counts would fall short.
        conductor->dspTimeSong = conductor->dspTime + 1.0;
        conductor->PlayHitTimes();
        EXPECT_EQ(scheduled("sndKick"), c.kicks) << c.what;
        EXPECT_EQ(scheduled("sndHat"), c.hatCount) << c.what;
        EXPECT_EQ(scheduled("sndCymbalCrash"), c.crashes) << c.what;
        if (c.kicks > 0) {
            EXPECT_EQ(conductor->hitsound_offset, 0.f) << c.what;
        }
    }

    // The calibration scene never gets them.
    AudioManager::Instance()->StopAllSounds();
    context->pause = nullptr;
    engine::Scene& calibration = eng.createEmptyScene("scnCalibration");
    scrConductor& other = calibration.createObject("c").addComponent<scrConductor>();
    other.PlayHitTimes();
    EXPECT_TRUE(AudioManager::Instance()->liveSources.empty());
}

TEST_F(Conductor, SoundsAlreadyDueAreNotScheduled) {
    const auto& floors = build("RRRRRRRRRR", 100, 1.0f);
    GCS::playCountdownHatsAndCymbal = false;
    runFrames(2);
    // The song started so long ago that the first four floors are behind.
    conductor->dspTimeSong = conductor->dspTime - floors[4]->entryTime - 0.001;
    // The extra millisecond puts floor 4 itself just behind the clock, so 4 of the 10 kicks are
    // dropped.
    conductor->PlayHitTimes();
    EXPECT_EQ(scheduled("sndKick"), 6) << "floors 5 to 10";
}

TEST_F(Conductor, ScrubbingMovesTheSongAndTheClockTogether) {
    const auto& floors = build("RRRRRRRRRRRRRRRRRRRR", 150, 1.25f);
    conductor->addoffset = 0.3f;
    song->setClip(engine::AudioEngine::clipFromSamples(std::vector<float>(size_t(kRate) * 30, 0.1f), 1, kRate));
    runFrames(2);
    conductor->StartMusic();
    runUntil(conductor->dspTimeSong + 1.0);
    ASSERT_TRUE(conductor->hasSongStarted);

    // StartMusic has already scheduled kicks up to floor 20. The jump must drop those and schedule
    // floors 12 to 20 afresh, which makes 21 − 12 = 9.
    conductor->ScrubToTile(12);
    EXPECT_DOUBLE_EQ(conductor->lastHit, floors[12]->entryTime);
    // Floor 12's moment in the song lies the offset ahead (the song plays the floor's
    // entry time, the planet reaches it offset later), so its kick is still to come.
    EXPECT_EQ(scheduled("sndKick"), int(floors.size()) - 12) << "the kicks from floor 12 on, none twice";
    EXPECT_EQ(scheduled("sndHat"), 0) << "the count-in lies behind";
    runFrames(10);
    // The song's own position and the clock agree: clip time = song position + offset.
    EXPECT_NEAR(song->time(), conductor->songposition_minusi() + conductor->addoffset, 1.0 / kRate);
    // The jump lands at the floor's entry time less the offset, and the ten frames since then have
    // moved the position past it.
    EXPECT_GT(conductor->songposition_minusi(), floors[12]->entryTime - conductor->addoffset);

    conductor->ScrubToTile(99);  // no such floor: nothing changes
    EXPECT_DOUBLE_EQ(conductor->lastHit, floors[12]->entryTime);
}

TEST_F(Conductor, ScrubbingBeforeTheSongStartsKeepsSongAndClockTogether) {
    const auto& floors = build("RRRRRRRRRRRRRRRRRRRR", 150, 1.25f);
    song->setClip(engine::AudioEngine::clipFromSamples(std::vector<float>(size_t(kRate) * 30, 0.1f), 1, kRate));
    context->pause = &controller;  // a play scene: messages go to its debug line
    runFrames(2);
    conductor->StartMusic();
    runFrames(10);  // scheduled, not started
    ASSERT_FALSE(conductor->hasSongStarted);
    conductor->ScrubToTile(6);
    EXPECT_EQ(scrDebugHUDMessage::logtext, "Scrubbing before song starts");
    // Dividing by the pitch turns song time into clock time: at 1.25, five seconds of song pass in
    // four. `dspTimeSong` is read after the scrub, so a start moved by it is taken into account.
    runUntil(conductor->dspTimeSong + floors[6]->entryTime / 1.25 + 0.5);
    ASSERT_TRUE(song->isPlaying());
    EXPECT_NEAR(song->time(), conductor->songposition_minusi() + conductor->addoffset, 1.0 / kRate);
    EXPECT_EQ(scrDebugHUDMessage::logtext, "Song started forreal!");
}

TEST_F(Conductor, OffsetsAreSavedAndTheBracketKeysChangeTheInputOffset) {
    // Declared before the preferences, so the folder outlives the store that writes into it.
    audiotest::TempFolder tmp;
    engine::Preferences onDisk(tmp.path() / "prefs.txt");  // the store in use from here on
    engine::Preferences& prefs = onDisk;
    engine::Input input;
    controller.paused = true;
    context->pause = &controller;
    context->pauseView = &controller;
    conductor->calibration_i = 0.12f;
    runFrames(1);
    // The conductor has to see the key while it is down, so the frame runs between the press and
    // `endFrame`. The release comes afterwards, so that pressing the same key again counts as a
    // new press. The zeroed event also leaves SDL's repeat field at 0.
    auto press = [&](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        input.handleEvent(e, now());
        frame();
        input.endFrame();
        e.type = SDL_KEYUP;
        input.handleEvent(e, now());
    };
    press(SDLK_RIGHTBRACKET);
    EXPECT_NEAR(prefs.getFloat("offset"), 0.13f, 1e-6);
    press(SDLK_LEFTBRACKET);
    press(SDLK_LEFTBRACKET);
    // Each press moves the offset by 0.01: 0.12 up to 0.13, then twice down to 0.11.
    EXPECT_NEAR(conductor->calibration_i, 0.11f, 1e-6);
    EXPECT_NEAR(prefs.getFloat("offset"), 0.11f, 1e-6);
    EXPECT_EQ(controller.offsetChanges, 3) << "the pause menu shows each step";
    GCS::d_calibration = false;
    press(SDLK_RIGHTBRACKET);
    EXPECT_NEAR(conductor->calibration_i, 0.11f, 1e-6) << "only while calibration keys are on";

    conductor->IncreaseVisualOffset();
    conductor->IncreaseVisualOffset();
    conductor->ReduceVisualOffset();
    EXPECT_NEAR(prefs.getFloat("offset_v"), 0.01f, 1e-6);
    EXPECT_FALSE(prefs.dirty()) << "every save is flushed";
    // Read from the file itself while the store is still open, which proves that the values
    // reached the disk and not just memory.
    const std::string saved = audiotest::readText(tmp.file("prefs.txt"));
    // Only the start of the number is matched, so further digits of the float do no harm. The tab
    // keeps this from matching the `offset_v` entry.
    EXPECT_NE(saved.find("offset\t0.11"), std::string::npos) << saved;
    EXPECT_NE(saved.find("offset_v\t0.01"), std::string::npos) << saved;

    EXPECT_TRUE(conductor->SetOffsetToDefaults());
    EXPECT_FLOAT_EQ(conductor->calibration_i, 0.1f) << "the desktop default on this platform";
    EXPECT_FLOAT_EQ(prefs.getFloat("offset"), 0.1f);
}

TEST_F(Conductor, RewindRestoresTheSceneDefaults) {
    build("RRRRRRRR", 100, 1.0f);
    runFrames(2);
    // Playing for a while moves the fields away from their defaults first; otherwise the checks
    // after Rewind would pass even if it did nothing.
    conductor->addoffset = 0.4f;
    conductor->StartMusic();
    runUntil(3.0);
    (void)conductor->spectrum();
    conductor->lastHit = 2.0;
    conductor->Rewind();
    EXPECT_EQ(conductor->addoffset, 0.f);
    EXPECT_EQ(conductor->crotchet, 0.0);
    EXPECT_FALSE(conductor->getSpectrum);
    EXPECT_EQ(conductor->beatNumber, 0);
    EXPECT_EQ(conductor->barNumber, 0);
    EXPECT_EQ(conductor->nextBeatTime, 0.0);
    EXPECT_FALSE(conductor->hasSongStarted);
    EXPECT_EQ(conductor->lastHit, 0.0);
    EXPECT_EQ(conductor->dspTimeSong, 0.0);
    // Scheduling the kicks had set this to 0, so Rewind must bring back the default, which is not
    // zero.
    EXPECT_FLOAT_EQ(conductor->hitsound_offset, 0.01f);
    // The audio clock keeps running through a rewind, so this field is read from it again and not
    // set to zero like the song's own times.
    EXPECT_DOUBLE_EQ(conductor->dspTime, audio.audioTime());
    EXPECT_EQ(scrConductor::instance(), conductor);
}

}  // namespace
