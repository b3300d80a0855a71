// The player's saved progress and settings, on the engine's preference store.
//
// Persistence keeps no state of its own: every operation composes its key, reads or
// writes engine::Preferences::instance() at once. The key names and encodings are a
// stored format that every later build must keep reading:
//   - per-world keys are the base name and the world index with at least two digits
//     ("percentCompletion00" … "percentCompletion06");
//   - booleans are ints, true exactly when the stored value is 1;
//   - "currentLevel" holds the level index plus one (0: none).
//
// Writes that change progress (completion, bests, attempts, current and highest level)
// are refused while progress is locked: during a run in which autoplay pressed, and
// while a level file from outside the game is played. Settings are never locked.
// The play controller locks Autoplay when autoplay presses (or when a run starts with
// autoplay on) and unlocks it only when a new run starts with autoplay off; it holds
// CustomLevel while a level file plays. Clearing progress is the player's own request
// and runs whatever locks.
// Values that cannot be right (a world or level index outside the game, a number that
// is not finite) are refused on write and read back as the default, with a warning.
//
// Index: per-world progress · derived queries · global progress · settings ·
//        keys of other subsystems · whole store · the progress lock
#pragma once

#include "core/ProgressPort.h"
#include "input/KeyBindings.h"
#include "text/LanguagePreference.h"

#include <string>
#include <string_view>


class Persistence {
public:
    static constexpr int trueValue = 1;
    static constexpr int falseValue = 0;
    static constexpr int worldCount = 7;      ///< six main worlds and the bonus world
    static constexpr int mainWorldCount = 6;

    // Keys held by this class.
    static constexpr std::string_view keyPercentCompletion = "percentCompletion";
    static constexpr std::string_view keyBestPercentAccuracy = "bestPercentAccuracy";
    static constexpr std::string_view keyBestSpeedMultiplier = "bestSpeedMultiplier";
    static constexpr std::string_view keyWorldAttempts = "worldAttempts";
    static constexpr std::string_view keyWorldAttemptsWithoutNewBest = "worldAttemptsWithoutNewBest";
    static constexpr std::string_view keyIsHighestPossibleAccuracy = "isHighestPossibleAcc";
    static constexpr std::string_view keyCurrentLevel = "currentLevel";
    static constexpr std::string_view keyVibrate = "vibrate";
    static constexpr std::string_view keyVisualQuality = "visualQuality";
    static constexpr std::string_view keyPassedTutorial = "passedTutorial";
    static constexpr std::string_view GlobalVolumeKey = "globalVolume";
    static constexpr std::string_view LanguageKey = LanguagePreference::key;
    static constexpr std::string_view vSyncKey = "vSyncKey";
    /// "Show what I play in chat": 1 (the default) or 0.
    static constexpr std::string_view keyChatPresence = "chatPresence";
    /// "Reduce flashing": 1 or 0 (the default); the first-start notice asks once.
    static constexpr std::string_view keyReducedFlashing = "reducedFlashing";
    static constexpr std::string_view keyFlashNoticeAnswered = "flashNoticeAnswered";
    /// 1: the level select is the world menu instead of the world map.
    static constexpr std::string_view keyWorldMenu = "worldMenu";
    // Keys of other subsystems sharing the store.
    static constexpr std::string_view keyMaxLevel = "maxlevel";
    static constexpr std::string_view keyMaxLevelInWorld = "maxlevelinworld";
    static constexpr std::string_view keyMaxWorld = "maxworld";
    static constexpr std::string_view keyIsBonusUnlocked = "isBonusUnlocked";
    static constexpr std::string_view keyMaxCalibrationRank = "maxcalibrationrank";
    static constexpr std::string_view keyOffset = "offset";
    static constexpr std::string_view keyVisualOffset = "offset_v";
    static constexpr std::string_view keyDifficulty = "difficulty";
    /// The desktop window mode the settings menu keeps across runs (PauseMenuScreen.h):
    /// full screen as 1 or 0, and the resolution as "WIDTHxHEIGHT@REFRESH".
    static constexpr std::string_view keyWindowFullscreen = "windowFullscreen";
    static constexpr std::string_view keyWindowResolution = "windowResolution";
    /// Key bindings: 1 when only the bound press keys press; the keys by SDL key name.
    static constexpr std::string_view keyPressKeysOnly = "pressKeysOnly";
    static constexpr std::string_view keyPressKey1 = "pressKey1";
    static constexpr std::string_view keyPressKey2 = "pressKey2";
    static constexpr std::string_view keyPauseKey = "pauseKey";

    /// "offset" of a player who never calibrated (the default when absent).
    static constexpr float offsetNeverCalibrated = PlayerSettings::offsetNeverCalibrated;
    /// A stored "offset" asking for the platform default offset.
    static constexpr float offsetPlatformDefault = PlayerSettings::offsetPlatformDefault;
    static constexpr float defaultDifficulty = 60.f;

    /// The world index with at least two digits ("00", "06", "10").
    static std::string dd(int world);
    /// base + dd(world).
    static std::string WorldKey(std::string_view base, int world);
    /// A world index the game has (0 … 6).
    static bool IsValidWorld(int world) { return world >= 0 && world < worldCount; }

