/*
 * Exercises the static functions of Persistence, which keep progress and settings in a key-value
 * store. The tests either put raw values under a key and read them back through the typed getters,
 * or call a setter and look at prefs for what is in memory and at onDisk() for what has been
 * flushed. restart() is used where a value has to come back from disk. Some calls also change
 * run-time copies in GCS, so those are checked beside the store. World indices run from 0 to 6,
 * with the bonus world last.
 */
#include "progress_fixture.h"

#include "platform/log.h"
#include "platform/time.h"

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using P = Persistence;

// Several defaults are not zero, and callers depend on them: -1 means no saved level and an offset
// of 999 means never calibrated, so neither can be mistaken for a real 0.
TEST_F(SavedStore, AFreshStoreReadsTheDefaults) {
    for (int w = 0; w < P::worldCount; ++w) {
        EXPECT_EQ(P::GetPercentCompletion(w), 0.f);
        EXPECT_EQ(P::GetBestPercentAccuracy(w), 0.f);
        EXPECT_EQ(P::GetBestSpeedMultiplier(w), 0.f);
        EXPECT_EQ(P::GetWorldAttempts(w), 0);
        EXPECT_EQ(P::GetWorldAttemptsWithoutNewBest(w), 0);
        EXPECT_FALSE(P::IsHighestPossibleAcc(w));
    }
    EXPECT_EQ(P::GetSavedCurrentLevel(), -1);
    EXPECT_EQ(P::GetOverallProgressStage(), 0);
    EXPECT_FALSE(P::ShouldShowSpeedTrials());
    EXPECT_EQ(P::GetGlobalVolume(), 10);
    EXPECT_TRUE(P::GetVibration());
    EXPECT_EQ(P::GetVisualQuality(), int(VisualQuality::High));
    // This default is worked out from the system at the time of the call rather than being a fixed
    // name.
    EXPECT_EQ(P::GetLanguage(), P::SystemLanguageName());
    EXPECT_EQ(P::GetOffset(), 999.f) << "a player who never calibrated";
    EXPECT_EQ(P::GetDifficulty(), 60.f);
    EXPECT_EQ(P::GetMaxCalibrationRank(), 0);
    EXPECT_EQ(P::GetMaxLevel(), 0);
    EXPECT_FALSE(P::IsBonusUnlocked());
    EXPECT_FALSE(P::GetPassedTutorial());
    EXPECT_EQ(P::GetLastUsedFolder(), engine::files::dataFolder().string());
    // Both states are tried because no value is stored: a getter that returned a constant would
    // pass one check and fail the other.
    engine::Time::vsync = false;
    EXPECT_EQ(P::GetVSync(), 0) << "the engine's current vertical sync";
    engine::Time::vsync = true;
    EXPECT_EQ(P::GetVSync(), 1);
}

