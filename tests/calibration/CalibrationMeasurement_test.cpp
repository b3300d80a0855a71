// The arithmetic of a calibration run: presses fed as song times with known delays
// and noise, turned into orbit angles as the planet does, then judged and ranked.
#include "calibration/CalibrationMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Expected delays are built from this tempo, and one beat lasts 60 / 130 = 0.4615 s. A delay at or
// past that length wraps to the next beat, so the delays fed below stay under it.
constexpr float kBpm = 130;
constexpr double kCrotchet = 60.0 / kBpm;

/// The planet's angle at song time t: half a turn per beat, a beat at π/2 and 3π/2.
double angleAt(double t) { return t / kCrotchet * std::numbers::pi + std::numbers::pi / 2; }

/// One press per beat from beat `first`, each `delays[i]` seconds after its beat.
CalibrationMeasurement run(const std::vector<double>& delays, int first = 2) {
    // CleanSlate comes before the first press, and the presses go in without any judging. The
    // caller gets a measurement whose running mean is current but whose outliers are still in the
    // list.
    CalibrationMeasurement m;
    m.CleanSlate();
    // Press i lands on beat first + i, so with the default the third press (i = 2) of a 0.1 s run
    // falls at 4 × 0.4615 + 0.1 = 1.946 s.
    for (size_t i = 0; i < delays.size(); ++i) m.PutDataPoint(angleAt((first + double(i)) * kCrotchet + delays[i]), kBpm);
    return m;
}

// The parentheses matter: braces would pick the initializer-list constructor, which takes n and
// delay as two elements.
std::vector<double> repeat(double delay, int n) { return std::vector<double>(size_t(n), delay); }

/// `n` presses alternating `centre` − `spread` and `centre` + `spread`: a population
/// standard deviation of exactly `spread`.
std::vector<double> alternating(double centre, double spread, int n) {
    // n has to be even for the mean to be `centre` and the deviation to be `spread`. With 0.15 and
    // 0.11 the values are 0.04, 0.26, 0.04 and so on, each 0.11 from the mean.
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(centre + (i % 2 ? spread : -spread));
    return out;
}

// Joins two runs of delays in press order. The left side is taken by value, so appending to it
// leaves the caller's vector unchanged.
std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// The offset is the time since the last beat, in the half-open range from 0 to one beat. An early
// press therefore wraps: 0.03 s before a beat reads 0.4615 − 0.03 = 0.4315 s, not −0.03 s.
TEST(CalibrationOffsetOfOnePress, IsTheTimeSinceTheMostRecentBeat) {
    struct Case {
        const char* what;
        double songTime;
        double expected;
    } cases[] = {
        {"exactly on an even beat (angle π/2 + 2kπ)", 4 * kCrotchet, 0},
        {"exactly on an odd beat (angle 3π/2 + 2kπ)", 5 * kCrotchet, 0},
        {"exactly on the first beat", 0, 0},
        {"exactly on beat 101, where the angle's rounding matters", 101 * kCrotchet, 0},
        {"0.1 s after a beat", 6 * kCrotchet + 0.1, 0.1},
        {"0.1 s after an odd beat", 7 * kCrotchet + 0.1, 0.1},
        {"0.03 s before a beat reads almost a beat", 8 * kCrotchet - 0.03, kCrotchet - 0.03},
        {"in the lead-in before the song's first beat", -0.1, kCrotchet - 0.1},
        {"half a beat after a beat", 9.5 * kCrotchet, kCrotchet / 2},
    };
    for (const Case& c : cases) {
        float got = CalibrationMeasurement::GetOffset(angleAt(c.songTime), kBpm);
        EXPECT_NEAR(got, c.expected, 1e-5) << c.what;
        EXPECT_GE(got, 0.f) << c.what;
        // The upper bound is exclusive because a full beat is the same moment as 0. An on-beat
        // angle that rounds slightly low would read about 0.4615 and fail the comparison with 0
        // above.
        EXPECT_LT(got, float(kCrotchet)) << c.what;
    }
    // The beat angles themselves, as exact literals.
    EXPECT_EQ(CalibrationMeasurement::GetOffset(std::numbers::pi / 2, kBpm), 0.f);
    EXPECT_EQ(CalibrationMeasurement::GetOffset(3 * std::numbers::pi / 2, kBpm), 0.f);
    // NaN has to be stopped here, since a single one added to the list would turn the mean of the
    // whole run into NaN.
    EXPECT_EQ(CalibrationMeasurement::GetOffset(std::nan(""), kBpm), 0.f) << "a broken angle is no delay";
}

