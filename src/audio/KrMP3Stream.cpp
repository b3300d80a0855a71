/*
 * Wraps one mpg123 handle as a seekable source of interleaved float frames. Open does the setup
 * and the checks, so an object it returns has a fixed rate, a channel count of at least one and a
 * length above zero, and reading and seeking rely on that without testing again. Both share
 * samplesRead, which counts frames rather than single floats and tells the read loop when the
 * sound is over.
 */
#include "audio/KrMP3Stream.h"

#include <fmt/format.h>
#include <mpg123.h>

#include <algorithm>
#include <mutex>

std::unique_ptr<KrMP3Stream> KrMP3Stream::Open(const std::string& path, std::string& error) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        error = fmt::format("{}: the MP3 decoder could not start ({})", path, mpg123_plain_strerror(err));
        return nullptr;
    }
    std::unique_ptr<KrMP3Stream> s(new KrMP3Stream());
    // The object takes the handle before the first check, so the failure returns below free it
    // through the destructor.
    s->mh_ = mh;
    // The same settings as whole-file decoding, so both give the same samples.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0);
    // Clearing the format table and then allowing float output at the rates mpg123 lists keeps the
    // file's own rate and channel count.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
        error = fmt::format("{}: the MP3 stream cannot be opened ({})", path, mpg123_strerror(mh));
        return nullptr;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || channels < 1 || rate < 1) {
        error = fmt::format("{}: no MP3 frame could be decoded ({})", path, mpg123_strerror(mh));
        return nullptr;
    }
    // From here the first frame's format is the sole one allowed, so channels_ and rate_ hold for
    // the whole stream.
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels, encoding);
    // Scanning reads every frame header once: the length is then exact, not estimated
    // from the first frame's bit rate, and seeks land on their sample.
    if (mpg123_scan(mh) != MPG123_OK) {
        error = fmt::format("{}: the MP3 stream cannot be scanned ({})", path, mpg123_strerror(mh));
        return nullptr;
    }
    const off_t length = mpg123_length(mh);
    if (length <= 0) {
        error = fmt::format("{}: the MP3 stream holds no sound", path);
        return nullptr;
    }
    // Compared in frames: at 44100 Hz the limit is 3600 × 44100 = 158,760,000.
    if (double(length) > kMaxSeconds * double(rate)) {
        error = fmt::format("{}: the sound is longer than {:.0f} minutes", path, kMaxSeconds / 60);
        return nullptr;
    }
    s->channels_ = channels;
    s->rate_ = int(rate);
    s->length_ = int64_t(length);
    s->name = path;
    return s;
}

KrMP3Stream::~KrMP3Stream() {
    if (mh_) {
        mpg123_close(mh_);
        mpg123_delete(mh_);
    }
}

int64_t KrMP3Stream::OnAudioRead(std::span<float> data) {
    // Rounds down to whole frames: 4097 floats of stereo ask for 2048 frames, and the odd float at
    // the end is zeroed below.
    const size_t wantFrames = data.size() / size_t(channels_);
    size_t gotSamples = 0;
    while (samplesRead < length_ && gotSamples < wantFrames * size_t(channels_)) {
        size_t done = 0;
        const size_t bytes = (wantFrames * size_t(channels_) - gotSamples) * sizeof(float);
        const int rc = mpg123_read(mh_, data.data() + gotSamples, bytes, &done);
        gotSamples += done / sizeof(float);
        samplesRead += int64_t(done / sizeof(float) / size_t(channels_));
        // A successful read of no bytes must also end the loop, or it would spin without progress.
        if (rc == MPG123_DONE || (rc == MPG123_OK && done == 0)) break;
        // A format notice is not an error; whatever came with it is already counted above.
        if (rc == MPG123_NEW_FORMAT) continue;
        if (rc != MPG123_OK) {
            error_ = fmt::format("decoding failed part way ({})", mpg123_strerror(mh_));
            break;
        }
    }
    std::fill(data.begin() + long(gotSamples), data.end(), 0.0f);
    return int64_t(gotSamples / size_t(channels_));
}

void KrMP3Stream::OnAudioSetPosition(int64_t newPosition) {
    newPosition = std::clamp<int64_t>(newPosition, 0, length_);
    // mpg123 seeks in frames, so the position is not multiplied by the channel count.
    const off_t at = mpg123_seek(mh_, off_t(newPosition), SEEK_SET);
    samplesRead = at >= 0 ? int64_t(at) : newPosition;
}
