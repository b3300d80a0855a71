#include "sfx/dsp.h"

#include <algorithm>

namespace tools::sfx {

void Clip::add(size_t i, double v, double pan) {
    if (i >= size()) return;
    if (!stereo()) {
        left[i] += v;
        return;
    }
    double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    left[i] += v * std::cos(angle) * std::numbers::sqrt2;
    right[i] += v * std::sin(angle) * std::numbers::sqrt2;
}

void Clip::mix(const Clip& other, size_t at, double gain) {
    for (size_t i = 0; i < other.size() && at + i < size(); ++i) {
        left[at + i] += gain * other.left[i];
        if (stereo()) right[at + i] += gain * (other.stereo() ? other.right[i] : other.left[i]);
    }
}

namespace {

// First-order DC blocker, y[n] = x[n] - x[n-1] + r*y[n-1]; with x[-1] = 0 the first sample
// passes unchanged, so the attack on sample 0 survives.
void blockDc(std::vector<double>& x) {
    constexpr double r = 0.9995;  // corner near 4 Hz at 48 kHz
    double prevIn = 0.0, prevOut = 0.0;
    for (double& v : x) {
        double out = v - prevIn + r * prevOut;
        prevIn = v;
        prevOut = out;
        v = out;
    }
}

void fadeTail(std::vector<double>& x, size_t n) {
    n = std::min(n, x.size());
    for (size_t k = 0; k < n; ++k) {
        double g = 0.5 * (1.0 + std::cos(std::numbers::pi * double(k + 1) / double(n)));
        x[x.size() - n + k] *= g;
    }
}

// The blocker leaves a residual mean on short clips (its settling is longer than the clip);
// remove it under a window that is zero at both ends so neither the attack nor the faded
// tail moves.
void removeMean(std::vector<double>& x) {
    if (x.size() < 3) return;
    double sum = 0.0, wsum = 0.0;
    std::vector<double> w(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        w[i] = std::sin(std::numbers::pi * double(i) / double(x.size() - 1));
        sum += x[i];
        wsum += w[i];
    }
    double k = sum / wsum;
    for (size_t i = 0; i < x.size(); ++i) x[i] -= k * w[i];
}

}  // namespace

void finish(Clip& clip, double peakDb) {
    double fadeSeconds = std::clamp(0.1 * double(clip.size()) / kRate, 0.005, 0.08);
    std::vector<std::vector<double>*> chans{&clip.left};
    if (clip.stereo()) chans.push_back(&clip.right);
    double peak = 0.0;
    for (auto* c : chans) {
        blockDc(*c);
        fadeTail(*c, frames(fadeSeconds));
        removeMean(*c);
        for (double v : *c) peak = std::max(peak, std::fabs(v));
    }
    if (peak <= 0.0) return;
    double gain = std::pow(10.0, peakDb / 20.0) / peak;
    for (auto* c : chans)
        for (double& v : *c) v *= gain;
}

}  // namespace tools::sfx
