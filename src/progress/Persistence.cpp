/*
 * Turns requests for saved progress and settings into reads and writes on the engine's preference
 * store, with bad values caught on the way. Per-world calls pass through small helpers that check
 * the world index, build the key and drop non-finite numbers; the progress setters ask the lock
 * first. RecordRunResult sits on top of those getters and setters and decides what a finished run
 * achieved, while ClearData and fillWorlds write to the store directly and so work under a lock.
 * Some setters leave their value unflushed, so it waits for a later flush, such as the one in
 * Save.
 */
#include "progress/Persistence.h"

#include "audio/KrEditorUtils.h"
#include "base/GameConstants.h"
#include "base/WorldMenuState.h"
#include "core/HitWindow.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "text/LanguagePreference.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

engine::Preferences& store() { return engine::Preferences::instance(); }

// Taken from the scene list itself, so the index checks and clamps below follow when levels are
// added or removed.
constexpr int levelCount = int(GCNS::levelScenes.size());

bool validLevel(int index) { return index >= 0 && index < levelCount; }

// --- Raw access: no lock, but never a wrong key or a non-finite number.

float readFloat(std::string_view key, float def) {
    // A NaN or infinity in the store would slip through later comparisons, so it is swapped for
    // the default here. The stored value is left alone, and the warning comes back on the next
    // read.
    float v = store().getFloat(key, def);
    if (!std::isfinite(v)) {
        engine::log::warningf("Saved value '{}' is not a number; using {}", key, def);
        return def;
    }
    return v;
}

float readWorldFloat(std::string_view base, int world) {
    // An unknown world reads as 0 without a warning, which makes the derived queries answer "not
    // complete" for it.
    if (!Persistence::IsValidWorld(world)) return 0.f;
    return readFloat(Persistence::WorldKey(base, world), 0.f);
}

int readWorldInt(std::string_view base, int world) {
    if (!Persistence::IsValidWorld(world)) return 0;
    return store().getInt(Persistence::WorldKey(base, world), 0);
}

bool checkWorld(int world, std::string_view what) {
    if (Persistence::IsValidWorld(world)) return true;
    engine::log::warningf("{}: there is no world {}; nothing saved", what, world);
    return false;
}

// Does not look at the progress lock: the public setters ask progressWriteAllowed before they come
// here. With flush false the value is set in the store but waits for someone else's flush.
void writeWorldFloat(std::string_view base, int world, float v, bool flush) {
    if (!checkWorld(world, base)) return;
    if (!std::isfinite(v)) {
        engine::log::warningf("{}: {} is not a number; nothing saved", base, v);
        return;
    }
    store().setFloat(Persistence::WorldKey(base, world), v);
    if (flush) store().flush();
}

void writeWorldInt(std::string_view base, int world, int v, bool flush) {
    if (!checkWorld(world, base)) return;
    store().setInt(Persistence::WorldKey(base, world), v);
    if (flush) store().flush();
}

// Expects an index already checked by the caller. Adding 1 keeps 0 free to mean "none": index 0 is
// stored as 1 and index 35 as 36.
void writeCurrentLevel(int index) {
    store().setInt(Persistence::keyCurrentLevel, index + 1);
    store().flush();
}

// Resets the six per-world values without asking the lock and without flushing. The callers loop
// over the worlds and flush once at the end.
void zeroWorld(int w) {
    store().setFloat(Persistence::WorldKey(Persistence::keyPercentCompletion, w), 0.f);
    store().setFloat(Persistence::WorldKey(Persistence::keyBestSpeedMultiplier, w), 0.f);
    store().setFloat(Persistence::WorldKey(Persistence::keyBestPercentAccuracy, w), 0.f);
    store().setInt(Persistence::WorldKey(Persistence::keyIsHighestPossibleAccuracy, w), Persistence::falseValue);
    store().setInt(Persistence::WorldKey(Persistence::keyWorldAttempts, w), 0);
    store().setInt(Persistence::WorldKey(Persistence::keyWorldAttemptsWithoutNewBest, w), 0);
}

}  // namespace

// --- Keys --------------------------------------------------------------------------

std::string Persistence::dd(int world) { return fmt::format("{:02d}", world); }

