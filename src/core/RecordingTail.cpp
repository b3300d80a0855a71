#include "core/RecordingTail.h"

void RecordingTail::start(double now) {
    start_ = now;
    quietSince_ = now;
}

bool RecordingTail::done(double now, float peak) {
    if (!started()) return false;
    // A loud sample anywhere since the last call: the quiet starts again after it.
    if (!(peak < kQuietLevel)) quietSince_ = now;
    return now - quietSince_ >= kQuietSeconds - 1e-9 || now - start_ >= kMaxSeconds - 1e-9;
}
