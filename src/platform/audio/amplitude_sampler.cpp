/*
 * Reduces a spectrum to a fixed number of logarithmically spaced bands, each with a level that
 * jumps to a new peak and falls back exponentially. update reads the bins through the ranges that
 * layout prepares, which are rebuilt only when the bin count or sample rate changes, and at
 * returns the stored levels.
 */
#include "platform/audio/amplitude_sampler.h"

#include <algorithm>
#include <cmath>

namespace engine {

AmplitudeSampler::AmplitudeSampler(Settings s) : settings_(s) {
    settings_.bands = std::clamp(settings_.bands, 1, 1024);
    // The negated comparisons also catch NaN. With both defaults the range is 30 Hz to 30 * 512 =
    // 15360 Hz.
    if (!(settings_.lowHz > 0)) settings_.lowHz = 30;
    if (!(settings_.highHz > settings_.lowHz)) settings_.highHz = settings_.lowHz * 512;
    if (!(settings_.fallRate >= 0) || !std::isfinite(settings_.fallRate)) settings_.fallRate = 8;
    levels_.assign(size_t(settings_.bands), 0.f);
    firstBin_.reserve(size_t(settings_.bands));
    endBin_.reserve(size_t(settings_.bands));
}

float AmplitudeSampler::bandLowHz(int index) const {
    index = std::clamp(index, 0, settings_.bands);
    // Bands have equal ratios: 9 bands from 30 to 15360 Hz are an octave each, so band 3 starts at
    // 240 Hz and index 9 gives the top edge.
    return settings_.lowHz * std::pow(settings_.highHz / settings_.lowHz, float(index) / float(settings_.bands));
}

int AmplitudeSampler::bandOf(float hz) const {
    if (!(hz > settings_.lowHz)) return 0;
    float f = std::log(hz / settings_.lowHz) / std::log(settings_.highHz / settings_.lowHz);
    return std::clamp(int(f * float(settings_.bands)), 0, settings_.bands - 1);
}

void AmplitudeSampler::layout(size_t bins, float rate) {
    layoutBins_ = bins;
    layoutRate_ = rate;
    firstBin_.clear();
    endBin_.clear();
    const float binHz = rate / float(2 * bins);
    const int last = int(bins) - 1;
    for (int b = 0; b < settings_.bands; ++b) {
        // The bins whose centres fall in the band; a band narrower than a bin reads the
        // bin nearest to its middle.
        float lo = bandLowHz(b) / binHz, hi = bandLowHz(b + 1) / binHz;
        int k0 = int(std::ceil(lo)), k1 = int(std::ceil(hi));
        if (k1 <= k0) k0 = int(std::lround(std::sqrt(lo * hi))), k1 = k0 + 1;
        // Clamping leaves each band at least one bin, the last one for bands beyond the spectrum.
        // With 1024 bins at 48000 Hz, 240 to 480 Hz spans 10.24 to 20.48 and reads bins 11 to 20.
        k0 = std::clamp(k0, 0, last);
        k1 = std::clamp(k1, k0 + 1, last + 1);
        firstBin_.push_back(k0);
        endBin_.push_back(k1);
    }
}

void AmplitudeSampler::update(std::span<const float> bins, float sampleRate, double seconds) {
    if (bins.empty() || !(sampleRate > 0)) return clear();
    if (bins.size() != layoutBins_ || sampleRate != layoutRate_) layout(bins.size(), sampleRate);
    // At a fallRate of 8, 0.125 s keeps exp(-1), about 37%; a zero, negative or non-finite time
    // lets nothing fall.
    const float keep = std::isfinite(seconds) && seconds > 0 ? std::exp(-settings_.fallRate * float(seconds)) : 1.f;
    for (int b = 0; b < settings_.bands; ++b) {
        float peak = 0;
        for (int k = firstBin_[size_t(b)]; k < endBin_[size_t(b)]; ++k) {
            float v = bins[size_t(k)];
            if (std::isfinite(v)) peak = std::max(peak, v);
        }
        levels_[size_t(b)] = std::max(peak, levels_[size_t(b)] * keep);
    }
}

void AmplitudeSampler::clear() { std::fill(levels_.begin(), levels_.end(), 0.f); }

float AmplitudeSampler::at(int index) const {
    if (levels_.empty()) return 0;
    return levels_[size_t(std::clamp(index, 0, int(levels_.size()) - 1))];
}

}  // namespace engine