std::string Persistence::WorldKey(std::string_view base, int world) { return fmt::format("{}{}", base, dd(world)); }

// --- Per-world progress ---------------------------------------------------------------

float Persistence::GetPercentCompletion(int w) { return readWorldFloat(keyPercentCompletion, w); }
float Persistence::GetBestPercentAccuracy(int w) { return readWorldFloat(keyBestPercentAccuracy, w); }
float Persistence::GetBestSpeedMultiplier(int w) { return readWorldFloat(keyBestSpeedMultiplier, w); }
int Persistence::GetWorldAttempts(int w) { return readWorldInt(keyWorldAttempts, w); }
int Persistence::GetWorldAttemptsWithoutNewBest(int w) { return readWorldInt(keyWorldAttemptsWithoutNewBest, w); }
// Any stored number other than 1, including an absent one, reads as false.
bool Persistence::IsHighestPossibleAcc(int w) { return readWorldInt(keyIsHighestPossibleAccuracy, w) == trueValue; }

void Persistence::SetPercentCompletion(int w, float v) {
    if (progressWriteAllowed(keyPercentCompletion)) writeWorldFloat(keyPercentCompletion, w, v, true);
}

void Persistence::SetBestPercentAccuracy(int w, float v) {
    if (progressWriteAllowed(keyBestPercentAccuracy)) writeWorldFloat(keyBestPercentAccuracy, w, v, true);
}

void Persistence::SetBestSpeedMultiplier(int w, float v) {
    if (progressWriteAllowed(keyBestSpeedMultiplier)) writeWorldFloat(keyBestSpeedMultiplier, w, v, true);
}

void Persistence::SetWorldAttempts(int w, int v) {
    if (progressWriteAllowed(keyWorldAttempts)) writeWorldInt(keyWorldAttempts, w, v, false);
}

// For a world out of range the read gives 0, and writeWorldInt then refuses the resulting 1 with a
// warning, so no stray key is created.
void Persistence::IncrementWorldAttempts(int w) {
    if (progressWriteAllowed(keyWorldAttempts)) writeWorldInt(keyWorldAttempts, w, GetWorldAttempts(w) + 1, true);
}

void Persistence::SetWorldAttemptsWithoutNewBest(int w, int v) {
    if (progressWriteAllowed(keyWorldAttemptsWithoutNewBest))
        writeWorldInt(keyWorldAttemptsWithoutNewBest, w, v, false);
}

void Persistence::IncrementWorldAttemptsWithoutNewBest(int w) {
    if (progressWriteAllowed(keyWorldAttemptsWithoutNewBest))
        writeWorldInt(keyWorldAttemptsWithoutNewBest, w, GetWorldAttemptsWithoutNewBest(w) + 1, true);
}

void Persistence::SetIsHighestPossibleAcc(int w, bool v) {
    if (progressWriteAllowed(keyIsHighestPossibleAccuracy))
        writeWorldInt(keyIsHighestPossibleAccuracy, w, v ? trueValue : falseValue, true);
}

// --- Derived queries ---------------------------------------------------------------------

bool Persistence::IsWorldComplete(int w) { return GetPercentCompletion(w) >= 1.f; }
bool Persistence::IsWorldPerfect(int w) { return GetBestPercentAccuracy(w) >= 1.f; }

bool Persistence::IsSpeedTrialComplete(int w) {
    // Slightly below the shown aim, so that a stored 1.1 or 1.5 counts.
    return GetBestSpeedMultiplier(w) > (w == 5 ? 1.09f : 1.49f);
}

// The aim lies 0.01 above the limit that IsSpeedTrialComplete tests. GetOverallProgressStage
// repeats the limits 1.09 and 1.49 as well, so a changed aim has to be changed in all three
// places.
float Persistence::GetSpeedTrialAimForWorld(int w) { return w == 5 ? 1.1f : 1.5f; }

bool Persistence::hasBeatBonusLevel() { return IsWorldComplete(6); }

