// How long a recorded headless run goes on after it has ended: until the mix has stayed
// below -60 dBFS for half a second, or five seconds at most. So the sounds of the end
// (the last floor's kick, the crash, an effect) are in the recording whole.
#pragma once

class RecordingTail {
public:
    static constexpr float kQuietLevel = 0.001f;  ///< -60 dBFS
    static constexpr double kQuietSeconds = 0.5;
    static constexpr double kMaxSeconds = 5;

    /// The run ended at host time `now`; the mix before it does not count.
    void start(double now);
    bool started() const { return start_ >= 0; }
    /// The mix was mixed up to host time `now` and peaked at `peak` since the last call
    /// (or since start). True once the recording may stop.
    bool done(double now, float peak);

private:
    double start_ = -1;
    double quietSince_ = 0;
};