// The key names are a stored format: values an earlier build stored under them must be
// read back by every operation.
TEST_F(SavedStore, ReadsValuesStoredUnderTheExactKeys) {
    // Writes go to the raw store and not through the setters. If a key were renamed in a getter
    // and its setter together, a round trip would still pass, while existing saves would no longer
    // be found.
    auto& s = *prefs;
    s.setFloat("percentCompletion00", 0.25f);
    s.setFloat("percentCompletion06", 1.f);
    s.setFloat("bestPercentAccuracy03", 1.0042f);
    s.setFloat("bestSpeedMultiplier05", 1.1f);
    s.setInt("worldAttempts01", 12);
    s.setInt("worldAttemptsWithoutNewBest02", 4);
    s.setInt("isHighestPossibleAcc04", 1);
    // Level indices are stored plus one, which leaves 0 free to mean "none": 8 here is read back
    // as index 7.
    s.setInt("currentLevel", 8);
    s.setInt("passedTutorial", 1);
    s.setInt("maxlevel", 17);
    s.setInt("maxlevelinworld", 3);
    s.setInt("maxworld", 2);
    s.setInt("isBonusUnlocked", 1);
    s.setInt("maxcalibrationrank", 4);
    s.setFloat("offset", 0.035f);
    s.setFloat("difficulty", 48.f);
    s.setInt("globalVolume", 7);
    s.setInt("vibrate", 0);
    // The quality is stored as the number of its enumerator, 10 for Low and 20 for High, so
    // renumbering the enum would change the meaning of existing saves.
    s.setInt("visualQuality", 10);
    s.setInt("vSyncKey", 0);
    s.setString("language", "Korean");
    s.setString("lastUsedFolder", "/home/ann/levels");

    EXPECT_EQ(P::GetPercentCompletion(0), 0.25f);
    EXPECT_TRUE(P::IsWorldComplete(6));
    EXPECT_TRUE(P::hasBeatBonusLevel());
    EXPECT_EQ(P::GetBestPercentAccuracy(3), 1.0042f);
    EXPECT_TRUE(P::IsWorldPerfect(3));
    EXPECT_EQ(P::GetBestSpeedMultiplier(5), 1.1f);
    EXPECT_TRUE(P::IsSpeedTrialComplete(5)) << "a stored 1.1 completes world 5's trial";
    EXPECT_EQ(P::GetWorldAttempts(1), 12);
    EXPECT_EQ(P::GetWorldAttemptsWithoutNewBest(2), 4);
    EXPECT_TRUE(P::IsHighestPossibleAcc(4));
    EXPECT_EQ(P::GetSavedCurrentLevel(), 7) << "stored shifted by one";
    EXPECT_TRUE(P::GetPassedTutorial());
    EXPECT_EQ(P::GetMaxLevel(), 17);
    EXPECT_EQ(P::GetMaxLevelInWorld(), 3);
    EXPECT_EQ(P::GetMaxWorld(), 2);
    EXPECT_TRUE(P::IsBonusUnlocked());
    EXPECT_EQ(P::GetMaxCalibrationRank(), 4);
    EXPECT_EQ(P::GetOffset(), 0.035f);
    EXPECT_EQ(P::GetDifficulty(), 48.f);
    EXPECT_EQ(P::GetGlobalVolume(), 7);
    EXPECT_FALSE(P::GetVibration());
    EXPECT_EQ(P::GetVisualQuality(), int(VisualQuality::Low));
    EXPECT_EQ(P::GetVSync(), 0);
    EXPECT_EQ(P::GetLanguage(), "Korean");
    EXPECT_EQ(P::GetLastUsedFolder(), "/home/ann/levels");
}

// The world number is padded to at least two digits and never cut: 5 gives "05", 10 stays "10" and
// 123 stays "123".
TEST_F(SavedStore, WorldKeysAreZeroPaddedAndBooleansAreExactlyOne) {
    EXPECT_EQ(P::WorldKey(P::keyBestSpeedMultiplier, 5), "bestSpeedMultiplier05");
    EXPECT_EQ(P::WorldKey(P::keyPercentCompletion, 0), "percentCompletion00");
    EXPECT_EQ(P::WorldKey(P::keyWorldAttempts, 10), "worldAttempts10") << "natural digits from 10 on";
    EXPECT_EQ(P::dd(123), "123");

    P::SetIsHighestPossibleAcc(2, true);
    P::SetVibration(false);
    P::SetPassedTutorial(true);
    // The fallback of -1 is neither true nor false, so a key that was never written cannot pass
    // for a stored 0 or 1.
    EXPECT_EQ(prefs->getInt("isHighestPossibleAcc02", -1), 1);
    EXPECT_EQ(prefs->getInt("vibrate", -1), 0);
    EXPECT_EQ(prefs->getInt("passedTutorial", -1), 1);
    // Only a stored 1 counts as true. A getter that merely tested for non-zero would accept all
    // three of these values.
    for (int stored : {2, -1, 100}) {
        prefs->setInt("isHighestPossibleAcc02", stored);
        prefs->setInt("vibrate", stored);
        EXPECT_FALSE(P::IsHighestPossibleAcc(2)) << stored << " is not true";
        EXPECT_FALSE(P::GetVibration()) << stored << " is not true";
    }
}

