// An mp3 file decoded piece by piece instead of at once (the loader uses it when
// levelEditor_streamMP3Loading is on).
//
// The stream gives exactly the samples and the length that whole-file decoding gives
// (the same decoder settings: float output, encoder delay and padding removed), from
// any position: a seek moves the decoder itself, so reading after a seek returns the
// samples that lie there. Reading past the end gives silence and leaves the stream
// open, so it can be read again after a seek back.
//
// One thread at a time; the audio manager keeps a stream alive in its stream list
// while its clip is in use.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct mpg123_handle_struct;

class KrMP3Stream {
public:
    static constexpr int ChunkSize = 4096;
    static constexpr int MinimumStreamPosDiff = 1000;
    static constexpr float UPDATE_DATA_TIME = 0.03f;
    /// Longer streams are refused (a guard against hostile headers), as in whole-file decoding.
    static constexpr double kMaxSeconds = 3600;

    /// Decode mp3 files piece by piece while loading instead of in one go.
    static inline bool levelEditor_streamMP3Loading = false;

    /// Opens `path`; null with `error` set when it is not a decodable mp3 stream.
    static std::unique_ptr<KrMP3Stream> Open(const std::string& path, std::string& error);
    ~KrMP3Stream();
    KrMP3Stream(const KrMP3Stream&) = delete;
    KrMP3Stream& operator=(const KrMP3Stream&) = delete;

    /// The clip name this stream feeds.
    std::string name;
    /// Frame position of the next read.
    int64_t samplesRead = 0;

    int channels() const { return channels_; }
    int sampleRate() const { return rate_; }
    /// Length in frames (one sample per channel), exact.
    int64_t lengthFrames() const { return length_; }

    /// Fills `data` (interleaved) from the current position and advances it; what lies
    /// past the end is zero. Returns the frames of sound written. A decoding error
    /// part way also ends the sound there (with `lastError()` set).
    int64_t OnAudioRead(std::span<float> data);
    /// Moves the read position to frame `newPosition` (clamped to the stream).
    void OnAudioSetPosition(int64_t newPosition);
    const std::string& lastError() const { return error_; }

private:
    KrMP3Stream() = default;
    mpg123_handle_struct* mh_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
    int64_t length_ = 0;
    std::string error_;
};
