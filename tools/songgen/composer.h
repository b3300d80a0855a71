// The composition engine: lays a song description out in bars and chords, writes drums,
// bass, pad, comp, arpeggio and a lead melody over it, and reports where everything lies
// in time (the plan the render check and the level manifest are built from).
//
// Time: ticks at kTicksPerBeat per crotchet. Beat 0 (the first downbeat of the music) is at
// tick countInBeats * kTicksPerBeat; the count-in before it is silent (the game fills it) and
// is stretched by less than 4 ms so that beat 0 falls on a whole multiple of 4 ms: the
// synthesiser starts notes on 64-sample blocks and reads the clock in whole milliseconds, and
// at 48 kHz both line up every 4 ms, so beat 0 then sounds exactly where it was written.
#pragma once

#include "songgen/midi_writer.h"
#include "songgen/song_spec.h"

#include <cstdint>
#include <random>
#include <vector>

namespace tools::song {

constexpr int kTicksPerBeat = 960;

/// A stretch of one chord inside a bar.
struct ChordSpan {
    uint32_t tick;     ///< start, absolute
    uint32_t length;
    Chord chord;
};

/// One bar of the layout.
struct Bar {
    uint32_t tick;                 ///< start, absolute
    int sectionIndex;              ///< -1 for the ending
    int barInSection;
    std::vector<ChordSpan> chords;
    bool lastOfSection = false;
    bool firstOfSection = false;
};

/// Where things are in the composed song (all in beats from beat 0 unless noted).
struct Plan {
    struct SectionMark {
        std::string name;
        int startBeat;
        int bars;
        int energy;
    };
    std::vector<SectionMark> sections;
    std::vector<double> kicks;   ///< beat positions of every kick drum note
    int endBeat = 0;             ///< the final downbeat (the last chord's attack)
    int beats = 0;               ///< beats of music from beat 0, ending included
    double firstBeatSeconds = 0; ///< nominal time of beat 0 in the MIDI file
    double lastEventSeconds = 0; ///< end of the MIDI file (tails included)
};

struct Composition {
    std::vector<MidiTrack> tracks;
    /// The tempo map and the kick drum alone: rendered on its own, its onsets can be measured
    /// exactly, and the synthesiser schedules them exactly as in the full song.
    std::vector<MidiTrack> kickStem;
    Plan plan;
};

/// Composes the song. Deterministic: the same description gives the same file.
Composition compose(const SongSpec& spec);

// ---- pieces of the engine, shared between its files (composer_*.cpp) ----

/// The song laid out in bars: sections with their chords, then the ending bars on the tonic.
std::vector<Bar> layOut(const SongSpec& spec);

/// Random source for one part, derived from the song seed and a salt so that changing one
/// part's choices does not reshuffle the others.
std::mt19937_64 partRng(const SongSpec& spec, uint64_t salt);

/// Where a tick written straight sounds in a swung song: the first half of every beat
/// stretched over its first two thirds, the second half squeezed into the last third.
uint32_t swingTick(uint32_t tick);

/// Pick with weights (all >= 0, at least one > 0).
size_t pickWeighted(std::mt19937_64& rng, const std::vector<double>& weights);

/// Also copies every kick into `kicks` and its beat position into the plan.
void writeDrums(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& track, MidiTrack& kicks, Plan& plan);
void writeBass(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& track);
void writePad(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& track);
void writeComp(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& track);
void writeArp(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& track);
void writeLead(const SongSpec& spec, const std::vector<Bar>& bars, MidiTrack& track);

/// MIDI channels of the parts (drums on the General MIDI percussion channel).
enum Channel { kLead = 0, kComp = 1, kPad = 2, kBass = 3, kArp = 4, kDrums = 9 };

}  // namespace tools::song
