// Amplitude spectrum of a block of samples, by FFT (kissfft's real transform) with a window.
#pragma once

#include <complex>
#include <memory>
#include <span>
#include <vector>

struct kiss_fftr_state;

namespace engine {

enum class SpectrumWindow { Rectangular, Hamming, Hann, Blackman, BlackmanHarris };

/// Turns 2·N samples into N amplitude bins (N a power of two, 16..8192).
/// Bin k covers the frequency k · rate / (2·N); a sine of amplitude A whose frequency
/// falls on a bin centre reads A there. Buffers are kept between calls, so analysing
/// blocks of one size allocates nothing after the first call.
class SpectrumAnalyzer {
public:
    /// Fills `out` from `in` (in.size() == 2 × out.size()). Returns false, leaving
    /// `out` zeroed, when the sizes are not a supported power of two.
    bool analyze(std::span<const float> in, std::span<float> out, SpectrumWindow window);

private:
    void prepare(size_t n, SpectrumWindow window);

    struct PlanFree {
        void operator()(kiss_fftr_state* plan) const;
    };
    size_t n_ = 0;  ///< FFT size
    SpectrumWindow window_ = SpectrumWindow::Rectangular;
    std::unique_ptr<kiss_fftr_state, PlanFree> plan_;
    std::vector<float> coeffs_, windowed_;
    float windowSum_ = 1;
    std::vector<std::complex<float>> freq_;  ///< n / 2 + 1 bins
};

}  // namespace engine
