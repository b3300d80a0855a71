// A ".vorlo" file played as a level: the name it goes by, and what its run logs.
#include "game/GameScenes.h"
#include "game/SongLoadNotice.h"
#include "platform/render/canvas.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"
#include "play_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Writes small level files into a scratch folder and plays them through a PlayHarness. writeLevel
// returns the path of the new file; play registers that file as a scene, loads it and steps a few
// frames, after which a test reads the controller, the log or the SongLoadNotice. A song file,
// where a test wants one, goes beside the level before play is called, and harness options are set
// before it too, since play passes them on at registration.
class CustomLevel : public ::testing::Test {
protected:
    CustomLevel() {
        // The process id and the test's name keep runs side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("vorlo_custom_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The folder "someone" is there to be looked for: the name test checks that it does not
        // show up in a caption.
        fs::create_directories(dir / "home" / "someone" / "levels");
    }
    ~CustomLevel() override { fs::remove_all(dir); }

    /// Writes a level of a few floors, with no song file unless one is named.
    std::string writeLevel(const std::string& fileName, const std::string& songName, const std::string& songFile = "") {
        Vorlo::LevelData doc;
        doc.pathData = "RRRR";
        doc.bpm = 150;
        doc.song = songName;
        // A bare file name, with no folder; the tests put the song next to the level file.
        doc.songFilename = songFile;
        std::string path = (dir / "home" / "someone" / "levels" / fileName).string();
        EXPECT_TRUE(Vorlo::WriteLevelFile(path, doc));
        return path;
    }

    /// Registers and loads the level; returns its scene name.
    std::string play(playtest::PlayHarness& h, const std::string& path) {
        std::string error, name;
        // Registration chooses the scene name and fills it in, so it can differ from the file's
        // name when that one is taken.
        EXPECT_TRUE(RegisterLevelFileScene(h.engine(), path, h.options, error, name)) << error;
        h.engine().loadScene(name);
        h.frames(3);
        return name;
    }

    fs::path dir;
};

}  // namespace

TEST_F(CustomLevel, GoesByItsSongNameElseItsFileNameAndNeverItsFolder) {
    struct Case {
        const char* file;
        const char* song;
        const char* name;
    };
    // The song's name wins over the file's. Without one, just the last extension is dropped, so
    // the dots in "v1.2.final" stay.
    const Case cases[] = {
        {"night drive.vorlo", "Night Drive (extended)", "Night Drive (extended)"},
        {"night drive.vorlo", "", "night drive"},
        {"v1.2.final.vorlo", "", "v1.2.final"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" / ") + c.song);
        // Each case gets a new harness, so no scene or controller carries over from the case
        // before.
        playtest::PlayHarness h;
        std::string name = play(h, writeLevel(c.file, c.song));
        EXPECT_EQ(name, c.name);
        ASSERT_NE(scrController::instance(), nullptr);
        EXPECT_EQ(h.ctrl().levelName, c.name);
        EXPECT_EQ(h.ctrl().caption, c.name);
        EXPECT_EQ(h.ctrl().caption.find("someone"), std::string::npos);
    }
}

TEST_F(CustomLevel, ANameThatABuiltInLevelHasLeavesThatLevelInPlace) {
    playtest::PlayHarness h;
    bool builtInBuilt = false;
    // Registered before the level file so that the two names clash. The builder does nothing but
    // set the flag, which tells whether this scene was the one built.
    h.engine().registerScene("1-1", [&](engine::Scene&) { builtInBuilt = true; });
    std::string name = play(h, writeLevel("1-1.vorlo", ""));
    EXPECT_NE(name, "1-1");
    EXPECT_EQ(h.ctrl().caption, "1-1") << "the caption is the file's name, not the built-in level's title";
    // Still false after play, so the file's level was loaded and not the one registered as "1-1".
    EXPECT_FALSE(builtInBuilt);
    h.engine().loadScene("1-1");
    h.frames(2);
    EXPECT_TRUE(builtInBuilt) << "the built-in scene is still registered under its name";
}

