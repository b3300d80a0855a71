/*
 * Tallies a run's judgments and derives its accuracy and completion. AddHit and Clear change the
 * tally and then recompute both figures, while Save passes on the values last computed, so a
 * caller whose planet has moved since must run CalculatePercentAcc first.
 */
#include "core/scrMistakesManager.h"

#include "platform/log.h"
#include "core/ProgressPort.h"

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
    // The equality test also catches an empty tally, where 0 / 0 would give NaN.
    const float ratio = near == total ? 1.f : near / total;
    // Eight Perfect, one EarlyPerfect and one TooLate give 9 / 10 + 0.0008 = 0.9008.
    percentAcc = ratio + 0.0001f * float(perfectHits);

    // A level without floors has nothing to reach; never divide by zero, never report
    // more than the whole level.
    const int seq = currentSeqID_ ? currentSeqID_() : 0;
    // Floor numbers start at 0, hence the + 1: floor 4 of 10 gives 0.5.
    percentComplete = floorCount_ > 0 ? std::clamp(float(seq + 1) / float(floorCount_), 0.f, 1.f) : 0.f;
}

bool scrMistakesManager::IsAllPurePerfect() const {
    // Also true for an empty tally, as 0 equals 0.
    return size_t(counts_[size_t(HitMargin::Perfect)]) == hitMargins.size();
}

void scrMistakesManager::Clear() {
    hitMargins.clear();
    counts_ = {};
    CalculatePercentAcc();
}

EndLevelType scrMistakesManager::Save(ProgressPort& progress, int world, bool wonLevel, float multiplier) {
    RunResult run;
    run.world = world;
    run.won = wonLevel;
    run.multiplier = multiplier;
    run.percentComplete = percentComplete;
    run.percentAccuracy = percentAcc;
    run.allPurePerfect = IsAllPurePerfect();
    return progress.RecordRun(run);
}
