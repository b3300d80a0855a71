// A device that exists only in tests: the test pumps its callback by hand, can make
// it disappear, refuse to open, or come back at another rate.
#pragma once

#include "platform/audio/audio_backend.h"

#include <vector>

namespace engine {

class SimulatedAudioBackend : public AudioBackend {
public:
    /// The format the simulated hardware prefers (used when open() is not exact).
    AudioFormat hardware{48000, 2, 480};
    /// Opens to refuse before one succeeds (each refusal counts down by one); -1: refuse all.
    int refuseOpens = 0;

    bool open(const AudioFormat& want, bool exact, AudioRenderer& renderer, AudioFormat& got,
              std::string& error) override;
    void close() override;
    bool lost() override { return open_ && lost_; }
    std::string name() const override { return "simulated"; }

    /// Runs the device callback once for `frames` frames (the hardware's buffer size
    /// when 0) on the calling thread. Returns the rendered interleaved samples, which
    /// are also appended to `output`. Nothing happens while closed or lost.
    std::vector<float> pump(int frames = 0);
    /// The device disappears: no more callbacks until the engine reopens it.
    void disconnect() { lost_ = true; }

    bool isOpen() const { return open_; }
    int opens() const { return opens_; }
    const AudioFormat& format() const { return format_; }
    /// Every sample delivered so far, across reopens.
    std::vector<float> output;

private:
    AudioRenderer* renderer_ = nullptr;
    AudioFormat format_;
    bool open_ = false;
    bool lost_ = false;
    int opens_ = 0;
};

}  // namespace engine
