/*
 * Turns a song description into MIDI tracks, a kick-only stem and a plan of where things lie.
 * compose() first gets the bar list from layOut(), which fixes the absolute tick of each bar and
 * chord, and hands that one list to the part writers, so the parts agree on harmony and time. The
 * writers work on a straight grid; swing is applied afterwards to their finished tracks and to the
 * planned kick positions. The common end of the tracks is set last.
 */
#include "songgen/composer.h"

#include <algorithm>
#include <cmath>

namespace tools::song {

std::mt19937_64 partRng(const SongSpec& spec, uint64_t salt) {
    // seed_seq keeps only the low 32 bits of each value, so seed and salt each go in as two
    // halves; otherwise seeds that differ only in their upper half would give the same choices.
    std::seed_seq seq{uint32_t(spec.seed), uint32_t(spec.seed >> 32), uint32_t(salt), uint32_t(salt >> 32)};
    return std::mt19937_64(seq);
}

uint32_t swingTick(uint32_t tick) {
    constexpr uint32_t half = kTicksPerBeat / 2, third = kTicksPerBeat / 3;
    const uint32_t in = tick % kTicksPerBeat, beat = tick - in;
    // With 960 ticks a beat, half is 480 and third is 320: 240 moves to 320, 480 to 640 and 720 to
    // 800. Beat starts stay put, so bar and chord ticks remain valid after swinging.
    return beat + (in <= half ? in * 2 * third / half : 2 * third + (in - half) * third / half);
}

size_t pickWeighted(std::mt19937_64& rng, const std::vector<double>& weights) {
    double total = 0.0;
    for (double w : weights) total += w;
    double r = std::uniform_real_distribution<double>(0.0, total)(rng);
    for (size_t i = 0; i < weights.size(); ++i) {
        // r is used up share by share: with weights {1, 3} and r = 2.5, the first share leaves
        // 1.5, which falls in the second. A zero weight is passed over here because r never drops
        // below 0.
        if (r < weights[i]) return i;
        r -= weights[i];
    }
    // Rounding can leave r just past the last share, and the last entry then takes it. The list
    // must hold at least one weight.
    return weights.size() - 1;
}

std::vector<Bar> layOut(const SongSpec& spec) {
    const uint32_t barTicks = uint32_t(spec.beatsPerBar * kTicksPerBeat);
    uint32_t tick = uint32_t(spec.countInBeats * kTicksPerBeat);
    std::vector<Bar> bars;
    for (size_t si = 0; si < spec.sections.size(); ++si) {
        const Section& sec = spec.sections[si];
        for (int b = 0; b < sec.bars; ++b) {
            Bar bar{tick, int(si), b, {}, b == sec.bars - 1, b == 0};
            // Cycle the progression; "I|V" splits the bar evenly (the first chord takes the
            // extra beat in an odd metre).
            const std::string& entry = sec.progression[size_t(b) % sec.progression.size()];
            std::vector<std::string> parts;
            for (size_t start = 0;;) {
                size_t bar_end = entry.find('|', start);
                parts.push_back(entry.substr(start, bar_end == std::string::npos ? std::string::npos : bar_end - start));
                if (bar_end == std::string::npos) break;
                start = bar_end + 1;
            }
            int beatsLeft = spec.beatsPerBar;
            uint32_t at = tick;
            for (size_t k = 0; k < parts.size(); ++k) {
                // Rounds the share up, so earlier chords get the spare beats: two chords in 3
                // beats get (3+2-1)/2 = 2 and then 1. The last chord takes whatever is left, so
                // the spans always fill the bar.
                int beats = k + 1 == parts.size() ? beatsLeft : (beatsLeft + int(parts.size() - k) - 1) / int(parts.size() - k);
                beatsLeft -= beats;
                // With more chords than beats the surplus ones get no time: three chords in a
                // 2-beat bar leave the third with 0.
                if (beats <= 0) continue;
                bar.chords.push_back({at, uint32_t(beats * kTicksPerBeat), parseChord(parts[k], spec.key)});
                at += uint32_t(beats * kTicksPerBeat);
            }
            bars.push_back(std::move(bar));
            tick += barTicks;
        }
    }
    Chord tonic = parseChord("I", spec.key);
    for (int b = 0; b < spec.endingBars; ++b) {
        // Index -1 marks an ending bar, so it must be tested before the index is used on
        // spec.sections.
        bars.push_back({tick, -1, b, {{tick, barTicks, tonic}}, b == spec.endingBars - 1, b == 0});
        tick += barTicks;
    }
    return bars;
}

namespace {

struct PartSetup {
    Channel channel;
    int program;
    int volume, pan, reverb, chorus;
    const char* name;
};

void setUp(MidiTrack& t, const PartSetup& p) {
    if (p.channel != kDrums) t.program(0, p.channel, p.program);
    t.control(0, p.channel, 7, p.volume);
    t.control(0, p.channel, 10, p.pan);
    t.control(0, p.channel, 91, p.reverb);
    t.control(0, p.channel, 93, p.chorus);
}

}  // namespace

Composition compose(const SongSpec& spec) {
    Composition out;
    std::vector<Bar> bars = layOut(spec);
    const uint32_t beat0 = uint32_t(spec.countInBeats * kTicksPerBeat);
    const uint32_t usPerBeat = uint32_t(std::lround(60e6 / spec.bpm));
    // Taken from the rounded tempo that goes into the file, not from bpm, so that times in the
    // plan match the file.
    const double secondsPerTick = double(usPerBeat) * 1e-6 / kTicksPerBeat;

    MidiTrack conductor("conductor");
    double countIn = spec.countInBeats * 60.0 / spec.bpm;
    // Rounds up to the next 4 ms: 4 beats at 130 bpm last 1.84615 s and become 1.848 s, or 462000
    // us a beat. The small subtraction keeps a count-in already on a multiple from being pushed up
    // a whole step by floating-point error.
    double alignedCountIn = std::ceil(countIn / 0.004 - 1e-9) * 0.004;
    uint32_t countInUsPerBeat = spec.countInBeats > 0 ? uint32_t(std::lround(alignedCountIn * 1e6 / spec.countInBeats)) : usPerBeat;
    conductor.tempo(0, countInUsPerBeat);
    conductor.tempo(beat0, usPerBeat);
    conductor.timeSignature(0, spec.beatsPerBar, 2);
    int beat = 0;
    for (const auto& s : spec.sections) {
        conductor.marker(beat0 + uint32_t(beat * kTicksPerBeat), s.name);
        out.plan.sections.push_back({s.name, beat, s.bars, s.energy});
        beat += s.bars * spec.beatsPerBar;
    }
    out.plan.endBeat = beat;
    conductor.marker(beat0 + uint32_t(beat * kTicksPerBeat), "ending");
    out.plan.beats = spec.totalBars() * spec.beatsPerBar;

    const Instruments& in = spec.instruments;
    const Mix& mix = spec.mix;
    // A negative mix value means "not set"; 0 is a real setting and is kept.
    auto volume = [](int set, int fallback) { return set >= 0 ? set : fallback; };
    const PartSetup parts[] = {
        {kLead, in.lead, volume(mix.lead, 100), 72, 50, 20, "lead"}, {kComp, in.comp, volume(mix.comp, 78), 48, 40, 10, "comp"},
        {kPad, in.pad, volume(mix.pad, 66), 64, 75, 40, "pad"},      {kBass, in.bass, volume(mix.bass, 100), 64, 12, 0, "bass"},
        {kArp, in.arp, volume(mix.arp, 58), 88, 60, 20, "arp"},      {kDrums, 0, volume(mix.drums, 100), 64, 28, 0, "drums"},
    };
    MidiTrack kicks("kicks");
    for (const auto& p : parts) {
        // A negative program leaves the part out of the song altogether. Drums have no program to
        // test and are always written.
        if (p.channel != kDrums && p.program < 0) continue;
        MidiTrack t(p.name);
        setUp(t, p);
        switch (p.channel) {
            case kLead: writeLead(spec, bars, t); break;
            case kComp: writeComp(spec, bars, t); break;
            case kPad: writePad(spec, bars, t); break;
            case kBass: writeBass(spec, bars, t); break;
            case kArp: writeArp(spec, bars, t); break;
            case kDrums: writeDrums(spec, bars, t, kicks, out.plan); break;
        }
        out.tracks.push_back(std::move(t));
    }

    // Swing moves notes inside their beat only, so a song may swing in some sections alone.
    auto swungAt = [&](uint32_t tick) {
        // Finds the first bar starting after the tick, so the one before it holds the tick. Ticks
        // in the count-in have no such bar and stay straight.
        auto after = std::upper_bound(bars.begin(), bars.end(), tick, [](uint32_t t, const Bar& b) { return t < b.tick; });
        if (after == bars.begin()) return false;
        const Bar& bar = *(after - 1);
        return bar.sectionIndex >= 0 ? spec.sections[size_t(bar.sectionIndex)].swing : spec.swing;
    };
    bool anySwing = spec.swing;
    for (const auto& s : spec.sections) anySwing |= s.swing;
    if (anySwing) {
        auto map = [&](uint32_t tick) { return swungAt(tick) ? swingTick(tick) : tick; };
        for (auto& t : out.tracks) t.retime(map);
        kicks.retime(map);
        // Plan positions are beats from beat 0, so they go to absolute ticks, through the same map
        // as the notes, and back: with beat 0 at tick 0, a kick at 1.5 is tick 1440, moves to 1600
        // and is reported as 1.667.
        for (double& k : out.plan.kicks) k = double(map(beat0 + uint32_t(std::lround(k * kTicksPerBeat))) - beat0) / kTicksPerBeat;
    }

    // Room for the last notes' release and the reverb to die away.
    uint32_t musicEnd = beat0 + uint32_t(out.plan.beats * kTicksPerBeat);
    // Two seconds expressed in ticks, whatever the tempo: about 3840 at 120 bpm.
    uint32_t end = musicEnd + uint32_t(std::ceil(2.0 / secondsPerTick));
    conductor.endAt(end);
    for (auto& t : out.tracks) t.endAt(end);
    kicks.endAt(end);
    // The stem needs its own copy of the tempo map, taken after endAt() and before the conductor
    // is moved away below.
    out.kickStem = {conductor, std::move(kicks)};
    out.tracks.insert(out.tracks.begin(), std::move(conductor));
    out.plan.firstBeatSeconds = double(spec.countInBeats) * countInUsPerBeat * 1e-6;
    out.plan.lastEventSeconds = out.plan.firstBeatSeconds + (end - beat0) * secondsPerTick;
    return out;
}

}  // namespace tools::song
