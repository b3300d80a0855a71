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
    constexpr size_t window = 16;                      // energy is summed over 16 samples
    constexpr double quiet = window * 1e-3 * 1e-3;     // a window at -60 dBFS
    const size_t history = radius / 2;                 // the stretch that sets the floor
    if (expected < radius + history + window || expected + radius >= mono.size()) return std::nullopt;
    auto energyAt = [&](size_t end) {  // sum of squares over (end - window, end]
        double e = 0.0;
        for (size_t k = end + 1 - window; k <= end; ++k) e += double(mono[k]) * double(mono[k]);
        return e;
    };
    // The floor: the loudest the previous note's tail gets just before the search window.
    double floor = 0.0;
    for (size_t i = expected - radius - history; i < expected - radius; i += window / 2) floor = std::max(floor, energyAt(i));
    double threshold = std::max(20.0 * floor, quiet);  // 13 dB over the tail
    for (size_t i = expected - radius; i <= expected + radius; ++i) {
        if (energyAt(i) <= threshold) continue;
        // The window crossed the threshold somewhere inside it: walk back to the first sample
        // of the attack, where the signal stands out of the floor.
        double perSample = std::max(floor / window, 1e-4 * 1e-4);
        size_t edge = i;
        while (edge > i + 1 - 4 * window && double(mono[edge - 1]) * double(mono[edge - 1]) > perSample) --edge;
        return edge;
    }
    return std::nullopt;
}

long bestLag(const std::vector<float>& a, const std::vector<float>& b, size_t centre, long maxLag) {
    constexpr long span = 4096;
    long best = 0;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        // Normalised correlation over a fixed stretch of `a`: plain sums would favour a lag
        // that merely brings a louder part of `b` into the window.
        double dot = 0.0, energyB = 0.0;
        for (long k = -span / 2; k < span / 2; ++k) {
            long i = long(centre) + k;
            long j = i + lag;
            if (i < 0 || j < 0 || i >= long(a.size()) || j >= long(b.size())) continue;
            dot += double(a[size_t(i)]) * double(b[size_t(j)]);
            energyB += double(b[size_t(j)]) * double(b[size_t(j)]);
        }
        double score = energyB > 0.0 ? dot / std::sqrt(energyB) : -std::numeric_limits<double>::infinity();
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

}  // namespace tools
