#include "calibration/CalibrationMeasurement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Press angles come from song times of up to a few hundred beats; their rounding error
// is far below a nanosecond. A point within this many beats of a beat is on it.
constexpr double kOnBeatTolerance = 1e-9;

double crotchetOf(float bpm) { return 60.0 / double(bpm); }

}  // namespace

float CalibrationMeasurement::GetOffset(double anglerad, float bpm) {
    if (!std::isfinite(anglerad) || !(bpm > 0)) return 0;
    // Beats sit at π/2 + kπ; measure in beats from the one at π/2. Working from the
    // beat (rather than comparing the angle with π/2 and 3π/2) makes a press exactly
    // on a beat read 0 even when the angle's last bit falls on the wrong side.
    double beats = (anglerad - std::numbers::pi / 2) / std::numbers::pi;
    double sinceBeat = beats - std::floor(beats);
    if (sinceBeat < kOnBeatTolerance || 1 - sinceBeat < kOnBeatTolerance) sinceBeat = 0;
    return float(crotchetOf(bpm) * sinceBeat);
}

float CalibrationMeasurement::PutDataPoint(double anglerad, float bpm) {
    float point = GetOffset(anglerad, bpm);
    listOffsets.push_back(point);
    if (summed_ + 1 == listOffsets.size()) {
        sum_ += point;
        summed_ = listOffsets.size();
        setAverage(sum_ / double(summed_), bpm);
    } else {
        UpdateRunningAverage(bpm);  // the list was changed from outside
    }
    return point;
}

void CalibrationMeasurement::UpdateRunningAverage(float bpm) {
    sum_ = 0;
    for (float p : listOffsets) sum_ += p;
    summed_ = listOffsets.size();
    setAverage(listOffsets.empty() ? 0.0 : sum_ / double(listOffsets.size()), bpm);
}

void CalibrationMeasurement::setAverage(double mean, float bpm) {
    avgtimeoffset = float(mean);
    avgangleoffset = bpm > 0 ? float(double(avgtimeoffset) / crotchetOf(bpm) * std::numbers::pi) : 0.f;
}

Feedback CalibrationMeasurement::CheckConsistency(const CalibrationLimits& limits) {
    auto isOutlier = [this](float p) { return std::fabs(p - avgtimeoffset) > kOutlierDistance; };
    long outliers = std::count_if(listOffsets.begin(), listOffsets.end(), isOutlier);
    if (outliers > limits.maxOutliers) return Feedback::SPARSE;

    std::erase_if(listOffsets, isOutlier);
    sum_ = 0;
    for (float p : listOffsets) sum_ += p;
    summed_ = listOffsets.size();
    // With every point dropped there is no mean to take: keep the last one.
    if (!listOffsets.empty()) avgtimeoffset = float(sum_ / double(listOffsets.size()));

    double squares = 0;
    for (float p : listOffsets) squares += (double(p) - avgtimeoffset) * (double(p) - avgtimeoffset);
    s_dev = listOffsets.empty() ? 0.f : float(std::sqrt(squares / double(listOffsets.size())));

    if (int(listOffsets.size()) < limits.minPoints) return Feedback::SPARSE;
    return s_dev > kMaxDeviation ? Feedback::INCONSISTENT : Feedback::OK;
}

CalibrationSongEnd CalibrationMeasurement::PostSong(const CalibrationLimits& limits, float bpm) {
    CalibrationSongEnd end;
    end.feedback = CheckConsistency(limits);
    switch (end.feedback) {
        case Feedback::OK:
            phase = CalibrationPhase::Passed;
            end.applause = s_dev < kApplauseDeviation;
            end.storedRank = StoredRank(s_dev);
            // The line drawn at the average follows the filtered mean.
            setAverage(avgtimeoffset, bpm);
            break;
        case Feedback::INCONSISTENT:
            phase = CalibrationPhase::Inconsistent;
            ++attempts;
            break;
        case Feedback::SPARSE:
            phase = CalibrationPhase::Sparse;
            ++attempts;
            break;
    }
    if (attempts > kAttemptsBeforeGivingUp) phase = CalibrationPhase::GaveUp;
    end.phase = phase;
    return end;
}

void CalibrationMeasurement::CleanSlate() {
    listOffsets.clear();
    sum_ = 0;
    summed_ = 0;
    phase = CalibrationPhase::Measuring;
}

Rank CalibrationMeasurement::StoredRank(float sdev) {
    if (sdev < 0.01f) return Rank::S;
    if (sdev < 0.015f) return Rank::A;
    if (sdev < 0.02f) return Rank::B;
    if (sdev < 0.04f) return Rank::C;
    return Rank::D;
}

char CalibrationMeasurement::ShownLetter(float sdev) {
    if (sdev < 0.01f) return 'S';
    if (sdev < 0.015f) return 'A';
    if (sdev < 0.02f) return 'B';
    if (sdev < 0.025f) return 'C';
    return 'D';
}

char CalibrationMeasurement::RankLetter(Rank r) {
    static constexpr char letters[] = {'E', 'D', 'C', 'B', 'A', 'S'};
    int i = std::clamp(int(r), 0, 5);
    return letters[i];
}
