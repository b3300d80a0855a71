// Standard MIDI file (format 1) writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools::song {

/// One track: events at absolute ticks, sorted on writing (note-offs before note-ons at the
/// same tick, so a repeated note is re-struck rather than cut).
class MidiTrack {
public:
    explicit MidiTrack(std::string name) : name_(std::move(name)) {}

    void noteOn(uint32_t tick, int channel, int note, int velocity);
    void noteOff(uint32_t tick, int channel, int note);
    /// A note from `tick` lasting `length` ticks.
    void note(uint32_t tick, uint32_t length, int channel, int note, int velocity);
    void program(uint32_t tick, int channel, int program);
    void control(uint32_t tick, int channel, int controller, int value);
    void tempo(uint32_t tick, uint32_t microsecondsPerBeat);
    void timeSignature(uint32_t tick, int numerator, int denominatorPower);
    void marker(uint32_t tick, const std::string& text);
    /// Sets the tick of the end-of-track event (at least the last event).
    void endAt(uint32_t tick) { end_ = tick; }
    /// Moves every event (and the end) to `map(tick)`; `map` must not decrease.
    void retime(const std::function<uint32_t(uint32_t)>& map);

    /// The track chunk ("MTrk" with its length and events).
    std::vector<uint8_t> chunk() const;
    size_t eventCount() const { return events_.size(); }

private:
    struct Event {
        uint32_t tick;
        int order;  // sorts simultaneous events: meta, controls, note-offs, note-ons
        std::vector<uint8_t> bytes;
    };
    void add(uint32_t tick, int order, std::vector<uint8_t> bytes);
    std::string name_;
    std::vector<Event> events_;
    uint32_t end_ = 0;
};

/// Writes a format-1 file with `ticksPerBeat` resolution. Throws std::runtime_error when the
/// file cannot be written.
void writeMidiFile(const std::string& path, int ticksPerBeat, const std::vector<MidiTrack>& tracks);

/// The same file as bytes (for tests).
std::vector<uint8_t> midiFileBytes(int ticksPerBeat, const std::vector<MidiTrack>& tracks);

}  // namespace tools::song
