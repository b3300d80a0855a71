// The audio manager: one per run, the clip cache, a source per sound, clean-up that
// never takes a sound still to come, stopping everything, the fade of the sounds of a
// scene being left, and the music tracks.
#include "AudioFixture.h"

#include "platform/scene.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using audiotest::OfflineRun;
namespace fs = std::filesystem;

// Adds direct access to the manager and to its clip cache on top of the offline run, so that tests
// can play made-up clips by name without sound files.
class AudioManagerTest : public OfflineRun {
protected:
    // Instance() returns null once the manager was destroyed on quit, so a test that destroys it
    // must call Instance() itself and not this.
    AudioManager& manager() { return *AudioManager::Instance(); }
    /// A clip of `frames` frames at full level, cached under `name`.
    engine::ClipPtr cacheLoudClip(const std::string& name, int frames = 480) {
        // Each sample is 0.8, in mono at the output rate, so one clip frame is one output frame
        // (480 frames are 10 ms). A constant level has no slope of its own: its first sample
        // already passes a threshold, and a later step can only come from the mixer or the volume.
        auto clip = engine::AudioEngine::clipFromSamples(std::vector<float>(size_t(frames), 0.8f), 1, kRate, name);
        manager().audioLib[name] = clip;
        return clip;
    }
    static float peak(const std::vector<float>& v) {
        float p = 0;
        for (float x : v) p = std::max(p, std::fabs(x));
        return p;
    }
};

TEST_F(AudioManagerTest, OneManagerServesTheWholeRunAndOutlivesSceneLoads) {
    AudioManager* first = AudioManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "(singleton) AudioManager");
    EXPECT_EQ(&first->gameObject().scene(), &eng.persistentScene());
    EXPECT_EQ(AudioManager::Instance(), first) << "the second request finds the same manager";

    eng.registerScene("next", [](engine::Scene&) {});
    first->audioLib["kept"] = cacheLoudClip("kept");
    ASSERT_TRUE(eng.loadScene("next"));
    // The new scene is entered while a frame runs, not inside loadScene, so frames must pass
    // before the result is checked.
    runFrames(2);
    EXPECT_EQ(AudioManager::Instance(), first);
    EXPECT_EQ(first->audioLib.count("kept"), 1u) << "clips stay cached across scenes";
}

TEST_F(AudioManagerTest, AManagerDestroyedOnQuitIsNotMadeAgain) {
    AudioManager* m = AudioManager::Instance();
    eng.persistentScene().destroy(m->gameObject());
    runFrames(1);
    // The capture must exist before the call whose warning it counts.
    engine::log::Capture log;
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_EQ(log.count(engine::LogLevel::Warning,
                        "[Singleton] Instance 'AudioManager' already destroyed on application quit. Won't create "
                        "again - returning null.\n"),
              1);
    EXPECT_EQ(AudioManager::Play("sndKick", 1.0), nullptr) << "callers get nothing, and nothing breaks";

    // The first engine still exists here. The refusal belongs to the run that ended: with a newer
    // engine a manager is made again, in that engine's persistent scene.
    engine::Engine fresh;  // a new run
    AudioManager* again = AudioManager::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(&again->gameObject().scene(), &fresh.persistentScene());
}

TEST_F(AudioManagerTest, TwoManagersAreReportedAndTheFirstIsUsed) {
    // Adding the component directly goes round Instance(), which is how two managers can come to
    // exist. The error appears once Instance() searches for one.
    AudioManager& a = scene->createObject("a").addComponent<AudioManager>();
    scene->createObject("b").addComponent<AudioManager>();
    engine::log::Capture log;
    EXPECT_EQ(AudioManager::Instance(), &a);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "[Singleton] Something went really wrong  - there should never be "
                                                 "more than 1 singleton! Reopenning the scene might fix it.\n"),
              1);
}

