// A look at the first bytes of a sound file: which container it is, and for the
// formats whose header is simple (WAV, AIFF, Ogg Vorbis) its channels and rate.
//
// The loader uses it to refuse a file whose content does not match its extension,
// and a header whose sample rate no song can have, before any decoding starts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class AudioContainer { Unknown, Wav, Aiff, Ogg, Flac, Mpeg };

/// "WAV", "AIFF", "Ogg", "FLAC", "MP3" or "unknown".
std::string_view AudioContainerName(AudioContainer c);

struct AudioFileProbe {
    AudioContainer container = AudioContainer::Unknown;
    int channels = -1;       ///< -1: not read from the header
    int64_t sampleRate = -1; ///< -1: not read from the header
    bool readable = false;   ///< the file could be opened and had at least a few bytes
};

/// Probes bytes from the start of a file.
AudioFileProbe ProbeAudioBytes(std::span<const uint8_t> head);
/// Reads up to the first 4 KiB of `path` and probes them.
AudioFileProbe ProbeAudioFile(const std::string& path);

/// Lowest and highest sample rates accepted for a song.
inline constexpr int64_t kMinSongRate = 1000;
inline constexpr int64_t kMaxSongRate = 768000;
