// The arithmetic of an input-offset calibration run, free of any scene: the offset of
// one press, the running average, the outlier filter and its verdict, and the ranks.
//
// A press is measured as the time since the most recent beat, between 0 and one beat,
// so an early press reads as a long delay and is later dropped as an outlier. At the
// end of the song the points farther than 0.2 s from the mean are counted; too many
// of them, or too few points left after dropping them, make the run SPARSE; a spread
// (population standard deviation) above 0.1 s makes it INCONSISTENT.
//
// scrCalibrationPlanet owns one of these and adds the scene around it.
#pragma once

#include <optional>
#include <string>
#include <vector>

/// Verdict of a finished run.
enum class Feedback { OK = 0, INCONSISTENT = 1, SPARSE = 2 };

/// Calibration rank; `E` is what a player who never passed has (the stored default).
enum class Rank { E = 0, D = 1, C = 2, B = 3, A = 4, S = 5 };

/// Phases of the calibration scene (`currentmessagenum`); the message shown is the
/// string "calibration." followed by the number.
enum class CalibrationPhase {
    Instructions = 0,  ///< before the first run
    Measuring = 1,
    Passed = 2,
    Inconsistent = 3,
    Sparse = 4,
    GaveUp = 5,  ///< three failed runs: the next press takes the default offsets
};

/// How strict the filter is: phones are given fewer presses to make.
struct CalibrationLimits {
    int maxOutliers;  ///< more points than this beyond kOutlierDistance: SPARSE
    int minPoints;    ///< fewer points than this after dropping outliers: SPARSE

    static constexpr CalibrationLimits desktop() { return {5, 10}; }
    static constexpr CalibrationLimits mobile() { return {3, 7}; }
};

/// What the end of the song decided (PostSong).
struct CalibrationSongEnd {
    Feedback feedback = Feedback::SPARSE;
    CalibrationPhase phase = CalibrationPhase::Sparse;
    /// A rank to store under "maxcalibrationrank" (only for a passing run).
    std::optional<Rank> storedRank;
    /// The run was steady enough to deserve applause.
    bool applause = false;
};

class CalibrationMeasurement {
public:
    static constexpr float kOutlierDistance = 0.2f;  ///< seconds from the mean
    static constexpr float kMaxDeviation = 0.1f;     ///< seconds; exactly this still passes
    static constexpr float kApplauseDeviation = 0.015f;
    static constexpr int kAttemptsBeforeGivingUp = 2;  ///< more failed runs than this: give up
    /// "offset" value meaning "use the platform's default offsets".
    static constexpr float kUseDefaultOffsets = 99.f;

    /// The data points of the current run, seconds after the most recent beat.
    std::vector<float> listOffsets;
    float avgtimeoffset = 0;   ///< mean of the points, seconds
    float avgangleoffset = 0;  ///< the mean as an orbit angle, radians
    float s_dev = 0;           ///< population standard deviation after filtering, seconds
    int attempts = 0;          ///< failed runs so far
    CalibrationPhase phase = CalibrationPhase::Instructions;

    /// Seconds from the most recent beat to a press at orbit angle `anglerad` (π/2 and
    /// 3π/2 are beats; half a turn per beat) at `bpm`: 0 on a beat, below one beat
    /// otherwise. Any angle, also a negative one, is wrapped onto the orbit first.
    static float GetOffset(double anglerad, float bpm);

    /// Adds the press at `anglerad` and updates the average; returns the point.
    float PutDataPoint(double anglerad, float bpm);
    /// avgtimeoffset := mean of the points (0 without points), counted afresh from
    /// listOffsets; avgangleoffset from it.
    void UpdateRunningAverage(float bpm);
    /// Drops the outliers and judges what is left (see the file comment). A SPARSE
    /// verdict because of too many outliers changes nothing.
    Feedback CheckConsistency(const CalibrationLimits& limits);
    /// Judges the run at the end of the song and moves to the next phase (counting a
    /// failed run; after three, GaveUp).
    CalibrationSongEnd PostSong(const CalibrationLimits& limits, float bpm);
    /// Forgets the points for a new run (the attempt count stays).
    void CleanSlate();

    /// The rank stored for a passing run with this spread.
    static Rank StoredRank(float sdev);
    /// The letter shown on the result screen (its own, stricter thresholds for D).
    static char ShownLetter(float sdev);
    static char RankLetter(Rank r);

private:
    void setAverage(double mean, float bpm);
    /// Sum of listOffsets, kept as points are added (so a press costs the same late in
    /// a long song as early); recomputed whenever the list may have changed otherwise.
    double sum_ = 0;
    size_t summed_ = 0;  ///< points in sum_
};
