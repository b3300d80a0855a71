/*
 * Turns key names and Roman numerals into pitch classes, and chords into concrete MIDI notes. A
 * Key from parseKey supplies the tonic and steps from which parseChord stacks a chord's tones, and
 * voiceChord then places those tones within a range. Passing each voicing back in as the previous
 * one is what links a chord smoothly to the next. Text that can't be parsed ends in
 * std::invalid_argument.
 */
#include "songgen/theory.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

namespace tools::song {

namespace {
// The % operator keeps the sign of a, so adding m lifts negative remainders into 0..m-1: mod(-1,
// 7) is 6. m must be positive.
int mod(int a, int m) { return ((a % m) + m) % m; }
// Rounds down where plain division rounds towards zero, so degree -1 lands in the octave below:
// floorDiv(-1, 7) is -1.
int floorDiv(int a, int b) { return (a - mod(a, b)) / b; }
}  // namespace

int Key::pitchClass(int degree) const { return mod(tonic + steps[size_t(mod(degree, 7))], 12); }

int Key::note(int degree, int octave) const {
    // In C with octave 4, degree -1 gives 60 + 11 - 12 = 59, the B just below middle C.
    return 12 * (octave + 1) + tonic + steps[size_t(mod(degree, 7))] + 12 * floorDiv(degree, 7);
}

bool Key::inScale(int midi) const {
    int pc = mod(midi - tonic, 12);
    return std::find(steps.begin(), steps.end(), pc) != steps.end();
}

int Key::degreeOf(int midi) const {
    int rel = midi - (60 + tonic);  // degree 0 is the tonic just above middle C, as in note(d, 4)
    int octave = floorDiv(rel, 12);
    int pc = mod(rel, 12);
    // The steps ascend from 0, so the last one not above pc wins: in C major, 61 has pc 1 and
    // yields degree 0.
    int best = 0;
    for (int d = 0; d < 7; ++d)
        if (steps[size_t(d)] <= pc) best = d;
    return octave * 7 + best;
}

Key parseKey(const std::string& tonic, const std::string& mode) {
    static const std::map<char, int> letters{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (tonic.empty() || tonic.size() > 2 || !letters.count(char(std::toupper(tonic[0]))))
        throw std::invalid_argument("key \"" + tonic + "\" is not a note name like C, F# or Bb");
    Key key;
    key.tonic = letters.at(char(std::toupper(tonic[0])));
    if (tonic.size() == 2) {
        if (tonic[1] == '#') key.tonic += 1;
        else if (tonic[1] == 'b') key.tonic -= 1;
        else throw std::invalid_argument("key \"" + tonic + "\" is not a note name like C, F# or Bb");
    }
    // Wraps spellings that cross the octave: Cb is -1 and becomes 11, B# is 12 and becomes 0.
    key.tonic = mod(key.tonic, 12);
    static const std::map<std::string, std::array<int, 7>> modes{
        {"major", {0, 2, 4, 5, 7, 9, 11}},  {"minor", {0, 2, 3, 5, 7, 8, 10}},   {"dorian", {0, 2, 3, 5, 7, 9, 10}},
        {"mixolydian", {0, 2, 4, 5, 7, 9, 10}}, {"lydian", {0, 2, 4, 6, 7, 9, 11}},
    };
    auto it = modes.find(mode);
    if (it == modes.end()) throw std::invalid_argument("mode \"" + mode + "\" is not one of major, minor, dorian, mixolydian, lydian");
    key.steps = it->second;
    return key;
}

bool Chord::contains(int pc) const { return std::find(tones.begin(), tones.end(), mod(pc, 12)) != tones.end(); }

Chord parseChord(const std::string& text, const Key& key) {
    auto fail = [&] { throw std::invalid_argument("chord \"" + text + "\" is not a Roman numeral like I, vi, bVII or V7"); };
    size_t i = 0;
    int shift = 0;
    if (i < text.size() && (text[i] == 'b' || text[i] == '#')) {
        shift = text[i] == 'b' ? -1 : 1;
        ++i;
    }
    std::string numeral;
    while (i < text.size() && std::strchr("IViv", text[i])) numeral += char(std::toupper(text[i++]));
    static const std::map<std::string, int> numerals{{"I", 0}, {"II", 1}, {"III", 2}, {"IV", 3}, {"V", 4}, {"VI", 5}, {"VII", 6}};
    auto it = numerals.find(numeral);
    // Catches an empty numeral as well as one like IIII; fail throws, so the end iterator is never
    // dereferenced below.
    if (it == numerals.end()) fail();
    std::string suffix = text.substr(i);

    Chord c;
    c.degree = it->second;
    // Stack thirds within the mode; a chromatic root keeps the shape of the diatonic chord
    // on the neighbouring degree (bVII in major is a major triad a whole step below the tonic).
    auto tone = [&](int offset) { return mod(key.pitchClass(c.degree + offset) + shift, 12); };
    // Counted in scale steps above the root. A sus marker must directly follow the numeral, with
    // any 7 or 9 after it.
    int third = 2;
    if (suffix.rfind("sus2", 0) == 0) third = 1, suffix.erase(0, 4);
    else if (suffix.rfind("sus4", 0) == 0) third = 3, suffix.erase(0, 4);
    c.tones = {tone(0), tone(third), tone(4)};
    // Shifting the diatonic triad is not enough: bVII in C would give Bb, Db, E, so third and
    // fifth are set to a major triad, Bb, D, F.
    if (shift != 0 && third == 2) c.tones[1] = mod(c.tones[0] + 4, 12), c.tones[2] = mod(c.tones[0] + 7, 12);
    for (const char* quality : {"maj", "min"}) {
        if (suffix.rfind(quality, 0) != 0 || third != 2) continue;
        // Only the triad is forced; a seventh still comes from the mode, so Vmaj7 in C is G, B, D,
        // F.
        c.tones[1] = mod(c.tones[0] + (quality[1] == 'a' ? 4 : 3), 12);
        c.tones[2] = mod(c.tones[0] + 7, 12);
        suffix.erase(0, 3);
    }
    if (suffix == "7") c.tones.push_back(tone(6));
    else if (suffix == "9") c.tones.push_back(tone(6)), c.tones.push_back(tone(8));
    else if (suffix == "add9") c.tones.push_back(tone(8));
    else if (!suffix.empty()) fail();
    return c;
}

std::vector<int> voiceChord(const Chord& chord, int voices, int low, int high, const std::vector<int>& previous) {
    // Candidates: every window of `voices` consecutive chord tones stacked upwards from each
    // chord tone in range. Score by movement from the previous voicing (or distance from the
    // middle of the range), with a small penalty for leaving out the root or the third.
    std::vector<int> best;
    double bestScore = std::numeric_limits<double>::infinity();
    int middle = (low + high) / 2;
    for (int start = low; start <= high; ++start) {
        if (!chord.contains(start)) continue;
        std::vector<int> v{start};
        int n = start;
        while (int(v.size()) < voices) {
            ++n;
            if (n > high) break;
            if (chord.contains(n)) v.push_back(n);
        }
        // Higher starts may run out of range; if no window fits, the result is empty.
        if (int(v.size()) < voices) continue;
        // With C, E, G at 60, 64, 67 before it, an F chord at 60, 65, 69 scores 0 + 1 + 2 = 3,
        // while 57, 60, 65 scores 9.
        double score = 0.0;
        if (previous.size() == v.size())
            for (size_t k = 0; k < v.size(); ++k) score += std::abs(v[k] - previous[k]);
        else
            score = std::abs((v.front() + v.back()) / 2 - middle) * double(voices);
        bool hasRoot = false, hasThird = false;
        for (int m : v) hasRoot |= mod(m, 12) == chord.tones[0], hasThird |= mod(m, 12) == chord.tones[1];
        if (!hasRoot) score += 3.0;
        if (!hasThird) score += 2.0;
        // Strict comparison lets the lower voicing win a tie.
        if (score < bestScore) bestScore = score, best = v;
    }
    return best;
}

}  // namespace tools::song
