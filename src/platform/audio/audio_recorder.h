// Writes the mixed output to a WAV file (32-bit float, so the file holds exactly the
// samples that were mixed).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace engine {

class AudioRecorder {
public:
    /// Opens `path` for writing. `threaded`: write() is called on a real-time thread,
    /// so samples go through a ring buffer to a writer thread; otherwise write() writes
    /// the file directly (offline rendering). Null with `error` set when the file
    /// cannot be created.
    static std::unique_ptr<AudioRecorder> open(const std::string& path, int sampleRate, int channels,
                                               bool threaded, std::string& error);
    /// Finishes the file (see finish).
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    /// Appends interleaved frames (render thread; never blocks when threaded).
    void write(const float* interleaved, int frames);
    /// Writes what is still buffered and closes the file. Returns false when frames
    /// were dropped or the disk refused a write. Idempotent.
    bool finish();

    const std::string& path() const { return path_; }
    uint64_t framesWritten() const { return written_.load(); }
    /// Frames lost because the writer thread fell more than the ring's length behind.
    uint64_t framesDropped() const { return dropped_.load(); }

private:
    AudioRecorder() = default;
    void writerLoop();
    void drain();

    std::string path_;
    SNDFILE* file_ = nullptr;
    int channels_ = 2;
    bool threaded_ = false;
    bool failed_ = false;
    bool finished_ = false;
    std::vector<float> ring_;
    std::atomic<uint64_t> head_{0}, tail_{0};  ///< samples read / written
    std::atomic<uint64_t> written_{0}, dropped_{0};
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

}  // namespace engine
