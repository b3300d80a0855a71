// A test metronome: clicks synthesised inside the mix, on the audio thread, so they
// fall on their exact samples whatever the frame rate.
//
// The click is a decaying tone whose pitch falls with its amplitude; the first beat
// of each bar is twice as loud. The clock of the clicks is the audio clock of each
// mixed block, the clock the conductor reads.
#pragma once

#include "platform/audio/audio_generator.h"
#include "platform/object.h"

#include <atomic>
#include <cstdint>
#include <memory>

class scrMetronome : public engine::Component {
public:
    double bpm = 140;
    float gain = 0.5f;
    int signatureHi = 4;  ///< beats per bar
    int signatureLo = 4;  ///< note value of a beat
    /// Audio-clock seconds of a beat the clicks fall in step with (its click begins a
    /// bar); below 0: the clicks start now. A time already past starts the clicks on
    /// the next beat of that grid, in its place in the bar.
    double firstTickTime = -1;

    /// Starts the clicks from the present audio-clock time.
    void start() override;
    /// Hands tempo and gain changes to the audio thread; logs the clicks played.
    void update() override;
    void onDestroy() override;

    /// Clicks played so far (read from the audio thread's counter).
    uint64_t ticks() const;
    bool running() const;

    /// The audio-thread part; public so tests can drive it on a buffer of their own.
    class Generator : public engine::AudioGenerator {
    public:
        std::atomic<double> bpm{140};
        std::atomic<float> gain{0.5f};
        std::atomic<int> signatureHi{4}, signatureLo{4};
        std::atomic<uint64_t> ticks{0};

        /// Arms the clicks: the first falls on audio-clock frame `firstTick`.
        void begin(double sampleRate, double firstTick, int accentStart);
        void generate(float* out, int frames, const engine::GeneratorContext& ctx) override;

        // Owned by the audio thread once running.
        double nextTick = 0;
        float amp = 0;
        float phase = 0;
        double sampleRate = 0;
        int accent = 0;
        std::atomic<bool> running{false};
    };

private:
    std::shared_ptr<Generator> generator_ = std::make_shared<Generator>();
    int generatorId_ = -1;
    uint64_t logged_ = 0;
    int firstAccent_ = 0;  ///< the bar position before the first click (its beat − 1)
};