TEST_F(CustomLevel, ARunIsSilentAboutTheLevelListItIsNotIn) {
    // Created before the harness so that messages logged while the level loads are counted as
    // well.
    engine::log::Capture log;
    playtest::PlayHarness h;
    play(h, writeLevel("mine.vorlo", "Mine"));
    ASSERT_TRUE(h.untilScheduled());
    h.frames(30);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "Didn't find level"), 0);
}

namespace {

// A 16-bit mono WAV of `frames` samples of a quiet tone.
void writeWav(const fs::path& path, uint32_t frames) {
    std::ofstream w(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size is the file's length less 8 bytes: 36 bytes of remaining header plus 2 per
    // sample. With 0 frames the result is a complete 44-byte header and no sound.
    w.write("RIFF", 4), u32(36 + frames * 2), w.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(48000), u32(96000), u16(2), u16(16), w.write("data", 4), u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(int16_t(2000 * std::sin(i * 0.05))));
}

// Null when there is no active scene or the scene has no notice; the tests take null to mean that
// the player was not asked.
SongLoadNotice* noticeOf(playtest::PlayHarness& h) {
    engine::Scene* s = h.engine().activeScene();
    return s ? s->findComponent<SongLoadNotice>() : nullptr;
}

}  // namespace

TEST_F(CustomLevel, ASongThatDoesNotLoadIsExplainedBeforeTheRunWhichWaits) {
    struct Case {
        const char* song;
        std::function<void(const fs::path&)> make;  // null: no file
        KrAudioLoadType failure;
    };
    // One case for each way to fail: no file, an unsupported type, a supported extension with
    // unreadable contents, and a well-formed WAV without a single sample.
    const Case cases[] = {
        {"gone.ogg", nullptr, KrAudioLoadType::ErrorFileNotFound},
        {"notes.txt", [](const fs::path& p) { std::ofstream(p) << "la la la"; }, KrAudioLoadType::ErrorFormatNotSupported},
        {"broken.mp3", [](const fs::path& p) { std::ofstream(p) << "not an mp3 at all, only words"; },
         KrAudioLoadType::ErrorLoadingMP3},
        {"silent.wav", [](const fs::path& p) { writeWav(p, 0); }, KrAudioLoadType::ErrorLoadingOggVorbis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        playtest::PlayHarness h;
        std::string level = writeLevel("song trouble.vorlo", "Trouble", c.song);
        // Has to happen before play, which loads the level and with it the song.
        if (c.make) c.make(fs::path(level).parent_path() / c.song);
        play(h, level);
        h.frames(120);
        SongLoadNotice* notice = noticeOf(h);
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->gameObject().activeInHierarchy());
        EXPECT_EQ(notice->songFile, c.song) << "the bare file name, not its folder";
        EXPECT_EQ(notice->failure, c.failure);
        EXPECT_FALSE(SongLoadNotice::Reason(c.failure).empty());
        // Two seconds on, the run has not begun: no countdown, no failing.
        EXPECT_EQ(h.ctrl().currentState, States::Start);
        EXPECT_TRUE(h.ctrl().startHeld());
        h.ctrl().TogglePauseGame(false);
        EXPECT_FALSE(h.ctrl().paused) << "nothing to pause before the run; the notice has the way back";
    }
    // The text for an unsupported format has to list the formats that can be used, in this exact
    // wording.
    EXPECT_NE(SongLoadNotice::Reason(KrAudioLoadType::ErrorFormatNotSupported).find("mp3, wav, ogg, aiff, aif, flac"),
              std::string::npos);
}