    // --- Per-world progress (setters of fractions and the flag flush)
    static float GetPercentCompletion(int world);
    static void SetPercentCompletion(int world, float value);
    static float GetBestPercentAccuracy(int world);
    static void SetBestPercentAccuracy(int world, float value);
    static float GetBestSpeedMultiplier(int world);
    static void SetBestSpeedMultiplier(int world, float value);
    static int GetWorldAttempts(int world);
    /// No flush.
    static void SetWorldAttempts(int world, int value);
    /// Read, add 1, write, flush.
    static void IncrementWorldAttempts(int world);
    static int GetWorldAttemptsWithoutNewBest(int world);
    /// No flush.
    static void SetWorldAttemptsWithoutNewBest(int world, int value);
    /// Read, add 1, write, flush.
    static void IncrementWorldAttemptsWithoutNewBest(int world);
    static bool IsHighestPossibleAcc(int world);
    static void SetIsHighestPossibleAcc(int world, bool value);
    /// Keeps the world's best results of a finished or failed run (nothing while
    /// progress is locked or for a world the game lacks) and says what it achieved: a
    /// failed run that went further is a new best (after a long time without one, said
    /// so); a won run is the world's first win, a new best speed (the speed trial's
    /// first completion, said so), or nothing new. A better accuracy is kept silently.
    static EndLevelType RecordRunResult(const RunResult& run);

    // --- Derived queries (no writes)
    /// Completion at least 1.
    static bool IsWorldComplete(int world);
    /// Best accuracy at least 1.
    static bool IsWorldPerfect(int world);
    /// Best multiplier above 1.09 (world 5) or 1.49 (other worlds).
    static bool IsSpeedTrialComplete(int world);
    /// The multiplier shown as the aim: 1.1 for world 5, 1.5 otherwise.
    static float GetSpeedTrialAimForWorld(int world);
    /// The bonus world is complete.
    static bool hasBeatBonusLevel();
    /// -1, 0, 3, 5, 7, 8, 9 or 10, from the stored values.
    static int GetOverallProgressStage();
    /// Stage above 4.
    static bool ShouldShowSpeedTrials();

    // --- Global progress
    /// The last story level entered (index in the level list), or -1 for none. A stored
    /// value outside the list reads as none, with a warning.
    static int GetSavedCurrentLevel();
    /// Stores index + 1 and flushes; an index outside the level list is refused.
    static void SetSavedCurrentLevel(int currentLevel);
    static bool GetPassedTutorial();
    /// No flush.
    static void SetPassedTutorial(bool value);
    /// Raises GCS::maxlevel to `currentLevel`, stores it under "maxlevel", flushes.
    static void SaveMaxLevel(int currentLevel);

    // --- Settings (setters do not flush)
    static int GetGlobalVolume();
    static void SetGlobalVolume(int volume);
    static bool GetVibration();
    static void SetVibration(bool on);
    static bool GetChatPresence();
    static void SetChatPresence(bool on);
    static bool GetReducedFlashing();
    static void SetReducedFlashing(bool on);
    /// The first-start notice about flashing has been answered (the answer is stored).
    static bool GetFlashNoticeAnswered();
    static void SetFlashNoticeAnswered();
    /// Whether the level select is the world menu (default: the world map).
    static bool GetWorldMenu();
    static void SetWorldMenu(bool on);
    static int GetVisualQuality();
    /// Logs "setting visual quality to: NAME (NUMBER)".
    static void SetVisualQuality(int quality);
    /// The stored vertical-sync count, or the engine's current one.
    static int GetVSync();
    static void SetVSync(int count);
    /// The stored key bindings; a stored key that is no key, reserved or taken is
    /// dropped with a warning and the default kept (PersistenceKeys.cpp).
    static KeyBindings GetKeyBindings();
    static void SetKeyBindings(const KeyBindings& bindings);
    /// The stored language name, or the system language's.
    static std::string GetLanguage();
    static void SetLanguage(std::string_view languageName);
    /// Name of the system's preferred interface language ("English", "Korean" …).
    static std::string SystemLanguageName();

    // --- Keys of other subsystems
    /// "maxlevel", kept within the level list.
    static int GetMaxLevel();
    static int GetMaxLevelInWorld();
    static int GetMaxWorld();
    static bool IsBonusUnlocked();
    static int GetMaxCalibrationRank();
    /// Stores a calibration rank (1 … 5) and flushes.
    static void SaveMaxCalibrationRank(int rank);
    /// Input offset in seconds; offsetNeverCalibrated when absent.
    static float GetOffset();
    /// "offset_v", 0 when absent.
    static float GetVisualOffset();
    /// Stores the input offset and flushes.
    static void SaveOffset(float seconds);
    /// Stores the visual offset and flushes (nothing reads it back).
    static void SaveVisualOffset(float seconds);
    /// The custom hit margin in degrees, within HitWindow's counted range (a stored
    /// value outside it is brought in, with a warning).
    static float GetDifficulty();
    /// Stores the custom hit margin and flushes.
    static void SaveDifficulty(float degrees);
    /// The editor's starting folder; the data folder when absent.
    static std::string GetLastUsedFolder();
    /// No flush.
    static void SetLastUsedFolder(std::string_view folder);

    // --- Whole store
    /// Flush.
    static void Save();
    /// Erases progress (all worlds, current and highest level, tutorial, bonus) and the
    /// run-time mirrors; settings stay. Flushes.
    static void ClearData();
    static void CompleteFirst5();
    static void CompleteAllMainLevels();
    static void CompleteAllMainLevelsAndSpeedTrials();
    static void Complete100();

    // --- The progress lock
    static void LockProgress(ProgressLock reason);
    static void UnlockProgress(ProgressLock reason);
    /// Some reason holds: progress writes are refused.
    static bool IsProgressLocked();
    static bool IsProgressLocked(ProgressLock reason);
    /// Lifts every reason (tests).
    static void ResetProgressLock();

private:
    static bool progressWriteAllowed(std::string_view what);
    static void fillWorlds(int count, float completion, float multiplier, float accuracy, bool highest);
    static inline unsigned lock_ = 0;
};
