// No device: a thread renders the mix in step with the wall clock and throws the
// output away, so the audio clock advances and scheduled sounds "play" on time.
#pragma once

#include "platform/audio/audio_backend.h"

#include <atomic>
#include <thread>
#include <vector>

namespace engine {

class SilentAudioBackend : public AudioBackend {
public:
    ~SilentAudioBackend() override;
    bool open(const AudioFormat& want, bool exact, AudioRenderer& renderer, AudioFormat& got,
              std::string& error) override;
    void close() override;
    bool lost() override { return false; }
    std::string name() const override { return "silent"; }
    bool audible() const override { return false; }

private:
    void run();

    AudioRenderer* renderer_ = nullptr;
    AudioFormat format_;
    std::vector<float> buffer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace engine
