// Levels of the song per frequency band, from a spectrum (AudioEngine::spectrum).
//
// The bands are spaced evenly in pitch (logarithmically in frequency) between a low
// and a high edge; a band's level is the loudest bin inside it, so a sine of
// amplitude A reads A in its band. A level rises at once and falls back at a rate in
// seconds, so what it shows does not depend on the frame rate.
#pragma once

#include <span>
#include <vector>

namespace engine {

class AmplitudeSampler {
public:
    struct Settings {
        int bands = 64;
        float lowHz = 30;
        float highHz = 16000;
        /// Share of a level lost per second when the band falls quiet (0: holds, 1: drops
        /// in a second's time constant); the fall is exponential, e^(−fallRate·t).
        float fallRate = 8;
    };

    AmplitudeSampler() : AmplitudeSampler(Settings{}) {}
    explicit AmplitudeSampler(Settings settings);

    /// Takes a spectrum of `bins.size()` bins of a mix at `sampleRate`, `seconds` after
    /// the last update. Allocates nothing once the band layout is known.
    void update(std::span<const float> bins, float sampleRate, double seconds);
    /// Every band falls silent at once.
    void clear();

    /// The level of each band.
    const std::vector<float>& sample() const { return levels_; }
    /// The level of band `index`, clamped to the bands (0 when there are none).
    float at(int index) const;
    int bands() const { return int(levels_.size()); }
    /// The band that holds `hz`, clamped.
    int bandOf(float hz) const;
    /// Lower edge of band `index` in Hz.
    float bandLowHz(int index) const;

private:
    void layout(size_t bins, float sampleRate);

    Settings settings_;
    std::vector<float> levels_;
    std::vector<int> firstBin_, endBin_;  ///< the bins of each band: [first, end)
    size_t layoutBins_ = 0;
    float layoutRate_ = 0;
};

}  // namespace engine