// The checks run from the lowest stage to the highest and each one overwrites the result, so the
// last one that holds wins. They are not cumulative: completing world 5 gives 5 even if one of the
// worlds 0 to 4 is unfinished.
int Persistence::GetOverallProgressStage() {
    // Saved index 0, which is also what ClearData leaves behind, starts at -1; a later level or no
    // saved level starts at 0.
    int stage = GetSavedCurrentLevel() == 0 ? -1 : 0;
    bool first5 = true;
    for (int w = 0; w < 5; ++w) first5 = first5 && IsWorldComplete(w);
    if (first5) stage = 3;
    if (IsWorldComplete(5)) stage = 5;
    // World 5 has its own lower limit, so it is tested apart from the loop over worlds 0 to 4.
    bool trials = GetBestSpeedMultiplier(5) > 1.09f;
    for (int w = 0; w < 5; ++w) trials = trials && GetBestSpeedMultiplier(w) > 1.49f;
    if (trials) stage = hasBeatBonusLevel() ? 8 : 7;
    // Needs the bonus world complete and an accuracy of at least 1 in the six main worlds. Speed
    // trials play no part, so stage 9 can be reached with none of them done.
    bool accurate = hasBeatBonusLevel();
    for (int w = 0; w < 6; ++w) accurate = accurate && GetBestPercentAccuracy(w) >= 1.f;
    if (accurate) {
        // Stage 10 asks for the flag in all seven worlds, the bonus world included, though the
        // accuracy loop above covers six.
        bool allHighest = true;
        for (int w = 0; w < worldCount; ++w) allHighest = allHighest && IsHighestPossibleAcc(w);
        stage = allHighest ? 10 : 9;
    }
    return stage;
}

// Stage 3 hides the trials and stage 5 shows them, so completing world 5 is enough.
bool Persistence::ShouldShowSpeedTrials() { return GetOverallProgressStage() > 4; }

// --- Global progress -----------------------------------------------------------------------

int Persistence::GetSavedCurrentLevel() {
    int stored = store().getInt(keyCurrentLevel, 0);
    // 0 is "none"; 1 … 36 are the levels. Anything else cannot have been written by
    // the game: treat it as none rather than let a caller index past the list.
    if (stored < 0 || stored > levelCount) {
        // Starting at 0 hides no warning, because a stored 0 is valid and cannot reach this
        // branch.
        static int warnedFor = 0;  // callers may ask every frame: say it once per value
        if (warnedFor != stored) {
            engine::log::warningf("Saved current level {} is not a level of the game; starting from none", stored);
            warnedFor = stored;
        }
        return -1;
    }
    return stored - 1;
}

void Persistence::SetSavedCurrentLevel(int index) {
    // Checked before the lock, so a bad index is reported even while progress is locked.
    if (!validLevel(index)) {
        engine::log::warningf("SetSavedCurrentLevel: {} is not a level of the game; nothing saved", index);
        return;
    }
    if (progressWriteAllowed(keyCurrentLevel)) writeCurrentLevel(index);
}

bool Persistence::GetPassedTutorial() { return store().getInt(keyPassedTutorial, falseValue) == trueValue; }

// Does not ask the progress lock, which lets ClearData use it under any lock.
void Persistence::SetPassedTutorial(bool v) { store().setInt(keyPassedTutorial, v ? trueValue : falseValue); }

void Persistence::SaveMaxLevel(int index) {
    if (!validLevel(index)) {
        engine::log::warningf("SaveMaxLevel: {} is not a level of the game; nothing saved", index);
        return;
    }
    if (!progressWriteAllowed(keyMaxLevel)) return;
    // The clamp first pulls a run-time value outside the list back in, then max keeps the result
    // from going down: with 36 levels, 12 and index 7 stay 12, while 50 and index 7 become 35. The
    // comparison uses GCS::maxlevel and not the stored number, so GCS::maxlevel must already hold
    // the saved level, or a lower one is written over it.
    GCS::maxlevel = std::max(std::clamp(GCS::maxlevel, 0, levelCount - 1), index);
    store().setInt(keyMaxLevel, GCS::maxlevel);
    store().flush();
}

// --- Settings ---------------------------------------------------------------------------------

