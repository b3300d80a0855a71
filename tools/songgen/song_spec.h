// A song description as written in content/songs/songs.json, checked and with defaults.
#pragma once

#include "songgen/theory.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools::song {

/// Drum pattern family of a section.
enum class DrumStyle { None, Pulse, Light, Groove, Drive, Click, Swing, Funk, Break };

/// How the bass and the comp play: the plain patterns of eighths, or syncopated sixteenths
/// (octave pops in the bass, short off-beat stabs in the comp).
enum class Groove { Plain, Funk };

struct Section {
    std::string name;                      ///< sections of the same name share their melody
    int bars = 4;
    int energy = 1;                        ///< 0 calm .. 3 full
    DrumStyle drums = DrumStyle::Light;    ///< default follows energy
    bool melody = true;
    bool arp = false;                      ///< high arpeggio on top (default: energy 3)
    bool swing = false;                    ///< swung eighths (default: the song's)
    std::vector<std::string> progression;  ///< one entry per bar, "I|V" splits a bar; cycles
};

/// General MIDI programs (0-based) of the parts; -1 leaves a part out.
struct Instruments {
    int lead = 73, comp = 4, pad = 89, bass = 33, arp = 10;
};

/// Channel volumes (MIDI controller 7, 0..127) of the parts; -1 keeps the part's default.
/// The render is levelled by its peak, so the balance sets the song's loudness.
struct Mix {
    int lead = -1, comp = -1, pad = -1, bass = -1, arp = -1, drums = -1;
};

struct SongSpec {
    std::string name;   ///< level name, e.g. "1-1"
    std::string title;
    std::string mood;
    double bpm = 120.0;
    int beatsPerBar = 4;
    int countInBeats = 4;   ///< silent beats before beat 0 (the game's count-in)
    Key key;
    std::string keyName;    ///< as written, for the manifest
    uint64_t seed = 1;
    Instruments instruments;
    Mix mix;
    Groove groove = Groove::Plain;
    int leadOctave = 5;     ///< octave around which the melody moves (5: C5..C6)
    std::vector<Section> sections;
    int endingBars = 2;     ///< held final chord after the last section
    /// Swung eighths: the off-beat eighth sounds on the beat's last third, arpeggios run in
    /// triplets and the bass walks in crotchets from energy 2. Beats themselves stay put.
    /// The default of the sections (and the swing of the ending).
    bool swing = false;

    double crotchet() const { return 60.0 / bpm; }
    /// Total bars of music from beat 0, ending included.
    int totalBars() const;
};

/// A problem in the description, with the song name and field in the message.
struct SpecError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Parses one song entry (`name` is its key in the file). Throws SpecError.
SongSpec parseSong(const std::string& name, const nlohmann::json& entry);

/// Parses the whole file: {"songs": {"1-1": {...}, ...}}, in file order. Throws SpecError.
std::vector<SongSpec> parseSongs(const nlohmann::ordered_json& root);

/// General MIDI program of an instrument name ("flute", "warm pad") or number; -1 for "none".
/// Throws SpecError for an unknown name.
int instrumentProgram(const nlohmann::json& value, const std::string& where);

}  // namespace tools::song
