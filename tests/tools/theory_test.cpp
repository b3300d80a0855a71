// Keys, chords and voicings of the composer.
#include "songgen/theory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace tools::song;

TEST(Theory, ChordsFollowTheModeAndTheirSuffixes) {
    struct Case {
        const char *tonic, *mode, *numeral;
        // Pitch classes, 0 for C up to 11 for B, listed from the root upwards and not sorted: vi
        // in C major is A, C, E, hence {9, 0, 4}. An added tone comes last, as the 2 of Iadd9
        // does.
        std::vector<int> tones;
    };
    const Case cases[] = {
        {"C", "major", "I", {0, 4, 7}},       {"C", "major", "vi", {9, 0, 4}},     {"C", "major", "V7", {7, 11, 2, 5}},
        {"F", "major", "IV", {10, 2, 5}},     {"A", "minor", "i", {9, 0, 4}},      {"A", "minor", "v", {4, 7, 11}},
        {"A", "minor", "Vmaj", {4, 8, 11}},   {"A", "minor", "VII", {7, 11, 2}},   {"C", "major", "bVII", {10, 2, 5}},
        {"D", "mixolydian", "VII", {0, 4, 7}}, {"C", "major", "Isus4", {0, 5, 7}}, {"C", "major", "Iadd9", {0, 4, 7, 2}},
        {"Bb", "major", "I", {10, 2, 5}},     {"F#", "minor", "iv", {11, 2, 6}},   {"C", "dorian", "IV", {5, 9, 0}},
    };
    for (const auto& c : cases) {
        Chord chord = parseChord(c.numeral, parseKey(c.tonic, c.mode));
        EXPECT_EQ(chord.tones, c.tones) << c.tonic << " " << c.mode << " " << c.numeral;
    }
}

TEST(Theory, BadNamesAreRejectedWithTheirText) {
    Key c = parseKey("C", "major");
    for (const char* bad : {"", "X", "IIII", "V13", "iv7x", "b"}) {
        try {
            parseChord(bad, c);
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const std::invalid_argument& e) {
            // The message must repeat the rejected text in quotes. For the empty numeral that
            // means a bare pair of quotes.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(parseKey("H", "major"), std::invalid_argument);
    EXPECT_THROW(parseKey("C#x", "major"), std::invalid_argument);
    EXPECT_THROW(parseKey("C", "phrygian dominant"), std::invalid_argument);
}

TEST(Theory, ScaleDegreesAndNotesRoundTrip) {
    for (const char* mode : {"major", "minor", "dorian"}) {
        Key k = parseKey("E", mode);
        // The range runs past the octave on both sides. Negative degrees matter because plain
        // integer division and remainder round towards zero in C++, which would put them in the
        // wrong octave.
        for (int d = -10; d <= 20; ++d) {
            int n = k.note(d, 4);
            EXPECT_TRUE(k.inScale(n));
            EXPECT_EQ(k.degreeOf(n), d) << mode << " degree " << d;
        }
    }
    EXPECT_EQ(parseKey("C", "major").note(0, 4), 60) << "octave 4 holds middle C";
}

// Feeds each voicing into the next call, as a progression would, and adds up how far the voices
// travel. The first call gets an empty prev, meaning there is nothing to stay close to.
TEST(Theory, VoicingsStayInRangeAndMoveLittle) {
    Key k = parseKey("C", "major");
    std::vector<int> prev;
    int totalMove = 0;
    for (const char* numeral : {"I", "V", "vi", "IV", "ii", "V7", "I"}) {
        Chord chord = parseChord(numeral, k);
        auto v = voiceChord(chord, 4, 53, 74, prev);
        // Four voices are wanted even for a triad, so a chord tone has to be doubled. The fixed
        // size also makes the index into prev below valid.
        ASSERT_EQ(v.size(), 4u) << numeral;
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
        for (int n : v) {
            EXPECT_GE(n, 53);
            EXPECT_LE(n, 74);
            EXPECT_TRUE(chord.contains(n)) << numeral << " voicing holds a foreign note " << n;
        }
        // Voices are matched by position, lowest with lowest, which makes sense because each
        // voicing is sorted.
        if (!prev.empty())
            for (size_t i = 0; i < v.size(); ++i) totalMove += std::abs(v[i] - prev[i]);
        prev = v;
    }
    // Seven chords make 6 changes of 4 voices at 3 semitones on average, 72 in all. A single voice
    // may move further if others move less.
    EXPECT_LE(totalMove, 6 * 4 * 3) << "voices move by a few semitones per change, not by leaps";
    // The range 60..62 holds three notes, too few for four voices; the answer is an empty list,
    // not an exception, so callers must check for it.
    EXPECT_TRUE(voiceChord(parseChord("I", k), 4, 60, 62, {}).empty()) << "no room for four voices";
}
