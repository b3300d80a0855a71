// libsndfile over bytes in memory, plus the truncation check it lacks for WAV/AIFF.
#include "platform/audio/decoded_pcm.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine {
namespace {

// Read cursor over the caller's bytes, which are not copied and must outlive the decoder handle.
// `pos` stays within 0..size.
struct MemoryFile {
    std::span<const uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }

// Clamping the target keeps `pos` inside the buffer, which memRead relies on when it subtracts it
// from the size.
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t size = sf_count_t(m->bytes.size());
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? size : 0;
    m->pos = std::clamp<sf_count_t>(base + offset, 0, size);
    return m->pos;
}

// Near the end this returns a short count, and at the end 0, without touching `dst`.
sf_count_t memRead(void* dst, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, sf_count_t(m->bytes.size()) - m->pos);
    if (n > 0) std::memcpy(dst, m->bytes.data() + m->pos, size_t(n));
    m->pos += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Assembling the value byte by byte gives the same result on any host byte order and needs no
// alignment.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24; }

}  // namespace

// Walks the chunks of a RIFF/WAVE or AIFF/AIFC file up to the sound data and compares its declared
// size with the bytes there. An empty result means no truncation was found, which includes other
// containers and files without a sound chunk.
std::string pcmContainerTruncation(std::span<const uint8_t> b) {
    if (b.size() < 12) return {};
    const bool wav = std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(b.data(), "FORM", 4) == 0 &&
                      (std::memcmp(b.data() + 8, "AIFF", 4) == 0 || std::memcmp(b.data() + 8, "AIFC", 4) == 0);
    if (!wav && !aiff) return {};
    const char* dataId = wav ? "data" : "SSND";
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = wav ? le32(b.data() + pos + 4) : be32(b.data() + pos + 4);
        if (std::memcmp(b.data() + pos, dataId, 4) == 0) {
            // Streaming writers leave the size as 0 or all ones: the length is unknown.
            if (size == 0 || size == 0xFFFFFFFFu) return {};
            const uint64_t header = wav ? 0 : 8;  // AIFF's SSND starts with offset and block size
            const uint64_t declared = size >= header ? size - header : 0;
            // The min stops the subtraction from wrapping when the file ends inside the SSND
            // header. For a WAV of 1044 bytes whose data chunk starts at 36 and declares 2000,
            // 1000 bytes are present; 2000 exceeds 1064, so it is reported.
            const uint64_t present = b.size() - std::min<size_t>(b.size(), pos + 8 + header);
            // A few bytes short is a sloppy writer, not a lost tail.
            if (declared > present + 64)
                return fmt::format("the file is cut short: its sound data should take {} bytes, but only {} are there",
                                   declared, present);
            return {};
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes. The
        // 64-bit sum keeps a huge size from wrapping back into the file.
        pos += 8 + uint64_t(size) + (size & 1u);
    }
    return {};
}

bool decodeSndfile(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPcm& out, bool& unrecognised) {
    unrecognised = false;
    MemoryFile mem{bytes};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!f) {
        // There is no handle after a failed open, so libsndfile's error is read through a null
        // one.
        const int code = sf_error(nullptr);
        unrecognised = code == SF_ERR_UNRECOGNISED_FORMAT;
        return out.fail(unrecognised ? AudioLoadError::NotAudio : AudioLoadError::Damaged,
                        fmt::format("the sound cannot be decoded ({})", sf_strerror(nullptr)));
    }
    // Declared after `mem`, so it is destroyed first: the handle closes on every return while its
    // callbacks' data still exists.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{f};

    // These bounds also limit the chunk buffer below to 4096 × 64 floats and keep the rate from
    // being zero where it is a divisor.
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 1 || info.samplerate > 768000)
        return out.fail(AudioLoadError::Damaged,
                        fmt::format("the header gives an impossible format ({} channels at {} Hz)", info.channels,
                                    info.samplerate));
    if (std::string t = pcmContainerTruncation(bytes); !t.empty()) return out.fail(AudioLoadError::Truncated, t);

    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    const auto maxFrames = sf_count_t(options.maxSeconds * info.samplerate);
    // A zero or enormous frame count is taken as unknown. The early length check and the shortfall
    // check are then skipped, and the running total in the loop enforces the limit alone.
    const bool declaredKnown = info.frames > 0 && info.frames < std::numeric_limits<sf_count_t>::max() / 4;
    if (declaredKnown && info.frames > maxFrames)
        return out.fail(AudioLoadError::TooLong,
                        fmt::format("the sound is longer than {:.0f} minutes", options.maxSeconds / 60));
    // The reservation is capped at 2^24 frames, so a false header cannot demand huge memory up
    // front; longer sounds just grow the vector.
    if (declaredKnown)
        out.samples.reserve(size_t(std::min<sf_count_t>(info.frames, sf_count_t(1) << 24)) * size_t(info.channels));

    constexpr sf_count_t kChunk = 4096;
    std::vector<float> chunk(size_t(kChunk) * size_t(info.channels));
    sf_count_t total = 0;
    for (;;) {
        // Checked once per chunk, so a cancel takes effect after at most 4096 more frames; a null
        // `cancel` means the load cannot be cancelled.
        if (options.cancel && options.cancel->load()) return out.fail(AudioLoadError::Cancelled, "loading was cancelled");
        const sf_count_t n = sf_readf_float(f, chunk.data(), kChunk);
        if (n <= 0) break;
        total += n;
        // Tested before the append, so the frames added here never exceed the limit, whatever the
        // header said.
        if (total > maxFrames)
            return out.fail(AudioLoadError::TooLong,
                            fmt::format("the sound is longer than {:.0f} minutes", options.maxSeconds / 60));
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + n * info.channels);
    }
    // A cut file often also trips the decoder; the length is the clearer reason.
    if (declaredKnown && total < info.frames)
        return out.fail(AudioLoadError::Truncated,
                        fmt::format("the file is cut short: it ends after {:.3f} s of the {:.3f} s its header declares",
                                    double(total) / info.samplerate, double(info.frames) / info.samplerate));
    // A read returns 0 both at the end and on an error, so the handle's error state tells them
    // apart.
    if (sf_error(f) != SF_ERR_NO_ERROR)
        return out.fail(AudioLoadError::Damaged, fmt::format("decoding failed part way ({})", sf_strerror(f)));
    return true;
}

}  // namespace engine
