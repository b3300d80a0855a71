// The lead melody: phrases built from bar rhythms and a weighted walk over the scale that
// lands on chord tones where the ear expects them. Sections of the same name share their
// tune, so a chorus that comes back is recognised.
#include "songgen/composer.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tools::song {

namespace {

constexpr uint32_t kStep = kTicksPerBeat / 4;  // a sixteenth

struct Cell {
    int start, len;  // sixteenths from the bar start
};
using Rhythm = std::vector<Cell>;

// Bar rhythms for 4/4 and 3/4; other metres are built beat by beat.
const std::vector<Rhythm>& bodyRhythms(int beatsPerBar) {
    static const std::vector<Rhythm> four{
        {{0, 8}, {8, 8}},
        {{0, 4}, {4, 4}, {8, 8}},
        {{0, 6}, {6, 2}, {8, 8}},
        {{0, 4}, {4, 4}, {8, 4}, {12, 4}},
        {{0, 6}, {6, 2}, {8, 4}, {12, 4}},
        {{0, 4}, {4, 2}, {6, 2}, {8, 4}, {12, 4}},
        {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}},
        {{2, 2}, {4, 4}, {8, 6}, {14, 2}},
        {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 4}},
        {{0, 4}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},
    };
    static const std::vector<Rhythm> three{
        {{0, 8}, {8, 4}},
        {{0, 4}, {4, 4}, {8, 4}},
        {{0, 6}, {6, 2}, {8, 4}},
        {{0, 4}, {4, 2}, {6, 2}, {8, 4}},
        {{0, 2}, {2, 2}, {4, 4}, {8, 4}},
    };
    static std::map<int, std::vector<Rhythm>> other;
    if (beatsPerBar == 4) return four;
    if (beatsPerBar == 3) return three;
    auto& r = other[beatsPerBar];
    if (r.empty()) {
        for (int variant = 0; variant < 3; ++variant) {
            Rhythm bar;
            for (int b = 0; b < beatsPerBar; ++b) {
                int s = b * 4;
                if ((b + variant) % 3 == 1) bar.push_back({s, 2}), bar.push_back({s + 2, 2});
                else bar.push_back({s, 4});
            }
            r.push_back(bar);
        }
    }
    return r;
}

// Rhythms that close a phrase: a long note (a full close) or a shorter one with a breath.
Rhythm closing(int beatsPerBar, bool full) {
    int steps = beatsPerBar * 4;
    if (full) return {{0, steps - 4}};
    return {{0, 4}, {4, std::max(4, steps / 2)}};
}

// Sparse rhythms suit calm sections, busy ones lively sections.
double rhythmWeight(const Rhythm& r, int energy) {
    double density = double(r.size());
    double ideal = 2.0 + 1.2 * energy;
    return 1.0 / (1.0 + std::fabs(density - ideal));
}

struct Note {
    uint32_t offset, length;  // ticks from the section start
    int pitch, velocity;
};

const Chord& chordAt(const std::vector<Bar>& bars, uint32_t tick) {
    for (const Bar& b : bars)
        for (const ChordSpan& c : b.chords)
            if (tick >= c.tick && tick < c.tick + c.length) return c.chord;
    return bars.back().chords.back().chord;
}

class MelodyWriter {
public:
    MelodyWriter(const SongSpec& spec, const std::vector<Bar>& bars, std::mt19937_64& rng)
        : spec_(spec), bars_(bars), rng_(rng) {}

    // Writes the tune of one section starting at bar index `first`.
    std::vector<Note> section(size_t first, const Section& sec) {
        sectionStart_ = bars_[first].tick;
        const auto& lib = bodyRhythms(spec_.beatsPerBar);
        std::vector<double> w;
        for (const auto& r : lib) w.push_back(rhythmWeight(r, sec.energy));
        Rhythm a = lib[pickWeighted(rng_, w)];
        Rhythm b = lib[pickWeighted(rng_, w)];
        Rhythm c = lib[pickWeighted(rng_, w)];

        int phraseBars = std::min(4, sec.bars);
        int phrases = (sec.bars + phraseBars - 1) / phraseBars;
        std::vector<Note> out;
        std::vector<Echo> opening;  // the first phrase's first half, echoed by its answer
        degree_ = std::uniform_int_distribution<int>(2, 4)(rng_);
        for (int p = 0; p < phrases; ++p) {
            // Phrase shapes: statement, answer, contrast, answer.
            int kind = phrases == 1 ? 1 : (p % 4 == 2 ? 2 : p % 2);
            bool lastPhrase = p == phrases - 1;
            int barsHere = std::min(phraseBars, sec.bars - p * phraseBars);
            for (int k = 0; k < barsHere; ++k) {
                size_t barIndex = first + size_t(p * phraseBars + k);
                bool closes = k == barsHere - 1;
                uint32_t barOffset = bars_[barIndex].tick - bars_[first].tick;
                if (kind == 1 && p > 0 && k < 2 && !opening.empty() && barsHere >= 3) {
                    echo(opening, k, barOffset, out);
                    continue;
                }
                Rhythm r = closes ? closing(spec_.beatsPerBar, kind != 0 || lastPhrase)
                                  : (kind == 2 ? (k % 2 ? b : c) : (k % 2 ? b : a));
                // The contrast phrase sits higher; every phrase arches up then settles.
                double lift = kind == 2 ? 2.5 : 0.0;
                double arc = std::sin(3.14159 * (k + 0.5) / barsHere) * 2.0;
                for (size_t n = 0; n < r.size(); ++n) {
                    uint32_t at = bars_[barIndex].tick + uint32_t(r[n].start) * kStep;
                    const Chord& chord = chordAt(bars_, at);
                    bool strong = r[n].start % 8 == 0 || r[n].len >= 8;
                    bool final = closes && n + 1 == r.size();
                    int pitch = final ? cadence(chord, kind != 0 || lastPhrase) : next(chord, strong, lift + arc);
                    int vel = 74 + 6 * sec.energy + (r[n].start == 0 ? 6 : 0) - (final ? 4 : 0);
                    vel += std::uniform_int_distribution<int>(-4, 4)(rng_);
                    uint32_t len = uint32_t(r[n].len) * kStep;
                    out.push_back({at - bars_[first].tick, len - std::min<uint32_t>(len / 8, 60), pitch, std::clamp(vel, 1, 127)});
                    if (p == 0 && k < 2) opening.push_back({k, at - bars_[barIndex].tick, out.back().length, pitch, out.back().velocity});
                }
            }
        }
        return out;
    }

private:
    // A note of the opening phrase, kept so its answer can begin the same way.
    struct Echo {
        int bar;          // bar within the phrase
        uint32_t within;  // ticks from that bar's start
        uint32_t length;
        int pitch, velocity;
    };

