/*
 * Turns raw interleaved samples into a clip and reads single samples back. fromSamples checks its
 * input, cuts it to whole frames, folds it to at most two channels and only then fills the private
 * fields, so rejected input yields no clip. sample() takes its bounds from the counts stored
 * there.
 */
#include "platform/audio/audio_clip.h"

#include "platform/log.h"

#include <cmath>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<float> interleaved, int channels,
                                                  int sampleRate, std::string name) {
    if (channels <= 0 || sampleRate <= 0) {
        log::warningf("audio: clip \"{}\" needs a positive channel count and sample rate (got {} and {})",
                      name, channels, sampleRate);
        return nullptr;
    }
    for (float s : interleaved) {
        if (!std::isfinite(s)) {
            log::warningf("audio: clip \"{}\" holds a sample that is not a finite number", name);
            return nullptr;
        }
    }
    // Integer division drops the partial frame: 7 samples in 2 channels give 3 frames, and the
    // resize cuts the seventh.
    const size_t frames = interleaved.size() / size_t(channels);
    interleaved.resize(frames * size_t(channels));

    if (channels > 2) {
        // Fold surround down to stereo: front left and right pass through, every other
        // channel goes into both sides at -3 dB.
        std::vector<float> stereo(frames * 2);
        const float side = 0.70710678f;
        for (size_t f = 0; f < frames; ++f) {
            const float* in = &interleaved[f * size_t(channels)];
            float rest = 0;
            for (int c = 2; c < channels; ++c) rest += in[c];
            // The sum is not clamped: six channels all at 1 give 1 + 4 × 0.7071, about 3.83, on
            // each side.
            stereo[f * 2] = in[0] + side * rest;
            stereo[f * 2 + 1] = in[1] + side * rest;
        }
        interleaved = std::move(stereo);
        channels = 2;
    }

    // std::make_shared cannot reach the private constructor, hence the plain new.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->samples_ = std::move(interleaved);
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->frames_ = int64_t(frames);
    return clip;
}

float AudioClip::sample(int64_t frame, int channel) const {
    if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
    return samples_[size_t(frame) * size_t(channels_) + size_t(channel)];
}

}  // namespace engine
