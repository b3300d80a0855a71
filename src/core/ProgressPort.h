// What the rhythm model reads and writes of the player's stored progress and settings.
// The stored form (keys, encodings, the progress lock) belongs to the progress folder
// (progress/Persistence.h), which implements this port; core sees only values.
#pragma once

#include "base/GameConstants.h"
#include "input/KeyBindings.h"

/// Why progress writes are refused; several reasons can hold at once.
enum class ProgressLock : unsigned {
    Autoplay = 1,     ///< autoplay pressed in this run
    CustomLevel = 2,  ///< a level file from outside the game is being played
    Replay = 4,       ///< a replay is being watched
};

/// Visual quality setting.
enum class VisualQuality { Low = 10, High = 20 };

/// The player's settings as a run reads them.
struct PlayerSettings {
    /// "offset" of a player who never calibrated (the default when absent).
    static constexpr float offsetNeverCalibrated = 999.f;
    /// A stored "offset" asking for the platform default offset.
    static constexpr float offsetPlatformDefault = 99.f;

    bool vibrate = true;
    int globalVolume = 10;
    int vsync = 1;
    int visualQuality = int(VisualQuality::High);
    /// Input offset in seconds, or one of the two markers above.
    float inputOffset = offsetNeverCalibrated;
    /// Visual offset in seconds: what is drawn lags the sound by it.
    float visualOffset = 0;
    /// The custom hit margin in degrees.
    float hitMargin = 60.f;
    /// Which keys press and which pauses.
    KeyBindings keys;
};

/// The result of a finished or failed run of a world's level, to be recorded.
struct RunResult {
    int world = 0;
    bool won = false;
    float multiplier = 1.f;      ///< the speed of the run (1: normal)
    float percentComplete = 0;   ///< 0 … 1
    float percentAccuracy = 0;
    bool allPurePerfect = false;
};

/// The player's highest level and world, and calibration rank, as the world map shows them.
struct MaxProgress {
    int maxLevel = 0, maxLevelInWorld = 0, maxWorld = 0;
};

class ProgressPort {
public:
    virtual ~ProgressPort() = default;

    virtual PlayerSettings Settings() const = 0;
    virtual void SaveInputOffset(float seconds) = 0;
    virtual void SaveVisualOffset(float seconds) = 0;

    // --- Progress reads
    virtual float PercentCompletion(int world) const = 0;
    /// -1, 0, 3, 5, 7, 8, 9 or 10, from the stored values.
    virtual int OverallProgressStage() const = 0;
    /// The last story level entered (index in the level list), or -1 for none.
    virtual int SavedCurrentLevel() const = 0;
    virtual MaxProgress Max() const = 0;
    virtual int MaxCalibrationRank() const = 0;
    /// Attempts of the world's boss level (0 for none).
    virtual int WorldAttempts(int world) const = 0;

    // --- Progress writes (refused while progress is locked)
    virtual void Lock(ProgressLock reason) = 0;
    virtual void Unlock(ProgressLock reason) = 0;
    /// A boss level's run starts: one more attempt, and one more without a new best.
    virtual void CountBossAttempt(int world) = 0;
    /// Raises the highest level reached to story level `index`.
    virtual void SaveMaxLevel(int index) = 0;
    virtual void SetSavedCurrentLevel(int index) = 0;
    /// Keeps the world's best results of `run` and says what the run achieved.
    virtual EndLevelType RecordRun(const RunResult& run) = 0;
};