int Persistence::GetGlobalVolume() { return store().getInt(GlobalVolumeKey, 10); }
void Persistence::SetGlobalVolume(int v) { store().setInt(GlobalVolumeKey, v); }
// Vibration and chat presence default to on when nothing is stored; the other switches here
// default to off.
bool Persistence::GetVibration() { return store().getInt(keyVibrate, trueValue) == trueValue; }
void Persistence::SetVibration(bool on) { store().setInt(keyVibrate, on ? trueValue : falseValue); }
bool Persistence::GetChatPresence() { return store().getInt(keyChatPresence, trueValue) == trueValue; }
void Persistence::SetChatPresence(bool on) { store().setInt(keyChatPresence, on ? trueValue : falseValue); }
bool Persistence::GetReducedFlashing() { return store().getInt(keyReducedFlashing, falseValue) == trueValue; }
void Persistence::SetReducedFlashing(bool on) { store().setInt(keyReducedFlashing, on ? trueValue : falseValue); }
bool Persistence::GetFlashNoticeAnswered() { return store().getInt(keyFlashNoticeAnswered, falseValue) == trueValue; }
void Persistence::SetFlashNoticeAnswered() { store().setInt(keyFlashNoticeAnswered, trueValue); }
bool Persistence::GetWorldMenu() { return store().getInt(keyWorldMenu, falseValue) == trueValue; }
void Persistence::SetWorldMenu(bool on) { store().setInt(keyWorldMenu, on ? trueValue : falseValue); }
int Persistence::GetVisualQuality() { return store().getInt(keyVisualQuality, int(VisualQuality::High)); }

void Persistence::SetVisualQuality(int q) {
    // The name is for the log line alone. A number that is neither Low nor High is logged as its
    // digits and stored unchanged.
    std::string name = q == int(VisualQuality::Low)    ? "Low"
                       : q == int(VisualQuality::High) ? "High"
                                                       : std::to_string(q);
    engine::log::infof("setting visual quality to: {} ({})", name, q);
    store().setInt(keyVisualQuality, q);
}

// The engine's switch supplies only the default, as 1 or 0; a stored count is returned as it is.
int Persistence::GetVSync() { return store().getInt(vSyncKey, engine::Time::vsync ? 1 : 0); }
void Persistence::SetVSync(int count) { store().setInt(vSyncKey, count); }

std::string Persistence::GetLanguage() { return LanguagePreference::Get(); }

void Persistence::SetLanguage(std::string_view name) { LanguagePreference::Set(name); }

std::string Persistence::SystemLanguageName() { return LanguagePreference::SystemLanguageName(); }

// --- Keys of other subsystems --------------------------------------------------------------------

int Persistence::GetMaxLevel() {
    // The saved number is not corrected in the store, only in the answer: with 36 levels, -3 gives
    // 0 and 40 gives 35.
    int v = store().getInt(keyMaxLevel, 0);
    if (!validLevel(v)) {
        int kept = std::clamp(v, 0, levelCount - 1);
        engine::log::warningf("Saved highest level {} is outside the game; using {}", v, kept);
        return kept;
    }
    return v;
}

int Persistence::GetMaxLevelInWorld() { return store().getInt(keyMaxLevelInWorld, 0); }
int Persistence::GetMaxWorld() { return store().getInt(keyMaxWorld, 0); }
bool Persistence::IsBonusUnlocked() { return store().getInt(keyIsBonusUnlocked, falseValue) == trueValue; }
int Persistence::GetMaxCalibrationRank() { return store().getInt(keyMaxCalibrationRank, 0); }

void Persistence::SaveMaxCalibrationRank(int rank) {
    // Rank 0 is refused too, and it is what GetMaxCalibrationRank returns when nothing is saved,
    // so an accepted rank cannot be mistaken for "none".
    if (rank < 1 || rank > 5) {
        engine::log::warningf("Calibration rank {} is not 1 to 5; nothing saved", rank);
        return;
    }
    store().setInt(keyMaxCalibrationRank, rank);
    store().flush();
}

// A stored offset that is not finite also reads as never calibrated.
float Persistence::GetOffset() { return readFloat(keyOffset, offsetNeverCalibrated); }
float Persistence::GetVisualOffset() { return readFloat(keyVisualOffset, 0.f); }

