/*
 * Turns the bytes of a sound file into a finished clip or into an error with a readable message.
 * decodeAudioFile reads the whole file and passes it to decodeAudioMemory, which picks a decoder
 * by content, repairs non-finite samples, converts the rate and builds the clip. Each step that
 * fails returns through failure(), so a result holds either a clip or an error.
 */
#include "platform/audio/audio_decoder.h"

#include "platform/audio/decoded_pcm.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine {
namespace {
// Both limits are inclusive and apply to the rate the decoder reports, not to
// DecodeOptions::targetRate.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
}  // namespace


const char* audioLoadErrorName(AudioLoadError error) {
    switch (error) {
        case AudioLoadError::None: return "none";
        case AudioLoadError::CannotRead: return "cannot read";
        case AudioLoadError::Empty: return "empty";
        case AudioLoadError::NotAudio: return "not audio";
        case AudioLoadError::Truncated: return "truncated";
        case AudioLoadError::Damaged: return "damaged";
        case AudioLoadError::NoAudio: return "no audio";
        case AudioLoadError::TooLong: return "too long";
        case AudioLoadError::Resample: return "resample failed";
        case AudioLoadError::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

namespace {

// The message must begin with `name` unchanged: decodeAudioFile cuts off exactly that many
// characters to put the full path there.
ClipResult failure(const std::string& name, AudioLoadError error, const std::string& reason) {
    ClipResult r;
    r.error = error;
    r.message = name + ": " + reason;
    return r;
}

}  // namespace

ClipResult decodeAudioMemory(const void* data, size_t size, const std::string& name, const DecodeOptions& options) {
    if (size == 0 || !data) return failure(name, AudioLoadError::Empty, "the file is empty");
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), size);

    DecodedPcm pcm;
    bool ok = false;
    // The libsndfile branch comes last as the catch-all for content that neither test claims. Only
    // that branch can report the content as unrecognised, which replaces its own reason with
    // NotAudio.
    if (looksLikeMpegAudio(bytes)) {
        ok = decodeMpeg(bytes, options, pcm);
    } else if (looksLikeOgg(bytes)) {
        ok = decodeOggVorbis(bytes, options, pcm);
    } else {
        bool unrecognised = false;
        ok = decodeSndfile(bytes, options, pcm, unrecognised);
        if (!ok && unrecognised)
            pcm.fail(AudioLoadError::NotAudio,
                     "not a sound file that can be read (WAV, AIFF, FLAC, Ogg Vorbis or MP3 expected)");
    }
    if (!ok) return failure(name, pcm.error, pcm.reason);
    // Asked again after decoding, so a cancel raised too late for the decoder to notice still
    // yields no clip.
    if (options.cancel && options.cancel->load()) return failure(name, AudioLoadError::Cancelled, "loading was cancelled");
    if (pcm.samples.empty()) return failure(name, AudioLoadError::NoAudio, "the file holds no sound");

    // A float file may carry NaN or infinities; they would poison the whole mix.
    for (float& s : pcm.samples)
        if (!std::isfinite(s)) s = std::isnan(s) ? 0.0f : (s > 0 ? 1.0f : -1.0f);

    int rate = pcm.sampleRate;
    // Rates far outside what sound hardware uses are damaged headers; converting one
    // (say 1 Hz to 48 kHz) would take minutes and gigabytes.
    if (rate < kMinSampleRate || rate > kMaxSampleRate)
        return failure(name, AudioLoadError::Damaged, fmt::format("has an unusable sample rate of {} Hz", rate));
    if (options.targetRate > 0 && options.targetRate != rate) {
        std::string error;
        if (!resampleInterleaved(pcm.samples, pcm.channels, rate, options.targetRate, error))
            return failure(name, AudioLoadError::Resample, error);
        rate = options.targetRate;
    }
    ClipResult r;
    // fromSamples tests every sample again. That matters after a conversion, because the repair
    // above ran before resampling.
    r.clip = AudioClip::fromSamples(std::move(pcm.samples), pcm.channels, rate, name);
    if (!r.clip) return failure(name, AudioLoadError::Damaged, "the decoded sound is unusable");
    return r;
}

ClipResult decodeAudioFile(const std::string& path, const DecodeOptions& options) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::error_code ec;
    // Tested first because on some systems a folder opens as a stream and fails only when read.
    // With `ec` a failed query does not throw; it counts as "not a folder" and the open below
    // reports the problem.
    if (std::filesystem::is_directory(path, ec)) return failure(path, AudioLoadError::CannotRead, "is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(path, AudioLoadError::CannotRead, fmt::format("cannot be opened ({})", std::strerror(errno)));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return failure(path, AudioLoadError::CannotRead, "could not be read to the end");
    ClipResult r = decodeAudioMemory(bytes.data(), bytes.size(), name, options);
    // With path "music/a.ogg" the message "a.ogg: the file is empty" becomes "music/a.ogg: the
    // file is empty".
    if (!r.ok()) r.message = path + r.message.substr(name.size());  // name the full path in messages
    return r;
}

}  // namespace engine
