/*
 * Paces a render thread by counting frames against a steady clock. open() stops any earlier
 * thread, fills in the format and buffer and only then starts run(); close() raises the stop flag
 * and joins. What the two sides share besides that flag is written only while no thread runs, so
 * it needs no lock.
 */
#include "platform/audio/silent_audio_backend.h"

#include <algorithm>
#include <chrono>

namespace engine {

SilentAudioBackend::~SilentAudioBackend() { close(); }

bool SilentAudioBackend::open(const AudioFormat& want, bool, AudioRenderer& renderer, AudioFormat& got,
                              std::string&) {
    close();
    format_ = want;
    format_.channels = std::clamp(want.channels, 1, 2);
    format_.bufferFrames = std::clamp(want.bufferFrames, 64, 8192);
    renderer_ = &renderer;
    buffer_.assign(size_t(format_.bufferFrames) * size_t(format_.channels), 0.0f);
    got = format_;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void SilentAudioBackend::close() {
    stop_ = true;
    // The join must come before `renderer_` is cleared, as run() dereferences it. Without a
    // running thread the join is skipped, so closing twice is harmless.
    if (thread_.joinable()) thread_.join();
    renderer_ = nullptr;
}

void SilentAudioBackend::run() {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    uint64_t rendered = 0;
    const auto period = std::chrono::duration<double>(double(format_.bufferFrames) / format_.sampleRate);
    while (!stop_.load(std::memory_order_acquire)) {
        // Render whole buffers until the output has caught up with the wall clock.
        const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        const auto due = uint64_t(elapsed * format_.sampleRate);
        // At 48000 Hz with 480-frame buffers, 25 ms makes 1200 frames due: two buffers are
        // rendered and 240 frames wait. Counting from the start keeps late wake-ups from adding
        // up.
        while (rendered + uint64_t(format_.bufferFrames) <= due) {
            renderer_->render(buffer_.data(), format_.bufferFrames);
            rendered += uint64_t(format_.bufferFrames);
        }
        std::this_thread::sleep_for(period / 2);
    }
}

}  // namespace engine
