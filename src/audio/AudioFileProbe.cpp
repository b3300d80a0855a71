/*
 * Identifies a sound file's container from its leading bytes and, where a reader exists, pulls out
 * channels and sample rate. The file probe loads a short head and passes it to the byte probe,
 * which matches signatures and hands WAV, AIFF and Ogg data to their readers. A reader that finds
 * nothing leaves both fields at -1, so a known container doesn't imply a known rate.
 */
#include "audio/AudioFileProbe.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
bool tagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The 80-bit extended float of AIFF's COMM chunk, as an integer rate (-1 when absurd).
int64_t extendedToRate(const uint8_t* p) {
    const int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383;
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa = mantissa << 8 | p[2 + i];
    if (p[0] & 0x80) return -1;
    if (mantissa == 0) return 0;
    if (exponent < 0 || exponent > 40) return exponent < 0 ? 0 : -1;
    // The mantissa's top bit weighs 2^exponent, hence the shift by 63. For 44100 the exponent is
    // 15 and the mantissa 0xAC44 << 48, and scaling by 2^-48 gives 44100. The cap of 40 keeps the
    // result within int64_t.
    return int64_t(std::ldexp(double(mantissa), exponent - 63));
}

void readWav(std::span<const uint8_t> b, AudioFileProbe& p) {
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = le32(&b[pos + 4]);
        if (tagIs(&b[pos], "fmt ") && pos + 8 + 8 <= b.size()) {
            p.channels = le16(&b[pos + 10]);
            p.sampleRate = le32(&b[pos + 12]);
            return;
        }
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes. An empty
        // chunk still advances 8.
        pos += 8 + size_t(size) + (size & 1);
    }
}

void readAiff(std::span<const uint8_t> b, AudioFileProbe& p) {
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = be32(&b[pos + 4]);
        // The rate is the last field read, ten bytes from body offset 8, so 18 body bytes must be
        // present.
        if (tagIs(&b[pos], "COMM") && pos + 8 + 18 <= b.size()) {
            p.channels = be16(&b[pos + 8]);
            p.sampleRate = extendedToRate(&b[pos + 16]);
            return;
        }
        pos += 8 + size_t(size) + (size & 1);
    }
}

void readVorbis(std::span<const uint8_t> b, AudioFileProbe& p) {
    // The identification packet starts the first page: "\x01vorbis", version, channels, rate.
    static const uint8_t id[7] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    // Sixteen bytes reach exactly to the end of the rate field at i + 12.
    for (size_t i = 0; i + 16 <= b.size() && i < 512; ++i)
        if (std::memcmp(&b[i], id, 7) == 0) {
            p.channels = b[i + 11];
            p.sampleRate = le32(&b[i + 12]);
            return;
        }
}

}  // namespace

std::string_view AudioContainerName(AudioContainer c) {
    switch (c) {
        case AudioContainer::Wav: return "WAV";
        case AudioContainer::Aiff: return "AIFF";
        case AudioContainer::Ogg: return "Ogg";
        case AudioContainer::Flac: return "FLAC";
        case AudioContainer::Mpeg: return "MP3";
        case AudioContainer::Unknown: break;
    }
    return "unknown";
}

AudioFileProbe ProbeAudioBytes(std::span<const uint8_t> b) {
    AudioFileProbe p;
    // The tag comparisons below that lack their own size check rely on these four bytes.
    if (b.size() < 4) return p;
    p.readable = true;
    if (b.size() >= 12 && (tagIs(&b[0], "RIFF") || tagIs(&b[0], "RIFX") || tagIs(&b[0], "RF64")) && tagIs(&b[8], "WAVE")) {
        p.container = AudioContainer::Wav;
        // RIFX stores its numbers big-endian, which readWav would misread, so its fields stay -1.
        if (!tagIs(&b[0], "RIFX")) readWav(b, p);
    } else if (b.size() >= 12 && tagIs(&b[0], "FORM") && (tagIs(&b[8], "AIFF") || tagIs(&b[8], "AIFC"))) {
        p.container = AudioContainer::Aiff;
        readAiff(b, p);
    } else if (tagIs(&b[0], "OggS")) {
        p.container = AudioContainer::Ogg;
        readVorbis(b, p);
    } else if (tagIs(&b[0], "fLaC")) {
        p.container = AudioContainer::Flac;
    } else if (std::memcmp(&b[0], "ID3", 3) == 0 || (b[0] == 0xFF && (b[1] & 0xE0) == 0xE0)) {
        p.container = AudioContainer::Mpeg;
    }
    return p;
}

AudioFileProbe ProbeAudioFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> head(4096);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // Drops the unread zero bytes of a short file, so an empty one is reported as not readable.
    head.resize(size_t(in.gcount()));
    return ProbeAudioBytes(head);
}