TEST_F(AudioManagerTest, InternalClipsAreLoadedOnceAndMissingOnesAreNeverCached) {
    AudioManager& m = manager();
    engine::ClipPtr kick = m.FindOrLoadAudioClip("sndKick");
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->name(), "sndKick");
    EXPECT_EQ(m.FindOrLoadAudioClip("sndKick"), kick);
    // The counter follows real loads: the second request was answered from the cache and leaves it
    // at 1.
    EXPECT_EQ(m.audioClipsLoaded, 1);

    engine::log::Capture log;
    EXPECT_EQ(m.FindOrLoadAudioClip("noSuchSound"), nullptr);
    EXPECT_EQ(m.audioLib.count("noSuchSound"), 0u);
    EXPECT_EQ(m.FindOrLoadAudioClip("noSuchSound"), nullptr);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "noSuchSound"), 2) << "each call looks for it again";
    EXPECT_EQ(m.audioClipsLoaded, 1);

    // Play of a name with no clip makes a silent source.
    KrAudioSource* silent = AudioManager::Play("noSuchSound", 0.5);
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->clip(), nullptr);
}

TEST_F(AudioManagerTest, InternalClipNamesCannotReachOutsideTheSoundsFolder) {
    audiotest::TempFolder tmp;
    fs::create_directories(tmp.path() / "sounds");
    // This file really exists one level above the sounds folder, so a null result for "../secret"
    // means the name was refused, not that nothing was there.
    audiotest::writeBytes(tmp.file("secret.wav"), audiotest::wavBytes(1, kRate, 480));
    audiotest::writeBytes(tmp.file("sounds/ok.wav"), audiotest::wavBytes(1, kRate, 480));
    // The folder is a static shared by the whole process. The fixture's destructor puts it back
    // through resetSwitches.
    AudioManager::resourceFolder = tmp.file("sounds");
    AudioManager& m = manager();
    EXPECT_NE(m.FindOrLoadAudioClip("ok"), nullptr);
    EXPECT_NE(m.FindOrLoadAudioClip("/ok"), nullptr) << "the editor's \"/\" + name form";
    for (const char* name : {"../secret", "/../secret", "sub/../../secret", "..\\secret", ".hidden", ""})
        EXPECT_EQ(m.FindOrLoadAudioClip(name), nullptr) << name;
}

TEST_F(AudioManagerTest, SourcesAreObjectsUnderTheContainerOfTheActiveScene) {
    AudioManager& m = manager();
    KrAudioSource* a = m.MakeSource("sndHat");
    KrAudioSource* b = m.MakeSource("", cacheLoudClip("custom"));
    engine::GameObject* container = scene->find(AudioManager::kContainerName);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(a->gameObject().parent(), container);
    EXPECT_EQ(b->gameObject().parent(), container);
    EXPECT_EQ(a->gameObject().name, "Audio Source (sndHat)");
    EXPECT_EQ(b->gameObject().name, "Audio Source (Custom)");
    EXPECT_EQ(m.liveSources.size(), 2u);

    // A scene load takes the sources with it; the manager forgets them.
    eng.registerScene("next", [](engine::Scene&) {});
    // `a` and `b` belong to the scene being left and must not be used after the load.
    eng.loadScene("next");
    runFrames(2);
    EXPECT_TRUE(m.liveSources.empty());
    EXPECT_NE(m.MakeSource("sndHat"), nullptr) << "a new container is made in the new scene";
    EXPECT_NE(eng.activeScene()->find(AudioManager::kContainerName), nullptr);
}