TEST_F(SavedStore, ProgressWritesFlushAtOnceSettingsWaitForSave) {
    // One setter call, the key it should write, and whether that key must be on disk as soon as
    // the call returns.
    struct Write {
        const char* key;
        std::function<void()> act;
        bool flushes;
    };
    // Each entry has a key of its own, which is why the attempt counters use world 2 for
    // incrementing and world 3 for setting. With a shared key, the flushed write would already be
    // on disk and the check that the other one waits would fail.
    const Write writes[] = {
        {"percentCompletion01", [] { P::SetPercentCompletion(1, 0.5f); }, true},
        {"bestPercentAccuracy01", [] { P::SetBestPercentAccuracy(1, 0.9f); }, true},
        {"bestSpeedMultiplier01", [] { P::SetBestSpeedMultiplier(1, 1.2f); }, true},
        {"isHighestPossibleAcc01", [] { P::SetIsHighestPossibleAcc(1, true); }, true},
        {"worldAttempts02", [] { P::IncrementWorldAttempts(2); }, true},
        {"worldAttemptsWithoutNewBest02", [] { P::IncrementWorldAttemptsWithoutNewBest(2); }, true},
        {"currentLevel", [] { P::SetSavedCurrentLevel(3); }, true},
        {"maxlevel", [] { P::SaveMaxLevel(3); }, true},
        {"offset", [] { P::SaveOffset(0.02f); }, true},
        {"offset_v", [] { P::SaveVisualOffset(-0.01f); }, true},
        {"difficulty", [] { P::SaveDifficulty(57.f); }, true},
        {"maxcalibrationrank", [] { P::SaveMaxCalibrationRank(3); }, true},
        {"worldAttempts03", [] { P::SetWorldAttempts(3, 5); }, false},
        {"worldAttemptsWithoutNewBest03", [] { P::SetWorldAttemptsWithoutNewBest(3, 5); }, false},
        {"globalVolume", [] { P::SetGlobalVolume(4); }, false},
        {"vibrate", [] { P::SetVibration(false); }, false},
        {"visualQuality", [] { P::SetVisualQuality(10); }, false},
        {"vSyncKey", [] { P::SetVSync(0); }, false},
        {"language", [] { P::SetLanguage("Japanese"); }, false},
        {"passedTutorial", [] { P::SetPassedTutorial(true); }, false},
        {"lastUsedFolder", [] { P::SetLastUsedFolder("/tmp/levels"); }, false},
    };
    for (const Write& w : writes) {
        w.act();
        EXPECT_TRUE(prefs->hasKey(w.key)) << w.key << " is written to the store";
        // Compared straight after the call, before the next entry's flush can carry a waiting
        // value to disk.
        EXPECT_EQ(onDisk().count(w.key) == 1, w.flushes) << w.key << (w.flushes ? " flushes" : " waits for a flush");
    }
    P::Save();
    for (const Write& w : writes) EXPECT_EQ(onDisk().count(w.key), 1u) << w.key << " after Save";

    // Reads through the getters after a restart, so the values come from what was saved: the
    // attempts are 1 from the single increment above.
    restart();
    EXPECT_EQ(P::GetLanguage(), "Japanese") << "settings survive a restart after Save";
    EXPECT_EQ(P::GetWorldAttempts(2), 1);
    EXPECT_EQ(P::GetSavedCurrentLevel(), 3);
}

TEST_F(SavedStore, VisualQualityChangesAreLoggedByName) {
    engine::log::Capture cap;
    // The message carries both the name and the stored number, and goes out at Info level.
    P::SetVisualQuality(10);
    P::SetVisualQuality(20);
    EXPECT_EQ(cap.count(engine::LogLevel::Info, "setting visual quality to: Low (10)"), 1);
    EXPECT_EQ(cap.count(engine::LogLevel::Info, "setting visual quality to: High (20)"), 1);
}

