// The tally of one run: every judgment in order, the counts per judgment, the run's
// accuracy and how far it got, and the recording of a boss level's result as the
// world's saved bests.
//
// Accuracy is the share of near judgments (EarlyPerfect, Perfect, LatePerfect) among
// all judgments, 1 for an empty tally, plus 0.0001 for every exact Perfect, so a run of
// only Perfect presses scores above 1. Counts are kept as judgments arrive, so adding
// one costs the same on the last floor of a long level as on the first.
#pragma once

#include "base/GameConstants.h"
#include "core/ProgressPort.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

class scrMistakesManager {
public:
    /// Every judgment of the run, in order, rejected presses included.
    std::vector<HitMargin> hitMargins;
    int tooEarlyHits = 0, veryEarlyHits = 0, earlyHits = 0, perfectHits = 0, lateHits = 0, veryLateHits = 0,
        tooLateHits = 0;
    /// Accuracy of the run.
    float percentAcc = 1.f;  // an empty tally is accurate
    /// Share of the level's floors reached, 0 … 1.
    float percentComplete = 0.f;

    /// Where the run stands: the number of floors and the floor the planet is on (the
    /// play controller's currentSeqID). Without a source the run counts as on floor 0.
    void SetLevel(int floorCount, std::function<int()> currentSeqID);
    /// Room for this many judgments, so that tallying during play does not allocate.
    void Reserve(std::size_t judgments) { hitMargins.reserve(judgments); }

    /// Appends a judgment and refreshes the counts, accuracy and completion.
    void AddHit(HitMargin hit);
    /// Number of judgments equal to `hit`.
    int GetHits(HitMargin hit) const;
    /// Number of judgments.
    float GetTotalHits() const { return float(hitMargins.size()); }
    /// Refreshes the counts, percentAcc and percentComplete.
    void CalculatePercentAcc();
    /// No judgment other than Perfect.
    bool IsAllPurePerfect() const;

    /// Hands this run's result (completion, accuracy, all-Perfect) of a world's final
    /// level to the stored progress, which keeps the world's bests, and tells what it
    /// achieved (ProgressPort::RecordRun).
    EndLevelType Save(ProgressPort& progress, int worldZeroIndexed, bool wonLevel, float multiplier);

    /// Forgets every judgment (a fresh run).
    void Clear();

private:
    std::array<int, 7> counts_{};
    int floorCount_ = 0;
    std::function<int()> currentSeqID_;
};