TEST_F(AudioManagerTest, ASoundScheduledAheadSurvivesCleanUpUntilItHasPlayed) {
    // Capturing from the very first frame makes an index in the capture equal to virtual time: a
    // sound at 0.5 s starts at 0.5 × 48000 = frame 24000.
    capturing = true;
    runFrames(1);
    engine::ClipPtr clip = cacheLoudClip("blip", 480);  // 10 ms
    KrAudioSource* src = AudioManager::Play("blip", 0.5);
    ASSERT_NE(src, nullptr);
    EXPECT_DOUBLE_EQ(src->pitch(), 1.0);
    // The token expires with the source, so the test can ask whether it still exists without
    // touching a pointer that may dangle.
    std::weak_ptr<const int> life = src->lifeToken();
    // The clip sounds from 0.50 to 0.51 s. This stops before it, and the next call goes well past
    // its end.
    runUntil(0.45);
    EXPECT_FALSE(life.expired()) << "still waiting for its time";
    EXPECT_EQ(manager().liveSources.size(), 1u);
    runUntil(0.6);
    EXPECT_TRUE(life.expired()) << "destroyed once played to its end";
    EXPECT_TRUE(manager().liveSources.empty());
    EXPECT_EQ(audiotest::onsetAfter(capture, 2, 0, 0, 0.5f), 24000) << "it did sound, on its sample";
}

TEST_F(AudioManagerTest, StopAllSoundsSilencesEverythingAlreadyScheduled) {
    capturing = true;
    runFrames(1);
    cacheLoudClip("blip");
    for (double t : {0.2, 0.3, 0.4}) AudioManager::Play("blip", t);
    AudioManager::PlayExternal(cacheLoudClip("other"), 0.25, 1.0f);
    // The stop comes at about 0.1 s, before the earliest sound at 0.2 s, so the whole capture has
    // to be silent.
    runUntil(0.1);
    manager().StopAllSounds();
    EXPECT_TRUE(manager().liveSources.empty());
    runUntil(0.6);
    EXPECT_EQ(peak(capture), 0.0f) << "no scheduled sound was heard";
    // The container itself stays in the scene for later sounds. Only the sources under it are
    // gone.
    EXPECT_EQ(scene->find(AudioManager::kContainerName)->children().size(), 0u);
}

TEST_F(AudioManagerTest, StoppingRampsASoundingToneDownInsteadOfCuttingIt) {
    // Both ways a run's failure stops sound: every effect, and the song's own source.
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "StopAllSounds" : "StopWithoutClick");
        // After this the capture no longer starts at time 0, so positions are taken from its size
        // and not from the clock.
        capture.clear();
        capturing = true;
        runFrames(1);
        // -27 dBFS is about 0.045. Dividing by the clip's 0.8 below gives the volume that brings
        // the output to this level.
        const float level = std::pow(10.f, -27.f / 20);
        cacheLoudClip("steady", kRate * 2);
        KrAudioSource* src = AudioManager::Play("steady", now() + 0.02);
        src->setVolume(level / 0.8f);
        runUntil(now() + 0.2);
        // Two samples per frame, so half the size is the index of the first frame rendered after
        // the stop.
        const int64_t cut = int64_t(capture.size() / 2);
        if (all) manager().StopAllSounds();
        else manager().StopWithoutClick(*src);
        if (all) {
            EXPECT_TRUE(manager().liveSources.empty());
        } else {
            EXPECT_FALSE(src->isPlaying());
        }
        // StopAllSounds has already emptied the list, yet the ramp is only heard in frames
        // rendered from here on, so these must run before the capture is examined.
        runUntil(now() + 0.1);
        const int64_t ms = kRate / 1000;
        float step = 0;
        for (int64_t f = cut - 10 * ms; f < int64_t(capture.size() / 2); ++f)
            step = std::max(step, std::fabs(capture[size_t(f * 2)] - capture[size_t((f - 1) * 2)]));
        // A plain cut would jump by about 0.045, some 45 times the limit. Spread over one frame of
        // 800 samples, the same drop is about 0.00006 per sample.
        EXPECT_LT(step, 1e-3f) << "no click: no sample jumps by more than -60 dBFS";
        EXPECT_GT(std::fabs(capture[size_t((cut - 1) * 2)]), 0.5f * level) << "it was sounding";
        // One mixing block of ramp: here the block of one frame (1/60 s).
        EXPECT_EQ(audiotest::onsetAfter(capture, 2, 0, cut + 17 * ms, 1e-6f), -1) << "silent within a block";
        manager().StopAllSounds();
    }
}