TEST_F(SavedStore, ASavedCurrentLevelOutsideTheGameReadsAsNoneAndIsNeverWritten) {
    struct Case {
        int stored;
        int read;
    };
    // There are 36 levels, so stored values 1 to 36 map to indices 0 to 35. Stored 0 is the
    // regular "none" and gives no warning; 37, 999 and -4 also read as -1, but with one.
    const Case cases[] = {{0, -1}, {1, 0}, {36, 35}, {37, -1}, {999, -1}, {-4, -1}};
    for (const Case& c : cases) {
        prefs->setInt("currentLevel", c.stored);
        engine::log::Capture cap;
        EXPECT_EQ(P::GetSavedCurrentLevel(), c.read) << "stored " << c.stored;
        EXPECT_EQ(cap.count(engine::LogLevel::Warning) > 0, c.stored < 0 || c.stored > 36) << "stored " << c.stored;
        // A second read inside the same capture: the getter may be called often, so a bad value is
        // reported once and not on each call.
        P::GetSavedCurrentLevel();
        EXPECT_LE(cap.count(engine::LogLevel::Warning), 1) << "asked again, it is not said again";
        // The progress stage depends on the saved level, so it is asked for while each bad value
        // is still in the store.
        EXPECT_NO_FATAL_FAILURE(P::GetOverallProgressStage());
    }
    // A valid value goes in first, so that a refused write can be told from one that stored a
    // corrected index.
    prefs->setInt("currentLevel", 5);
    for (int bad : {-1, 36, 1000}) {
        P::SetSavedCurrentLevel(bad);
        EXPECT_EQ(prefs->getInt("currentLevel", -7), 5) << "index " << bad << " is refused";
        P::SaveMaxLevel(bad);
        EXPECT_FALSE(prefs->hasKey("maxlevel")) << "index " << bad << " is refused";
    }
    // Unlike the current level, a highest level that is too large is not dropped but limited: 500
    // becomes 35, the last index.
    prefs->setInt("maxlevel", 500);
    EXPECT_EQ(P::GetMaxLevel(), 35) << "a highest level past the list is kept within it";
}

// The highest level never goes down: after 9, saving 4 changes neither the store nor the copy in
// GCS.
TEST_F(SavedStore, SaveMaxLevelOnlyRaisesAndMirrorsTheRunTimeValue) {
    P::SaveMaxLevel(9);
    EXPECT_EQ(GCS::maxlevel, 9);
    P::SaveMaxLevel(4);
    EXPECT_EQ(GCS::maxlevel, 9);
    EXPECT_EQ(std::get<int>(onDisk().at("maxlevel")), 9);
    GCS::maxlevel = 400;  // a corrupt run-time copy never reaches the store
    P::SaveMaxLevel(2);
    // The run-time 400 takes part in the comparison and beats the 2, but the result is limited to
    // the last level index, so 35 is stored and not 400.
    EXPECT_EQ(std::get<int>(onDisk().at("maxlevel")), 35);
}

// Six bad calls, three with a world out of range and three with a value that is not finite. Each
// leaves the store untouched and logs one warning, hence the count of 6.
TEST_F(SavedStore, WritesForWorldsOutsideTheGameOrOfNonNumbersAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    engine::log::Capture cap;
    P::SetPercentCompletion(7, 1.f);
    P::SetPercentCompletion(-1, 1.f);
    P::IncrementWorldAttempts(9);
    P::SetBestPercentAccuracy(2, nan);
    P::SetBestSpeedMultiplier(2, std::numeric_limits<float>::infinity());
    P::SaveOffset(nan);
    EXPECT_TRUE(prefs->keys().empty()) << "nothing reached the store";
    EXPECT_EQ(cap.count(engine::LogLevel::Warning), 6);
    EXPECT_EQ(P::GetPercentCompletion(7), 0.f);
    // Put in through the raw store, since SaveOffset refuses it. NaN must not come out of the
    // getter, as any timing computed with it would be NaN too.
    prefs->setFloat("offset", nan);
    EXPECT_EQ(P::GetOffset(), 999.f) << "a stored non-number reads as the default";
}

