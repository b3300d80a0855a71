// Feeds arbitrary bytes to what the song loader reads itself: the header probe that
// decides whether a file may be decoded, and the streamed mp3 reader (open, read,
// seek, read past the end).
#include "audio/AudioFileProbe.h"
#include "audio/KrMP3Stream.h"
#include "platform/log.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        engine::log::setQuiet(true);
        return "/tmp/vorlo_fuzz_audio_load_" + std::to_string(::getpid()) + ".mp3";
    }();
    const AudioFileProbe probe = ProbeAudioBytes(std::span<const uint8_t>(data, size));
    if (!probe.readable && probe.container != AudioContainer::Unknown) __builtin_trap();

    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::string error;
    std::unique_ptr<KrMP3Stream> s = KrMP3Stream::Open(path, error);
    if (!s) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (s->lengthFrames() <= 0 || s->channels() < 1 || s->sampleRate() < 1) __builtin_trap();
    std::vector<float> buf(size_t(1024) * size_t(s->channels()));
    for (int64_t pos : {int64_t(0), s->lengthFrames() / 2, s->lengthFrames() - 1, s->lengthFrames() + 5}) {
        s->OnAudioSetPosition(pos);
        const int64_t got = s->OnAudioRead(buf);
        if (got < 0 || got > 1024) __builtin_trap();
    }
    return 0;
}
