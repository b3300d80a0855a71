#include "sfx/sounds.h"

#include <algorithm>
#include <array>

namespace tools::sfx {

namespace {

// ---------------------------------------------------------------- tonal building blocks

enum class Timbre { Soft, Bell, Glass };

// Adds one struck note. Partials and their decays set the timbre; every partial starts at
// sine phase 0 and rises over 2 ms, so the note's first sample is silent, its energy arrives
// at once, and the onset does not splatter across the spectrum.
void note(Clip& c, double start, double midi, double tau, double gain, Timbre timbre, double pan = 0.0) {
    struct Partial {
        double ratio, level, tauScale;
    };
    static const std::array<Partial, 4> soft{{{1.0, 1.0, 1.0}, {2.0, 0.18, 0.5}, {3.0, 0.05, 0.3}, {4.0, 0.02, 0.2}}};
    static const std::array<Partial, 4> bell{{{1.0, 1.0, 1.0}, {2.0, 0.35, 0.6}, {2.76, 0.22, 0.35}, {5.4, 0.08, 0.15}}};
    static const std::array<Partial, 4> glass{{{1.0, 1.0, 1.0}, {2.0, 0.12, 0.8}, {4.0, 0.1, 0.4}, {6.0, 0.05, 0.25}}};
    const auto& ps = timbre == Timbre::Soft ? soft : timbre == Timbre::Bell ? bell : glass;
    double f0 = noteHz(midi);
    size_t at = frames(start);
    size_t n = std::min(c.size() - std::min(c.size(), at), frames(tau * 8.0));
    for (const auto& p : ps) {
        double f = f0 * p.ratio;
        if (f > 18000.0) continue;
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) / kRate;
            c.add(at + i, gain * p.level * std::sin(kTau * f * t) * ad(t, 0.002, tau * p.tauScale), pan);
        }
    }
}

// ---------------------------------------------------------------- percussion

Clip kick() {
    Clip c(frames(0.42));
    Osc body;
    OnePoleLowPass clickTone;
    Rng rng(7);
    for (size_t i = 0; i < c.size(); ++i) {
        double t = double(i) / kRate;
        // A quick chirp from ~190 Hz settling on a 47 Hz body: the chirp is the "knock" that
        // reads on small speakers, the body the weight.
        double f = 47.0 + 115.0 * decay(t, 0.026) + 30.0 * decay(t, 0.004);
        double amp = rise(t, 0.0003) * (0.65 * decay(t, 0.09) + 0.35 * decay(t, 0.24));
        double b = std::tanh(1.5 * body.sine(f) * amp) / std::tanh(1.5);
        double click = clickTone.process(rng.white(), 3500.0) * ad(t, 0.0002, 0.0025);
        c.left[i] = b + 0.9 * click;
    }
    return c;
}

// Metallic source for hats and cymbals: detuned square partials at inharmonic ratios.
struct Metal {
    std::array<Osc, 6> osc;
    std::array<double, 6> freq;
    explicit Metal(double base) : freq{base, base * 1.4471, base * 1.6170, base * 1.9265, base * 2.5028, base * 2.6637} {}
    double next() {
        double s = 0.0;
        for (size_t k = 0; k < osc.size(); ++k) s += osc[k].square(freq[k]);
        return s / double(osc.size());
    }
};

Clip hat() {
    Clip c(frames(0.11));
    Metal metal(412.0);
    Svf band, high;
    Rng rng(11);
    for (size_t i = 0; i < c.size(); ++i) {
        double t = double(i) / kRate;
        double src = 0.55 * metal.next() + 0.45 * rng.white();
        double x = band.process(src, 9500.0, 1.2).band;
        x = high.process(x, 6500.0, 0.7).high;
        c.left[i] = x * ad(t, 0.0002, 0.021);
    }
    return c;
}

Clip crash() {
    Clip c(frames(2.6), true);
    for (int side = 0; side < 2; ++side) {
        auto& out = side == 0 ? c.left : c.right;
        Metal metal(side == 0 ? 377.0 : 389.0);  // slightly different per side: a wide image
        Rng rng(side == 0 ? 101 : 202);
        Svf hp, lp;
        for (size_t i = 0; i < c.size(); ++i) {
            double t = double(i) / kRate;
            double src = 0.4 * metal.next() + 0.6 * rng.white();
            double x = hp.process(src, 2800.0, 0.7).high;
            // Brightness fades faster than loudness, as with a struck plate.
            double bright = 6000.0 + 11000.0 * decay(t, 0.6);
            x = lp.process(x, bright, 0.7).low;
            double amp = rise(t, 0.0005) * (0.5 * decay(t, 0.09) + 0.5 * decay(t, 0.55));
            out[i] = x * amp;
        }
    }
    return c;
}

