/*
 * Turns the JSON description of songs into checked SongSpec values, reporting bad input as a
 * SpecError whose text gives the path to the entry at fault. parseSongs checks each song's name
 * and hands its object to parseSong, which reads the song-wide settings first because the sections
 * depend on them: the key for checking chords, the groove for default drums, the swing flag as a
 * default. The tempo check comes last, as it needs the song's full length.
 */
#include "songgen/song_spec.h"

#include <cmath>
#include <map>

namespace tools::song {

// Counts the sections and the ending; the count-in is measured in beats and is not part of this
// sum.
int SongSpec::totalBars() const {
    int bars = endingBars;
    for (const auto& s : sections) bars += s.bars;
    return bars;
}

// Accepts a name from the table or a program number and returns the zero-based program, so "piano"
// and 0 mean the same. The result -1 stands for "none". Names must match exactly, including case.
int instrumentProgram(const nlohmann::json& value, const std::string& where) {
    static const std::map<std::string, int> names{
        {"piano", 0},           {"bright piano", 1},   {"electric piano", 4}, {"electric piano 2", 5},
        {"harpsichord", 6},     {"celesta", 8},        {"glockenspiel", 9},   {"music box", 10},
        {"vibraphone", 11},     {"marimba", 12},       {"xylophone", 13},     {"tubular bells", 14},
        {"organ", 16},          {"accordion", 21},     {"nylon guitar", 24},  {"steel guitar", 25},  {"jazz guitar", 26},
        {"clean guitar", 27},   {"pizzicato", 45},     {"harp", 46},   {"muted guitar", 28},  {"acoustic bass", 32}, {"fingered bass", 33},
        {"clavinet", 7},        {"slap bass", 36},     {"slap bass 2", 37},   {"alto sax", 65},
        {"tenor sax", 66},      {"synth brass 2", 63}, {"bass lead", 87},
        {"picked bass", 34},    {"fretless bass", 35}, {"synth bass", 38},    {"synth bass 2", 39},
        {"strings", 48},        {"slow strings", 49},  {"synth strings", 50}, {"choir", 52},
        {"voice", 53},          {"trumpet", 56},       {"muted trumpet", 59},  {"brass", 61},         {"synth brass", 62},
        {"tenor sax", 66},      {"oboe", 68},           {"clarinet", 71},      {"piccolo", 72},       {"flute", 73},
        {"recorder", 74},       {"pan flute", 75},     {"ocarina", 79},       {"square lead", 80},
        {"saw lead", 81},       {"calliope lead", 82}, {"chiff lead", 83},    {"voice lead", 85},
        {"new age pad", 88},    {"warm pad", 89},      {"polysynth pad", 90}, {"choir pad", 91},
        {"bowed pad", 92},      {"halo pad", 94},      {"sweep pad", 95},     {"crystal", 98},
        {"atmosphere", 99},     {"kalimba", 108},      {"steel drums", 114},
    };
    // Tests for an integer, not just a number: 4.0 is stored as a float and falls through to the
    // error at the end.
    if (value.is_number_integer()) {
        int p = value.get<int>();
        // -1 passes here as the numeric form of "none".
        if (p < -1 || p > 127) throw SpecError(where + ": program " + std::to_string(p) + " is outside 0..127");
        return p;
    }
    if (value.is_string()) {
        std::string n = value.get<std::string>();
        if (n == "none") return -1;
        auto it = names.find(n);
        if (it != names.end()) return it->second;
        throw SpecError(where + ": unknown instrument \"" + n + "\"");
    }
    throw SpecError(where + ": an instrument is a name or a General MIDI program number");
}

namespace {

// A new style needs an entry in this map and in the error text below, which lists the names by
// hand.
DrumStyle drumStyle(const std::string& s, const std::string& where) {
    static const std::map<std::string, DrumStyle> styles{{"none", DrumStyle::None},     {"pulse", DrumStyle::Pulse},
                                                         {"light", DrumStyle::Light},   {"groove", DrumStyle::Groove},
                                                         {"drive", DrumStyle::Drive},   {"click", DrumStyle::Click},
                                                         {"swing", DrumStyle::Swing},   {"funk", DrumStyle::Funk},
                                                         {"break", DrumStyle::Break}};
    auto it = styles.find(s);
    if (it == styles.end())
        throw SpecError(where + ": drums \"" + s + "\" is not one of none, pulse, light, groove, drive, click, swing, funk, break");
    return it->second;
}

// Only a missing key yields the fallback. A key that is present with an unsuitable type, null
// included, throws with its path, for example "song "x".bpm: wrong type". The library converts
// between kinds of number, so 4.7 read as an int arrives as 4; range checks are left to the
// caller.
template <class T>
T get(const nlohmann::json& obj, const char* key, T fallback, const std::string& where) {
    if (!obj.contains(key)) return fallback;
    try {
        return obj.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        throw SpecError(where + "." + key + ": wrong type");
    }
}

}  // namespace

// Reads one song entry and stops at the first problem. The order matters: key, swing and groove
// must be set before the section loop, and the sections must be complete before the drift check at
// the end.
SongSpec parseSong(const std::string& name, const nlohmann::json& e) {
    const std::string where = "song \"" + name + "\"";
    if (!e.is_object()) throw SpecError(where + ": an entry is an object");
    SongSpec s;
    s.name = name;
    s.title = get<std::string>(e, "title", name, where);
    s.mood = get<std::string>(e, "mood", "", where);
    s.bpm = get<double>(e, "bpm", 0.0, where);
    // Written as a negated range so that NaN fails too. The fallback of 0 is out of range, which
    // makes bpm a required setting.
    if (!(s.bpm >= 40.0 && s.bpm <= 300.0)) throw SpecError(where + ".bpm: must be 40..300");
    s.beatsPerBar = get<int>(e, "beatsPerBar", 4, where);
    if (s.beatsPerBar < 2 || s.beatsPerBar > 7) throw SpecError(where + ".beatsPerBar: must be 2..7 (the beat is a crotchet)");
    s.countInBeats = get<int>(e, "countInBeats", 4, where);
    if (s.countInBeats < 0 || s.countInBeats > 16) throw SpecError(where + ".countInBeats: must be 0..16");
    s.keyName = get<std::string>(e, "key", "C", where) + " " + get<std::string>(e, "mode", "major", where);
    // The key parser knows nothing of the song, so its message is wrapped here with the song's
    // name in front.
    try {
        s.key = parseKey(get<std::string>(e, "key", "C", where), get<std::string>(e, "mode", "major", where));
    } catch (const std::invalid_argument& x) {
        throw SpecError(where + ": " + x.what());
    }
    s.seed = get<uint64_t>(e, "seed", 1, where);
    s.leadOctave = get<int>(e, "leadOctave", 5, where);
    if (s.leadOctave < 3 || s.leadOctave > 6) throw SpecError(where + ".leadOctave: must be 3..6");
    s.endingBars = get<int>(e, "endingBars", 2, where);
    if (s.endingBars < 1 || s.endingBars > 8) throw SpecError(where + ".endingBars: must be 1..8");
    s.swing = get<bool>(e, "swing", false, where);

    if (e.contains("instruments")) {
        const auto& in = e.at("instruments");
        if (!in.is_object()) throw SpecError(where + ".instruments: an object of part names");
        // Only the parts listed are overwritten; the others keep the values a new SongSpec starts
        // with. An unknown part name is an error rather than being ignored, so a typing mistake
        // shows up.
        for (auto it = in.begin(); it != in.end(); ++it) {
            std::string w = where + ".instruments." + it.key();
            int p = instrumentProgram(it.value(), w);
            if (it.key() == "lead") s.instruments.lead = p;
            else if (it.key() == "comp") s.instruments.comp = p;
            else if (it.key() == "pad") s.instruments.pad = p;
            else if (it.key() == "bass") s.instruments.bass = p;
            else if (it.key() == "arp") s.instruments.arp = p;
            else throw SpecError(w + ": parts are lead, comp, pad, bass, arp");
        }
    }

    // Has to be known before the sections are read, since it selects the table of default drum
    // styles.
    const std::string groove = get<std::string>(e, "groove", "plain", where);
    if (groove == "funk") s.groove = Groove::Funk;
    else if (groove != "plain") throw SpecError(where + ".groove: \"" + groove + "\" is not one of plain, funk");

    // Read by the build's render step (an even number of dB, the limiter's threshold); checked here.
    if (e.contains("limitDb")) {
        const auto& l = e.at("limitDb");
        if (!l.is_number_integer() || l.get<int>() < 2 || l.get<int>() > 20 || l.get<int>() % 2 != 0)
            throw SpecError(where + ".limitDb: an even number of dB, 2..20");
    }

    if (e.contains("mix")) {
        const auto& mix = e.at("mix");
        if (!mix.is_object()) throw SpecError(where + ".mix: an object of part names");
        for (auto it = mix.begin(); it != mix.end(); ++it) {
            std::string w = where + ".mix." + it.key();
            // The integer test comes first: get on a string would throw the library's own
            // exception instead of a SpecError.
            if (!it.value().is_number_integer() || it.value().get<int>() < 0 || it.value().get<int>() > 127)
                throw SpecError(w + ": a channel volume 0..127");
            int v = it.value().get<int>();
            if (it.key() == "lead") s.mix.lead = v;
            else if (it.key() == "comp") s.mix.comp = v;
            else if (it.key() == "pad") s.mix.pad = v;
            else if (it.key() == "bass") s.mix.bass = v;
            else if (it.key() == "arp") s.mix.arp = v;
            else if (it.key() == "drums") s.mix.drums = v;
            else throw SpecError(w + ": parts are lead, comp, pad, bass, arp, drums");
        }
    }

    if (!e.contains("sections") || !e.at("sections").is_array() || e.at("sections").empty())
        throw SpecError(where + ".sections: a non-empty list is needed");
    int index = 0;
    for (const auto& j : e.at("sections")) {
        std::string w = where + ".sections[" + std::to_string(index++) + "]";
        if (!j.is_object()) throw SpecError(w + ": a section is an object");
        Section sec;
        sec.name = get<std::string>(j, "name", "part", w);
        sec.bars = get<int>(j, "bars", 4, w);
        if (sec.bars < 1 || sec.bars > 64) throw SpecError(w + ".bars: must be 1..64");
        sec.energy = get<int>(j, "energy", 1, w);
        // This check must stay ahead of the two tables below, which have four entries and are
        // indexed by energy.
        if (sec.energy < 0 || sec.energy > 3) throw SpecError(w + ".energy: must be 0..3");
        static const DrumStyle byEnergy[] = {DrumStyle::Pulse, DrumStyle::Light, DrumStyle::Groove, DrumStyle::Drive};
        static const DrumStyle funkByEnergy[] = {DrumStyle::Pulse, DrumStyle::Light, DrumStyle::Funk, DrumStyle::Funk};
        // With energy 2 and no "drums" key, a plain song gets Groove and a funk song gets Funk. An
        // explicit "drums" value wins over either table.
        const DrumStyle fallback = s.groove == Groove::Funk ? funkByEnergy[sec.energy] : byEnergy[sec.energy];
        sec.drums = j.contains("drums") ? drumStyle(get<std::string>(j, "drums", "", w), w) : fallback;
        // Unless the section says otherwise, melody plays from energy 1 upwards, the arp only at
        // energy 3, and swing follows the song's setting.
        sec.melody = get<bool>(j, "melody", sec.energy > 0, w);
        sec.arp = get<bool>(j, "arp", sec.energy >= 3, w);
        sec.swing = get<bool>(j, "swing", s.swing, w);
        sec.progression = get<std::vector<std::string>>(j, "progression", {}, w);
        if (sec.progression.empty()) throw SpecError(w + ".progression: a list of Roman numerals is needed");
        for (const auto& bar : sec.progression) {
            size_t start = 0;
            // One entry is one bar and may hold several chords split by '|'. For "I|V" the first
            // pass finds the bar line at 1 and takes "I", then start becomes 2, no further bar
            // line is found and "V" ends the loop. A trailing '|' still hands an empty last piece
            // to the chord parser.
            for (;;) {
                size_t bar_end = bar.find('|', start);
                std::string chord = bar.substr(start, bar_end == std::string::npos ? std::string::npos : bar_end - start);
                try {
                    // Parsed only to report a bad chord now, with its section; the result is
                    // dropped and the section keeps the strings.
                    parseChord(chord, s.key);
                } catch (const std::invalid_argument& x) {
                    throw SpecError(w + ".progression: " + x.what());
                }
                if (bar_end == std::string::npos) break;
                start = bar_end + 1;
            }
        }
        s.sections.push_back(std::move(sec));
    }
    // The tempo is written as whole microseconds per beat; refuse tempos whose rounding
    // would move the last beat by more than a tenth of a millisecond.
    double usPerBeat = 60e6 / s.bpm;
    // Rounding error per beat times the number of beats, in microseconds. At 140 bpm a beat is
    // 428571.43, about 0.43 off: 58 bars of 4/4 drift 99.4 and pass, 60 bars drift 102.9 and are
    // refused. 120 bpm is exactly 500000 and passes at any length.
    double drift = std::fabs(std::round(usPerBeat) - usPerBeat) * s.totalBars() * s.beatsPerBar;
    if (drift > 100.0) throw SpecError(where + ".bpm: this tempo cannot be written exactly enough in a MIDI file");
    return s;
}

// The ordered JSON type keeps the songs in the order of the file. One bad song throws and no list
// is returned.
std::vector<SongSpec> parseSongs(const nlohmann::ordered_json& root) {
    if (!root.is_object() || !root.contains("songs") || !root.at("songs").is_object())
        throw SpecError("songs file: expected {\"songs\": {\"<level name>\": {...}}}");
    std::vector<SongSpec> out;
    for (auto it = root.at("songs").begin(); it != root.at("songs").end(); ++it) {
        // Level names become file names: keep them to a safe alphabet.
        const std::string& n = it.key();
        if (n.empty() || n.size() > 32 || n.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") != std::string::npos)
            throw SpecError("song \"" + n + "\": names use letters, digits, '-' and '_' only");
        // Dumping and parsing again converts the ordered value to the plain json type parseSong
        // takes. Object keys may change order on the way, but arrays such as the sections do not.
        out.push_back(parseSong(n, nlohmann::json::parse(it.value().dump())));
    }
    return out;
}

}  // namespace tools::song
