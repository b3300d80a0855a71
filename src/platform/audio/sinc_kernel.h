// The band-limited interpolation kernel the mixer uses to play a clip at another
// pitch or from a fractional position.
#pragma once

namespace engine {

/// A Kaiser-windowed sinc spanning 16 input samples on each side, tabulated once.
/// Its cut-off sits at 0.83 of Nyquist, so the transition band ends at Nyquist: flat to
/// about 16 kHz at 48 kHz, and over 80 dB down beyond. At a playback step above 1
/// (pitching up) the kernel is widened by the step, which moves the whole response below
/// the output's Nyquist frequency, so nothing folds back.
class SincKernel {
public:
    static constexpr int kZeroCrossings = 16;  ///< half-width in input samples at step <= 1
    static constexpr int kResolution = 512;    ///< table entries per unit
    static constexpr double kRolloff = 0.83;   ///< cut-off as a share of Nyquist

    /// The kernel at distance u (in cut-off-scaled samples), 0 for |u| >= kZeroCrossings.
    static float at(double u);
    /// The table: entry i is the kernel at i / kResolution, for i up to
    /// kZeroCrossings × kResolution + 1 (the last two are 0).
    static const float* table();
    /// at() for the mixer's inner loop: `t` is table(), |u| < kZeroCrossings + 1.
    static float lookup(const float* t, float u) {
        u = (u < 0 ? -u : u) * float(kResolution);
        const int i = int(u);
        if (i >= kZeroCrossings * kResolution) return 0.0f;
        return t[i] + (t[i + 1] - t[i]) * (u - float(i));
    }
};

}  // namespace engine