// Gives every world and setting a value other than its default, so that each check after clearing
// can fail if its key was missed or wrongly erased.
TEST_F(SavedStore, ClearingErasesProgressAndKeepsSettings) {
    for (int w = 0; w < P::worldCount; ++w) {
        P::SetPercentCompletion(w, 1.f);
        P::SetBestPercentAccuracy(w, 1.01f);
        P::SetBestSpeedMultiplier(w, 1.6f);
        P::SetIsHighestPossibleAcc(w, true);
        P::IncrementWorldAttempts(w);
        P::IncrementWorldAttemptsWithoutNewBest(w);
    }
    P::SetSavedCurrentLevel(20);
    P::SaveMaxLevel(20);
    prefs->setInt("isBonusUnlocked", 1);
    P::SetPassedTutorial(true);
    P::SetGlobalVolume(3);
    P::SetLanguage("Spanish");
    P::SaveOffset(0.04f);
    P::SaveDifficulty(51.f);
    P::SaveMaxCalibrationRank(5);
    P::SetLastUsedFolder("/x");
    // These run-time fields are not in the store, yet they describe the erased run, so ClearData
    // has to reset them as well.
    GCS::worldEntrance = 3;
    GCS::lastLevelPlayed = 12;
    GCS::checkpointNum = 40;
    // Makes sure the data really adds up to the highest stage tested. Otherwise the lower stage
    // after clearing would prove little.
    ASSERT_EQ(P::GetOverallProgressStage(), 10);

    P::ClearData();
    restart();  // cleared on disk, not only in memory
    for (int w = 0; w < P::worldCount; ++w) {
        EXPECT_EQ(P::GetPercentCompletion(w), 0.f);
        EXPECT_EQ(P::GetBestPercentAccuracy(w), 0.f);
        EXPECT_EQ(P::GetBestSpeedMultiplier(w), 0.f);
        EXPECT_FALSE(P::IsHighestPossibleAcc(w));
        EXPECT_EQ(P::GetWorldAttempts(w), 0);
        EXPECT_EQ(P::GetWorldAttemptsWithoutNewBest(w), 0);
    }
    // A cleared store is not the same as a fresh one. Clearing saves level index 0 where a fresh
    // store reads -1, and that is why the stage below is -1 and not 0.
    EXPECT_EQ(P::GetSavedCurrentLevel(), 0) << "the saved level is 1-1";
    EXPECT_EQ(P::GetOverallProgressStage(), -1);
    EXPECT_EQ(P::GetMaxLevel(), 0);
    EXPECT_EQ(GCS::maxlevel, 0);
    EXPECT_FALSE(P::IsBonusUnlocked());
    EXPECT_FALSE(P::GetPassedTutorial());
    EXPECT_EQ(GCS::worldEntrance, -1);
    EXPECT_EQ(GCS::lastLevelPlayed, 0);
    EXPECT_EQ(GCS::checkpointNum, 0);
    // From here on the values must survive: settings, calibration and the last folder belong to
    // the player and the machine, not to the progress.
    EXPECT_EQ(P::GetGlobalVolume(), 3);
    EXPECT_EQ(P::GetLanguage(), "Spanish");
    EXPECT_EQ(P::GetOffset(), 0.04f);
    EXPECT_EQ(P::GetDifficulty(), 51.f);
    EXPECT_EQ(P::GetMaxCalibrationRank(), 5);
    EXPECT_EQ(P::GetLastUsedFolder(), "/x");
}

TEST_F(SavedStore, PresetsFillTheFirstWorldsAndZeroTheRest) {
    // The first `worlds` worlds get full completion, the given multiplier, accuracy 1.1 and the
    // highest-accuracy flag; the rest go to zero. The multiplier decides between two stages: six
    // worlds at 1 give stage 5, at 2 they pass the speed trials and give stage 7.
    struct Case {
        void (*preset)();
        int worlds;
        float multiplier;
        int stage;
    };
    const Case cases[] = {
        {&P::CompleteFirst5, 5, 2.f, 3},
        {&P::CompleteAllMainLevels, 6, 1.f, 5},
        {&P::CompleteAllMainLevelsAndSpeedTrials, 6, 2.f, 7},
        {&P::Complete100, 7, 2.f, 10},
    };
    for (const Case& c : cases) {
        // Leaves an attempt behind, so the zero expected below has to come from the preset. The
        // cases share one store, and each preset must fully replace what the last one left.
        P::IncrementWorldAttempts(0);
        P::SetPercentCompletion(6, 0.5f);  // overwritten or zeroed by every preset
        c.preset();
        // Reading after a restart shows that a preset also reaches the disk without a separate
        // Save.
        restart();
        for (int w = 0; w < P::worldCount; ++w) {
            bool filled = w < c.worlds;
            EXPECT_EQ(P::GetPercentCompletion(w), filled ? 1.f : 0.f) << w;
            EXPECT_EQ(P::GetBestSpeedMultiplier(w), filled ? c.multiplier : 0.f) << w;
            EXPECT_EQ(P::GetBestPercentAccuracy(w), filled ? 1.1f : 0.f) << w;
            EXPECT_EQ(P::IsHighestPossibleAcc(w), filled) << w;
            EXPECT_EQ(P::GetWorldAttempts(w), 0) << w;
        }
        EXPECT_EQ(P::GetOverallProgressStage(), c.stage) << c.worlds << " worlds";
    }
}