void Persistence::SaveOffset(float s) {
    if (!std::isfinite(s)) {
        engine::log::warning("The input offset is not a number; nothing saved");
        return;
    }
    store().setFloat(keyOffset, s);
    store().flush();
}

void Persistence::SaveVisualOffset(float s) {
    if (!std::isfinite(s)) {
        engine::log::warning("The visual offset is not a number; nothing saved");
        return;
    }
    store().setFloat(keyVisualOffset, s);
    store().flush();
}

float Persistence::GetDifficulty() {
    const float saved = readFloat(keyDifficulty, defaultDifficulty);
    const float margin = HitWindow::ClampCountedMargin(saved);
    // readFloat has already removed NaN, which is unequal even to itself, so a difference here
    // means that the clamp moved the value.
    if (margin != saved)
        engine::log::warningf("Saved hit margin {} lies outside {} to {} degrees; using {}", saved,
                              HitWindow::kMinCountedDegrees, HitWindow::kMaxCountedDegrees, margin);
    return margin;
}

// Any finite margin is stored as given; the range is applied when GetDifficulty reads it.
void Persistence::SaveDifficulty(float degrees) {
    if (!std::isfinite(degrees)) {
        engine::log::warning("The hit margin is not a number; nothing saved");
        return;
    }
    store().setFloat(keyDifficulty, degrees);
    store().flush();
}

std::string Persistence::GetLastUsedFolder() { return KrEditorUtils::GetLastUsedFolder(); }

void Persistence::SetLastUsedFolder(std::string_view folder) { KrEditorUtils::SetLastUsedFolder(folder); }

EndLevelType Persistence::RecordRunResult(const RunResult& run) {
    const int world = run.world;
    // Asked once up front, so a locked run leaves one log line instead of one from each setter,
    // and it reports no achievement that was not kept.
    if (IsProgressLocked()) {
        engine::log::info("The result of this run is not saved (progress is locked)");
        return EndLevelType::None;
    }
    if (!IsValidWorld(world)) {
        engine::log::warningf("No world {} to save a result for", world);
        return EndLevelType::None;
    }
    // The old bests are read before anything is written. The win branch stores a completion of 1
    // first, and a value read after that could never show a first win.
    const float savedCompletion = GetPercentCompletion(world);
    const float savedAccuracy = GetBestPercentAccuracy(world);
    const float savedMultiplier = GetBestSpeedMultiplier(world);

    if (!run.won) {
        // Written as a negated "less than" so that a NaN completion also ends here. Equalling the
        // old best is not a new best: saved 0.4 and run 0.4 give None.
        if (!(savedCompletion < run.percentComplete)) return EndLevelType::None;
        // Must be read before the reset on the next line, since the count decides which kind of
        // new best is returned.
        const int attempts = GetWorldAttemptsWithoutNewBest(world);
        SetWorldAttemptsWithoutNewBest(world, 0);
        SetPercentCompletion(world, run.percentComplete);  // flushes the reset too
        // The limit itself still counts as an ordinary new best; it takes one attempt more to be
        // "after a long time".
        return attempts > GCNS::newBestAfterLongTimeValue ? EndLevelType::NewBestAfterLongTime : EndLevelType::NewBest;
    }

    SetPercentCompletion(world, 1.f);
    EndLevelType result = EndLevelType::None;
    // A first win needs a multiplier of exactly 1. A faster run goes to the second branch even in
    // a world never completed before.
    if (run.multiplier == 1.f && savedCompletion < 1.f) {
        result = EndLevelType::FirstWin;
    } else if (run.multiplier > 1.f && run.multiplier > savedMultiplier) {
        // Taken before the new multiplier is stored, so that the crossing can be seen. In world 0,
        // going from 1.3 to 1.5 passes 1.49 and gives FirstWinSpeedTrial; going from 1.5 to 1.6
        // was already past it and gives NewBestMult.
        const bool wasComplete = IsSpeedTrialComplete(world);
        SetBestSpeedMultiplier(world, run.multiplier);
        result = IsSpeedTrialComplete(world) && !wasComplete ? EndLevelType::FirstWinSpeedTrial
                                                             : EndLevelType::NewBestMult;
    }
    // A better accuracy is kept silently; it has no result of its own.
    if (savedAccuracy < run.percentAccuracy) SetBestPercentAccuracy(world, run.percentAccuracy);
    // The flag is only ever raised here; a later, less accurate win leaves it set.
    if (run.allPurePerfect) SetIsHighestPossibleAcc(world, true);
    return result;
}