namespace {
// Root mean square of channel 0 over frames [from, to).
float rms(const std::vector<float>& interleaved, int64_t from, int64_t to) {
    // Adding in double keeps the small squares from being lost. `to` must be greater than `from`,
    // or the division is by zero.
    double sum = 0;
    for (int64_t f = from; f < to; ++f) sum += double(interleaved[size_t(f * 2)]) * interleaved[size_t(f * 2)];
    return float(std::sqrt(sum / double(to - from)));
}
}  // namespace

TEST_F(AudioManagerTest, TheSoundsOfASceneBeingLeftFadeOutAndNoneStartsInTheNextScene) {
    struct Case {
        const char* what;
        const char* clip;  ///< null: a steady tone at -27 dBFS, whose every step is the envelope's
        double timeScale;
    };
    const Case cases[] = {
        {"steady", nullptr, 1.0},
        {"steady, left from a paused game", nullptr, 0.0},
        {"cymbal", "sndCymbalCrash", 1.0},
    };
    eng.registerScene("next", [](engine::Scene&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before ended in the scene "next", so each one starts again from a new scene.
        scene = &eng.createEmptyScene("test level");
        capture.clear();
        capturing = true;
        engine::Time::timeScale = 1;
        runFrames(1);
        // The virtual clock runs on from case to case, so the times below are relative to this.
        const double t0 = now();
        const float level = std::pow(10.f, -27.f / 20);
        if (!c.clip) cacheLoudClip("steady", kRate * 2);
        AudioManager& m = manager();
        KrAudioSource* src = AudioManager::Play(c.clip ? c.clip : "steady", now() + 0.05);
        ASSERT_NE(src, nullptr);
        ASSERT_NE(src->clip(), nullptr);
        if (!c.clip) src->setVolume(level / 0.8f);
        runUntil(t0 + 0.3);
        // The clip lasts a whole second for a reason: started by mistake at 0.35 s, it would still
        // be sounding when the silence check begins, 100 ms after the change.
        KrAudioSource* later = m.MakeSource("steady", cacheLoudClip("later", kRate));
        later->playAt(t0 + 0.35);  // scheduled by the scene being left, after it has gone
        // Set only now, so that the sound first plays normally and the second case then leaves
        // from a paused game.
        engine::Time::timeScale = c.timeScale;
        ASSERT_TRUE(eng.loadScene("next"));
        runFrames(1);  // renders up to the load, then loads
        // A frame renders before it steps, so what has been captured ends exactly where the scene
        // changed.
        const int64_t cut = int64_t(capture.size() / 2);
        runUntil(now() + 0.4);
        const int64_t ms = kRate / 1000;

        // Windows of 5 ms (240 frames) on each side. The one after must be short, since the fade
        // lowers the level from the start and is over within 100 ms.
        const float before = rms(capture, cut - 5 * ms, cut), after = rms(capture, cut, cut + 5 * ms);
        ASSERT_GT(before, 0.002f) << "sounding when the scene changes";
        EXPECT_GT(after, 0.5f * before) << "not cut off";
        EXPECT_EQ(audiotest::onsetAfter(capture, 2, 0, cut + 100 * ms, 1e-6f), -1)
            << "silent within 100 ms of the change, and the later sound never starts";
        // Only the steady tone can be tested this way: a cymbal's own waveform jumps between
        // samples.
        if (!c.clip) {
            float step = 0;
            for (int64_t f = cut - 10 * ms; f < int64_t(capture.size() / 2); ++f)
                step = std::max(step, std::fabs(capture[size_t(f * 2)] - capture[size_t((f - 1) * 2)]));
            EXPECT_LT(step, 1e-3f) << "no click: no sample jumps by more than -60 dBFS";
        }
        EXPECT_TRUE(m.liveSources.empty());

        // The 150 ms around the change as raw 32-bit float stereo, for listening and sox.
        std::filesystem::create_directories(VORLO_GENERATED_DIR);
        // Both steady cases write to the same name, so the file keeps the one left from a paused
        // game.
        std::ofstream raw(std::string(VORLO_GENERATED_DIR) + "/scene_change_" + (c.clip ? "cymbal" : "steady") + ".f32",
                          std::ios::binary | std::ios::trunc);
        // Starts 50 ms before the change and holds 150 × 48 = 7200 stereo frames. The capture runs
        // some 400 ms past the change, so the range lies inside it.
        raw.write(reinterpret_cast<const char*>(capture.data() + size_t((cut - 50 * ms) * 2)),
                  std::streamsize(150 * ms * 2 * sizeof(float)));
    }
    engine::Time::timeScale = 1;
}

TEST_F(AudioManagerTest, MuteUnmuteAndFlushActOnEveryLiveSource) {
    AudioManager& m = manager();
    KrAudioSource* a = m._PlayImmediately("sndHat", 1.0f, false);
    KrAudioSource* b = m._PlayImmediately("sndKick", 0.7f, true);
    EXPECT_TRUE(b->ignoreListenerPause());
    m.MuteAllSounds();
    EXPECT_EQ(a->volume(), 0.f);
    EXPECT_EQ(b->volume(), 0.f);
    m.UnmuteAllSounds();
    // Unmuting does not bring back earlier volumes: both sources go to `maxMusicVol`, although `b`
    // was started at 0.7.
    EXPECT_EQ(a->volume(), m.maxMusicVol);
    EXPECT_EQ(b->volume(), m.maxMusicVol);

    // Flushing empties the cache and takes the clips from the sources, but the sources themselves
    // go only with the clean-up of the next frame.
    m.FlushData();
    EXPECT_TRUE(m.audioLib.empty());
    EXPECT_EQ(a->clip(), nullptr);
    EXPECT_EQ(b->clip(), nullptr);
    runFrames(1);
    EXPECT_TRUE(m.liveSources.empty()) << "sources without a clip are cleaned up";
}

TEST_F(AudioManagerTest, TrackNumbersOutsideTheListAreRefused) {
    AudioManager& m = manager();
    KrAudioSource& track = scene->createObject("track").addComponent<KrAudioSource>();
    m.AddMusicTrack(&track, true);
    // With one track in the list, 1 is the first number past the end. The negative number must be
    // caught as well.
    for (int bad : {1, 7, -1}) {
        engine::log::Capture log;
        m.SetTrackActivity(bad, false);
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "[AudioManager]\n\tTried to alter a track that does not exist.\n"), 1)
            << bad;
        EXPECT_TRUE(m.tracksActive[0]);
    }
    m.SetTrackActivity(0, false);
    EXPECT_FALSE(m.tracksActive[0]);
}