// The stage comes from stored results alone, and no stage has to be passed through: completing
// only the sixth world gives 5. Speed trials with the bonus world give 8, accuracy with it gives
// 9, and accuracy without it stays at 5.
TEST_F(SavedStore, TheProgressStageFollowsTheStoredResults) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        int stage;
    };
    // Half-open range: complete(0, 5) fills worlds 0 to 4, and complete(5, 6) only the sixth
    // world.
    auto complete = [](int from, int to) {
        for (int w = from; w < to; ++w) P::SetPercentCompletion(w, 1.f);
    };
    // Sets each trial to exactly its aim, 1.5 for the first five worlds and 1.1 for the sixth, so
    // the limits are tested as inclusive. The case "one trial just short" then lowers one of them
    // to 1.49 and falls from stage 7 to 5.
    auto trials = [] {
        for (int w = 0; w < 5; ++w) P::SetBestSpeedMultiplier(w, 1.5f);
        P::SetBestSpeedMultiplier(5, 1.1f);
    };
    // Covers the six main worlds and leaves out the bonus world, so stages 9 and 10 are reached
    // without any accuracy stored for it.
    auto accurate = [] {
        for (int w = 0; w < 6; ++w) P::SetBestPercentAccuracy(w, 1.f);
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"last level entered was 1-1", [] { P::SetSavedCurrentLevel(0); }, -1},
        {"four worlds", [&] { complete(0, 4); }, 0},
        {"five worlds", [&] { complete(0, 5); }, 3},
        {"world 6 alone still counts", [&] { complete(5, 6); }, 5},
        {"speed trials, no bonus", [&] { complete(0, 6); trials(); }, 7},
        {"speed trials and bonus", [&] { complete(0, 7); trials(); }, 8},
        {"one trial just short", [&] { complete(0, 6); trials(); P::SetBestSpeedMultiplier(2, 1.49f); }, 5},
        {"accuracy without bonus", [&] { complete(0, 6); accurate(); }, 5},
        {"accuracy and bonus", [&] { complete(0, 7); accurate(); }, 9},
        {"all perfect", [&] {
             complete(0, 7);
             accurate();
             // The flag is set for all seven worlds, the bonus world included; it is what lifts
             // the result from 9 to 10.
             for (int w = 0; w < 7; ++w) P::SetIsHighestPossibleAcc(w, true);
         }, 10},
    };
    for (const Case& c : cases) {
        // Without this, results from earlier cases would add up and push later ones to a higher
        // stage.
        prefs->deleteAll();
        c.setup();
        EXPECT_EQ(P::GetOverallProgressStage(), c.stage) << c.what;
        // Speed trials appear from stage 5 on. World completion short of that, such as stage 3,
        // does not show them.
        EXPECT_EQ(P::ShouldShowSpeedTrials(), c.stage > 4) << c.what;
    }
}

