// Reading and writing sound files for the content tools (libsndfile underneath).
#pragma once

#include <string>
#include <vector>

namespace tools {

/// Planar float audio: one vector per channel, samples in -1..1.
struct Audio {
    int sampleRate = 48000;
    std::vector<std::vector<float>> channels;

    /// Number of sample frames (0 when there is no channel).
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
    /// Mean of all channels at frame i.
    float mono(size_t i) const;
};

/// Reads any file libsndfile can decode (wav, ogg, flac, aiff). Throws std::runtime_error
/// with the file name and libsndfile's reason when the file cannot be read.
Audio readAudio(const std::string& path);

/// Writes a 16-bit PCM WAV. Samples beyond -1..1 are clipped (never wrapped).
/// Throws std::runtime_error when the file cannot be written.
void writeWav16(const std::string& path, const Audio& audio);

}  // namespace tools
