// Small synthesis kit for the game's internal sounds: noise, oscillators, envelopes, filters
// and the finishing steps every clip goes through.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tools::sfx {

constexpr int kRate = 48000;
constexpr double kTau = 2.0 * std::numbers::pi;

/// Deterministic noise source (xorshift), so `make sounds` always writes the same files.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    /// Uniform in [0, 1).
    double uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return double(state_ >> 11) * (1.0 / 9007199254740992.0);
    }
    /// Uniform in [-1, 1).
    double white() { return uniform() * 2.0 - 1.0; }

private:
    uint64_t state_;
};

/// Number of frames in `seconds`.
inline size_t frames(double seconds) { return size_t(std::lround(seconds * kRate)); }

/// Exponential decay with time constant `tau` seconds, 1 at t = 0.
inline double decay(double t, double tau) { return std::exp(-t / tau); }

/// Smooth (sine-squared) rise over `attack` seconds, then 1. A short rise keeps a sound's first
/// sample at zero (no click) while its energy still starts at once; its round corner keeps
/// the attack from splattering over the whole spectrum.
inline double rise(double t, double attack) {
    if (attack <= 0.0 || t >= attack) return 1.0;
    double s = std::sin(0.5 * std::numbers::pi * t / attack);
    return s * s;
}

/// Attack-decay envelope: linear rise, then exponential decay.
inline double ad(double t, double attack, double tau) { return rise(t, attack) * decay(std::max(0.0, t - attack), tau); }

/// One-pole low-pass (6 dB/octave); `cutoff` may change per sample.
class OnePoleLowPass {
public:
    double process(double x, double cutoff) {
        double a = 1.0 - std::exp(-kTau * cutoff / kRate);
        y_ += a * (x - y_);
        return y_;
    }

private:
    double y_ = 0.0;
};

/// State-variable filter in the trapezoidal (zero-delay feedback) form: stable at any cut-off
/// and resonance, even when they change every sample; gives low-, band- and high-pass at once.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out process(double x, double cutoff, double q) {
        double g = std::tan(std::numbers::pi * std::min(cutoff, 0.49 * kRate) / kRate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = x - ic2_;
        double v1 = a1 * ic1_ + a2 * v3;
        double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, x - k * v1 - v2};
    }

private:
    double ic1_ = 0.0, ic2_ = 0.0;
};

/// Sine oscillator with a phase accumulator, so frequency glides stay continuous.
class Osc {
public:
    explicit Osc(double phase = 0.0) : phase_(phase) {}
    double sine(double freq) {
        double v = std::sin(phase_);
        advance(freq);
        return v;
    }
    /// Band-limited-enough square for metallic partials far below Nyquist: a sine passed
    /// through a steep soft clip.
    double square(double freq) {
        double v = std::tanh(6.0 * std::sin(phase_));
        advance(freq);
        return v;
    }
    double phase() const { return phase_; }

private:
    void advance(double freq) {
        phase_ += kTau * freq / kRate;
        if (phase_ > kTau) phase_ -= kTau;
    }
    double phase_;
};

/// A clip being made: one or two channels at kRate.
struct Clip {
    std::vector<double> left;
    std::vector<double> right;  ///< empty for a mono clip

    explicit Clip(size_t n, bool stereo = false) : left(n, 0.0), right(stereo ? n : 0, 0.0) {}
    size_t size() const { return left.size(); }
    bool stereo() const { return !right.empty(); }
    /// Adds `v` at frame i, placed by `pan` (-1 left .. 1 right, equal power) in a stereo clip.
    void add(size_t i, double v, double pan = 0.0);
    /// Mixes another clip in, starting at frame `at`, scaled by `gain`.
    void mix(const Clip& other, size_t at, double gain = 1.0);
};

/// Finishing every clip goes through: removes DC (a gentle high-pass that leaves the first
/// sample untouched), fades the tail to exact silence (the last tenth of the clip, 5 to
/// 80 ms), and scales the clip so its peak sits at `peakDb` dBFS.
void finish(Clip& clip, double peakDb);

/// Equal-tempered frequency of a MIDI note number.
inline double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

}  // namespace tools::sfx
