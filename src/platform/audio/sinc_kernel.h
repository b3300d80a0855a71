// The band-limited interpolation kernel the mixer uses to play a clip at another
// pitch or from a fractional position.
#pragma once

namespace engine {

/// A Kaiser-windowed sinc with 8 zero crossings on each side, tabulated once.
/// At a playback step above 1 (pitching up) the kernel is widened by the step, so its
/// cut-off falls below the output's Nyquist frequency and nothing folds back.
class SincKernel {
public:
    static constexpr int kZeroCrossings = 8;   ///< half-width in input samples at step <= 1
    static constexpr int kResolution = 512;    ///< table entries per unit

    /// The kernel at distance u (in cut-off-scaled samples), 0 for |u| >= kZeroCrossings.
    static float at(double u);

private:
    static const float* table();
};

}  // namespace engine