TEST_F(CustomLevel, ThePlayerPlaysOnInSilenceOrGoesBack) {
    enum class Answer { Enter, Click, Escape, ClickBack };
    for (Answer a : {Answer::Enter, Answer::Click, Answer::Escape, Answer::ClickBack}) {
        // The trace shows the answer as a number: 0 Enter, 1 Click, 2 Escape, 3 ClickBack.
        SCOPED_TRACE(int(a));
        playtest::PlayHarness h;
        const std::string name = play(h, writeLevel("quiet.vorlo", "Quiet", "gone.ogg"));
        h.frames(30);
        SongLoadNotice* notice = noticeOf(h);
        ASSERT_NE(notice, nullptr);
        const double now = h.host().now();
        if (a == Answer::Enter) h.keyAt(now, SDLK_RETURN);
        else if (a == Answer::Escape) h.keyAt(now, SDLK_ESCAPE);
        else {
            // Clicks land in the middle of the button's rectangle on screen, so the test follows
            // the layout wherever it puts the buttons.
            engine::RectTransform* target = a == Answer::Click ? notice->playOnButton : notice->backButton;
            const engine::Rect r = target->screenRect();
            h.clickAt(now, r.x + r.w / 2, r.y + r.h / 2);
        }
        const bool playOn = a == Answer::Enter || a == Answer::Click;
        if (playOn) {
            ASSERT_TRUE(h.untilScheduled()) << "the run starts";
            // The notice is hidden, not destroyed, when the run starts, so the pointer can still
            // be read here.
            EXPECT_FALSE(notice->gameObject().activeInHierarchy());
            // Either no song source at all or a source without a clip counts as silence.
            EXPECT_EQ(h.cond().song ? h.cond().song->clip() : nullptr, nullptr) << "in silence";
            // A restart plays on without asking again.
            h.ctrl().Restart();
            // Waits for the reloaded scene: same name, no notice in it at all (not merely a hidden
            // one), and a run that has left Start. The instance is tested before ctrl() is used,
            // as the controller may be absent while scenes change.
            ASSERT_TRUE(h.runUntil([&] {
                return h.engine().activeScene()->name() == name && !noticeOf(h) && scrController::instance() &&
                       h.ctrl().currentState != States::Start;
            }, 600));
        } else {
            ASSERT_TRUE(h.runUntil([&] { return h.engine().activeScene()->name() == GCNS::sceneLevelSelect; }, 600))
                << "back to the level select";
        }
    }
}

TEST_F(CustomLevel, AnUnattendedRunPlaysOnWithoutAsking) {
    playtest::PlayHarness h;
    // Set before play, which hands the options over when it registers the level.
    h.options.unattended = true;
    play(h, writeLevel("quiet.vorlo", "Quiet", "gone.ogg"));
    EXPECT_TRUE(h.untilScheduled());
}

TEST_F(CustomLevel, AFlacSongPlays) {
    playtest::PlayHarness h;
    std::string level = writeLevel("flac.vorlo", "Flac", "tone.flac");
    fs::copy_file(VORLO_TEST_DATA "/audio/tone48k.flac", fs::path(level).parent_path() / "tone.flac");
    play(h, level);
    EXPECT_EQ(noticeOf(h), nullptr);
    ASSERT_NE(h.cond().song, nullptr);
    ASSERT_NE(h.cond().song->clip(), nullptr);
    // The test tone lasts a quarter of a second, so the length shows that the FLAC was really
    // decoded and not just accepted.
    EXPECT_NEAR(h.cond().song->clip()->length(), 0.25, 1e-3);
}

TEST_F(CustomLevel, ABuiltInLevelWithoutItsSongPlaysOnWithoutAsking) {
    // The build renders built-in songs; the player can do nothing about a missing one.
    playtest::PlayHarness h;
    // Built by hand with the failed load already filled in, and passed straight to BuildPlayScene
    // instead of through RegisterLevelFileScene. The same missing song in a level file brings up
    // the notice.
    PlaySource src;
    src.scene = playtest::Level("RRRR", 150, "9-9");
    src.songPath = (dir / "gone.ogg").string();
    src.songLoad = KrAudioLoadResult{KrAudioLoadType::ErrorFileNotFound, nullptr};
    // The source and options are captured by value because the builder runs later, when the scene
    // is loaded.
    h.engine().registerScene("9-9", [src, o = h.options](engine::Scene& s) { BuildPlayScene(s, src, o); });
    h.engine().loadScene("9-9");
    EXPECT_TRUE(h.untilScheduled());
    EXPECT_EQ(noticeOf(h), nullptr);
}