TEST_F(SavedStore, SpeedTrialAimsAndCompletion) {
    struct Case {
        int world;
        float stored;
        bool complete;
    };
    // World 0 goes from 1.5 down to 1.49 and 1.4 in the same store, which works because the setter
    // overwrites and does not keep the larger value. Code that wants to keep a best has to compare
    // before calling it.
    const Case cases[] = {{0, 1.5f, true}, {0, 1.49f, false}, {0, 1.4f, false}, {5, 1.1f, true},
                          {5, 1.09f, false}, {4, 2.f, true}, {6, 1.5f, true}};
    for (const Case& c : cases) {
        P::SetBestSpeedMultiplier(c.world, c.stored);
        EXPECT_EQ(P::IsSpeedTrialComplete(c.world), c.complete) << c.world << " at " << c.stored;
    }
    // Exact float comparison is fine here: the aim and the stored value come from the same
    // literal, 1.1f, so a result equal to the aim counts as complete.
    EXPECT_EQ(P::GetSpeedTrialAimForWorld(5), 1.1f);
    EXPECT_EQ(P::GetSpeedTrialAimForWorld(0), 1.5f);
    EXPECT_EQ(P::GetSpeedTrialAimForWorld(6), 1.5f);
}

TEST_F(SavedStore, ALockedRunWritesNoProgressButSettingsStillSave) {
    // Two independent reasons for locking are held at once. Progress may be written again only
    // when both have been released.
    P::LockProgress(ProgressLock::Autoplay);
    P::LockProgress(ProgressLock::CustomLevel);
    P::SetPercentCompletion(0, 1.f);
    P::SetBestPercentAccuracy(0, 1.f);
    P::SetBestSpeedMultiplier(0, 2.f);
    P::SetIsHighestPossibleAcc(0, true);
    P::IncrementWorldAttempts(0);
    P::IncrementWorldAttemptsWithoutNewBest(0);
    P::SetWorldAttempts(0, 3);
    P::SetSavedCurrentLevel(4);
    P::SaveMaxLevel(4);
    P::SetGlobalVolume(2);
    P::SaveOffset(0.01f);
    // The complete key list is compared, so a single progress key that slipped through would fail.
    // The offset is kept because calibration is not progress, even though it is flushed at once as
    // progress is.
    EXPECT_EQ(prefs->keys(), (std::vector<std::string>{"globalVolume", "offset"}));

    P::UnlockProgress(ProgressLock::Autoplay);
    EXPECT_TRUE(P::IsProgressLocked()) << "the level file still locks";
    // A locked write is dropped, not queued: the same call has to be made again after the last
    // lock is gone.
    P::SetPercentCompletion(0, 1.f);
    EXPECT_EQ(P::GetPercentCompletion(0), 0.f);
    P::UnlockProgress(ProgressLock::CustomLevel);
    EXPECT_FALSE(P::IsProgressLocked());
    P::SetPercentCompletion(0, 1.f);
    EXPECT_EQ(P::GetPercentCompletion(0), 1.f);

    // Clearing is the player's own request and works whatever locks.
    P::LockProgress(ProgressLock::Autoplay);
    P::ClearData();
    EXPECT_EQ(P::GetPercentCompletion(0), 0.f);
}

