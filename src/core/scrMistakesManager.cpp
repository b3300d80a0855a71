#include "core/scrMistakesManager.h"

#include "platform/log.h"
#include "progress/Persistence.h"

#include <algorithm>
#include <utility>

void scrMistakesManager::SetLevel(int floorCount, std::function<int()> currentSeqID) {
    floorCount_ = floorCount;
    currentSeqID_ = std::move(currentSeqID);
}

void scrMistakesManager::AddHit(HitMargin hit) {
    hitMargins.push_back(hit);
    ++counts_[size_t(hit)];
    CalculatePercentAcc();
}

int scrMistakesManager::GetHits(HitMargin hit) const { return counts_[size_t(hit)]; }

void scrMistakesManager::CalculatePercentAcc() {
    tooEarlyHits = counts_[size_t(HitMargin::TooEarly)];
    veryEarlyHits = counts_[size_t(HitMargin::VeryEarly)];
    earlyHits = counts_[size_t(HitMargin::EarlyPerfect)];
    perfectHits = counts_[size_t(HitMargin::Perfect)];
    lateHits = counts_[size_t(HitMargin::LatePerfect)];
    veryLateHits = counts_[size_t(HitMargin::VeryLate)];
    tooLateHits = counts_[size_t(HitMargin::TooLate)];

    const float near = float(perfectHits + earlyHits + lateHits);
    const float total = GetTotalHits();
    const float ratio = near == total ? 1.f : near / total;
    percentAcc = ratio + 0.0001f * float(perfectHits);

    // A level without floors has nothing to reach; never divide by zero, never report
    // more than the whole level.
    const int seq = currentSeqID_ ? currentSeqID_() : 0;
    percentComplete = floorCount_ > 0 ? std::clamp(float(seq + 1) / float(floorCount_), 0.f, 1.f) : 0.f;
}

bool scrMistakesManager::IsAllPurePerfect() const {
    return size_t(counts_[size_t(HitMargin::Perfect)]) == hitMargins.size();
}

void scrMistakesManager::Clear() {
    hitMargins.clear();
    counts_ = {};
    CalculatePercentAcc();
}

EndLevelType scrMistakesManager::Save(int world, bool wonLevel, float multiplier) {
    if (Persistence::IsProgressLocked()) {
        engine::log::info("The result of this run is not saved (progress is locked)");
        return EndLevelType::None;
    }
    if (!Persistence::IsValidWorld(world)) {
        engine::log::warningf("No world {} to save a result for", world);
        return EndLevelType::None;
    }
    const float savedCompletion = Persistence::GetPercentCompletion(world);
    const float savedAccuracy = Persistence::GetBestPercentAccuracy(world);
    const float savedMultiplier = Persistence::GetBestSpeedMultiplier(world);

    if (!wonLevel) {
        if (!(savedCompletion < percentComplete)) return EndLevelType::None;
        const int attempts = Persistence::GetWorldAttemptsWithoutNewBest(world);
        Persistence::SetWorldAttemptsWithoutNewBest(world, 0);
        Persistence::SetPercentCompletion(world, percentComplete);  // flushes the reset too
        return attempts > GCNS::newBestAfterLongTimeValue ? EndLevelType::NewBestAfterLongTime : EndLevelType::NewBest;
    }

    Persistence::SetPercentCompletion(world, 1.f);
    EndLevelType result = EndLevelType::None;
    if (multiplier == 1.f && savedCompletion < 1.f) {
        result = EndLevelType::FirstWin;
    } else if (multiplier > 1.f && multiplier > savedMultiplier) {
        const bool wasComplete = Persistence::IsSpeedTrialComplete(world);
        Persistence::SetBestSpeedMultiplier(world, multiplier);
        result = Persistence::IsSpeedTrialComplete(world) && !wasComplete ? EndLevelType::FirstWinSpeedTrial
                                                                          : EndLevelType::NewBestMult;
    }
    // A better accuracy is kept silently; it has no result of its own.
    if (savedAccuracy < percentAcc) Persistence::SetBestPercentAccuracy(world, percentAcc);
    if (IsAllPurePerfect()) Persistence::SetIsHighestPossibleAcc(world, true);
    return result;
}
