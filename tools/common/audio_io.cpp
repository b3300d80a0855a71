/*
 * Converts between libsndfile's interleaved frames and the planar Audio struct, using float
 * samples both ways. Reading and writing each open their own handle, which a unique_ptr closes on
 * return or throw. Reading gathers the whole decoded file before splitting it, so both layouts are
 * briefly in memory together.
 */
#include "common/audio_io.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>

namespace tools {

namespace {
struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;
}  // namespace

float Audio::mono(size_t i) const {
    float sum = 0.0f;
    for (const auto& c : channels) sum += c[i];
    return channels.empty() ? 0.0f : sum / float(channels.size());
}

Audio readAudio(const std::string& path) {
    SF_INFO info{};
    SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    // A failed open leaves no handle to query, so the null argument asks libsndfile for its global
    // last error.
    if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    if (info.channels <= 0 || info.samplerate <= 0) throw std::runtime_error(path + ": no audio stream");

    std::vector<float> interleaved;
    std::vector<float> block(size_t(4096) * size_t(info.channels));
    // Decode until the reader says it is done: frame counts in headers are estimates
    // for some formats, the decoded data is the truth.
    for (;;) {
        sf_count_t got = sf_readf_float(file.get(), block.data(), 4096);
        if (got <= 0) break;
        // got counts frames, not samples: 1000 stereo frames append the first 2000 floats, leaving
        // out stale data from the previous pass.
        interleaved.insert(interleaved.end(), block.begin(), block.begin() + got * info.channels);
    }
    Audio audio;
    audio.sampleRate = info.samplerate;
    size_t frames = interleaved.size() / size_t(info.channels);
    audio.channels.assign(size_t(info.channels), std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < info.channels; ++c) audio.channels[size_t(c)][i] = interleaved[i * size_t(info.channels) + size_t(c)];
    return audio;
}

void writeWav16(const std::string& path, const Audio& audio) {
    if (audio.channels.empty()) throw std::runtime_error(path + ": nothing to write");
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = int(audio.channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndfilePtr file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    // Set before the write, since it governs how floats become 16-bit integers.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    // Channel 0 sets the length, so every other channel must hold at least as many samples. In
    // stereo, frame 3 of channel 1 lands at 3 * 2 + 1 = 7.
    size_t frames = audio.frames();
    std::vector<float> interleaved(frames * audio.channels.size());
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < audio.channels.size(); ++c) interleaved[i * audio.channels.size() + c] = audio.channels[c][i];
    if (sf_writef_float(file.get(), interleaved.data(), sf_count_t(frames)) != sf_count_t(frames))
        throw std::runtime_error(path + ": " + sf_strerror(file.get()));
}

}  // namespace tools
