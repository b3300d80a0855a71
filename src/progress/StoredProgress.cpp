/*
 * Adapts the free functions of Persistence to the ProgressPort interface, so code that works on
 * the port need not call Persistence itself. Each override forwards to one or more Persistence
 * functions, and the single object behind StoredProgress() holds no fields of its own.
 */
#include "progress/StoredProgress.h"

#include "progress/Persistence.h"

namespace {

class Stored final : public ProgressPort {
public:
    PlayerSettings Settings() const override {
        // Builds a new snapshot on each call, so a copy handed out earlier does not follow a later
        // SaveInputOffset or SaveVisualOffset.
        PlayerSettings s;
        s.vibrate = Persistence::GetVibration();
        s.globalVolume = Persistence::GetGlobalVolume();
        s.vsync = Persistence::GetVSync();
        s.visualQuality = Persistence::GetVisualQuality();
        s.inputOffset = Persistence::GetOffset();
        s.visualOffset = Persistence::GetVisualOffset();
        // The value stored as the difficulty is what the port calls the hit margin.
        s.hitMargin = Persistence::GetDifficulty();
        s.keys = Persistence::GetKeyBindings();
        return s;
    }
    void SaveInputOffset(float seconds) override { Persistence::SaveOffset(seconds); }
    void SaveVisualOffset(float seconds) override { Persistence::SaveVisualOffset(seconds); }

    float PercentCompletion(int world) const override { return Persistence::GetPercentCompletion(world); }
    int OverallProgressStage() const override { return Persistence::GetOverallProgressStage(); }
    int SavedCurrentLevel() const override { return Persistence::GetSavedCurrentLevel(); }
    MaxProgress Max() const override {
        // The braces fill MaxProgress by position, so this order must follow its declaration.
        return {Persistence::GetMaxLevel(), Persistence::GetMaxLevelInWorld(), Persistence::GetMaxWorld()};
    }
    int MaxCalibrationRank() const override { return Persistence::GetMaxCalibrationRank(); }
    int WorldAttempts(int world) const override { return Persistence::GetWorldAttempts(world); }

    void Lock(ProgressLock reason) override { Persistence::LockProgress(reason); }
    void Unlock(ProgressLock reason) override { Persistence::UnlockProgress(reason); }
    void CountBossAttempt(int world) override {
        // One boss attempt raises two separate counters, and both calls are needed to keep them in
        // step.
        Persistence::IncrementWorldAttempts(world);
        Persistence::IncrementWorldAttemptsWithoutNewBest(world);
    }
    void SaveMaxLevel(int index) override { Persistence::SaveMaxLevel(index); }
    void SetSavedCurrentLevel(int index) override { Persistence::SetSavedCurrentLevel(index); }
    EndLevelType RecordRun(const RunResult& run) override { return Persistence::RecordRunResult(run); }
};

}  // namespace

ProgressPort& StoredProgress() {
    // Constructed on the first call and kept until the program ends, so callers may hold the
    // reference but must not delete it.
    static Stored stored;
    return stored;
}
