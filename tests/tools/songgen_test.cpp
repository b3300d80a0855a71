// Song descriptions and the composer: checked input, and songs that keep the timing
// contract (silent count-in, beat 0 where the plan says, kicks on the grid) and the key.
#include "songgen/composer.h"
#include "songgen/song_spec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <tuple>

using namespace tools::song;
using Json = nlohmann::json;

namespace {

// Returns a fresh copy per call, so a test can edit its song freely. Bar numbers used further down
// follow from this layout: intro 0..1, verse 2..9, chorus 10..13, second verse 14..21. With four
// beats to the bar the chorus covers beats 40 up to 56.
Json baseSong() {
    return Json::parse(R"({
      "bpm": 112, "key": "G", "mode": "major", "seed": 3,
      "sections": [
        {"name": "intro", "bars": 2, "energy": 0, "progression": ["I", "IV"]},
        {"name": "verse", "bars": 8, "energy": 1, "progression": ["I", "V", "vi", "IV"]},
        {"name": "chorus", "bars": 4, "energy": 3, "progression": ["IV|V", "I"]},
        {"name": "verse", "bars": 8, "energy": 2, "progression": ["I", "V", "vi", "IV"]}
      ]})");
}

// Minimal reader of our own MIDI output: absolute tick, status and data of channel events,
// with running tempo so tick times can be turned into seconds.
struct Event {
    uint32_t tick;
    uint8_t status, a, b;
};
struct Parsed {
    int tracks = 0;
    std::vector<Event> events;
    std::vector<std::pair<uint32_t, uint32_t>> tempos;  // tick, microseconds per beat
};

// Walks the chunks by their stated lengths and appends events track after track, so ticks start
// again from zero at each track and the list as a whole is not in time order. It expects a status
// byte in front of every event; running status is not understood. Problems are reported with
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
Parsed parse(const std::vector<uint8_t>& f) {
    Parsed p;
    // The MIDI header chunk is 14 bytes: id (4), length (4), then format, track count and division
    // (2 each). The track count is therefore at bytes 10 and 11, high byte first.
    size_t i = 14;
    p.tracks = (f[10] << 8) | f[11];
    for (int t = 0; t < p.tracks; ++t) {
        EXPECT_EQ(std::string(f.begin() + long(i), f.begin() + long(i) + 4), "MTrk");
        uint32_t len = (uint32_t(f[i + 4]) << 24) | (uint32_t(f[i + 5]) << 16) | (uint32_t(f[i + 6]) << 8) | f[i + 7];
        size_t k = i + 8, end = k + len;
        uint32_t tick = 0;
        bool sawEnd = false;
        while (k < end) {
            uint32_t delta = 0;
            while (f[k] & 0x80) delta = (delta << 7) | (f[k++] & 0x7F);
            // The last byte of a variable-length number has its top bit clear and adds the final
            // seven bits. The bytes 0x83 0x60 give (3 << 7) | 0x60 = 480.
            delta = (delta << 7) | f[k++];
            // Deltas count from the previous event of the same track, meta events included, so the
            // sum must grow before the event type is looked at.
            tick += delta;
            uint8_t st = f[k++];
            if (st == 0xFF) {
                uint8_t type = f[k++];
                uint32_t l = 0;
                while (f[k] & 0x80) l = (l << 7) | (f[k++] & 0x7F);
                l = (l << 7) | f[k++];
                // The tempo payload is 24 bits, high byte first: 07 A1 20 is 500000 microseconds
                // per beat, which is 120 bpm.
                if (type == 0x51) p.tempos.push_back({tick, (uint32_t(f[k]) << 16) | (uint32_t(f[k + 1]) << 8) | f[k + 2]});
                if (type == 0x2F) sawEnd = true;
                // Skips the payload by its stated length, so meta types that are not evaluated
                // here, such as names, do not upset the reading of what follows.
                k += l;
            } else {
                // A program change carries one data byte. Taking two would swallow the next delta
                // time and shift the rest of the track.
                int n = (st & 0xF0) == 0xC0 ? 1 : 2;
                p.events.push_back({tick, st, f[k], n == 2 ? f[k + 1] : uint8_t(0)});
                k += size_t(n);
            }
        }
        EXPECT_TRUE(sawEnd) << "track " << t << " has an end";
        EXPECT_EQ(k, end) << "track " << t << " length matches its events";
        // Continues from the stated chunk end, not from where reading stopped, so a miscounted
        // track does not also spoil the reading of the next one.
        i = end;
    }
    return p;
}

}  // namespace