TEST_F(AudioManagerTest, FadeStepsEaseTowardsTheirTargetAndSnapWhenClose) {
    struct Case {
        float from;
        bool fadingIn;
        double dt;
        float expected;
    };
    // Full volume is 0.4 here. In the third row the factor is 2.0 × 0.75 = 1.5, which would
    // overshoot without the clamp; in the last, 0.3 × (1 - 0.25) = 0.225.
    const Case cases[] = {
        {0.35f, true, 0.1, 0.4f},                       // within 0.1 of full: jumps there
        {0.0f, true, 0.1, 0.0f + 0.4f * 0.075f},        // eases in by dt × 0.75
        {0.2f, true, 2.0, 0.4f},                        // the step is clamped to the target
        {0.04f, false, 0.1, 0.0f},                      // nearly silent: jumps to silence
        {0.3f, false, 0.25, 0.3f * 0.75f},              // eases out by dt
    };
    AudioManager& m = manager();
    KrAudioSource& track = scene->createObject("track").addComponent<KrAudioSource>();
    for (const Case& c : cases) {
        track.setVolume(c.from);
        // Set by hand because no frame runs in this test. With `deltaTime` at 0, a fade that used
        // game time would not move.
        engine::Time::unscaledDeltaTime = c.dt;
        engine::Time::deltaTime = 0;  // the game paused: the fade goes on in real time
        m.CrossFadeAudioSource(&track, c.fadingIn);
        EXPECT_NEAR(track.volume(), c.expected, 1e-6) << c.from << (c.fadingIn ? " in" : " out");
    }
    m.CrossFadeAudioSource(nullptr, true);  // a missing source is left alone
}