    // Replays bar k of the opening at `barOffset` (ticks from the section start), nudging
    // strong notes onto the chord now sounding when the harmony under them has changed.
    void echo(const std::vector<Echo>& opening, int k, uint32_t barOffset, std::vector<Note>& out) {
        for (const Echo& n : opening) {
            if (n.bar != k) continue;
            uint32_t at = barOffset + n.within;
            int pitch = n.pitch;
            const Chord& chord = chordAt(bars_, sectionStart_ + at);
            if (n.within % (2 * kTicksPerBeat) == 0 && !chord.contains(pitch)) pitch = nearestChordTone(chord, pitch);
            out.push_back({at, n.length, pitch, n.velocity});
            lastStep_ = 0;
            degree_ = spec_.key.degreeOf(pitch) - 7 * (spec_.leadOctave - 4);
        }
    }

    int toPitch(int degree) const { return spec_.key.note(degree, spec_.leadOctave); }

    int nearestChordTone(const Chord& chord, int pitch) const {
        for (int d = 0; d < 7; ++d) {
            if (chord.contains(pitch - d)) return pitch - d;
            if (chord.contains(pitch + d)) return pitch + d;
        }
        return pitch;
    }

    // The next melody note: a weighted choice around the current degree.
    int next(const Chord& chord, bool strong, double targetLift) {
        std::vector<int> cands;
        std::vector<double> weights;
        double target = 2.0 + targetLift;  // degrees above the tonic the line drifts towards
        for (int d = -3; d <= 10; ++d) {
            int step = d - degree_;
            int size = std::abs(step);
            double w = size == 0 ? 0.3 : size == 1 ? 1.0 : size == 2 ? 0.55 : size <= 4 ? 0.18 : 0.02;
            bool tone = chord.contains(toPitch(d));
            w *= strong ? (tone ? 3.0 : 0.12) : (tone ? 1.3 : 1.0);
            if ((d - degree_) * (target - degree_) > 0) w *= 1.5;
            if (std::abs(lastStep_) >= 3 && step * lastStep_ < 0 && size <= 2) w *= 2.0;  // a leap turns back by step
            if (d < -2 || d > 9) w *= 0.3;
            cands.push_back(d);
            weights.push_back(w);
        }
        int d = cands[pickWeighted(rng_, weights)];
        lastStep_ = d - degree_;
        degree_ = d;
        return toPitch(d);
    }

    // The last note of a phrase: home (the tonic when the chord has it) to close, an open
    // chord tone (third or fifth) to ask for an answer.
    int cadence(const Chord& chord, bool close) {
        std::vector<int> cands;
        for (int d = -2; d <= 9; ++d) {
            int pc = spec_.key.pitchClass(d);
            if (!chord.contains(pc)) continue;
            bool home = pc == spec_.key.tonic;
            if (close ? (home || pc == chord.root()) : !home) cands.push_back(d);
        }
        if (cands.empty())
            for (int d = -2; d <= 9; ++d)
                if (chord.contains(spec_.key.pitchClass(d))) cands.push_back(d);
        int best = cands.front();
        for (int d : cands)
            if (std::abs(d - degree_) < std::abs(best - degree_)) best = d;
        lastStep_ = best - degree_;
        degree_ = best;
        return toPitch(best);
    }

    const SongSpec& spec_;
    const std::vector<Bar>& bars_;
    std::mt19937_64& rng_;
    int degree_ = 2;
    int lastStep_ = 0;
    uint32_t sectionStart_ = 0;
};

}  // namespace

void writeLead(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& t) {
    auto rng = partRng(spec, 0x1EAD);
    MelodyWriter writer(spec, bars, rng);
    std::map<std::pair<std::string, int>, std::vector<Note>> tunes;  // by section name and length
    size_t first = 0;
    for (size_t si = 0; si < spec.sections.size(); ++si) {
        const Section& sec = spec.sections[si];
        uint32_t start = bars[first].tick;
        if (sec.melody) {
            auto key = std::make_pair(sec.name, sec.bars);
            auto it = tunes.find(key);
            if (it == tunes.end()) it = tunes.emplace(key, writer.section(first, sec)).first;
            for (const Note& n : it->second) t.note(start + n.offset, n.length, kLead, n.pitch, n.velocity);
        }
        first += size_t(sec.bars);
    }
    // The last word: the tonic over the final chord.
    const Bar& ending = bars[first];
    uint32_t len = uint32_t(spec.endingBars * spec.beatsPerBar * kTicksPerBeat) - kTicksPerBeat;
    t.note(ending.tick, len, kLead, spec.key.note(0, spec.leadOctave), 78);
}

}  // namespace tools::song
