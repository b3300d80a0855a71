#include "common/analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tools {

double toDb(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}
double fromDb(double db) { return std::pow(10.0, db / 20.0); }

double LevelStats::peakDb() const { return toDb(peak); }
double LevelStats::rmsDb() const { return toDb(rms); }

LevelStats measureLevels(const Audio& audio) {
    LevelStats s;
    double sumSquares = 0.0;
    size_t count = 0;
    constexpr double fullScale = 32767.0 / 32768.0;
    for (const auto& ch : audio.channels) {
        double sum = 0.0;
        for (float x : ch) {
            double a = std::fabs(double(x));
            s.peak = std::max(s.peak, a);
            if (a >= fullScale) ++s.clipped;
            sum += x;
            sumSquares += double(x) * x;
        }
        count += ch.size();
        if (!ch.empty()) s.dcOffset = std::max(s.dcOffset, std::fabs(sum / double(ch.size())));
    }
    s.rms = count ? std::sqrt(sumSquares / double(count)) : 0.0;
    return s;
}

std::optional<size_t> firstAbove(const Audio& audio, double threshold) {
    for (size_t i = 0; i < audio.frames(); ++i)
        for (const auto& ch : audio.channels)
            if (std::fabs(ch[i]) > threshold) return i;
    return std::nullopt;
}

std::vector<float> mixToMono(const Audio& audio) {
    std::vector<float> m(audio.frames());
    for (size_t i = 0; i < m.size(); ++i) m[i] = audio.mono(i);
    return m;
}

std::optional<size_t> transientOnset(const std::vector<float>& mono, size_t expected, size_t radius) {
    // Energy of the first difference over a short trailing window: the difference favours the
    // broadband edge of an attack over the low, smooth tails of notes already sounding.
    constexpr size_t window = 16;
    constexpr size_t history = 240;  // 5 ms at 48 kHz: the level "just before"
    if (mono.size() < 2) return std::nullopt;
    size_t lo = expected > radius + history + window ? expected - radius : history + window;
    size_t hi = std::min(mono.size() - 1, expected + radius);
    if (lo >= hi) return std::nullopt;

    auto diffSq = [&](size_t i) {
        double d = double(mono[i]) - double(mono[i - 1]);
        return d * d;
    };
    // energy[i] = sum of diffSq over (i - window, i]
    size_t first = lo - history - window;
    std::vector<double> energy(hi - first + 1, 0.0);
    double run = 0.0;
    for (size_t i = first; i <= hi; ++i) {
        if (i == 0) continue;
        run += diffSq(i);
        if (i >= first + window && i - window >= 1) run -= diffSq(i - window);
        energy[i - first] = std::max(run, 0.0);
    }
    double windowPeak = 0.0;
    for (size_t i = lo; i <= hi; ++i) windowPeak = std::max(windowPeak, energy[i - first]);
    if (windowPeak <= 0.0) return std::nullopt;

    for (size_t i = lo; i <= hi; ++i) {
        double before = 0.0;
        for (size_t j = i - history; j < i - window; j += window / 2) before = std::max(before, energy[j - first]);
        double now = energy[i - first];
        // An attack: far above what was sounding just before, and a real part of the window's peak.
        if (now > 8.0 * before + 1e-9 && now > 0.2 * windowPeak) {
            // The summed window reaches the threshold a little after the edge; walk back to the
            // first sample of the edge (the first difference that stands out of the floor).
            double floor = before / double(window);
            size_t edge = i;
            while (edge > i - window + 1 && diffSq(edge - 1) > 4.0 * floor + 1e-12) --edge;
            return edge;
        }
    }
    return std::nullopt;
}

long bestLag(const std::vector<float>& a, const std::vector<float>& b, size_t centre, long maxLag) {
    constexpr long span = 4096;
    long best = 0;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double score = 0.0;
        for (long k = -span / 2; k < span / 2; ++k) {
            long i = long(centre) + k;
            long j = i + lag;
            if (i < 0 || j < 0 || i >= long(a.size()) || j >= long(b.size())) continue;
            score += double(a[size_t(i)]) * double(b[size_t(j)]);
        }
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

}  // namespace tools
