/*
 * Runs the renderer synchronously, with no thread or timer: open() settles a format and keeps the
 * renderer, and pump() calls it on the caller's thread until close() or a loss.
 */
#include "platform/audio/simulated_audio_backend.h"

namespace engine {

bool SimulatedAudioBackend::open(const AudioFormat& want, bool exact, AudioRenderer& renderer, AudioFormat& got,
                                 std::string& error) {
    if (refuseOpens != 0) {
        if (refuseOpens > 0) --refuseOpens;
        error = "the simulated device refused to open";
        return false;
    }
    // The buffer size comes from `hardware` and the channels from the request. With 48000 Hz
    // hardware and 44100 wanted, an exact open gives 44100, otherwise 48000.
    format_ = hardware;
    format_.channels = want.channels;
    if (exact) format_.sampleRate = want.sampleRate;  // a real backend would convert
    got = format_;
    renderer_ = &renderer;
    open_ = true;
    lost_ = false;
    ++opens_;
    return true;
}

void SimulatedAudioBackend::close() {
    open_ = false;
    renderer_ = nullptr;
}

std::vector<float> SimulatedAudioBackend::pump(int frames) {
    if (!open_ || lost_ || !renderer_) return {};
    if (frames <= 0) frames = format_.bufferFrames;
    std::vector<float> block(size_t(frames) * size_t(format_.channels));
    renderer_->render(block.data(), frames);
    output.insert(output.end(), block.begin(), block.end());
    return block;
}

}  // namespace engine
