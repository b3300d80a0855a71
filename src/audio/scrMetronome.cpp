/*
 * Adds metronome clicks to the audio mix and steers them from the component. start() copies the
 * settings into the shared Generator, arms it with a first tick and a place in the bar, then
 * registers it with the audio engine, whose thread calls generate(). Settings cross over as
 * atomics, and the tick counter comes back the same way for update() to log.
 */
#include "audio/scrMetronome.h"

#include "platform/audio/audio_engine.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

void scrMetronome::Generator::begin(double rate, double firstTick, int accentStart) {
    sampleRate = rate;
    nextTick = firstTick;
    accent = accentStart;
    amp = 0;
    phase = 0;
    // Stored last with release order: generate() reads it with acquire order, so once it sees true
    // it also sees the plain fields set above.
    running.store(true, std::memory_order_release);
}

void scrMetronome::Generator::generate(float* out, int frames, const engine::GeneratorContext& ctx) {
    if (!running.load(std::memory_order_acquire) || ctx.channels <= 0 || frames <= 0) return;
    const int hi = signatureHi.load(std::memory_order_relaxed);
    const int lo = signatureLo.load(std::memory_order_relaxed);
    const double tempo = bpm.load(std::memory_order_relaxed);
    if (tempo <= 0 || lo <= 0) return;
    // At 48000 Hz and 120 bpm a quarter-note beat lasts 24000 samples, and with signatureLo 8 it
    // lasts 12000.
    const double samplesPerTick = sampleRate * 60.0 / tempo * 4.0 / lo;
    const float g = gain.load(std::memory_order_relaxed);
    const double base = double(ctx.audioFrame);
    uint64_t played = 0;
    for (int n = 0; n < frames; ++n) {
        const float x = g * amp * std::sin(phase);
        for (int c = 0; c < ctx.channels; ++c) out[size_t(n) * size_t(ctx.channels) + size_t(c)] += x;
        // A loop rather than a single test, so ticks that are already due are all counted.
        // nextTick keeps its fraction, so rounding does not build up into drift.
        while (base + n >= nextTick) {
            nextTick += samplesPerTick;
            amp = 1;
            if (++accent > hi) {
                accent = 1;
                amp = 2;  // the first beat of a bar
            }
            ++played;
        }
        // The phase step shrinks with amp, which is why pitch and loudness fall together; amp
        // halves about every 99 samples.
        phase += amp * 0.3f;
        amp *= 0.993f;
    }
    // Keep the oscillator phase small so it stays precise in single precision.
    phase = std::fmod(phase, 6.2831853f);
    if (played) ticks.fetch_add(played, std::memory_order_release);
}

void scrMetronome::start() {
    engine::AudioEngine* audio = engine::AudioEngine::current();
    if (!audio || audio->mode() == engine::AudioEngine::Mode::Closed) return;
    // Passes the settings on before the generator is registered, so its first block already uses
    // them.
    update();
    const double rate = audio->sampleRate();
    const double now = audio->smoothedAudioTime() * rate;
    double first = now;
    // generate() raises the accent before testing it, so starting at signatureHi makes the first
    // click wrap to beat 1.
    int accent = signatureHi;
    if (firstTickTime >= 0 && bpm > 0 && signatureLo > 0) {
        first = firstTickTime * rate;
        const double step = rate * 60.0 / bpm * 4.0 / signatureLo;
        if (first < now) {
            // Example with a step of 24000, first at 0 and now at 60000: 2.5 steps round up to 3,
            // so the first click falls on 72000. In a bar of 4 the accent starts at 3 and that
            // click becomes beat 4. Skipping 4 steps gives 0 in the bar, replaced by 4 so that the
            // click opens a bar.
            const double skipped = std::ceil((now - first) / step);
            first += skipped * step;
            const int hi = std::max(1, signatureHi);
            const int inBar = int(std::fmod(skipped, double(hi)));
            accent = inBar == 0 ? hi : inBar;
        }
    }
    generator_->begin(rate, first, accent);
    firstAccent_ = accent;
    generatorId_ = audio->addGenerator(generator_);
}

void scrMetronome::update() {
    generator_->bpm.store(bpm, std::memory_order_relaxed);
    generator_->gain.store(gain, std::memory_order_relaxed);
    generator_->signatureHi.store(signatureHi, std::memory_order_relaxed);
    generator_->signatureLo.store(signatureLo, std::memory_order_relaxed);
    // The clicks are logged here: the audio thread must not write the log itself. Each
    // with its beat in the bar: the clicks of a late start begin where the grid is.
    const uint64_t played = ticks();
    for (; logged_ < played; ++logged_) {
        const uint64_t hi = uint64_t(std::max(1, signatureHi));
        // With firstAccent_ 3 in a bar of 4, the first click logs as beat 4 and the next as beat
        // 1.
        engine::log::infof("Tick: {}/{}", int((uint64_t(std::max(0, firstAccent_)) + logged_) % hi) + 1, signatureHi);
    }
}

void scrMetronome::onDestroy() {
    if (generatorId_ >= 0)
        if (engine::AudioEngine* audio = engine::AudioEngine::current()) audio->removeGenerator(generatorId_);
    generatorId_ = -1;
    // With running cleared, a later generate() call returns without adding sound.
    generator_->running.store(false);
}

uint64_t scrMetronome::ticks() const { return generator_->ticks.load(std::memory_order_acquire); }

bool scrMetronome::running() const { return generator_->running.load(); }
