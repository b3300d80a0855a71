#include "editor/TapTempo.h"

#include <algorithm>
#include <cmath>

namespace Vorlo {

void TapTempo::Add(std::vector<double>& taps, double time) {
    if (!taps.empty() && (time - taps.back() > kRestart || time <= taps.back())) taps.clear();
    taps.push_back(time);
    if (taps.size() > kWindow) taps.erase(taps.begin(), taps.end() - std::ptrdiff_t(kWindow));
}

std::optional<TapTempo::Result> TapTempo::Estimate(const std::vector<double>& taps) {
    if (taps.size() < kMinTaps) return std::nullopt;
    // Each tap's beat number: an interval of about two typical ones is a missed tap,
    // counted as two beats, so one gap does not halve the tempo.
    std::vector<double> gaps;
    for (size_t k = 1; k < taps.size(); ++k) gaps.push_back(taps[k] - taps[k - 1]);
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    if (!(typical > 0)) return std::nullopt;
    std::vector<double> beatOf(taps.size(), 0);
    for (size_t k = 1; k < taps.size(); ++k) beatOf[k] = beatOf[k - 1] + std::max(1.0, std::round(gaps[k - 1] / typical));
    // The beat is the average interval, weighed as a line t = a + beat · n through the
    // taps: every tap counts, so one early tap at either end moves it little.
    const double n = double(taps.size());
    double sn = 0, st = 0, snn = 0, snt = 0;
    for (size_t k = 0; k < taps.size(); ++k) {
        const double t = taps[k] - taps.front();
        sn += beatOf[k];
        st += t;
        snn += beatOf[k] * beatOf[k];
        snt += beatOf[k] * t;
    }
    const double beat = (n * snt - sn * st) / (n * snn - sn * sn);
    if (!(beat > 0) || !std::isfinite(beat)) return std::nullopt;
    // The phase is the circular mean of the taps' places in the beat: taps on both
    // sides of a beat (a little early, a little late) average to the beat, not to the
    // middle between two. Measured from the last tap, so the sums stay precise.
    double c = 0, s = 0;
    for (double t : taps) {
        const double a = 2 * M_PI * (t - taps.back()) / beat;
        c += std::cos(a);
        s += std::sin(a);
    }
    double phase = std::fmod(taps.back() + beat * std::atan2(s, c) / (2 * M_PI), beat);
    if (phase < 0) phase += beat;
    if (phase >= beat) phase = 0;
    Result r;
    r.bpm = float(60.0 / beat);
    r.beat = beat;
    r.phase = phase;
    return r;
}

int32_t TapTempo::OffsetNear(const Result& r, int32_t currentMs) {
    const double current = double(currentMs) * 0.001;
    const double k = std::max(0.0, std::round((current - r.phase) / r.beat));
    return int32_t(std::lround((r.phase + k * r.beat) * 1000.0));
}

}  // namespace Vorlo
