// Ogg Vorbis through libvorbisfile. libsndfile also reads Ogg, but when a file's Vorbis
// headers are damaged its open fails without freeing the Vorbis set-up it began
// (libsndfile 1.2.0), so every such file leaked a few kilobytes; libvorbisfile frees
// everything on a failed open.
#include "platform/audio/decoded_pcm.h"

#include <fmt/format.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// Lets libvorbisfile read the caller's bytes as if they were a file, through the three callbacks
// below. `pos` stays within 0..bytes.size(), which streamRead relies on for its subtraction. The
// bytes are borrowed and must outlive the decoder.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

// Follows fread: it returns whole items, not bytes, and moves `pos` by whole items. With 10 bytes
// left, size 4 and count 5, it copies 8 bytes and returns 2.
size_t streamRead(void* dst, size_t size, size_t count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    if (size == 0) return 0;
    const size_t n = std::min(count, (m->bytes.size() - m->pos) / size);
    if (n > 0) std::memcpy(dst, m->bytes.data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}

// Follows fseek: 0 on success, -1 for a target outside the data, with `pos` left as it was. The
// end itself is allowed, since libvorbisfile seeks there and asks streamTell for the length.
int streamSeek(void* user, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemoryStream*>(user);
    const auto size = ogg_int64_t(m->bytes.size());
    const ogg_int64_t base = whence == SEEK_CUR ? ogg_int64_t(m->pos) : whence == SEEK_END ? size : 0;
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > size) return -1;
    m->pos = size_t(to);
    return 0;
}

long streamTell(void* user) { return long(static_cast<MemoryStream*>(user)->pos); }

const char* vorbisError(long code) {
    switch (code) {
        case OV_EREAD: return "the data could not be read";
        case OV_ENOTVORBIS: return "the Ogg file holds no Vorbis sound";
        case OV_EVERSION: return "an unknown Vorbis version";
        case OV_EBADHEADER: return "its Vorbis headers are damaged";
        case OV_EFAULT: return "the decoder failed";
        case OV_EBADLINK: return "a damaged stream section";
        default: return "the Ogg data is damaged";
    }
}

}  // namespace

// A tag is a ten-byte header, whose last four bytes hold the body size at seven bits apiece, then
// the body and an optional ten-byte footer. Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so that
// tag takes 267 bytes, or 277 with a footer. A cut-off tag can make the result larger than the
// data, so callers must check it.
size_t id3v2TagsLength(std::span<const uint8_t> b) {
    size_t pos = 0;
    while (pos + 10 <= b.size() && std::memcmp(b.data() + pos, "ID3", 3) == 0) {
        const uint8_t* s = b.data() + pos + 6;
        if ((s[0] | s[1] | s[2] | s[3]) & 0x80) return pos;  // not a valid size: not a tag
        const size_t size = size_t(s[0]) << 21 | size_t(s[1]) << 14 | size_t(s[2]) << 7 | s[3];
        pos += 10 + size + ((b[pos + 5] & 0x10) ? 10 : 0);
    }
    return pos;
}

bool looksLikeOgg(std::span<const uint8_t> b) {
    const size_t pos = id3v2TagsLength(b);
    return pos + 4 <= b.size() && std::memcmp(b.data() + pos, "OggS", 4) == 0;
}

bool decodeOggVorbis(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPcm& out) {
    // The clamp is needed because subspan past the end is undefined.
    MemoryStream mem{bytes.subspan(std::min(bytes.size(), id3v2TagsLength(bytes)))};
    // There is no close callback: the stream is a local and the bytes belong to the caller.
    const ov_callbacks io{streamRead, streamSeek, nullptr, streamTell};
    OggVorbis_File vf;
    // A failed open has already released what it set up.
    if (const int rc = ov_open_callbacks(&mem, &vf, nullptr, 0, io); rc < 0)
        return out.fail(rc == OV_ENOTVORBIS ? AudioLoadError::NotAudio : AudioLoadError::Damaged,
                        fmt::format("the sound cannot be decoded ({})", vorbisError(rc)));
    // Declared after the open has succeeded, so every later return clears the decoder.
    struct Closer {
        OggVorbis_File* vf;
        ~Closer() { ov_clear(vf); }
    } closer{&vf};

    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 64 || info->rate < 1 || info->rate > 768000)
        return out.fail(AudioLoadError::Damaged,
                        fmt::format("the header gives an impossible format ({} channels at {} Hz)",
                                    info ? info->channels : 0, info ? info->rate : 0));
    const int channels = info->channels;
    const long rate = info->rate;
    out.channels = channels;
    out.sampleRate = int(rate);
    const auto maxFrames = ogg_int64_t(options.maxSeconds * double(rate));
    const auto tooLong = [&] {
        return out.fail(AudioLoadError::TooLong, fmt::format("the sound is longer than {:.0f} minutes", options.maxSeconds / 60));
    };
    const ogg_int64_t declared = ov_pcm_total(&vf, -1);
    if (declared > maxFrames) return tooLong();
    // The declared length comes from the file, so at most 2^24 frames are reserved up front; a
    // longer sound grows as it is decoded.
    if (declared > 0) out.samples.reserve(size_t(std::min<ogg_int64_t>(declared, ogg_int64_t(1) << 24)) * size_t(channels));

    ogg_int64_t total = 0;
    int section = 0;
    for (;;) {
        if (options.cancel && options.cancel->load()) return out.fail(AudioLoadError::Cancelled, "loading was cancelled");
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        // OV_HOLE is itself negative, so it must be tested before the general error check.
        if (n == OV_HOLE) continue;  // a gap in the pages: the sound goes on after it
        if (n < 0) return out.fail(AudioLoadError::Damaged, fmt::format("decoding failed part way ({})", vorbisError(n)));
        // A chained file may change its format from one section to the next.
        const vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels || now->rate != rate)
            return out.fail(AudioLoadError::Damaged, "the sound changes its format part way");
        total += n;
        // Checked again on the frames really decoded, as the declared length may be unknown or too
        // small.
        if (total > maxFrames) return tooLong();
        const size_t at = out.samples.size();
        out.samples.resize(at + size_t(n) * size_t(channels));
        float* dst = out.samples.data() + at;
        // The decoder gives one array per channel; the output is interleaved, so stereo becomes L0
        // R0 L1 R1.
        for (long f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c) *dst++ = pcm[c][f];
    }
    return true;
}

}  // namespace engine