// Each case overwrites one place in an otherwise valid song and expects a SpecError whose text
// contains the field's path. A plain EXPECT_THROW would not do, since the message is what tells a
// song's author where to look.
TEST(SongSpec, RejectsBadDescriptionsNamingTheField) {
    struct Case {
        // JSON pointer to the value that is replaced. Its form differs from the path in the
        // message: /sections/1/progression is reported as sections[1].progression.
        const char* pointer;
        Json value;
        const char* mentions;
    };
    const Case cases[] = {
        {"/bpm", 20, "bpm"},
        {"/bpm", "fast", "bpm"},
        {"/key", "H", "key"},
        {"/mode", "ionianish", "mode"},
        {"/beatsPerBar", 9, "beatsPerBar"},
        {"/sections", Json::array(), "sections"},
        {"/sections/1/progression", Json::array({"I", "IX"}), "sections[1].progression"},
        {"/sections/1/progression", Json::array({"I|"}), "sections[1].progression"},
        {"/sections/0/energy", 4, "energy"},
        {"/sections/0/drums", "polka", "drums"},
        {"/instruments", Json{{"lead", "theremin"}}, "instruments.lead"},
        {"/instruments", Json{{"tuba", "flute"}}, "instruments.tuba"},
        {"/instruments", Json{{"bass", 128}}, "instruments.bass"},
        {"/groove", "disco", "groove"},
        {"/mix", Json{{"drums", 200}}, "mix.drums"},
        {"/mix", Json{{"tuba", 60}}, "mix.tuba"},
        {"/mix", 80, "mix"},
        {"/limitDb", 7, "limitDb"},
        {"/limitDb", 30, "limitDb"},
    };
    for (const auto& c : cases) {
        Json song = baseSong();
        // Indexing with a pointer creates a member the base song lacks, such as /mix or /groove,
        // and overwrites one that exists. The copy is new for each case, so faults do not add up.
        song[Json::json_pointer(c.pointer)] = c.value;
        try {
            parseSong("t", song);
            ADD_FAILURE() << "accepted " << c.pointer << " = " << c.value.dump();
        } catch (const SpecError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

// A song's name is its key under "songs". The body is the valid base song, which leaves the name
// as the reason for the throw: path separators, blanks, an empty name and a dot are all refused.
TEST(SongSpec, SongNamesAreSafeFileNames) {
    for (const char* bad : {"../1-1", "a/b", "", "x y", "1-1.ogg"}) {
        nlohmann::ordered_json root;
        root["songs"][bad] = baseSong();
        EXPECT_THROW(parseSongs(root), SpecError) << bad;
    }
}

TEST(SongSpec, TheShippedFileDescribesWorldOne) {
    std::ifstream f(std::string(VORLO_TEST_DATA) + "/../../content/songs/songs.json");
    ASSERT_TRUE(f.good());
    auto songs = parseSongs(nlohmann::ordered_json::parse(f));
    // Holds pointers into songs, so that vector must stay alive and unchanged while the map is
    // used.
    std::map<std::string, const SongSpec*> byName;
    for (const auto& s : songs) byName[s.name] = &s;
    for (const char* level : {"1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "1-X", "calibration"})
        EXPECT_TRUE(byName.count(level)) << level;
    // Stops here when the song is absent: operator[] on the map would insert a null pointer, and
    // the next line would dereference it.
    ASSERT_TRUE(byName.count("1-1"));
    const SongSpec& first = *byName["1-1"];
    EXPECT_EQ(first.beatsPerBar, 4);
    EXPECT_GE(first.bpm, 100);
    EXPECT_LE(first.bpm, 120);
    // Bars times beats times seconds per beat. At 112 bpm a beat lasts about 0.536 s, so 32 bars
    // of four come to roughly 68.6 s.
    double seconds = first.totalBars() * first.beatsPerBar * first.crotchet();
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, 90);
    EXPECT_EQ(byName["calibration"]->bpm, 130) << "the calibration scene runs its song at 130 bpm";
}

TEST(Composer, SameDescriptionSameFileOtherSeedOtherTune) {
    SongSpec a = parseSong("t", baseSong());
    // Composes anew on each call, so comparing bytes(a) with itself checks two separate runs and
    // would show randomness not drawn from the seed, or state left over from the first run.
    auto bytes = [](const SongSpec& s) { return midiFileBytes(kTicksPerBeat, compose(s).tracks); };
    EXPECT_EQ(bytes(a), bytes(a));
    SongSpec b = a;
    b.seed = 4;
    EXPECT_NE(bytes(a), bytes(b));
}

TEST(Composer, KeepsTheTimingContract) {
    // At 100 bpm a beat is 600 ms and falls on the 4 ms grid by itself; 112 and 132 bpm do not
    // divide evenly, so there the count-in has to be adjusted.
    for (double bpm : {100.0, 112.0, 132.0}) {
        Json j = baseSong();
        j["bpm"] = bpm;
        SongSpec spec = parseSong("t", j);
        Composition c = compose(spec);
        Parsed p = parse(midiFileBytes(kTicksPerBeat, c.tracks));
        const uint32_t beat0 = uint32_t(spec.countInBeats * kTicksPerBeat);

        // Nothing sounds before beat 0, and something sounds on it.
        uint32_t firstNote = UINT32_MAX;
        for (const auto& e : p.events)
            if ((e.status & 0xF0) == 0x90) firstNote = std::min(firstNote, e.tick);
        EXPECT_EQ(firstNote, beat0) << bpm;

        // The tempo map puts beat 0 where the plan says, on a 4 ms boundary, and the song
        // runs at the described tempo from there.
        ASSERT_EQ(p.tempos.size(), 2u);
        // Two tempo events are expected: one for the count-in, and one exactly at beat 0 that sets
        // the song's own speed. Stretching the count-in therefore leaves the song's tempo alone.
        EXPECT_EQ(p.tempos[1].first, beat0);
        // The first tempo holds for the whole count-in, so its length is that tempo times the
        // number of beats. Four beats at 112 bpm last 2142.86 ms; at 536000 microseconds a beat
        // they last 2144 ms, which is 536 steps of 4 ms.
        double beat0Seconds = double(p.tempos[0].second) * spec.countInBeats * 1e-6;
        EXPECT_DOUBLE_EQ(beat0Seconds, c.plan.firstBeatSeconds);
        double ms = beat0Seconds * 1000.0;
        EXPECT_NEAR(ms / 4.0, std::round(ms / 4.0), 1e-6) << bpm;
        // Reaching the next boundary may delay beat 0 by less than one 4 ms step against the plain
        // tempo.
        EXPECT_LT(beat0Seconds - spec.countInBeats * spec.crotchet(), 0.004);
        // The file stores whole microseconds, so the tempo cannot match exactly: 112 bpm becomes
        // 535714, which reads back as about 112.00006.
        EXPECT_NEAR(60e6 / p.tempos[1].second, bpm, 1e-3);

        // Kicks: on the eighth-note grid, every beat of the pulse covered, ending on endBeat.
        ASSERT_FALSE(c.plan.kicks.empty());
        // A kick on an eighth gives a whole number when doubled: 2.5 becomes 5, while 2.25 becomes
        // 4.5 and fails. This holds for the default groove; funk and break drums are checked on
        // sixteenths below.
        for (double k : c.plan.kicks) EXPECT_DOUBLE_EQ(k * 2, std::round(k * 2)) << k;
        EXPECT_EQ(c.plan.kicks.front(), 0.0);
        EXPECT_EQ(c.plan.kicks.back(), double(c.plan.endBeat));
        EXPECT_EQ(c.plan.beats, spec.totalBars() * spec.beatsPerBar);

        // Note-ons and note-offs pair up per channel and key.
        std::map<std::pair<int, int>, int> open;
        for (const auto& e : p.events) {
            if ((e.status & 0xF0) == 0x90) ++open[{e.status & 15, e.a}];
            if ((e.status & 0xF0) == 0x80) --open[{e.status & 15, e.a}];
        }
        for (const auto& [key, n] : open) EXPECT_EQ(n, 0) << "channel " << key.first << " note " << key.second;
    }
}

TEST(Composer, MelodyStaysInTheKeyLandsOnChordsAndReturnsWithItsSection) {
    SongSpec spec = parseSong("t", baseSong());
    Composition c = compose(spec);
    auto bars = layOut(spec);
    Parsed p = parse(midiFileBytes(kTicksPerBeat, c.tracks));
    std::vector<Event> lead;
    for (const auto& e : p.events)
        if (e.status == 0x90) lead.push_back(e);  // note-ons on channel 0 (the lead)
    ASSERT_GT(lead.size(), 20u);
    int strongOnChord = 0, strong = 0;
    for (const auto& e : lead) {
        EXPECT_TRUE(spec.key.inScale(e.a)) << "lead note " << int(e.a) << " outside G major";
        // The remainder is taken from the start of the file, not from beat 0, so it finds beats
        // one and three as long as the count-in has an even number of beats.
        if (e.tick % (2 * kTicksPerBeat) != 0) continue;  // beats one and three
        // Spans include their start and exclude their end, so a note on a chord change is judged
        // by the new chord: in the "IV|V" bar, beat three belongs to V. Both counters rise
        // together, which keeps strong the total of the notes actually judged.
        for (const auto& bar : bars)
            for (const auto& span : bar.chords)
                if (e.tick >= span.tick && e.tick < span.tick + span.length) strongOnChord += span.chord.contains(e.a), ++strong;
    }
    // Keeps the ratio below meaningful: with no strong notes at all, 0 >= 0 would pass.
    EXPECT_GT(strong, 8);
    // Whole-number form of "at least 80 percent": of 10 strong notes, 8 must be chord tones. The
    // remainder leaves the melody room for passing notes.
    EXPECT_GE(strongOnChord * 10, strong * 8) << "most strong-beat notes are chord tones";

    // The two "verse" sections (bars 2..9 and 14..21) carry the same tune.
    auto tuneOf = [&](int firstBar, int count) {
        std::vector<std::pair<uint32_t, int>> t;
        // The end is the tick of the bar after the range, so firstBar + count must itself be a
        // valid index. For the second verse that is bar 22, the closing bar behind the sections.
        uint32_t from = bars[size_t(firstBar)].tick, to = bars[size_t(firstBar + count)].tick;
        // Ticks are stored relative to the range's start, which makes tunes at different places in
        // the song comparable. Velocity is left out, so two verses of different energy can still
        // count as the same tune.
        for (const auto& e : lead)
            if (e.tick >= from && e.tick < to) t.push_back({e.tick - from, e.a});
        return t;
    };
    EXPECT_FALSE(tuneOf(2, 8).empty());
    EXPECT_EQ(tuneOf(2, 8), tuneOf(14, 8));
    EXPECT_NE(tuneOf(2, 8), tuneOf(10, 4)) << "the chorus has its own tune";
}

TEST(Composer, LayoutSplitsBarsAndEndsOnTheTonic) {
    SongSpec spec = parseSong("t", baseSong());
    auto bars = layOut(spec);
    ASSERT_EQ(int(bars.size()), spec.totalBars());
    // The intro's 2 bars and the verse's 8 come first, which makes the chorus start at index 10.
    const Bar& split = bars[10];  // first bar of the chorus: "IV|V"
    ASSERT_EQ(split.chords.size(), 2u);
    // Two chords share the four beats equally: two beats each, the second starting where the first
    // ends.
    EXPECT_EQ(split.chords[0].length, 2u * kTicksPerBeat);
    EXPECT_EQ(split.chords[1].tick, split.tick + 2u * kTicksPerBeat);
    // The sections fill bars 0..21; the last bar belongs to none of them, which the index -1
    // marks. Code that looks up a bar's section has to check for it first. The bar counts towards
    // totalBars().
    EXPECT_EQ(bars.back().sectionIndex, -1);
    EXPECT_EQ(bars.back().chords[0].chord.root(), spec.key.tonic);
}

// Swings the whole song except the chorus, then sorts note-ons by their place inside the beat. A
// second, straight version of the song shows that swing shifts drum notes without adding or
// dropping them.
TEST(Composer, SwingMovesOffBeatsToTheLastThirdAndKeepsTheBeats) {
    Json j = baseSong();
    j["swing"] = true;
    j["sections"][1]["drums"] = "swing";
    j["sections"][2]["swing"] = false;  // the chorus (bars 10..13) stays straight
    SongSpec spec = parseSong("t", j);
    Composition c = compose(spec);
    auto bars = layOut(spec);
    Parsed p = parse(midiFileBytes(kTicksPerBeat, c.tracks));
    // Bar 14 is the first one after the chorus, so its tick serves as the excluded end.
    const uint32_t chorusFrom = bars[10].tick, chorusTo = bars[14].tick;
    auto inChorus = [&](uint32_t tick) { return tick >= chorusFrom && tick < chorusTo; };

    int swungOffBeats = 0, straightOffBeats = 0, straightInSwing = 0;
    std::map<uint32_t, int> bassOnBeat;  // bass note-ons of the energy-2 verse, by beat
    std::vector<double> kickBeats;
    const uint32_t beat0 = uint32_t(spec.countInBeats * kTicksPerBeat);
    for (const auto& e : p.events) {
        if ((e.status & 0xF0) != 0x90) continue;
        // Position inside the beat. With 480 ticks to a beat, a straight off-beat eighth is at 240
        // and a swung one at 320. The count-in is whole beats, so the remainder needs no shift by
        // beat 0.
        const uint32_t in = e.tick % kTicksPerBeat;
        if (inChorus(e.tick)) {
            straightOffBeats += in == kTicksPerBeat / 2;
        } else {
            straightInSwing += in == kTicksPerBeat / 2;
            swungOffBeats += in == 2 * kTicksPerBeat / 3;
        }
        // Channel 9, counting from zero, is General MIDI's drum channel and key 36 its bass drum.
        // Times are turned into beats from beat 0, the unit of the plan's kicks.
        if ((e.status & 15) == 9 && e.a == 36) kickBeats.push_back(double(e.tick - beat0) / kTicksPerBeat);
        if ((e.status & 15) == 3 && e.tick >= bars[14].tick && e.tick < bars[22].tick) {
            EXPECT_EQ(in, 0u) << "the walking bass plays crotchets";
            // Keyed by beat number, so the map's size tells how many different beats have a bass
            // note. Eight bars of four must give 32; a missing beat lowers the size.
            ++bassOnBeat[e.tick / kTicksPerBeat];
        }
    }
    EXPECT_GT(swungOffBeats, 20);
    EXPECT_EQ(straightInSwing, 0) << "no straight off-beat eighth in a swung section";
    EXPECT_GT(straightOffBeats, 4) << "a straight section keeps its eighths";
    EXPECT_EQ(bassOnBeat.size(), 8u * 4u) << "one bass note on every beat of the verse";
    // The plan follows the kicks where swing moved them (the groove's "and" before three).
    ASSERT_EQ(kickBeats.size(), c.plan.kicks.size());
    // Pairs kicks by index, which relies on the drum notes being in the plan's time order; the
    // size check above keeps the index in range. The tolerance is needed because two thirds has no
    // exact floating-point value.
    for (size_t k = 0; k < kickBeats.size(); ++k) EXPECT_NEAR(kickBeats[k], c.plan.kicks[k], 1e-9);
    // At least one kick must really have moved: the eighth before beat three is 1.5 beats into the
    // bar when straight and 1.667 when swung.
    EXPECT_TRUE(std::any_of(kickBeats.begin(), kickBeats.end(), [](double k) { return std::fabs(k - std::floor(k) - 2.0 / 3) < 1e-9; }));

    // Swing only moves notes: the same description straight has as many drum notes.
    j["swing"] = false;
    // With swing off for the whole song, the chorus needs no exception. The verse keeps its
    // "swing" drum style, so both versions use the same patterns and their note counts can be
    // compared.
    j["sections"][2].erase("swing");
    Parsed straight = parse(midiFileBytes(kTicksPerBeat, compose(parseSong("t", j)).tracks));
    auto drumNotes = [](const Parsed& q) {
        return std::count_if(q.events.begin(), q.events.end(), [](const Event& e) { return e.status == 0x99; });
    };
    EXPECT_EQ(drumNotes(p), drumNotes(straight));
}

namespace {

// Channel volumes (controller 7) set at the start, by channel.
std::map<int, int> channelVolumes(const Parsed& p) {
    // Volume changes after tick 0 are ignored, and if a channel is set twice at tick 0 the later
    // value in the file wins.
    std::map<int, int> v;
    for (const auto& e : p.events)
        if ((e.status & 0xF0) == 0xB0 && e.a == 7 && e.tick == 0) v[e.status & 15] = e.b;
    return v;
}

Json funkSong() {
    Json j = baseSong();
    j["groove"] = "funk";
    return j;
}

}  // namespace

TEST(Composer, MixSetsTheVolumesOfThePartsItNamesAndLeavesTheOthers) {
    Json j = baseSong();
    // Has to be composed before "mix" is added to j, since the same object then describes the
    // mixed song.
    Parsed plain = parse(midiFileBytes(kTicksPerBeat, compose(parseSong("t", j)).tracks));
    j["mix"] = {{"drums", 70}, {"bass", 115}};
    Parsed mixed = parse(midiFileBytes(kTicksPerBeat, compose(parseSong("t", j)).tracks));
    std::map<int, int> before = channelVolumes(plain), after = channelVolumes(mixed);
    EXPECT_EQ(after[kDrums], 70);
    EXPECT_EQ(after[kBass], 115);
    for (int ch : {int(kLead), int(kComp), int(kPad)}) EXPECT_EQ(after[ch], before[ch]) << "channel " << ch;
    // Only the volumes differ: the notes are the same.
    auto notes = [](const Parsed& p) {
        // Velocity is part of the comparison, which pins the mix to the channel volume: scaling
        // the notes' loudness instead would fail here.
        std::vector<std::tuple<uint32_t, int, int, int>> n;
        for (const auto& e : p.events)
            if ((e.status & 0xF0) == 0x90) n.emplace_back(e.tick, e.status, e.a, e.b);
        return n;
    };
    EXPECT_EQ(notes(plain), notes(mixed));
}

TEST(Composer, FunkGrooveSyncopatesBassAndCompAndKeepsTheKickOnTheBarsBeats) {
    SongSpec plainSpec = parseSong("t", baseSong()), funkSpec = parseSong("t", funkSong());
    Composition plain = compose(plainSpec), funk = compose(funkSpec);
    Parsed p = parse(midiFileBytes(kTicksPerBeat, plain.tracks)), f = parse(midiFileBytes(kTicksPerBeat, funk.tracks));
    constexpr uint32_t sixteenth = kTicksPerBeat / 4;
    const uint32_t beat0 = uint32_t(funkSpec.countInBeats * kTicksPerBeat);
    // Share of a channel's note-ons that fall on the sixteenths between the eighths.
    auto offSixteenths = [&](const Parsed& x, int channel) {
        // With 480 ticks to a beat, ticks 120 and 360 of a beat count as off, 0 and 240 do not.
        // Note-ons of velocity 0 are skipped because MIDI treats them as releases. A channel
        // without notes gives 0 instead of dividing by zero.
        int on = 0, off = 0;
        for (const auto& e : x.events)
            if (e.status == (0x90 | channel) && e.b > 0) {
                ++on;
                off += (e.tick - beat0) % (2 * sixteenth) == sixteenth;
            }
        return on ? double(off) / on : 0.0;
    };
    EXPECT_EQ(offSixteenths(p, kBass), 0.0);
    EXPECT_GT(offSixteenths(f, kBass), 0.15);
    EXPECT_GT(offSixteenths(f, kComp), 0.2);

    // The kick still marks the one and the middle of every bar of the funk sections (the
    // beats a level's floors lean on), and pushes ahead only on sixteenths in between.
    std::vector<double> kicks = funk.plan.kicks;
    for (const auto& sec : funk.plan.sections) {
        // Leaves the chorus and the second verse, energy 3 and 2. Their 12 bars need two kicks
        // each at fixed places.
        if (sec.energy < 2) continue;
        for (int bar = 0; bar < sec.bars; ++bar)
            for (int beat : {0, 2}) {
                // startBeat counts from beat 0, as the kicks do, so the chorus starts at 40.
                // Searching for an exact double works because whole beats and quarters of a beat
                // have exact binary values.
                double at = sec.startBeat + bar * 4 + beat;
                EXPECT_TRUE(std::binary_search(kicks.begin(), kicks.end(), at)) << "no kick on beat " << at;
            }
    }
    for (double k : kicks) EXPECT_DOUBLE_EQ(k * 4, std::round(k * 4)) << k;
    // binary_search above is meaningful on a sorted list alone, so this failing also puts those
    // results in doubt.
    EXPECT_TRUE(std::is_sorted(kicks.begin(), kicks.end()));
    EXPECT_GT(kicks.size(), plain.plan.kicks.size()) << "the pushes add kicks";
}

// The broken beat: the kick keeps the one and the middle of every bar (the beats a
// level's floors lean on) and adds kicks off the beat, the snare cracks on two and four,
// and the style is only heard where a section asks for it.
TEST(Composer, BreakDrumsKeepTheBarsBeatsAndSyncopateOnlyWhereAsked) {
    Json j = baseSong();
    j["sections"][2]["drums"] = "break";  // the chorus, beats 40..56
    SongSpec spec = parseSong("t", j);
    Composition c = compose(spec);
    const auto& chorus = c.plan.sections[2];
    std::vector<double> kicks = c.plan.kicks;
    int offBeat = 0;
    for (double k : kicks) {
        EXPECT_DOUBLE_EQ(k * 4, std::round(k * 4)) << "a kick off the sixteenths at " << k;
        bool inChorus = k >= chorus.startBeat && k < chorus.startBeat + chorus.bars * 4;
        // Counts kicks inside the chorus that are not on a whole beat, such as 41.5 or 42.75.
        offBeat += inChorus && k != std::floor(k);
    }
    for (int bar = 0; bar < chorus.bars; ++bar)
        for (int beat : {0, 2})
            EXPECT_TRUE(std::binary_search(kicks.begin(), kicks.end(), double(chorus.startBeat + bar * 4 + beat)))
                << "bar " << bar << " beat " << beat;
    EXPECT_GE(offBeat, chorus.bars) << "at least one syncopated kick a bar";

    Parsed p = parse(midiFileBytes(kTicksPerBeat, c.tracks));
    const uint32_t beat0 = uint32_t(spec.countInBeats * kTicksPerBeat);
    int backBeatSnares = 0;
    for (const auto& e : p.events)
        if (e.status == 0x99 && e.a == 38 && e.b > 80) {
            // Beats from the start of the chorus, so the back beats two and four of each bar are
            // the odd numbers 1, 3, 5 and so on. Snares of other sections fall outside the range
            // tested next. Velocities of 80 and below are not held to the back beat.
            double beat = double(e.tick - beat0) / kTicksPerBeat - chorus.startBeat;
            if (beat >= 0 && beat < chorus.bars * 4 - 4) {  // the last bar is the fill
                EXPECT_TRUE(std::fmod(beat, 2.0) == 1.0) << "a hard snare off the back beats at " << beat;
                ++backBeatSnares;
            }
        }
    // Two hard snares in each bar before the fill: with 4 bars, beats 1, 3, 5, 7, 9 and 11, so 6.
    EXPECT_EQ(backBeatSnares, 2 * (chorus.bars - 1));

    // The other sections are drawn exactly as without the style.
    Composition plain = compose(parseSong("t", baseSong()));
    // Keeps the kicks before the chorus, beats 0 up to 40; later ones are dropped from both lists.
    // Exact equality shows that asking for a style in one section does not disturb the random
    // choices made before it.
    auto outside = [&](const std::vector<double>& ks) {
        std::vector<double> o;
        for (double k : ks)
            if (k < chorus.startBeat) o.push_back(k);
        return o;
    };
    EXPECT_EQ(outside(kicks), outside(plain.plan.kicks));
}