// --- Whole store ----------------------------------------------------------------------------------

void Persistence::Save() { store().flush(); }

// Writes to the store directly because the guarded setters would refuse while locked. The lock
// itself is left as it was.
void Persistence::ClearData() {
    // A player's own request: it runs whether or not progress is locked.
    GCS::maxlevel = 0;
    store().setInt(keyMaxLevel, 0);
    store().setInt(keyIsBonusUnlocked, 0);
    SetPassedTutorial(false);
    store().setInt(keyCurrentLevel, 0 + 1);  // the saved level becomes "1-1", index 0
    for (int w = 0; w < worldCount; ++w) zeroWorld(w);
    // These live in memory, not in the store; left alone, they would carry the old progress on
    // until the program restarts.
    GCS::worldEntrance = -1;
    GCS::lastLevelPlayed = 0;
    GCS::checkpointNum = 0;
    // The level selects' unlock counters and speed-trial switch start over with the progress.
    WorldMenuState::reset();
    store().flush();
}

// Zeroes all seven worlds first, so worlds from count upward end with no progress and the attempt
// counters restart everywhere. The count must not exceed worldCount, as it is not checked here.
// The lock is not asked, and the current and highest level stay as they are.
void Persistence::fillWorlds(int count, float completion, float multiplier, float accuracy, bool highest) {
    for (int w = 0; w < worldCount; ++w) zeroWorld(w);
    for (int w = 0; w < count; ++w) {
        store().setFloat(WorldKey(keyPercentCompletion, w), completion);
        store().setFloat(WorldKey(keyBestSpeedMultiplier, w), multiplier);
        store().setFloat(WorldKey(keyBestPercentAccuracy, w), accuracy);
        store().setInt(WorldKey(keyIsHighestPossibleAccuracy, w), highest ? trueValue : falseValue);
    }
    store().flush();
}

// An accuracy of 1.1 passes the "at least 1" tests and a multiplier of 2 passes both speed limits.
// World 5 stays at zero, so GetOverallProgressStage gives 3.
void Persistence::CompleteFirst5() { fillWorlds(5, 1.f, 2.f, 1.1f, true); }
// A multiplier of 1 leaves the speed trials open, so the stage is 5.
void Persistence::CompleteAllMainLevels() { fillWorlds(6, 1.f, 1.f, 1.1f, true); }
// With the trials done but the bonus world empty, the stage is 7.
void Persistence::CompleteAllMainLevelsAndSpeedTrials() { fillWorlds(6, 1.f, 2.f, 1.1f, true); }
// Fills the bonus world too, which meets the condition for stage 10.
void Persistence::Complete100() { fillWorlds(7, 1.f, 2.f, 1.1f, true); }

// --- The progress lock ------------------------------------------------------------------------------

void Persistence::LockProgress(ProgressLock r) { lock_ |= unsigned(r); }
// Clears one reason's bit. Progress stays locked while another reason still holds, so ending a
// level file does not lift an autoplay lock.
void Persistence::UnlockProgress(ProgressLock r) { lock_ &= ~unsigned(r); }
bool Persistence::IsProgressLocked() { return lock_ != 0; }
bool Persistence::IsProgressLocked(ProgressLock r) { return (lock_ & unsigned(r)) != 0; }
void Persistence::ResetProgressLock() { lock_ = 0; }

// The gate that the progress setters pass before writing. When several reasons hold, the log names
// one, autoplay before replay before level file; the refusal is the same for all.
bool Persistence::progressWriteAllowed(std::string_view what) {
    if (lock_ == 0) return true;
    const char* why = (lock_ & unsigned(ProgressLock::Autoplay))  ? "autoplay played this run"
                      : (lock_ & unsigned(ProgressLock::Replay)) ? "a replay is played"
                                                                 : "a level file is played";
    engine::log::infof("Progress not saved ({}): {}", why, what);
    return false;
}
