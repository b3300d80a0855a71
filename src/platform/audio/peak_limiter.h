// The mix's last stage: a safety limiter that keeps every output sample within full
// scale, and a meter of the output's peak.
//
// A mix that stays within full scale passes untouched, sample for sample. When the sum
// of the sources would pass it, the gain drops at once to exactly what keeps that
// sample at full scale (no look-ahead, so the audio clock gains no latency) and
// recovers over about 50 ms. Render thread only, except the meter (any thread).
#pragma once

#include <atomic>

namespace engine {

class PeakLimiter {
public:
    /// Full scale: no output sample is larger in magnitude.
    static constexpr float kCeiling = 1.0f;

    explicit PeakLimiter(int sampleRate);

    /// Limits `frames` interleaved frames of `channels` in place and adds them to the meter.
    void process(float* interleaved, int frames, int channels);
    /// The gain in use now (1: not limiting).
    float gain() const { return gain_; }

    /// The largest output magnitude since the last call (0 when silent); any thread.
    float takePeak() { return peak_.exchange(0, std::memory_order_acq_rel); }

private:
    float gain_ = 1;
    float release_;  ///< share of the way back to 1 recovered per frame
    std::atomic<float> peak_{0};
};

}  // namespace engine
