/*
 * Checks the judgment tally: accuracy, per-margin counts, completion, and what saving a finished
 * run changes in stored progress. The first tests work in memory, feeding judgments to a tally and
 * reading its figures. The save tests use a temporary store: they write a world's earlier values,
 * save a tally over them, then read the values back through the progress getters. The level has to
 * be set before judgments are added, because completion is refreshed as each judgment arrives.
 */
#include "core/scrMistakesManager.h"
#include "progress/StoredProgress.h"
#include "progress/progress_fixture.h"

#include <string>
#include <vector>

namespace {

using H = HitMargin;
using P = Persistence;

// The callback holds its own copy of seq, since the returned tally outlives this function's
// parameters; a reference would dangle. Every judgment therefore lands at the same floor, so seq 3
// with 10 floors gives a completion of (3 + 1) / 10 = 0.4.
scrMistakesManager tallyOf(const std::vector<H>& hits, int seq = 0, int floors = 10) {
    scrMistakesManager t;
    t.SetLevel(floors, [seq] { return seq; });
    for (H h : hits) t.AddHit(h);
    return t;
}

// Near means EarlyPerfect, Perfect or LatePerfect. VeryEarly, Perfect, VeryLate, LatePerfect has
// two near out of four plus one perfect: 2/4 + 0.0001 = 0.5001. The perfect bonus is not capped,
// so ten perfects give 1.001, and an empty tally reads 1 rather than dividing by zero.
TEST(TallyAccuracy, IsTheShareOfNearJudgmentsPlusATenThousandthPerPerfect) {
    struct Case {
        const char* what;
        std::vector<H> hits;
        float accuracy;
    };
    const std::vector<H> tenPerfect(10, H::Perfect), tenEarly(10, H::EarlyPerfect);
    const Case cases[] = {
        {"empty tally", {}, 1.f},
        {"perfect, perfect, too late", {H::Perfect, H::Perfect, H::TooLate}, 2.f / 3.f + 0.0002f},
        {"ten perfect", tenPerfect, 1.001f},
        {"ten early perfect", tenEarly, 1.f},
        {"near judgments of all three kinds", {H::EarlyPerfect, H::Perfect, H::LatePerfect}, 1.0001f},
        {"very early and very late are not near", {H::VeryEarly, H::Perfect, H::VeryLate, H::LatePerfect}, 0.5001f},
        {"only misses", {H::TooEarly, H::TooLate}, 0.f},
    };
    for (const Case& c : cases) {
        scrMistakesManager t = tallyOf(c.hits);
        EXPECT_NEAR(t.percentAcc, c.accuracy, 1e-6f) << c.what;
        EXPECT_EQ(t.GetTotalHits(), float(c.hits.size())) << c.what;
    }
}

TEST(TallyCounts, FollowEveryJudgmentInOrder) {
    const std::vector<H> hits{H::TooEarly, H::VeryEarly, H::VeryEarly, H::EarlyPerfect, H::Perfect, H::Perfect,
                              H::Perfect, H::LatePerfect, H::VeryLate, H::TooLate, H::TooLate};
    scrMistakesManager t = tallyOf(hits);
    EXPECT_EQ(t.hitMargins, hits);
    // Indexed by the numeric value of the margin, so reordering the enum would shift these counts.
    const int expected[7] = {1, 2, 1, 3, 1, 1, 2};
    for (int m = 0; m < 7; ++m) EXPECT_EQ(t.GetHits(H(m)), expected[m]) << HitMarginName(H(m));
    EXPECT_EQ(t.tooEarlyHits, 1);
    EXPECT_EQ(t.veryEarlyHits, 2);
    EXPECT_EQ(t.earlyHits, 1);
    EXPECT_EQ(t.perfectHits, 3);
    EXPECT_EQ(t.lateHits, 1);
    EXPECT_EQ(t.veryLateHits, 1);
    EXPECT_EQ(t.tooLateHits, 2);
    EXPECT_FALSE(t.IsAllPurePerfect());
    EXPECT_TRUE(tallyOf({H::Perfect, H::Perfect}).IsAllPurePerfect());
    EXPECT_FALSE(tallyOf({H::Perfect, H::EarlyPerfect}).IsAllPurePerfect()) << "a near judgment is not pure";
    // A cleared tally reads like a new one: accuracy returns to 1, not 0.
    t.Clear();
    EXPECT_EQ(t.GetTotalHits(), 0.f);
    EXPECT_EQ(t.GetHits(H::Perfect), 0);
    EXPECT_EQ(t.percentAcc, 1.f);
}

TEST(TallyCompletion, IsTheShareOfFloorsReachedWhenTheLastJudgmentCame) {
    // Captured by reference below, unlike in tallyOf, so the test can move the player between
    // judgments. It must outlive the tally that calls back into it.
    int seq = 3;
    scrMistakesManager t;
    t.SetLevel(8, [&seq] { return seq; });
    t.AddHit(H::Perfect);
    EXPECT_FLOAT_EQ(t.percentComplete, 0.5f) << "floor 3 of 8 is the fourth floor";
    seq = 7;
    EXPECT_FLOAT_EQ(t.percentComplete, 0.5f) << "refreshed by judgments, not by moving";
    t.AddHit(H::Perfect);
    EXPECT_FLOAT_EQ(t.percentComplete, 1.f);
    seq = 40;  // a position past the end never counts for more than the level
    t.AddHit(H::Perfect);
    EXPECT_FLOAT_EQ(t.percentComplete, 1.f);

    // SetLevel is never called here, so the tally has neither a floor count nor a position to ask
    // for when the judgment comes.
    scrMistakesManager empty;
    empty.AddHit(H::Perfect);
    EXPECT_EQ(empty.percentComplete, 0.f) << "a level without floors reaches nothing";
}

// Recording a boss level's result on a temporary store.
class TallySave : public SavedStore {
protected:
    // Filled by position in the case table and in stored(), so the field order is part of the
    // meaning: completion, accuracy, multiplier, starts without a new best, highest-accuracy flag.
    struct Stored {
        float completion = 0, accuracy = 0, multiplier = 0;
        int withoutNewBest = 0;
        bool highest = false;
    };
    // Writes the raw keys directly, so a case can start from any earlier state without going
    // through Save.
    void store(int w, const Stored& s) {
        prefs->setFloat(P::WorldKey(P::keyPercentCompletion, w), s.completion);
        prefs->setFloat(P::WorldKey(P::keyBestPercentAccuracy, w), s.accuracy);
        prefs->setFloat(P::WorldKey(P::keyBestSpeedMultiplier, w), s.multiplier);
        prefs->setInt(P::WorldKey(P::keyWorldAttemptsWithoutNewBest, w), s.withoutNewBest);
        prefs->setInt(P::WorldKey(P::keyIsHighestPossibleAccuracy, w), s.highest ? 1 : 0);
    }
    Stored stored(int w) {
        return {P::GetPercentCompletion(w), P::GetBestPercentAccuracy(w), P::GetBestSpeedMultiplier(w),
                P::GetWorldAttemptsWithoutNewBest(w), P::IsHighestPossibleAcc(w)};
    }
};

TEST_F(TallySave, RecordsEachOutcomeOfAFinishedRun) {
    struct Case {
        const char* what;
        // Counted from zero: the case named world 6 uses index 5.
        int world;
        Stored before;
        bool won;
        float multiplier;
        std::vector<H> hits;
        int seq, floors;  // where the last judgment came
        EndLevelType result;
        Stored after;
    };
    const std::vector<H> perfect5(5, H::Perfect);
    const std::vector<H> oneEarly{H::Perfect, H::VeryEarly, H::Perfect, H::Perfect};
    // Five perfects give 5/5 + 0.0005. In oneEarly the VeryEarly is not near, leaving 3/4 plus
    // three perfects, 0.7503; that beats a saved 0.7 but not 0.95.
    const float perfect5Acc = 1.0005f, oneEarlyAcc = 0.75f + 0.0003f;
    // Lost runs stop at floor 3 of 10, completion 0.4, and wins at floor 9, completion 1. A new
    // best on a lost run resets the count of starts, while a loss without one leaves it at 6
    // rather than adding to it. A win at normal speed leaves the stored multiplier at 0.
    const Case cases[] = {
        {"lost at 40 % after 12 starts without a new best, 35 % saved", 0, {0.35f, 0, 0, 12, false}, false, 1.f,
         {H::Perfect}, 3, 10, EndLevelType::NewBestAfterLongTime, {0.4f, 0, 0, 0, false}},
        {"lost with a new best after exactly 10 starts", 1, {0.1f, 0, 0, 10, false}, false, 1.f, {H::Perfect}, 3,
         10, EndLevelType::NewBest, {0.4f, 0, 0, 0, false}},
        {"lost without beating the saved completion", 2, {0.4f, 0.5f, 0, 6, false}, false, 1.f, {H::Perfect}, 3, 10,
         EndLevelType::None, {0.4f, 0.5f, 0, 6, false}},
        {"a lost run never touches accuracy or multiplier", 2, {0.1f, 0.5f, 1.2f, 2, false}, false, 1.6f, perfect5,
         3, 10, EndLevelType::NewBest, {0.4f, 0.5f, 1.2f, 0, false}},
        {"first win at normal speed", 3, {0.6f, 0, 0, 4, false}, true, 1.f, perfect5, 9, 10,
         EndLevelType::FirstWin, {1.f, perfect5Acc, 0, 4, true}},
        {"a later win at normal speed saves a better accuracy silently", 3, {1.f, 0.7f, 0, 0, false}, true, 1.f,
         oneEarly, 9, 10, EndLevelType::None, {1.f, oneEarlyAcc, 0, 0, false}},
        {"a worse accuracy is not saved, the flag is never cleared", 3, {1.f, 0.95f, 0, 0, true}, true, 1.f,
         oneEarly, 9, 10, EndLevelType::None, {1.f, 0.95f, 0, 0, true}},
        {"speed trial reaching the aim", 0, {1.f, 1.f, 1.4f, 0, false}, true, 1.5f, oneEarly, 9, 10,
         EndLevelType::FirstWinSpeedTrial, {1.f, 1.f, 1.5f, 0, false}},
        {"speed trial beyond a completed aim", 0, {1.f, 1.f, 1.5f, 0, false}, true, 1.6f, oneEarly, 9, 10,
         EndLevelType::NewBestMult, {1.f, 1.f, 1.6f, 0, false}},
        {"speed trial below the aim", 1, {1.f, 1.f, 1.1f, 0, false}, true, 1.3f, oneEarly, 9, 10,
         EndLevelType::NewBestMult, {1.f, 1.f, 1.3f, 0, false}},
        {"world 6's trial completes at 1.1", 5, {1.f, 1.f, 0, 0, false}, true, 1.1f, oneEarly, 9, 10,
         EndLevelType::FirstWinSpeedTrial, {1.f, 1.f, 1.1f, 0, false}},
        {"a slower trial win is no new best", 4, {1.f, 1.f, 1.2f, 0, false}, true, 1.1f, oneEarly, 9, 10,
         EndLevelType::None, {1.f, 1.f, 1.2f, 0, false}},
        {"first win in a speed trial completes the world", 4, {0.5f, 0, 0, 0, false}, true, 1.2f, perfect5, 9, 10,
         EndLevelType::NewBestMult, {1.f, perfect5Acc, 1.2f, 0, true}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store, which also lets the loop over the other worlds
        // expect exactly 0.
        prefs->deleteAll();
        store(c.world, c.before);
        prefs->flush();
        scrMistakesManager t = tallyOf(c.hits, c.seq, c.floors);
        EXPECT_EQ(t.Save(StoredProgress(), c.world, c.won, c.multiplier), c.result) << c.what;
        restart();  // what Save wrote is on disk
        Stored s = stored(c.world);
        EXPECT_FLOAT_EQ(s.completion, c.after.completion) << c.what;
        EXPECT_FLOAT_EQ(s.accuracy, c.after.accuracy) << c.what;
        EXPECT_FLOAT_EQ(s.multiplier, c.after.multiplier) << c.what;
        EXPECT_EQ(s.withoutNewBest, c.after.withoutNewBest) << c.what;
        EXPECT_EQ(s.highest, c.after.highest) << c.what;
        // Catches a completion written under another world's key.
        for (int w = 0; w < P::worldCount; ++w) {
            if (w == c.world) continue;
            EXPECT_EQ(P::GetPercentCompletion(w), 0.f) << c.what << ": world " << w << " untouched";
        }
    }
}

TEST_F(TallySave, AnAutoplayedRunOrABadWorldRecordsNothing) {
    store(0, {0.2f, 0.5f, 0, 3, false});
    // Comparing the whole stored content also catches a stray write under a key no getter here
    // reads.
    const auto before = onDisk();
    scrMistakesManager t = tallyOf(std::vector<H>(5, H::Perfect), 9, 10);
    P::LockProgress(ProgressLock::Autoplay);
    EXPECT_EQ(t.Save(StoredProgress(), 0, true, 1.f), EndLevelType::None);
    EXPECT_EQ(t.Save(StoredProgress(), 0, false, 1.f), EndLevelType::None);
    // Unlocked before the bad world indices are tried, so their None comes from the index and not
    // from the lock.
    P::UnlockProgress(ProgressLock::Autoplay);
    EXPECT_EQ(t.Save(StoredProgress(), 7, true, 1.f), EndLevelType::None);
    EXPECT_EQ(t.Save(StoredProgress(), -1, false, 1.f), EndLevelType::None);
    EXPECT_EQ(onDisk(), before);
    EXPECT_FLOAT_EQ(P::GetPercentCompletion(0), 0.2f);
    // The same tally and arguments returned None under the lock, so this shows the lock alone held
    // the save back. The stored completion is still 0.2, which makes it a first win.
    EXPECT_EQ(t.Save(StoredProgress(), 0, true, 1.f), EndLevelType::FirstWin) << "unlocked again, the same run saves";
}

}  // namespace
