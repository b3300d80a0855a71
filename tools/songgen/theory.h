// Music theory the composer needs: keys and modes, chords named by Roman numerals, and
// voicings that move smoothly from one chord to the next.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tools::song {

/// A key: tonic pitch class (0 = C) and the seven intervals of its mode.
struct Key {
    int tonic = 0;
    std::array<int, 7> steps{0, 2, 4, 5, 7, 9, 11};

    /// Pitch class of scale degree `degree` (0-based, may be negative or beyond 6).
    int pitchClass(int degree) const;
    /// MIDI note of scale degree `degree` counted from the tonic in octave `octave`
    /// (octave 4 holds middle C, 60).
    int note(int degree, int octave) const;
    /// True when MIDI note `midi` belongs to the scale.
    bool inScale(int midi) const;
    /// Scale degree of an in-scale MIDI note, counted like note(degree, 4) (so
    /// degreeOf(note(d, 4)) == d); the nearest lower degree for a note outside the scale.
    int degreeOf(int midi) const;
};

/// Parses a tonic ("C", "F#", "Bb") and a mode ("major", "minor", "dorian", "mixolydian",
/// "lydian"). Throws std::invalid_argument naming the bad part.
Key parseKey(const std::string& tonic, const std::string& mode);

/// A chord of the key: its root degree and its pitch classes (root first).
struct Chord {
    int degree = 0;              ///< 0-based scale degree of the root
    std::vector<int> tones;      ///< pitch classes, root, third (or sus), fifth, extras
    int root() const { return tones.front(); }
    int fifth() const { return tones.size() > 2 ? tones[2] : tones.front(); }
    bool contains(int pitchClass) const;
};

/// Parses a Roman numeral of the key: I..VII (case is free: the quality comes from the
/// mode), an optional "b" or "#" before it, then "maj" or "min" to force the triad's quality
/// (a major V in a minor key is "Vmaj"), and then any of "7", "9", "sus2", "sus4", "add9".
/// Throws std::invalid_argument for anything else.
Chord parseChord(const std::string& numeral, const Key& key);

/// Places the chord's tones between `low` and `high` (MIDI notes, inclusive) as `voices`
/// notes, choosing the voicing closest to `previous` (empty: the one nearest the middle).
std::vector<int> voiceChord(const Chord& chord, int voices, int low, int high, const std::vector<int>& previous);

}  // namespace tools::song