Clip calibrationClick() {
    Clip c(frames(0.07));
    Rng rng(31);
    Svf bp;
    for (size_t i = 0; i < c.size(); ++i) {
        double t = double(i) / kRate;
        double wood = std::sin(kTau * 1760.0 * t) * ad(t, 0.0002, 0.011) + 0.5 * std::sin(kTau * 2637.0 * t) * ad(t, 0.0002, 0.006);
        double tick = bp.process(rng.white(), 3200.0, 2.0).band * ad(t, 0.0001, 0.0015);
        c.left[i] = wood + 0.8 * tick;
    }
    return c;
}

// Many hands: short band-passed noise bursts at random times, swelling and then thinning out.
Clip applause() {
    Clip c(frames(3.6), true);
    Rng rng(77);
    double t = 0.0;  // the first clap sits on sample 0
    while (t < 3.3) {
        // Swells over 0.4 s, holds, then thins out and softens towards the end.
        double swell = std::min(1.0, 0.2 + t / 0.4) * decay(std::max(0.0, t - 1.0), 0.8);
        double density = 8.0 + 150.0 * swell;
        double len = 0.012 + 0.01 * rng.uniform();
        double centre = 900.0 + 1600.0 * rng.uniform();
        double level = (0.4 + 0.6 * rng.uniform()) * (0.3 + 0.7 * std::sqrt(swell));
        double pan = rng.white() * 0.8;
        Svf bp;
        Rng hand(uint64_t(rng.uniform() * 1e9) + 1);
        size_t at = frames(t);
        for (size_t i = 0; i < frames(len * 4.0); ++i) {
            double u = double(i) / kRate;
            double x = bp.process(hand.white(), centre, 1.4).band;
            c.add(at + i, level * x * ad(u, 0.0003, len), pan);
        }
        // Exponential gaps between claps give a natural crowd.
        t += -std::log(1.0 - rng.uniform() * 0.999) / density;
    }
    return c;
}

// ---------------------------------------------------------------- effects

Clip speedUp() {
    Clip c(frames(0.45));
    note(c, 0.0, 79, 0.06, 0.8, Timbre::Bell);
    note(c, 0.065, 86, 0.09, 1.0, Timbre::Bell);
    return c;
}

Clip speedDown() {
    Clip c(frames(0.5));
    note(c, 0.0, 77, 0.07, 0.9, Timbre::Soft);
    note(c, 0.09, 70, 0.12, 1.0, Timbre::Soft);
    return c;
}

Clip menuMove() {
    Clip c(frames(0.08));
    Osc osc;
    for (size_t i = 0; i < c.size(); ++i) {
        double t = double(i) / kRate;
        double f = 880.0 + 180.0 * decay(t, 0.006);
        c.left[i] = osc.sine(f) * ad(t, 0.0005, 0.016);
    }
    return c;
}

Clip newBest() {
    Clip c(frames(1.1), true);
    const std::array<double, 4> notes{72, 76, 79, 84};
    for (size_t k = 0; k < notes.size(); ++k)
        note(c, 0.075 * double(k), notes[k], 0.22, 0.8, Timbre::Glass, -0.3 + 0.2 * double(k));
    return c;
}

Clip menuSelect() {
    Clip c(frames(0.18));
    note(c, 0.0, 81, 0.03, 0.8, Timbre::Soft);
    note(c, 0.045, 88, 0.04, 1.0, Timbre::Soft);
    return c;
}

Clip menuBack() {
    Clip c(frames(0.18));
    note(c, 0.0, 88, 0.03, 0.8, Timbre::Soft);
    note(c, 0.045, 81, 0.04, 1.0, Timbre::Soft);
    return c;
}

Clip fail() {
    Clip c(frames(0.75));
    Osc tone, sub;
    OnePoleLowPass lp;
    for (size_t i = 0; i < c.size(); ++i) {
        double t = double(i) / kRate;
        // A falling, darkening tone over a soft low thud.
        double f = 110.0 + 220.0 * decay(t, 0.18);
        double x = tone.sine(f) + 0.3 * std::sin(2.0 * tone.phase()) + 0.2 * std::sin(3.0 * tone.phase());
        x = lp.process(x, 300.0 + 2500.0 * decay(t, 0.15)) * ad(t, 0.001, 0.22);
        double thud = sub.sine(55.0 + 40.0 * decay(t, 0.03)) * ad(t, 0.0005, 0.08);
        c.left[i] = x + 0.7 * thud;
    }
    return c;
}

