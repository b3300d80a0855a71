// Internal to the decoders: samples on their way to becoming a clip.
#pragma once

#include "platform/audio/audio_decoder.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct DecodedPcm {
    std::vector<float> samples;  ///< interleaved
    int channels = 0;
    int sampleRate = 0;
    AudioLoadError error = AudioLoadError::None;
    std::string reason;          ///< set with error

    bool fail(AudioLoadError e, std::string why) {
        error = e;
        reason = std::move(why);
        samples.clear();
        return false;
    }
};

/// True when the bytes start (after any ID3v2 tags) with two consecutive valid MPEG
/// audio frame headers.
bool looksLikeMpegAudio(std::span<const uint8_t> bytes);
/// Decodes MPEG audio layer I/II/III with libmpg123 (gapless: the encoder delay and
/// padding that a LAME/Info header names are removed).
bool decodeMpeg(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPcm& out);
/// The length of the ID3v2 tags (there may be several) that start the bytes; 0 when none.
size_t id3v2TagsLength(std::span<const uint8_t> bytes);
/// True when the bytes start (after any ID3v2 tags) with an Ogg page.
bool looksLikeOgg(std::span<const uint8_t> bytes);
/// Decodes an Ogg Vorbis stream with libvorbisfile. An Ogg file of another codec is
/// refused as not audio.
bool decodeOggVorbis(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPcm& out);
/// Decodes anything libsndfile reads (Ogg is read by decodeOggVorbis). `unrecognised` is set when libsndfile does not
/// know the format at all (the caller may try another decoder).
bool decodeSndfile(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPcm& out,
                   bool& unrecognised);
/// For WAV and AIFF: a reason when the sample data chunk declares more bytes than the
/// file holds (libsndfile silently plays what is there); empty otherwise.
std::string pcmContainerTruncation(std::span<const uint8_t> bytes);
/// Converts interleaved samples between rates with libsoxr (high quality), keeping the
/// whole tail. Returns false with `error` set on failure.
bool resampleInterleaved(std::vector<float>& samples, int channels, int fromRate, int toRate, std::string& error);

}  // namespace engine
