// Drums and bass: the parts the player follows.
#include "songgen/composer.h"

#include <algorithm>
#include <cmath>

namespace tools::song {

namespace {

// General MIDI percussion keys.
enum Drum {
    kKick = 36, kStick = 37, kSnare = 38, kClap = 39, kClosedHat = 42, kLowTom = 45, kOpenHat = 46,
    kPedalHat = 44, kMidTom = 47, kHighMidTom = 48, kCrash = 49, kHighTom = 50, kRide = 51, kWoodBlock = 76,
};

constexpr uint32_t kStep = kTicksPerBeat / 4;  // a sixteenth

int humanVelocity(std::mt19937_64& rng, int v, int spread = 6) {
    return std::clamp(v + std::uniform_int_distribution<int>(-spread, spread)(rng), 1, 127);
}

}  // namespace

void writeDrums(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& t, MidiTrack& kicks, Plan& plan) {
    auto rng = partRng(spec, 0xD5);
    const uint32_t beat0 = uint32_t(spec.countInBeats * kTicksPerBeat);
    const int steps = spec.beatsPerBar * 4;
    // The second kick of a bar falls on its middle beat (the "three" of 4/4); odd metres
    // such as 3/4 keep the kick on the downbeat alone and put the back-beat on the others.
    const bool even = spec.beatsPerBar % 2 == 0;
    const int half = even ? spec.beatsPerBar / 2 : 0;
    auto hit = [&](uint32_t tick, int drum, int velocity) {
        t.note(tick, kStep * 2, kDrums, drum, velocity);
        if (drum != kKick) return;
        kicks.note(tick, kStep * 2, kDrums, drum, velocity);
        plan.kicks.push_back(double(tick - beat0) / kTicksPerBeat);
    };

    for (size_t bi = 0; bi < bars.size(); ++bi) {
        const Bar& bar = bars[bi];
        if (bar.sectionIndex < 0) {
            // The ending: one last hit on its downbeat.
            if (bar.firstOfSection) {
                hit(bar.tick, kKick, 100);
                hit(bar.tick, kCrash, 96);
                hit(bar.tick, kLowTom, 70);
            }
            continue;
        }
        const Section& sec = spec.sections[size_t(bar.sectionIndex)];
        const bool hasNext = bi + 1 < bars.size() && bars[bi + 1].sectionIndex >= 0;
        const double level = 0.78 + 0.08 * sec.energy;  // louder as the section builds
        auto vel = [&](int v) { return humanVelocity(rng, int(std::lround(v * level))); };

        if (bar.firstOfSection && (sec.energy >= 2 || (bar.tick == beat0 && sec.drums != DrumStyle::None)))
            hit(bar.tick, kCrash, vel(sec.energy >= 2 ? 100 : 72));

        // A fill closes a section that leads into another: the last beat (two beats from
        // groove upwards) turns into a run of snare and toms; the kicks stay.
        int fillFrom = steps;
        if (bar.lastOfSection && hasNext && sec.drums != DrumStyle::None && sec.drums != DrumStyle::Pulse &&
            sec.drums != DrumStyle::Click)
            fillFrom = steps - (sec.drums == DrumStyle::Light || sec.drums == DrumStyle::Swing ? 4 : 8);
        const bool extraKick = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
        const bool openHatBar = bar.barInSection % 2 == 1;
        // Funk: each bar picks where its kick pushes ahead of the beat and where the ghost
        // notes of the snare fall (drawn only for funk bars, so the other styles keep their tunes).
        static const std::vector<std::vector<int>> funkKicks{{3}, {6}, {10}, {6, 11}, {14}, {3, 10}};
        static const std::vector<std::vector<int>> funkGhosts{{7, 15}, {9, 13}, {7, 10, 15}, {2, 9}};
        const std::vector<int>* pushKicks = nullptr;
        const std::vector<int>* ghosts = nullptr;
        if (sec.drums == DrumStyle::Funk) {
            pushKicks = &funkKicks[std::uniform_int_distribution<size_t>(0, funkKicks.size() - 1)(rng)];
            ghosts = &funkGhosts[std::uniform_int_distribution<size_t>(0, funkGhosts.size() - 1)(rng)];
        }
        // Break: each bar picks its syncopated kicks, its ghost snares and where the hats
        // double into sixteenths (drawn only for break bars, like the funk choices).
        static const std::vector<std::vector<int>> breakKicks{{10}, {3, 10}, {3, 11}, {5, 10}, {11}, {3, 13}};
        static const std::vector<std::vector<int>> breakGhosts{{7, 9}, {9, 15}, {7, 13, 15}, {2, 9, 14}};
        static const std::vector<std::vector<int>> breakRolls{{5}, {13}, {5, 13}, {11, 15}};
        const std::vector<int>* rolls = nullptr;
        if (sec.drums == DrumStyle::Break) {
            pushKicks = &breakKicks[std::uniform_int_distribution<size_t>(0, breakKicks.size() - 1)(rng)];
            ghosts = &breakGhosts[std::uniform_int_distribution<size_t>(0, breakGhosts.size() - 1)(rng)];
            rolls = &breakRolls[std::uniform_int_distribution<size_t>(0, breakRolls.size() - 1)(rng)];
        }
        auto has = [](const std::vector<int>* list, int step) {
            return list && std::find(list->begin(), list->end(), step) != list->end();
        };

        for (int s = 0; s < steps; ++s) {
            uint32_t at = bar.tick + uint32_t(s) * kStep;
            int beat = s / 4, sub = s % 4;
            bool onBeat = sub == 0;
            bool backBeat = onBeat && (even ? beat % 2 == 1 : beat >= 1);
            if (s >= fillFrom) {
                static const int toms[] = {kSnare, kHighTom, kHighMidTom, kMidTom, kLowTom};
                int k = s - fillFrom;
                int n = steps - fillFrom;
                if (onBeat) hit(at, kKick, vel(92));
                if (sec.drums == DrumStyle::Light || sec.drums == DrumStyle::Swing ? sub % 2 == 0 : true)
                    hit(at, toms[size_t(k * 5 / n)], vel(60 + 40 * k / n));
                continue;
            }
            switch (sec.drums) {
                case DrumStyle::None: break;
                case DrumStyle::Pulse:
                    if (onBeat) hit(at, kKick, vel(beat == 0 ? 92 : 80));
                    if (sub == 2) hit(at, kClosedHat, vel(48));
                    break;
                case DrumStyle::Click:
                    if (onBeat) hit(at, kKick, vel(beat == 0 ? 96 : 86)), hit(at, kWoodBlock, vel(beat == 0 ? 100 : 84));
                    if (sub == 2) hit(at, kClosedHat, vel(40));
                    break;
                case DrumStyle::Light:
                    if (onBeat && (beat == 0 || beat == half)) hit(at, kKick, vel(96));
                    if (backBeat) hit(at, kStick, vel(70));
                    if (sub % 2 == 0) hit(at, kClosedHat, vel(onBeat ? 62 : 46));
                    break;
                case DrumStyle::Groove:
                    if (onBeat && (beat == 0 || beat == half)) hit(at, kKick, vel(100));
                    if (extraKick && even && s == half * 4 - 2) hit(at, kKick, vel(78));  // the "and" before three
                    if (backBeat) hit(at, kSnare, vel(88));
                    if (openHatBar && s == steps - 2) hit(at, kOpenHat, vel(60));
                    else if (sub % 2 == 0) hit(at, kClosedHat, vel(onBeat ? 70 : 52));
                    break;
                case DrumStyle::Swing:
                    // The ride on every beat and on the swung "and" of the back beats, the
                    // kick feathered under every beat, the hi-hat pedal on the back beats
                    // and a side stick on the last beat of an even bar.
                    if (onBeat) hit(at, kKick, vel(beat == 0 ? 84 : 72)), hit(at, kRide, vel(beat == 0 ? 80 : 72));
                    if (sub == 2 && (even ? beat % 2 == 1 : beat == 1)) hit(at, kRide, vel(58));
                    if (backBeat) hit(at, kPedalHat, vel(62));
                    if (even && onBeat && beat == spec.beatsPerBar - 1) hit(at, kStick, vel(64));
                    break;
                case DrumStyle::Drive:
                    if (onBeat) hit(at, kKick, vel(beat == 0 ? 108 : 100));
                    if (backBeat) hit(at, kSnare, vel(92)), hit(at, kClap, vel(70));
                    if (sub == 2 && beat % 2 == 1) hit(at, kOpenHat, vel(58));
                    else hit(at, kClosedHat, vel(sub == 0 ? 72 : sub == 2 ? 60 : 44));
                    break;
                case DrumStyle::Break:
                    // A broken beat: the kick on the one and the middle of the bar (the floors'
                    // beats) with syncopated kicks between, a hard snare on the back beats over
                    // ghost notes, eighth hats that double into sixteenths here and there and an
                    // open hat lifting the last off-beat of every other bar.
                    if (onBeat && (beat == 0 || beat == half)) hit(at, kKick, vel(beat == 0 ? 110 : 100));
                    else if (has(pushKicks, s)) hit(at, kKick, vel(s % 2 ? 78 : 90));
                    if (backBeat) hit(at, kSnare, vel(104)), sec.energy >= 3 ? hit(at, kClap, vel(72)) : void();
                    else if (has(ghosts, s)) hit(at, kSnare, vel(40));
                    if (openHatBar && s == steps - 2) hit(at, kOpenHat, vel(62));
                    else if (sub % 2 == 0 || has(rolls, s)) hit(at, kClosedHat, vel(sub == 0 ? 74 : sub == 2 ? 58 : 40));
                    break;
                case DrumStyle::Funk:
                    // The kick holds the one and the middle of the bar (the floors' beats) and
                    // pushes a sixteenth or an eighth ahead in between; tight sixteenth hats.
                    if (onBeat && (beat == 0 || beat == half)) hit(at, kKick, vel(beat == 0 ? 106 : 98));
                    else if (has(pushKicks, s)) hit(at, kKick, vel(80));
                    if (backBeat) hit(at, kSnare, vel(96)), sec.energy >= 3 ? hit(at, kClap, vel(64)) : void();
                    else if (has(ghosts, s)) hit(at, kSnare, vel(34));
                    if (openHatBar && s == steps - 2) hit(at, kOpenHat, vel(56));
                    else hit(at, kClosedHat, vel(sub == 0 ? 66 : sub == 2 ? 54 : 34));
                    break;
            }
        }
    }
}

namespace {

// Bass note of a pitch class in the bass register (C2..B2).
int bassNote(int pitchClass) { return 36 + ((pitchClass % 12) + 12) % 12; }

// A note a scale step next to `target`, from the side `from` lies on: a walking approach.
int approach(const Key& key, int from, int target) {
    int d = key.degreeOf(target);
    int n = from > target ? key.note(d + 1, 4) : key.note(d - 1, 4);
    // degreeOf and note() count from octave 4; move the result next to the target.
    while (n > target + 6) n -= 12;
    while (n < target - 6) n += 12;
    return n;
}

}  // namespace

void writeBass(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& t) {
    auto rng = partRng(spec, 0xBA55);
    constexpr uint32_t eighth = kTicksPerBeat / 2;
    struct Hit {
        int step, tone, len;  // tone: 0 root, 1 fifth, 2 octave
    };
    static const std::vector<std::vector<Hit>> grooves{
        {{0, 0, 3}, {3, 0, 1}, {4, 1, 2}, {6, 2, 1}, {7, 1, 1}},
        {{0, 0, 2}, {2, 0, 1}, {3, 0, 1}, {4, 1, 2}, {6, 0, 2}},
        {{0, 0, 2}, {2, 2, 1}, {3, 0, 1}, {4, 0, 2}, {6, 1, 1}, {7, 2, 1}},
    };
    std::vector<size_t> grooveOfSection;
    for (size_t i = 0; i < spec.sections.size(); ++i) grooveOfSection.push_back(std::uniform_int_distribution<size_t>(0, grooves.size() - 1)(rng));

    // Funk: sixteenths against the kick, octave pops on the off-beats, a walk into the
    // next chord. Steps are sixteenths of a 4-beat bar; tones 0 root, 1 fifth, 2 octave,
    // 3 the approach to the next root. A section picks one of the busy lines.
    struct FunkHit {
        int step, tone, len, accent;
    };
    static const std::vector<FunkHit> funkSparse{{0, 0, 4, 0}, {6, 2, 1, 1}, {8, 0, 3, 0}, {14, 1, 2, 0}};
    static const std::vector<std::vector<FunkHit>> funkBusy{
        {{0, 0, 2, 0}, {3, 0, 1, 0}, {6, 2, 1, 1}, {8, 0, 2, 0}, {10, 1, 1, 0}, {11, 2, 1, 1}, {14, 0, 1, 0}, {15, 3, 1, 0}},
        {{0, 0, 3, 0}, {4, 2, 1, 1}, {6, 0, 1, 0}, {7, 0, 1, 0}, {10, 2, 1, 1}, {12, 1, 2, 0}, {14, 2, 1, 1}, {15, 3, 1, 0}},
        {{0, 0, 1, 0}, {2, 0, 1, 0}, {3, 2, 1, 1}, {6, 1, 1, 0}, {8, 0, 2, 0}, {11, 2, 1, 1}, {12, 0, 1, 0}, {14, 1, 1, 0}, {15, 3, 1, 0}},
    };
    std::vector<size_t> funkOfSection;
    if (spec.groove == Groove::Funk)
        for (size_t i = 0; i < spec.sections.size(); ++i)
            funkOfSection.push_back(std::uniform_int_distribution<size_t>(0, funkBusy.size() - 1)(rng));
    constexpr uint32_t sixteenth = kTicksPerBeat / 4;
    auto playFunkBass = [&](const ChordSpan& span, const Bar& bar, const Section& sec, int root, int fifth, int nextRoot,
                            size_t line) {
        const std::vector<FunkHit>& hits = sec.energy == 1 ? funkSparse : funkBusy[line];
        const int tones[3] = {root, fifth, root + 12};
        bool struck = false;
        for (const FunkHit& h : hits) {
            uint32_t at = bar.tick + uint32_t(h.step) * sixteenth;
            if (at < span.tick || at >= span.tick + span.length) continue;
            // The approach only leads somewhere at the end of the chord.
            bool lastStep = at + sixteenth >= span.tick + span.length;
            int note = h.tone == 3 ? (lastStep && nextRoot != root ? approach(spec.key, root, nextRoot) : root + 12) : tones[h.tone];
            uint32_t len = std::min(uint32_t(h.len) * sixteenth, span.tick + span.length - at) - 30;
            t.note(at, len, kBass, note, humanVelocity(rng, 84 + 6 * sec.energy + (h.accent ? 12 : 0), 5));
            struck |= at == span.tick;
        }
        if (!struck) t.note(span.tick, std::min<uint32_t>(span.length, 2 * sixteenth) - 30, kBass, root, humanVelocity(rng, 96, 5));
    };

    for (size_t bi = 0; bi < bars.size(); ++bi) {
        const Bar& bar = bars[bi];
        if (bar.sectionIndex < 0) {
            if (bar.firstOfSection) {
                uint32_t len = uint32_t(spec.endingBars * spec.beatsPerBar * kTicksPerBeat) - eighth;
                t.note(bar.tick, len, kBass, bassNote(bar.chords[0].chord.root()), 96);
            }
            continue;
        }
        const Section& sec = spec.sections[size_t(bar.sectionIndex)];
        for (size_t ci = 0; ci < bar.chords.size(); ++ci) {
            const ChordSpan& span = bar.chords[ci];
            int root = bassNote(span.chord.root());
            int fifth = root + ((span.chord.fifth() - span.chord.root() + 12) % 12);
            int tones[3] = {root, fifth, root + 12};
            int spanSteps = int(span.length / eighth);
            // The next chord's root, for a walking approach on the last eighth.
            const ChordSpan* next = ci + 1 < bar.chords.size() ? &bar.chords[ci + 1]
                                    : bi + 1 < bars.size()     ? &bars[bi + 1].chords.front()
                                                               : nullptr;
            int nextRoot = next ? bassNote(next->chord.root()) : root;
            int v = 78 + 6 * sec.energy;
            auto play = [&](int step, int note, int len, int vel) {
                t.note(span.tick + uint32_t(step) * eighth, uint32_t(len) * eighth - 40, kBass, note,
                       humanVelocity(rng, vel, 5));
            };
            if (sec.swing && sec.energy >= 2) {
                // A walking line: the root on the chord's first beat, chord tones above it,
                // and a step into the next chord's root on its last beat.
                const int third = root + ((span.chord.tones[1] - span.chord.root() + 12) % 12);
                const int above[] = {third, fifth, root + 12, fifth};
                const int beats = int(span.length / kTicksPerBeat);
                int previous = root;
                for (int b = 0; b < beats; ++b) {
                    int note = b == 0 ? root
                               : b == beats - 1 && nextRoot != root
                                   ? approach(spec.key, previous, nextRoot)
                                   : above[(b + std::uniform_int_distribution<int>(0, 3)(rng)) % 4];
                    t.note(span.tick + uint32_t(b) * kTicksPerBeat, kTicksPerBeat - 60, kBass, note,
                           humanVelocity(rng, b == 0 ? v : v - 8, 5));
                    previous = note;
                }
                continue;
            }
            if (spec.groove == Groove::Funk && sec.energy > 0) {
                playFunkBass(span, bar, sec, root, fifth, nextRoot, funkOfSection[size_t(bar.sectionIndex)]);
                continue;
            }
            switch (sec.energy) {
                case 0: play(0, root, spanSteps, v - 6); break;
                case 1:
                    if (spanSteps >= 4) play(0, root, spanSteps / 2, v), play(spanSteps / 2, fifth, spanSteps - spanSteps / 2, v - 8);
                    else play(0, root, spanSteps, v);
                    break;
                case 2:
                    for (const Hit& h : grooves[grooveOfSection[size_t(bar.sectionIndex)]]) {
                        if (h.step >= spanSteps) break;
                        play(h.step, tones[h.tone], std::min(h.len, spanSteps - h.step), h.step == 0 ? v : v - 10);
                    }
                    break;
                default:
                    for (int s = 0; s < spanSteps; ++s) {
                        bool last = s == spanSteps - 1;
                        int note = last && nextRoot != root ? approach(spec.key, root, nextRoot) : (s % 4 == 2 ? root + 12 : root);
                        play(s, note, 1, s % 2 == 0 ? v : v - 14);
                    }
                    break;
            }
        }
    }
}

}  // namespace tools::song
