// The seam between the mixer and whatever consumes its output: the SDL device, a
// wall-clock pacer when there is no device, or a simulated device in tests.
#pragma once

#include <string>

namespace engine {

/// The mixer as a backend sees it. render() is called on the backend's thread (or the
/// thread that pumps a simulated device), one call at a time.
class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    /// Fills `frames` interleaved frames of `out`.
    virtual void render(float* out, int frames) = 0;
};

/// The output format a backend asks for or got.
struct AudioFormat {
    int sampleRate = 48000;
    int channels = 2;
    int bufferFrames = 480;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Opens the output and starts calling `renderer`. `want` is a wish unless `exact`,
    /// in which case the backend must deliver that rate and channel count (converting
    /// if the hardware differs) because the mixer and its clips are already at it.
    /// On success `got` holds the format the renderer will be asked for.
    virtual bool open(const AudioFormat& want, bool exact, AudioRenderer& renderer, AudioFormat& got,
                      std::string& error) = 0;
    /// Stops calling the renderer; when it returns no render() call is running.
    virtual void close() = 0;
    /// True once the opened output has disappeared (main thread polls it).
    virtual bool lost() = 0;
    /// A name for messages ("SDL pulseaudio", "silent", "simulated").
    virtual std::string name() const = 0;
    /// True when output is heard (false for the silent pacer).
    virtual bool audible() const { return true; }
};

}  // namespace engine