TEST_F(AudioManagerTest, ATrackFadesAlikeAtAnyGameSpeedAndWhilePaused) {
    // Two values per time scale: even indexes after fading in, odd ones after fading out.
    std::vector<float> heard;  // the track's volume after the same frames, per time scale
    runFrames(1);
    for (double timeScale : {1.0, 0.0, 2.0, 0.5}) {
        AudioManager& m = manager();
        engine::Time::timeScale = 1;
        KrAudioSource& track = scene->createObject("track").addComponent<KrAudioSource>();
        // Five seconds outlast the 50 frames of both fades. A track that stopped playing would be
        // dropped from the list and no longer fade.
        track.setClip(engine::AudioEngine::clipFromSamples(std::vector<float>(size_t(kRate) * 5, 0.1f), 1, kRate));
        track.setVolume(0);
        track.play();
        m.AddMusicTrack(&track, true);
        engine::Time::timeScale = timeScale;
        runFrames(30);
        heard.push_back(track.volume());
        // New tracks go to the end of the list, so the last index is the one just added.
        m.SetTrackActivity(int(m.musicTracks.size()) - 1, false);
        runFrames(20);
        heard.push_back(track.volume());
        track.stop();
        engine::Time::timeScale = 1;
        // Longer than the three and a half seconds a stopped track is kept, so it is gone before
        // the next time scale begins.
        runUntil(now() + 3.6);
    }
    EXPECT_GT(heard[0], 0.1f) << "faded in part way";
    EXPECT_LT(heard[1], heard[0]) << "then out";
    // Compares each value with the same phase at normal speed: index 5, the fade out at time scale
    // 2, is held against `heard[1]`.
    for (size_t i = 2; i < heard.size(); ++i) EXPECT_FLOAT_EQ(heard[i], heard[i % 2]) << "time scale case " << i / 2;
}

TEST_F(AudioManagerTest, AStoppedTrackLeavesTheListAtOnceAndGoesThreeAndAHalfSecondsLater) {
    // Paused (time scale 0) or not, the delay is real time.
    for (double timeScale : {1.0, 0.0}) {
        SCOPED_TRACE(timeScale);
        AudioManager& m = manager();
        engine::Time::timeScale = 1;
        runFrames(1);
        KrAudioSource& playing = scene->createObject("playing").addComponent<KrAudioSource>();
        // Twenty seconds keep this track playing through the whole wait for the other one to go.
        playing.setClip(engine::AudioEngine::clipFromSamples(std::vector<float>(size_t(kRate) * 20, 0.1f), 1, kRate));
        playing.setVolume(0);
        playing.play();
        KrAudioSource& stopped = scene->createObject("stopped").addComponent<KrAudioSource>();
        std::weak_ptr<const int> stoppedLife = stopped.lifeToken();
        // Never started, so the manager takes it for a stopped track. Being first in the list, its
        // removal must not make the manager lose the one behind it.
        m.AddMusicTrack(&stopped, true);
        m.AddMusicTrack(&playing, true);
        engine::Time::timeScale = timeScale;
        runFrames(1);
        ASSERT_EQ(m.musicTracks.size(), 1u);
        EXPECT_EQ(m.musicTracks[0].source, &playing);
        if (timeScale > 0) {
            EXPECT_GT(playing.volume(), 0.f) << "the playing track fades in";
        }
        // The checks at about 3.3 s and 3.7 s lie on either side of the 3.5 s delay.
        runUntil(now() + 3.3);
        EXPECT_FALSE(stoppedLife.expired());
        runUntil(now() + 0.4);
        EXPECT_TRUE(stoppedLife.expired());
        playing.stop();
        // Lets the second track's delay pass too, so the next time scale starts with an empty
        // list.
        runUntil(now() + 3.6);
        EXPECT_TRUE(m.musicTracks.empty());
    }
}

}  // namespace
