/*
 * Collects MIDI messages at absolute ticks and serialises them as a Standard MIDI file. The note,
 * controller and meta calls funnel through add, which stores finished message bytes with a sort
 * rank, so callers may add events in any order. Sorting and the change to delta times wait until
 * chunk, midiFileBytes joins the chunks behind a header, and writeMidiFile puts the result on
 * disk.
 */
#include "songgen/midi_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace tools::song {

namespace {
// Seven bits go into each byte, lowest group first in buf, then out in reverse; the high bit marks
// each byte but the last. 480 becomes 0x83 0x60. Five bytes are enough for 32 bits.
void putVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = uint8_t(v & 0x7F);
    while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n) out.push_back(buf[--n]);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
uint8_t clamp7(int v) { return uint8_t(std::clamp(v, 0, 127)); }
}  // namespace

void MidiTrack::add(uint32_t tick, int order, std::vector<uint8_t> bytes) {
    events_.push_back({tick, order, std::move(bytes)});
    end_ = std::max(end_, tick);
}

void MidiTrack::retime(const std::function<uint32_t(uint32_t)>& map) {
    for (Event& e : events_) e.tick = map(e.tick);
    end_ = map(end_);
}

void MidiTrack::noteOn(uint32_t tick, int ch, int note, int velocity) {
    // Velocity stays at 1 or more because MIDI reads a note-on with velocity 0 as a note-off.
    add(tick, 3, {uint8_t(0x90 | (ch & 15)), clamp7(note), uint8_t(std::clamp(velocity, 1, 127))});
}
void MidiTrack::noteOff(uint32_t tick, int ch, int note) { add(tick, 2, {uint8_t(0x80 | (ch & 15)), clamp7(note), 0}); }
void MidiTrack::note(uint32_t tick, uint32_t length, int ch, int n, int velocity) {
    noteOn(tick, ch, n, velocity);
    // With length 0 the note-off would sort ahead of its own note-on and leave the note sounding.
    noteOff(tick + std::max<uint32_t>(length, 1), ch, n);
}
void MidiTrack::program(uint32_t tick, int ch, int p) { add(tick, 1, {uint8_t(0xC0 | (ch & 15)), clamp7(p)}); }
void MidiTrack::control(uint32_t tick, int ch, int c, int v) { add(tick, 1, {uint8_t(0xB0 | (ch & 15)), clamp7(c), clamp7(v)}); }
void MidiTrack::tempo(uint32_t tick, uint32_t us) {
    // The tempo is three bytes, high byte first: 500000 gives 07 A1 20.
    add(tick, 0, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
}
void MidiTrack::timeSignature(uint32_t tick, int num, int denPow) {
    add(tick, 0, {0xFF, 0x58, 0x04, clamp7(num), clamp7(denPow), 24, 8});
}
void MidiTrack::marker(uint32_t tick, const std::string& text) {
    std::vector<uint8_t> b{0xFF, 0x06};
    putVarLen(b, uint32_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    add(tick, 0, std::move(b));
}

std::vector<uint8_t> MidiTrack::chunk() const {
    std::vector<Event> sorted = events_;
    // Stable, so events with equal tick and rank, such as a program change and a controller, keep
    // the order they were added in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    std::vector<uint8_t> body;
    // Track name first.
    body.push_back(0);
    body.push_back(0xFF);
    body.push_back(0x03);
    putVarLen(body, uint32_t(name_.size()));
    body.insert(body.end(), name_.begin(), name_.end());
    uint32_t now = 0;
    for (const auto& e : sorted) {
        putVarLen(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // endAt may have set an end before the last event; the max keeps this unsigned difference from
    // wrapping.
    putVarLen(body, std::max(end_, now) - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> midiFileBytes(int ticksPerBeat, const std::vector<MidiTrack>& tracks) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    out.push_back(uint8_t(tracks.size() >> 8));
    out.push_back(uint8_t(tracks.size()));
    out.push_back(uint8_t(ticksPerBeat >> 8));
    out.push_back(uint8_t(ticksPerBeat));
    for (const auto& t : tracks) {
        auto c = t.chunk();
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

void writeMidiFile(const std::string& path, int ticksPerBeat, const std::vector<MidiTrack>& tracks) {
    auto bytes = midiFileBytes(ticksPerBeat, tracks);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream failed, so this one check covers both cases.
    if (!f) throw std::runtime_error(path + ": cannot write");
}

}  // namespace tools::song
