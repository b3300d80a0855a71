// Reading a recorded mix: where sounds start, how loud it gets, and whether a stretch
// of it is a given clip.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace mixtest {

/// Frames at which a sound starts: the first frame with a sample of magnitude ≥
/// `threshold` (any channel) after at least `quietFrames` frames below it.
inline std::vector<int64_t> onsets(std::span<const float> interleaved, int channels, float threshold,
                                   int64_t quietFrames) {
    std::vector<int64_t> out;
    const int64_t n = int64_t(interleaved.size()) / channels;
    int64_t quiet = quietFrames;
    for (int64_t f = 0; f < n; ++f) {
        bool loud = false;
        for (int c = 0; c < channels; ++c) loud = loud || std::fabs(interleaved[size_t(f * channels + c)]) >= threshold;
        if (!loud) {
            ++quiet;
            continue;
        }
        if (quiet >= quietFrames) out.push_back(f);
        quiet = 0;
    }
    return out;
}

/// The largest sample magnitude.
inline float peak(std::span<const float> samples) {
    float p = 0;
    for (float x : samples) p = std::max(p, std::fabs(x));
    return p;
}

/// Normalised correlation (1: the same shape at any level) of channel 0 of the mix
/// from frame `at` with channel 0 of `clip`, over the clip's length.
inline double similarity(std::span<const float> mix, int mixChannels, int64_t at, std::span<const float> clip,
                         int clipChannels) {
    const int64_t clipFrames = int64_t(clip.size()) / clipChannels;
    const int64_t mixFrames = int64_t(mix.size()) / mixChannels;
    double xy = 0, xx = 0, yy = 0;
    for (int64_t i = 0; i < clipFrames && at + i < mixFrames; ++i) {
        const double x = mix[size_t((at + i) * mixChannels)];
        const double y = clip[size_t(i * clipChannels)];
        xy += x * y, xx += x * x, yy += y * y;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

}  // namespace mixtest
