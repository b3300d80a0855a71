// Turning a sound file into a clip: decoding (libsndfile for WAV, AIFF, FLAC, Ogg and
// the rest it reads; libmpg123 for MPEG audio) and conversion to the mixer's rate.
#pragma once

#include "platform/audio/audio_clip.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

/// Why a load failed.
enum class AudioLoadError {
    None,
    CannotRead,  ///< missing, unreadable or a folder
    Empty,       ///< zero bytes
    NotAudio,    ///< no decoder recognises the content (whatever its extension says)
    Truncated,   ///< shorter than its header declares
    Damaged,     ///< the decoder failed inside the stream
    NoAudio,     ///< decodes to zero frames
    TooLong,     ///< longer than DecodeOptions::maxSeconds
    Resample,    ///< conversion to the wanted rate failed
    Cancelled,
};

/// A short English name for the error ("truncated").
const char* audioLoadErrorName(AudioLoadError error);

struct ClipResult {
    ClipPtr clip;                            ///< null on failure: no partial clip is ever returned
    AudioLoadError error = AudioLoadError::None;
    std::string message;                     ///< "<file>: <reason>" on failure
    bool ok() const { return clip != nullptr; }
};

struct DecodeOptions {
    int targetRate = 0;         ///< resample to this rate (0: keep the file's)
    double maxSeconds = 3600;   ///< refuse longer sounds (a guard against hostile headers)
    const std::atomic<bool>* cancel = nullptr;  ///< checked between chunks
};

/// Decodes a file by its content (the extension is not trusted). The clip is named
/// after the file's name without its folder.
ClipResult decodeAudioFile(const std::string& path, const DecodeOptions& options = {});
/// Decodes bytes in memory; `name` is used in messages and as the clip's name.
ClipResult decodeAudioMemory(const void* data, size_t size, const std::string& name,
                             const DecodeOptions& options = {});

}  // namespace engine
