// Whole-clip sample-rate conversion with libsoxr.
#include "platform/audio/decoded_pcm.h"

#include <fmt/format.h>
#include <soxr.h>

#include <cmath>

namespace engine {

// Equal rates or an empty clip succeed before the arguments are checked, leaving `samples`
// untouched. On every failure path the clip also keeps its old contents, because the result is
// built in a separate vector.
bool resampleInterleaved(std::vector<float>& samples, int channels, int fromRate, int toRate, std::string& error) {
    if (fromRate == toRate || samples.empty()) return true;
    if (channels < 1 || fromRate < 1 || toRate < 1) {
        error = "cannot convert between these sample rates";
        return false;
    }
    const size_t inFrames = samples.size() / size_t(channels);
    const double ratio = double(toRate) / double(fromRate);
    // Sizes are in frames, not samples. 1000 frames from 44100 to 48000 Hz give ceil(1088.4) + 64
    // = 1153; the spare frames leave room for rounding, since soxr stops writing when the output
    // is full.
    const size_t capacity = size_t(std::ceil(double(inFrames) * ratio)) + 64;
    std::vector<float> out(capacity * size_t(channels));
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t used = 0, made = 0;
    // One-shot conversion flushes the filter, so the tail of the sound is kept.
    const soxr_error_t e = soxr_oneshot(fromRate, toRate, unsigned(channels), samples.data(), inFrames, &used,
                                        out.data(), capacity, &made, &io, &quality, nullptr);
    if (e) {
        error = fmt::format("converting {} Hz to {} Hz failed ({})", fromRate, toRate, e);
        return false;
    }
    // `made` is the frame count soxr really wrote, so the unused slack is cut off here.
    out.resize(made * size_t(channels));
    samples = std::move(out);
    return true;
}

}  // namespace engine
