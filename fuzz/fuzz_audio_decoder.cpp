// Feeds arbitrary bytes to the sound decoders (libsndfile's formats, Ogg Vorbis and MPEG audio).
#include "platform/audio/audio_decoder.h"
#include "platform/log.h"

#include <cstddef>
#include <cstdint>

// Leak detection is on for every format. Seed corpus: tests/data/audio/fuzz_corpus_decoder
// (damaged_vorbis_headers.ogg has Vorbis headers that fail to open).

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::log::setQuiet(true);
        return true;
    }();
    (void)quiet;
    engine::DecodeOptions options;
    options.maxSeconds = 20;  // keeps hostile headers from asking for gigabytes
    // The first byte picks whether the result is also resampled (a second code path).
    options.targetRate = size > 0 && (data[0] & 1) ? 48000 : 0;
    const engine::ClipResult r = engine::decodeAudioMemory(data, size, "fuzz input", options);
    if (r.ok() && (r.clip->frames() <= 0 || r.clip->channels() < 1 || r.clip->channels() > 2)) __builtin_trap();
    if (!r.ok() && (r.clip || r.message.empty())) __builtin_trap();
    return 0;
}
