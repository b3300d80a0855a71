// Pad, comp and arpeggio: the harmony under the melody.
#include "songgen/composer.h"

#include <algorithm>

namespace tools::song {

namespace {

constexpr uint32_t kEighth = kTicksPerBeat / 2;

// The ending has no section and counts as energy 1.
int velocityFor(const Section* sec, int base, int perEnergy) { return base + perEnergy * (sec ? sec->energy : 1); }

const Section* sectionOf(const SongSpec& spec, const Bar& bar) {
    return bar.sectionIndex >= 0 ? &spec.sections[size_t(bar.sectionIndex)] : nullptr;
}

uint32_t endingLength(const SongSpec& spec) { return uint32_t(spec.endingBars * spec.beatsPerBar * kTicksPerBeat); }

}  // namespace

// Works one chord behind: a chord is written only when a different one follows, since its length
// is not known until then. heldFrom, heldLen and heldVel describe the chord still waiting.
void writePad(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& t) {
    std::vector<int> voicing;
    uint32_t heldFrom = 0, heldLen = 0;
    int heldVel = 0;
    auto release = [&] {
        // Stopping 20 ticks early lets a pitch shared with the next chord end before it is struck
        // again.
        for (int n : voicing) t.note(heldFrom, heldLen - 20, kPad, n, heldVel);
    };
    for (const Bar& bar : bars) {
        const Section* sec = sectionOf(spec, bar);
        for (const ChordSpan& span : bar.chords) {
            std::vector<int> v = voiceChord(span.chord, 4, 53, 74, voicing);
            uint32_t len = sec ? span.length : endingLength(spec);
            // The same chord again is held on rather than struck anew: a pad should breathe.
            if (v == voicing && heldLen > 0 && sec) {
                // Adding lengths is enough because spans follow each other without gaps. The hold
                // may cross into another section, and then keeps the velocity it was struck with.
                heldLen += len;
                continue;
            }
            // Must run before the variables below are overwritten, as release() reads them by
            // reference. heldLen is 0 only before the first chord.
            if (heldLen > 0) release();
            voicing = v;
            heldFrom = span.tick;
            heldLen = len;
            heldVel = velocityFor(sec, 46, 7);
        }
    }
    // The last chord has no successor to trigger its release, so it is written here.
    if (heldLen > 0) release();
}

void writeComp(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& t) {
    auto rng = partRng(spec, 0xC0);
    std::vector<int> voicing;
    struct Hit {
        int step, len;  // in eighths
    };
    // Patterns by energy; a section picks one of its level's set.
    static const std::vector<std::vector<Hit>> calm{{{0, 8}}};
    static const std::vector<std::vector<Hit>> gentle{{{0, 4}, {4, 4}}, {{0, 3}, {3, 5}}};
    static const std::vector<std::vector<Hit>> lively{{{0, 3}, {3, 2}, {6, 2}}, {{0, 2}, {3, 1}, {4, 2}, {7, 1}}};
    static const std::vector<std::vector<Hit>> full{{{1, 1}, {3, 1}, {5, 1}, {7, 1}}, {{0, 1}, {1, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}}};
    const std::vector<std::vector<Hit>>* byEnergy[] = {&calm, &gentle, &lively, &full};
    std::vector<size_t> choice;
    // Energy indexes byEnergy directly and must lie in 0 to 3. Choices are drawn before any note,
    // from the generator that later varies the velocities, so an added or removed draw changes
    // what follows in this part.
    for (const auto& s : spec.sections) choice.push_back(std::uniform_int_distribution<size_t>(0, byEnergy[s.energy]->size() - 1)(rng));

    // Funk: short stabs on the sixteenths between the beats, in sixteenths of a 4-beat bar.
    static const std::vector<std::vector<int>> funkStabs{{2, 6, 7, 10, 14}, {1, 4, 6, 9, 12, 14, 15}, {3, 6, 8, 11, 14}};
    static const std::vector<int> funkBackbeat{4, 6, 12};
    std::vector<size_t> stabsOf;
    if (spec.groove == Groove::Funk)
        for (size_t i = 0; i < spec.sections.size(); ++i)
            stabsOf.push_back(std::uniform_int_distribution<size_t>(0, funkStabs.size() - 1)(rng));
    constexpr uint32_t sixteenth = kTicksPerBeat / 4;

    for (const Bar& bar : bars) {
        const Section* sec = sectionOf(spec, bar);
        uint32_t barStart = bar.tick;
        for (const ChordSpan& span : bar.chords) {
            voicing = voiceChord(span.chord, 3, 57, 76, voicing);
            if (!sec) {
                // One strike lasts through the whole ending; its later bars add nothing.
                if (bar.firstOfSection)
                    for (int n : voicing) t.note(span.tick, endingLength(spec) - 40, kComp, n, 72);
                continue;
            }
            if (spec.groove == Groove::Funk && sec->energy > 0) {
                // Energy 1 gets the sparse set of three stabs, higher levels the section's drawn
                // set. Energy 0 does not come here and uses the held chord of the ordinary
                // patterns.
                const std::vector<int>& stabs = sec->energy == 1 ? funkBackbeat : funkStabs[stabsOf[size_t(bar.sectionIndex)]];
                for (int step : stabs) {
                    uint32_t at = barStart + uint32_t(step) * sixteenth;
                    // Steps count from the bar, not the chord, so two chords share one pattern:
                    // split at beat 2, {2, 6, 7, 10, 14} gives 2, 6 and 7 to the first and 10 and
                    // 14 to the second. In a 3-beat bar, steps from 12 on fall in no span and drop
                    // out.
                    if (at < span.tick || at >= span.tick + span.length) continue;
                    int v = velocityFor(sec, 58, 6) + (step % 2 == 0 ? 0 : 6);
                    // Each further note of the voicing is 2 softer than the one before, and each
                    // gets its own random shift of up to 4, so the chord does not sound as one
                    // flat block.
                    for (size_t k = 0; k < voicing.size(); ++k)
                        t.note(at, sixteenth - 50, kComp, voicing[k],
                               std::clamp(v + std::uniform_int_distribution<int>(-4, 4)(rng) - int(k) * 2, 1, 127));
                }
                continue;
            }
            const auto& pattern = (*byEnergy[sec->energy])[choice[size_t(bar.sectionIndex)]];
            // Patterns are written for a 4-beat bar; play the hits that fall in this span.
            for (const Hit& h : pattern) {
                uint32_t at = barStart + uint32_t(h.step) * kEighth;
                if (at < span.tick || at >= span.tick + span.length) continue;
                // Cuts a hit at the chord change so the old harmony does not ring into the new:
                // {3, 5} in a bar split at beat 2 starts at 1440 and keeps 480 of its 2400 ticks,
                // less the gap of 30.
                uint32_t len = std::min(uint32_t(h.len) * kEighth, span.tick + span.length - at) - 30;
                int v = velocityFor(sec, 52, 6) + (h.step % 2 == 0 ? 4 : -2);
                for (size_t k = 0; k < voicing.size(); ++k)
                    t.note(at, len, kComp, voicing[k], std::clamp(v + std::uniform_int_distribution<int>(-4, 4)(rng) - int(k) * 2, 1, 127));
            }
            // A chord that starts where the pattern has no hit would go unheard: strike it.
            bool covered = false;
            for (const Hit& h : pattern) covered |= barStart + uint32_t(h.step) * kEighth == span.tick;
            // In that same split bar the second chord starts on step 4, where {0, 3}, {3, 5} has
            // no hit, so it is struck here for at most a beat. A bar's first chord is exempt,
            // which preserves patterns that open with a rest.
            if (!covered && span.tick != barStart)
                for (int n : voicing) t.note(span.tick, std::min<uint32_t>(span.length, kTicksPerBeat) - 30, kComp, n, velocityFor(sec, 48, 6));
        }
    }
}

void writeArp(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& t) {
    // Sixteenths at moderate tempos, eighths when fast, walking up and down four chord tones.
    // Swung, a sixteenth grid of three notes a beat (0, 1/4, 1/2, written straight) sounds
    // as triplets.
    std::vector<int> voicing;
    for (const Bar& bar : bars) {
        const Section* sec = sectionOf(spec, bar);
        if (!sec || !sec->arp) continue;
        const bool swing = sec->swing;
        // Swing needs the sixteenth grid at any tempo, because the triplet is made from its first
        // three steps.
        const uint32_t step = spec.bpm > 132 && !swing ? kEighth : kEighth / 2;
        for (const ChordSpan& span : bar.chords) {
            voicing = voiceChord(span.chord, 4, 72, 91, voicing);
            // Needs a voicing of at least four notes. The cycle of six turns at both ends without
            // repeating the top or bottom note, and starts afresh with each chord.
            static const int order[] = {0, 1, 2, 3, 2, 1};
            int k = 0;
            for (uint32_t at = span.tick; at < span.tick + span.length; at += step) {
                const uint32_t inBeat = (at - bar.tick) % kTicksPerBeat;
                // Skipped before k advances, so the walk loses no note.
                if (swing && inBeat == 3 * step) continue;  // the triplet's third note holds on
                // The note at 480 takes the skipped step as well. After swingTick() the starts 0,
                // 240 and 480 become 0, 320 and 640, which are even thirds of the beat.
                const uint32_t len = swing && inBeat == 2 * step ? 2 * step : step;
                int n = voicing[size_t(order[k++ % 6])];
                t.note(at, len - 20, kArp, n, inBeat == 0 ? 70 : 56);
            }
        }
    }
}

}  // namespace tools::song
