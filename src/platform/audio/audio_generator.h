// A sound made on the audio thread, one block at a time (a metronome, a test tone).
#pragma once

#include <cstdint>

namespace engine {

/// What a generator may know about the block it is filling.
struct GeneratorContext {
    int sampleRate = 0;
    int channels = 0;
    /// Audio-clock frame (game clock) of the block's first frame.
    uint64_t audioFrame = 0;
    /// The same as seconds: audioFrame / sampleRate.
    double audioTime = 0;
    /// True while the listener is paused (only generators that ignore the pause run then).
    bool listenerPaused = false;
};

/// A per-block callback installed with AudioEngine::addGenerator.
///
/// Runs on the audio thread. It must not allocate, lock, log in a loop or touch game
/// objects: it may read the context, atomics it shares with the main thread and its
/// own state. The engine keeps the generator alive until the audio thread has let go.
class AudioGenerator {
public:
    virtual ~AudioGenerator() = default;
    /// Adds (mixes) this generator's sound into `out`: `frames` interleaved frames of
    /// `ctx.channels` samples, already holding the sources' mix.
    virtual void generate(float* out, int frames, const GeneratorContext& ctx) = 0;
};

}  // namespace engine