Clip win() {
    Clip c(frames(1.8), true);
    const std::array<double, 5> notes{72, 76, 79, 84, 88};
    for (size_t k = 0; k < notes.size(); ++k)
        note(c, 0.07 * double(k), notes[k], 0.35, 0.7, Timbre::Bell, -0.5 + 0.25 * double(k));
    // A held shimmer of the whole chord, detuned a little between the sides.
    for (double m : {72.0, 79.0, 84.0}) {
        note(c, 0.0, m - 0.04, 0.55, 0.25, Timbre::Glass, -0.7);
        note(c, 0.0, m + 0.04, 0.55, 0.25, Timbre::Glass, 0.7);
    }
    return c;
}

Clip checkpoint() {
    Clip c(frames(0.7));
    note(c, 0.0, 88, 0.16, 1.0, Timbre::Bell);
    note(c, 0.0, 95, 0.12, 0.5, Timbre::Glass);
    return c;
}

Clip portal() {
    Clip c(frames(1.1), true);
    note(c, 0.0, 84, 0.12, 0.6, Timbre::Glass);
    Rng rng(55);
    Svf bp;
    Osc glide;
    for (size_t i = 0; i < c.size(); ++i) {
        double t = double(i) / kRate;
        double u = t / 1.1;
        // A swoosh that sweeps upwards and widens as it goes.
        double centre = 400.0 * std::pow(15.0, u);
        double shape = std::pow(std::sin(std::numbers::pi * u), 1.5);
        // Constant-Q band of white noise grows with its centre: level it out.
        double swoosh = bp.process(rng.white(), centre, 2.5).band * (0.15 + 0.85 * shape) * std::sqrt(400.0 / centre) * rise(t, 0.002);
        double tone = glide.sine(noteHz(72 + 24 * u)) * 0.25 * ad(t, 0.002, 0.4);
        c.add(i, swoosh * 1.2 + tone, std::sin(kTau * 1.5 * t) * 0.6 * u);
    }
    return c;
}

Clip countdownGo() {
    Clip c(frames(0.35));
    Osc chirp;
    for (size_t i = 0; i < c.size(); ++i) {
        double t = double(i) / kRate;
        c.left[i] += 0.35 * chirp.sine(noteHz(84) * (1.0 + 0.5 * rise(t, 0.03))) * ad(t, 0.0005, 0.03);
    }
    note(c, 0.0, 84, 0.09, 0.8, Timbre::Bell);
    note(c, 0.0, 91, 0.07, 0.5, Timbre::Bell);
    return c;
}

}  // namespace

const std::vector<SoundDef>& catalogue() {
    // Effects 2 and 3 are played at volume 6 (the menu sound, and the new-best-after-a-while
    // chime); they are mastered 15.6 dB lower so that at volume 6 they match the others.
    static const std::vector<SoundDef> defs{
        {"sndKick", -1, "kick scheduled on every floor (editor, opt-in play)", -1.5, kick},
        {"sndHat", -1, "count-in hats, four before the first floor", -3.0, hat},
        {"sndCymbalCrash", -1, "crash on the last floor", -2.0, crash},
        {"sndCalibrationClick", -1, "calibration click, one per beat", -3.0, calibrationClick},
        {"sndApplause", -1, "applause after a very steady calibration run", -4.0, applause},
        {"sfxSpeedUp", 0, "landing on a speed-up (rabbit) floor", -6.0, speedUp},
        {"sfxSpeedDown", 1, "landing on a slow-down (snail) floor", -6.0, speedDown},
        {"sfxMenuMove", 2, "every move, change and confirmation in the pause and settings menu (volume 6)", -24.0, menuMove},
        {"sfxNewBest", 3, "failed boss run that still set a new best after a long time (volume 6)", -22.0, newBest},
        {"sfxMenuSelect", 4, "menu confirm", -9.0, menuSelect},
        {"sfxMenuBack", 5, "menu back / cancel", -9.0, menuBack},
        {"sfxFail", 6, "run failed", -4.0, fail},
        {"sfxWin", 7, "level won", -3.0, win},
        {"sfxCheckpoint", 8, "checkpoint floor reached", -6.0, checkpoint},
        {"sfxPortal", 9, "entering a portal", -4.0, portal},
        {"sfxCountdownGo", 10, "end of the count-in", -5.0, countdownGo},
    };
    return defs;
}

Clip render(const SoundDef& def) {
    Clip c = def.make();
    finish(c, def.peakDb);
    return c;
}

}  // namespace tools::sfx
