/*
 * Writes mixed frames to a float WAV through libsndfile, either directly or through a ring that
 * one thread fills and another drains. write() alone advances tail_ and drain() alone advances
 * head_, so neither needs a lock. finish() joins the writer before closing the file, and must not
 * overlap a write() because finished_ is a plain bool.
 */
#include "platform/audio/audio_recorder.h"

#include "platform/log.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>

namespace engine {

std::unique_ptr<AudioRecorder> AudioRecorder::open(const std::string& path, int sampleRate, int channels,
                                                   bool threaded, std::string& error) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        error = path + ": cannot create the recording (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    auto r = std::unique_ptr<AudioRecorder>(new AudioRecorder());
    r->path_ = path;
    r->file_ = f;
    r->channels_ = channels;
    r->threaded_ = threaded;
    if (threaded) {
        // The size is a whole number of frames, so no frame straddles the ring's end: 48000 Hz
        // stereo gives 384000 samples.
        r->ring_.assign(size_t(sampleRate) * size_t(channels) * 4, 0.0f);  // four seconds
        // Started last, once the file and ring it uses are set. The raw pointer stays valid
        // because the destructor joins the thread through finish().
        r->writer_ = std::thread([p = r.get()] { p->writerLoop(); });
    }
    return r;
}

AudioRecorder::~AudioRecorder() { finish(); }

void AudioRecorder::write(const float* in, int frames) {
    if (finished_ || frames <= 0) return;
    if (!threaded_) {
        if (sf_writef_float(file_, in, frames) != frames) failed_ = true;
        written_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
        return;
    }
    const uint64_t n = uint64_t(frames) * uint64_t(channels_);
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    const uint64_t head = head_.load(std::memory_order_acquire);
    // Both counters run on without wrapping, so their difference is the fill level. A block that
    // does not fit is dropped whole.
    if (tail - head + n > ring_.size()) {
        dropped_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
        return;
    }
    for (uint64_t i = 0; i < n; ++i) ring_[size_t((tail + i) % ring_.size())] = in[i];
    tail_.store(tail + n, std::memory_order_release);
}

void AudioRecorder::drain() {
    const uint64_t tail = tail_.load(std::memory_order_acquire);
    uint64_t head = head_.load(std::memory_order_relaxed);
    while (head < tail) {
        const size_t at = size_t(head % ring_.size());
        // One pass stops at the ring's end: with 384000 slots, head 383000 and tail 385000, it
        // writes 1000 samples, then the next pass writes 1000 from index 0.
        const uint64_t run = std::min<uint64_t>(tail - head, ring_.size() - at);
        const sf_count_t frames = sf_count_t(run / uint64_t(channels_));
        if (frames == 0) break;
        if (sf_writef_float(file_, ring_.data() + at, frames) != frames) failed_ = true;
        written_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
        head += uint64_t(frames) * uint64_t(channels_);
        // Published only after the write, so the render thread cannot overwrite samples still
        // being read.
        head_.store(head, std::memory_order_release);
    }
}

void AudioRecorder::writerLoop() {
    while (!stop_.load(std::memory_order_acquire)) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    drain();
}

bool AudioRecorder::finish() {
    if (finished_) return !failed_ && dropped_ == 0;
    if (threaded_) {
        stop_.store(true, std::memory_order_release);
        if (writer_.joinable()) writer_.join();
    }
    finished_ = true;
    if (sf_close(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (dropped_ > 0)
        log::warningf("audio: the recording {} lost {} frames (the disk could not keep up)", path_, dropped_.load());
    if (failed_) log::warningf("audio: the recording {} could not be written completely", path_);
    return !failed_ && dropped_ == 0;
}

}  // namespace engine
