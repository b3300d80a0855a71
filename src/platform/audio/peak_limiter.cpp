#include "platform/audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

PeakLimiter::PeakLimiter(int sampleRate)
    : release_(1.0f - float(std::exp(-1.0 / (0.05 * double(std::max(sampleRate, 1)))))) {}

void PeakLimiter::process(float* out, int frames, int channels) {
    float blockPeak = 0;
    for (int f = 0; f < frames; ++f) {
        float* s = out + size_t(f) * size_t(channels);
        float p = 0;
        for (int c = 0; c < channels; ++c) p = std::max(p, std::fabs(s[c]));
        if (p * gain_ > kCeiling) gain_ = kCeiling / p;
        if (gain_ < 1) {
            // The clamp only catches the rounding of ceiling / p × p.
            for (int c = 0; c < channels; ++c) s[c] = std::clamp(s[c] * gain_, -kCeiling, kCeiling);
            p *= gain_;
            gain_ += (1 - gain_) * release_;
            if (gain_ > 0.999999f) gain_ = 1;
        }
        blockPeak = std::max(blockPeak, std::min(p, kCeiling));
    }
    // One writer (the render thread); the reader only ever resets the meter to 0.
    float seen = peak_.load(std::memory_order_relaxed);
    while (blockPeak > seen && !peak_.compare_exchange_weak(seen, blockPeak, std::memory_order_acq_rel)) {
    }
}

}  // namespace engine
