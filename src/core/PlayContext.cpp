/*
 * Resolves a scene's ports and puts an inert fallback in place of a null look or progress, so
 * callers get a reference and need no null check. Of does the same one level up, with a shared
 * empty context for a scene that has none.
 */
#include "core/PlayContext.h"

#include "platform/scene.h"
#include "platform/time.h"

namespace {

// A store that is not there: default settings, no progress, nothing kept.
class NoProgress final : public ProgressPort {
public:
    PlayerSettings Settings() const override {
        PlayerSettings s;
        // The one setting not left at its default: it mirrors the engine's current vsync state, so
        // with vsync off this reads 0, not 1.
        s.vsync = engine::Time::vsync ? 1 : 0;
        return s;
    }
    void SaveInputOffset(float) override {}
    void SaveVisualOffset(float) override {}
    float PercentCompletion(int) const override { return 0; }
    int OverallProgressStage() const override { return -1; }
    int SavedCurrentLevel() const override { return -1; }
    MaxProgress Max() const override { return {}; }
    int MaxCalibrationRank() const override { return 0; }
    int WorldAttempts(int) const override { return 0; }
    void Lock(ProgressLock) override {}
    void Unlock(ProgressLock) override {}
    void CountBossAttempt(int) override {}
    void SaveMaxLevel(int) override {}
    void SetSavedCurrentLevel(int) override {}
    EndLevelType RecordRun(const RunResult&) override { return EndLevelType::None; }
};

}  // namespace

PlayEffectsPort& PlayContext::effects() const {
    static PlayEffectsPort nothingShown;
    return look ? *look : nothingShown;
}

ProgressPort& PlayContext::stored() const {
    static NoProgress none;
    return progress ? *progress : none;
}

const PlayContext& PlayContext::Of(const engine::Scene& scene) {
    // Shared by scenes without a context and const, so no port can be set through it.
    static const PlayContext empty;
    const PlayContext* c = scene.findComponent<PlayContext>();
    return c ? *c : empty;
}