TEST_F(SavedStore, KeyBindingsAreStoredByKeyNameAndBadStoredKeysFallBackWithAWarning) {
    EXPECT_EQ(P::GetKeyBindings(), KeyBindings{}) << "a fresh store: any key presses, Space and Return bound";
    KeyBindings b;
    b.onlyBoundKeys = true;
    // Return is bound to the second press action by default, so the first cannot take it. Once the
    // second has moved to F, the same call succeeds, which makes the order of these binds matter.
    ASSERT_EQ(b.bind(KeyAction::Press1, SDLK_RETURN), KeyBindings::Refusal::Taken);
    ASSERT_EQ(b.bind(KeyAction::Press2, SDLK_f), KeyBindings::Refusal::None);
    ASSERT_EQ(b.bind(KeyAction::Press1, SDLK_RETURN), KeyBindings::Refusal::None);
    ASSERT_EQ(b.bind(KeyAction::Pause, SDLK_p), KeyBindings::Refusal::None);
    P::SetKeyBindings(b);
    // Keys are stored by name and the switch as the integer 1. The comparison with mapped_type
    // checks the stored type as well, so a key saved as a number would fail.
    const Values disk = onDisk();
    EXPECT_EQ(disk.at("pressKeysOnly"), Values::mapped_type(1));
    EXPECT_EQ(disk.at("pressKey1"), Values::mapped_type(std::string("Return")));
    EXPECT_EQ(disk.at("pressKey2"), Values::mapped_type(std::string("F")));
    EXPECT_EQ(disk.at("pauseKey"), Values::mapped_type(std::string("P")));
    EXPECT_EQ(P::GetKeyBindings(), b);

    // Stored keys that swap the defaults are no conflict.
    prefs->setString("pressKey1", "Return");
    // Read one at a time against the defaults, Return for the first action would clash with the
    // second action's default Return. The stored keys therefore have to be judged together.
    prefs->setString("pressKey2", "Space");
    prefs->setString("pauseKey", "");
    KeyBindings swapped = P::GetKeyBindings();
    EXPECT_EQ(swapped.press[0], SDLK_RETURN);
    EXPECT_EQ(swapped.press[1], SDLK_SPACE);
    EXPECT_EQ(swapped.pause, SDLK_UNKNOWN);

    // An unknown or reserved name gives the action its default back, so Press1 becomes Space. When
    // two actions name the same key, the press action keeps it and pause is left unbound instead
    // of returning to its default.
    struct Case {
        const char* what;
        const char* press1;
        const char* pause;
        SDL_Keycode readPress1, readPause;
    } cases[] = {{"no such key", "Kettle", "P", SDLK_SPACE, SDLK_p},
                 {"a reserved key", "Tab", "P", SDLK_SPACE, SDLK_p},
                 {"two actions on one key", "P", "P", SDLK_p, SDLK_UNKNOWN}};
    for (const Case& c : cases) {
        prefs->setString("pressKey1", c.press1);
        // The swap above left Space here, which would collide with the Space that Press1 falls
        // back to. F keeps each case down to one problem and so one warning.
        prefs->setString("pressKey2", "F");
        prefs->setString("pauseKey", c.pause);
        engine::log::Capture log;
        const KeyBindings read = P::GetKeyBindings();
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "cannot be bound"), 1) << c.what;
        EXPECT_EQ(read.press[0], c.readPress1) << c.what;
        EXPECT_EQ(read.press[1], SDLK_f) << c.what;
        EXPECT_EQ(read.pause, c.readPause) << c.what;
    }
}

// The language part picks the name and an encoding suffix is optional. Chinese also needs the
// region: TW gives the traditional name and CN the simplified one. A language that is not known
// reads as "Unknown".
TEST(SystemLanguage, FollowsTheLocaleOfTheEnvironment) {
    struct Case {
        const char* lang;
        const char* name;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", "Korean"},           {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_CN.UTF-8", "ChineseSimplified"}, {"pt_BR.UTF-8", "Portuguese"},
        {"en_GB.UTF-8", "English"},          {"ja_JP", "Japanese"},
        {"xx_YY", "Unknown"},
    };
    // All four variables can decide the locale, and LC_ALL and LC_MESSAGES take precedence over
    // LANG. They are cleared first so that the machine running the test has no influence.
    const char* names[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    std::vector<std::string> saved;
    // The marker "\x01" records that a variable was not set, which differs from being set to an
    // empty text. The values are copied into strings because the pointer from getenv may not stay
    // valid once the environment changes.
    for (const char* n : names) saved.push_back(std::getenv(n) ? std::getenv(n) : std::string("\x01"));
    for (const char* n : names) ::unsetenv(n);
    for (const Case& c : cases) {
        ::setenv("LANG", c.lang, 1);
        // An EXPECT and not an ASSERT, so that a failure does not return early and skip the
        // restoring below.
        EXPECT_EQ(Persistence::SystemLanguageName(), c.name) << c.lang;
    }
    // Puts the environment back for the tests that follow in the same process, removing again what
    // was not set before.
    for (size_t i = 0; i < 4; ++i) {
        if (saved[i] == "\x01") ::unsetenv(names[i]);
        else ::setenv(names[i], saved[i].c_str(), 1);
    }
}

}  // namespace
