// MPEG audio (layers I, II, III) through libmpg123, reading from memory.
#include "platform/audio/decoded_pcm.h"

#include <fmt/format.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

// Length in bytes of the frame whose header is at p, or 0 when it is not a valid header.
// `ref` (if non-zero) is a previous header whose version, layer and rate must match.
size_t frameLength(const uint8_t* p, uint32_t* header, uint32_t ref) {
    // The four bytes are joined with the first one on top, so the header fields can be read by
    // shifting, whatever the machine's byte order.
    const uint32_t h = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    if ((h & 0xFFE00000u) != 0xFFE00000u) return 0;
    const int version = (h >> 19) & 3;   // 0: 2.5, 2: 2, 3: 1
    const int layer = (h >> 17) & 3;     // 1: III, 2: II, 3: I
    const int bitrateIndex = (h >> 12) & 15;
    const int rateIndex = (h >> 10) & 3;
    const int padding = (h >> 9) & 1;
    // Rejects the reserved version, layer and sample rate, bitrate index 15, and index 0 (free
    // format), whose frame length cannot be worked out from the header.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    // The mask covers the sync bits, version, layer and sample rate. Bitrate, padding and channel
    // mode may differ from frame to frame, so they are left out.
    if (ref && (h & 0xFFFE0C00u) != (ref & 0xFFFE0C00u)) return 0;
    static const int kbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // Version 2 halves the base rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
    const int rate = rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int li = 3 - layer;  // 0: I, 1: II, 2: III
    const int bitrate = kbps[mpeg1 ? 0 : 1][li][bitrateIndex] * 1000;
    size_t len;
    if (li == 0) len = size_t((12 * bitrate / rate + padding) * 4);
    else if (li == 2 && !mpeg1) len = size_t(72 * bitrate / rate + padding);
    else len = size_t(144 * bitrate / rate + padding);
    if (header) *header = h;
    return len >= 4 ? len : 0;
}

// Read cursor over bytes it does not own; the data must outlive the decoder handle. pos stays
// between 0 and the size, which streamRead needs for its subtraction.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    off_t pos = 0;
};

// Returns fewer bytes than asked for near the end and 0 at the end, which the decoder takes as the
// end of the stream.
mpg123_ssize_t streamRead(void* user, void* dst, size_t count) {
    auto* m = static_cast<MemoryStream*>(user);
    const size_t left = m->bytes.size() - size_t(m->pos);
    const size_t n = std::min(count, left);
    if (n > 0) std::memcpy(dst, m->bytes.data() + m->pos, n);
    m->pos += off_t(n);
    return mpg123_ssize_t(n);
}

off_t streamSeek(void* user, off_t offset, int whence) {
    auto* m = static_cast<MemoryStream*>(user);
    const off_t size = off_t(m->bytes.size());
    const off_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? size : 0;
    const off_t to = base + offset;
    // A target outside the data is refused before pos changes, so a failed seek leaves the cursor
    // where it was. The exact end is a valid target.
    if (to < 0 || to > size) return -1;
    m->pos = to;
    return to;
}

}  // namespace

// Looks past any ID3v2 tags and zero padding for a valid frame header, then checks that a matching
// header follows at the computed distance. Nothing is decoded.
bool looksLikeMpegAudio(std::span<const uint8_t> b) {
    size_t pos = id3v2TagsLength(b);
    if (pos + 3 <= b.size() && std::memcmp(b.data() + pos, "ID3", 3) == 0) return false;  // a tag with a bad size
    // Some taggers pad with zeros after the tag: allow a short run of them.
    const size_t limit = std::min(b.size(), pos + 4096);
    while (pos < limit && b[pos] == 0) ++pos;
    // frameLength reads four bytes unchecked, so they must be there; the same test guards the
    // second header below.
    if (pos + 4 > b.size()) return false;
    uint32_t first = 0;
    const size_t len = frameLength(b.data() + pos, &first, 0);
    if (len == 0) return false;
    // A lone frame could be chance; demand the next one right after it (or the file's end).
    if (pos + len == b.size()) return true;
    if (pos + len + 4 > b.size()) return false;
    return frameLength(b.data() + pos + len, nullptr, first) != 0;
}

