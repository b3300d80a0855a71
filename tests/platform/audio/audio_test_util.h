// Shared helpers for the audio engine tests: test clips, and files written on the fly.
#pragma once

#include "platform/audio/audio_clip.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::testing {

/// A clip of one full-scale sample followed by silence: it shows exactly where it starts.
inline ClipPtr clickClip(int rate = 48000, int silentFrames = 15) {
    std::vector<float> s(size_t(silentFrames + 1), 0.0f);
    s[0] = 1.0f;
    return AudioClip::fromSamples(std::move(s), 1, rate, "click");
}

/// `seconds` of a sine of `freq` Hz and `amp`, on `channels` identical channels.
inline std::vector<float> sineSamples(double freq, double seconds, int rate, int channels = 1, float amp = 0.5f) {
    const auto frames = size_t(std::llround(seconds * rate));
    std::vector<float> s(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[f * size_t(channels) + size_t(c)] = amp * float(std::sin(2 * M_PI * freq * double(f) / rate));
    return s;
}

inline ClipPtr sineClip(double freq, double seconds, int rate = 48000, int channels = 1, float amp = 0.5f) {
    return AudioClip::fromSamples(sineSamples(freq, seconds, rate, channels, amp), channels, rate, "sine");
}

/// Indices of the samples of channel `channel` whose magnitude exceeds `threshold`.
inline std::vector<int64_t> loudFrames(const std::vector<float>& interleaved, int channels, float threshold = 0.5f,
                                       int channel = 0) {
    std::vector<int64_t> at;
    for (size_t i = size_t(channel); i < interleaved.size(); i += size_t(channels))
        if (std::fabs(interleaved[i]) > threshold) at.push_back(int64_t(i / size_t(channels)));
    return at;
}

/// RMS of channel 0 over frames [from, to).
inline double rms(const std::vector<float>& s, int channels, size_t from, size_t to) {
    double sum = 0;
    for (size_t f = from; f < to; ++f) sum += double(s[f * size_t(channels)]) * s[f * size_t(channels)];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

/// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("vorlo_audio_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

/// Encodes interleaved float samples to `path` with libsndfile in `format`
/// (SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, ...).
inline bool writeSoundFile(const std::string& path, int format, const std::vector<float>& samples, int channels,
                           int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const auto frames = sf_count_t(samples.size() / size_t(channels));
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

/// Reads a sound file back as interleaved floats (empty on failure).
inline std::vector<float> readSoundFile(const std::string& path, int* channels = nullptr, int* rate = nullptr) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> s(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    if (channels) *channels = info.channels;
    if (rate) *rate = info.samplerate;
    return s;
}

}  // namespace engine::testing
