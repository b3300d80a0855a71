// Decoded sound: interleaved float PCM at one sample rate.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A decoded sound held in memory: interleaved float frames (1 or 2 channels) at one
/// sample rate. The samples never change after the clip is made, so the audio thread
/// reads them without locks while the main thread shares the clip (ClipPtr).
class AudioClip {
public:
    /// Makes a clip from interleaved samples. More than two channels are folded down to
    /// stereo; a partial last frame is dropped. Returns null (with a warning) when
    /// `channels` or `sampleRate` is not positive or a sample is not finite.
    static std::shared_ptr<AudioClip> fromSamples(std::vector<float> interleaved, int channels,
                                                  int sampleRate, std::string name = "clip");

    /// The clip's name (main thread only; the mixer never reads it).
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    /// Number of frames (one sample per channel).
    int64_t frames() const { return frames_; }
    /// Length in seconds at the clip's own rate.
    double length() const { return sampleRate_ > 0 ? double(frames_) / sampleRate_ : 0.0; }
    /// Interleaved samples, frames() × channels() of them.
    std::span<const float> samples() const { return samples_; }
    const float* data() const { return samples_.data(); }
    /// One sample; 0 outside the clip.
    float sample(int64_t frame, int channel) const;

private:
    AudioClip() = default;
    std::vector<float> samples_;
    std::string name_;
    int channels_ = 0;
    int sampleRate_ = 0;
    int64_t frames_ = 0;
};

using ClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