// Decodes the whole stream to interleaved floats in out.samples, keeping the rate and channel
// count of the first frame. Samples decoded before a failure remain in out.
bool decodeMpeg(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPcm& out) {
    static std::once_flag once;
    // The library's global setup must come before the first handle, and call_once keeps concurrent
    // loads from running it twice.
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return out.fail(AudioLoadError::Damaged, fmt::format("the MP3 decoder could not start ({})", mpg123_plain_strerror(err)));
    // Releases the handle on every return below, including the early failures.
    struct Closer {
        mpg123_handle* h;
        ~Closer() {
            mpg123_close(h);
            mpg123_delete(h);
        }
    } closer{mh};

    // Gapless mode drops the encoder's delay and padding samples where the stream declares them.
    // Float output matches the element type of out.samples.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // Every rate the library lists is allowed, but only as 32-bit float, so the stream's own rate
    // comes through and the byte counts below can be divided by sizeof(float).
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    MemoryStream stream{bytes};
    // The callbacks must be installed before the handle is opened. No cleanup function is passed,
    // because stream is a local object.
    mpg123_replace_reader_handle(mh, streamRead, streamSeek, nullptr);
    if (mpg123_open_handle(mh, &stream) != MPG123_OK)
        return out.fail(AudioLoadError::Damaged, fmt::format("the MP3 stream cannot be opened ({})", mpg123_strerror(mh)));
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK)
        return out.fail(AudioLoadError::Damaged, fmt::format("no MP3 frame could be decoded ({})", mpg123_strerror(mh)));
    // From here on only the format just found is accepted, so the output cannot switch to another
    // one part way through.
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels, encoding);
    out.channels = channels;
    out.sampleRate = int(rate);

    // With a LAME/Info header the exact length is known, which lets a cut file be told apart.
    long delay = -1;
    double unused = 0;
    mpg123_getstate(mh, MPG123_ENC_DELAY, &delay, &unused);
    // Stays at -1 when the stream states no encoder delay, which turns off the truncation check at
    // the end.
    const off_t declared = delay >= 0 ? mpg123_length(mh) : off_t(-1);

    // The limit counts floats, not frames: 600 s of stereo at 44100 Hz gives 52,920,000.
    const auto maxSamples = size_t(options.maxSeconds * double(rate)) * size_t(channels);
    std::vector<float> chunk(8192);
    for (;;) {
        // Checked once per chunk of at most 8192 floats, so a cancelled load stops soon without a
        // test for each sample.
        if (options.cancel && options.cancel->load()) return out.fail(AudioLoadError::Cancelled, "loading was cancelled");
        size_t done = 0;
        const int rc = mpg123_read(mh, chunk.data(), chunk.size() * sizeof(float), &done);
        // Samples are kept before rc is examined, because a call that reports the end or a new
        // format can still have delivered data.
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + long(done / sizeof(float)));
        if (out.samples.size() > maxSamples)
            return out.fail(AudioLoadError::TooLong,
                            fmt::format("the sound is longer than {:.0f} minutes", options.maxSeconds / 60));
        if (rc == MPG123_DONE) break;
        if (rc == MPG123_NEW_FORMAT) {
            long r2 = 0;
            int c2 = 0, e2 = 0;
            mpg123_getformat(mh, &r2, &c2, &e2);
            // The library also reports a new format when nothing relevant to the output changed;
            // only a different rate or channel count is an error.
            if (r2 != rate || c2 != channels)
                return out.fail(AudioLoadError::Damaged, "the MP3 stream changes its sample rate or channels part way");
            continue;
        }
        if (rc != MPG123_OK)
            return out.fail(AudioLoadError::Damaged, fmt::format("decoding failed part way ({})", mpg123_strerror(mh)));
        // A successful read that yields nothing would otherwise repeat forever.
        if (done == 0) break;
    }
    const off_t decoded = off_t(out.samples.size() / size_t(channels));
    // Allow one frame of slack: the last frame of a valid file may be padding only.
    if (declared > 0 && decoded + 1152 < declared)
        return out.fail(AudioLoadError::Truncated,
                        fmt::format("the file is cut short: it ends after {:.3f} s of the {:.3f} s its header declares",
                                    double(decoded) / double(rate), double(declared) / double(rate)));
    return true;
}

}  // namespace engine