// Each row runs one set of delays through CheckConsistency. Rows come in pairs on either side of a
// limit: five against six outliers and nine against ten presses on the desktop, three against four
// outliers and six against seven inliers on a phone.
TEST(CalibrationVerdict, FollowsTheOutlierRuleTheLimitsAndTheSpread) {
    struct Case {
        const char* what;
        std::vector<double> delays;
        CalibrationLimits limits;
        Feedback feedback;
        double mean;  // after filtering
        double sdev;
        size_t kept;
    };
    const auto desktop = CalibrationLimits::desktop();
    const auto mobile = CalibrationLimits::mobile();
    // This reads as 0.4515 s. Twenty presses at 0.1 and five of these average 0.170, which puts
    // the five 0.281 s from the mean and the twenty only 0.070 s, so the five are dropped and the
    // mean returns to 0.1.
    const double early = kCrotchet - 0.01;  // 10 ms before a beat: almost a beat late
    const Case cases[] = {
        {"every press 0.1 s late", repeat(0.1, 20), desktop, Feedback::OK, 0.1, 0, 20},
        {"every press exactly on the beat", repeat(0, 12), desktop, Feedback::OK, 0, 0, 12},
        {"one early press is dropped", repeat(0.1, 12) + std::vector{early}, desktop, Feedback::OK, 0.1, 0, 12},
        {"five outliers on the desktop are dropped", repeat(0.1, 20) + repeat(early, 5), desktop, Feedback::OK, 0.1, 0, 20},
        {"six outliers on the desktop", repeat(0.1, 20) + repeat(early, 6), desktop, Feedback::SPARSE, -1, -1, 26},
        {"three outliers on a phone are dropped", repeat(0.1, 20) + repeat(early, 3), mobile, Feedback::OK, 0.1, 0, 20},
        {"four outliers on a phone", repeat(0.1, 20) + repeat(early, 4), mobile, Feedback::SPARSE, -1, -1, 24},
        {"nine presses on the desktop", repeat(0.1, 9), desktop, Feedback::SPARSE, 0.1, 0, 9},
        {"ten presses on the desktop", repeat(0.1, 10), desktop, Feedback::OK, 0.1, 0, 10},
        {"six inliers on a phone", repeat(0.1, 6), mobile, Feedback::SPARSE, 0.1, 0, 6},
        {"seven steady inliers on a phone", repeat(0.1, 7), mobile, Feedback::OK, 0.1, 0, 7},
        {"spread just over 0.1 s", alternating(0.15, 0.11, 20), desktop, Feedback::INCONSISTENT, 0.15, 0.11, 20},
        {"noisy but steady", alternating(0.08, 0.012, 30), desktop, Feedback::OK, 0.08, 0.012, 30},
        {"no presses at all", {}, desktop, Feedback::SPARSE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // CheckConsistency changes the measurement: it removes outliers from listOffsets and
        // refreshes the mean and s_dev. The kept count and the statistics are therefore read after
        // it.
        CalibrationMeasurement m = run(c.delays);
        Feedback f = m.CheckConsistency(c.limits);
        EXPECT_EQ(f, c.feedback) << c.what;
        EXPECT_EQ(m.listOffsets.size(), c.kept) << c.what;
        // Covers the row without presses too, where a plain division by the count would be 0 / 0.
        EXPECT_TRUE(std::isfinite(m.avgtimeoffset) && std::isfinite(m.s_dev)) << c.what;
        // A negative expectation marks a value the row leaves unchecked; 0 is a real expectation
        // and is compared.
        if (c.mean >= 0) {
            EXPECT_NEAR(m.avgtimeoffset, c.mean, 1e-5) << c.what;
        }
        if (c.sdev >= 0) {
            EXPECT_NEAR(m.s_dev, c.sdev, 1e-5) << c.what;
        }
    }
}

TEST(CalibrationVerdict, TooManyOutliersLeaveThePointsAndTheMeanAsTheyWere) {
    // The running mean is (20 × 0.1 + 6 × 0.4515) / 26 = 0.181, well away from the 0.1 that
    // filtering would give, so a partly applied filter would show.
    CalibrationMeasurement m = run(repeat(0.1, 20) + repeat(kCrotchet - 0.01, 6));
    float before = m.avgtimeoffset;
    ASSERT_EQ(m.CheckConsistency(CalibrationLimits::desktop()), Feedback::SPARSE);
    EXPECT_EQ(m.listOffsets.size(), 26u);
    EXPECT_EQ(m.avgtimeoffset, before);
}

TEST(CalibrationVerdict, ASpreadOfExactlyATenthOfASecondPasses) {
    CalibrationMeasurement m;
    // The offsets go straight into the list, bypassing the angle conversion, whose rounding could
    // push the spread to either side of the limit. The mean is 0.1 and every point lies 0.1 from
    // it.
    for (int i = 0; i < 20; ++i) m.listOffsets.push_back(i % 2 ? 0.2f : 0.f);
    // Needed because the pushes above skip PutDataPoint, which otherwise keeps the mean current.
    m.UpdateRunningAverage(kBpm);
    EXPECT_EQ(m.CheckConsistency(CalibrationLimits::desktop()), Feedback::OK);
    // Equality still passes, so the limit is inclusive.
    EXPECT_EQ(m.s_dev, CalibrationMeasurement::kMaxDeviation);
}

TEST(CalibrationVerdict, TwoEqualClustersLeaveNothingButNeverANumberThatIsNot) {
    // Half the presses on the beat, half 0.45 s late: every point is 0.225 s from the
    // mean, so all are outliers; with four of them the desktop drops them all.
    CalibrationMeasurement m = run({0, 0.45, 0, 0.45});
    EXPECT_EQ(m.CheckConsistency(CalibrationLimits::desktop()), Feedback::SPARSE);
    // With every point gone, the mean and deviation have no values to divide by, yet both must
    // stay finite.
    EXPECT_TRUE(m.listOffsets.empty());
    EXPECT_TRUE(std::isfinite(m.avgtimeoffset));
    EXPECT_EQ(m.s_dev, 0.f);
}

TEST(CalibrationRanks, StoredRankAndShownLetterByTheSpread) {
    struct Case {
        double spread;
        Rank stored;
        char shown;
        bool applause;
    } cases[] = {
        {0.0, Rank::S, 'S', true},    {0.005, Rank::S, 'S', true},  {0.012, Rank::A, 'A', true},
        {0.017, Rank::B, 'B', false}, {0.022, Rank::C, 'C', false},
        // The result screen's letter is stricter than the stored rank between 25 and 40 ms.
        {0.03, Rank::C, 'D', false},  {0.05, Rank::D, 'D', false},  {0.09, Rank::D, 'D', false},
    };
    for (const auto& c : cases) {
        // The centre of 0.1 exceeds the largest spread, 0.09, so the earliest press is still 0.01
        // s after its beat and none wraps to the end of the previous one.
        CalibrationMeasurement m = run(alternating(0.1, c.spread, 20));
        CalibrationSongEnd end = m.PostSong(CalibrationLimits::desktop(), kBpm);
        ASSERT_EQ(end.feedback, Feedback::OK) << c.spread;
        EXPECT_EQ(end.phase, CalibrationPhase::Passed) << c.spread;
        // A failed run has no stored rank, so this has to stop the test before the optional is
        // dereferenced below.
        ASSERT_TRUE(end.storedRank.has_value()) << c.spread;
        EXPECT_EQ(*end.storedRank, c.stored) << c.spread;
        EXPECT_EQ(CalibrationMeasurement::ShownLetter(m.s_dev), c.shown) << c.spread;
        EXPECT_EQ(end.applause, c.applause) << c.spread;
        EXPECT_EQ(m.attempts, 0) << "a passing run is no failed attempt";
    }
}

// CleanSlate clears presses and phase between runs but keeps `attempts`, which is how the third
// failure can be told from the first.
TEST(CalibrationPhases, ThreeFailedRunsGiveUpAndEachRetryStartsAfresh) {
    CalibrationMeasurement m;
    m.CleanSlate();
    const auto desktop = CalibrationLimits::desktop();

    auto end = m.PostSong(desktop, kBpm);  // nobody pressed
    EXPECT_EQ(end.phase, CalibrationPhase::Sparse);
    EXPECT_FALSE(end.storedRank.has_value());
    EXPECT_EQ(m.attempts, 1);

    m.CleanSlate();
    // All twenty presses sit around the same beat, at delays of 0.05 and 0.35 s. That is enough
    // here because the offset depends on the angle alone; their spread of 0.15 exceeds the 0.1
    // limit.
    for (double d : alternating(0.2, 0.15, 20)) m.PutDataPoint(angleAt(10 * kCrotchet + d), kBpm);
    end = m.PostSong(desktop, kBpm);
    EXPECT_EQ(end.phase, CalibrationPhase::Inconsistent);
    EXPECT_EQ(m.attempts, 2);

    m.CleanSlate();
    EXPECT_TRUE(m.listOffsets.empty()) << "a retry forgets the last run's presses";
    EXPECT_EQ(m.phase, CalibrationPhase::Measuring);
    end = m.PostSong(desktop, kBpm);
    // The feedback still names the cause of this failure; giving up shows in the phase alone.
    EXPECT_EQ(end.feedback, Feedback::SPARSE);
    EXPECT_EQ(end.phase, CalibrationPhase::GaveUp) << "the third failure gives up";
}

TEST(CalibrationRunningAverage, FollowsEveryPressAndGivesTheAngleOfTheMean) {
    CalibrationMeasurement m;
    // PutDataPoint returns the offset of this one press, while the mean over the presses so far is
    // left in avgtimeoffset.
    float first = m.PutDataPoint(angleAt(3 * kCrotchet + 0.05), kBpm);
    EXPECT_NEAR(first, 0.05, 1e-6);
    m.PutDataPoint(angleAt(4 * kCrotchet + 0.15), kBpm);
    EXPECT_NEAR(m.avgtimeoffset, 0.1, 1e-6);
    // A beat is half a turn, so 0.1 s becomes 0.1 / 0.4615 × π = 0.681 radians.
    EXPECT_NEAR(m.avgangleoffset, 0.1 / kCrotchet * std::numbers::pi, 1e-5);
}
