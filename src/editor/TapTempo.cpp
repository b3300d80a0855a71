#include "editor/TapTempo.h"

#include <cmath>

namespace Vorlo {

void TapTempo::Add(std::vector<double>& taps, double time) {
    if (!taps.empty() && (time - taps.back() > kRestart || time <= taps.back())) taps.clear();
    taps.push_back(time);
    if (taps.size() > kWindow) taps.erase(taps.begin(), taps.end() - std::ptrdiff_t(kWindow));
}

std::optional<TapTempo::Result> TapTempo::Estimate(const std::vector<double>& taps) {
    if (taps.size() < kMinTaps) return std::nullopt;
    // A line t = phase + k · beat through the taps (k = 0, 1, …): its slope is the
    // beat. It weighs every tap, so one late tap moves the tempo less than the mean
    // of the intervals would (that is only the first and the last).
    const double n = double(taps.size());
    double sk = 0, st = 0, skk = 0, skt = 0;
    for (size_t k = 0; k < taps.size(); ++k) {
        sk += double(k);
        st += taps[k];
        skk += double(k) * double(k);
        skt += double(k) * taps[k];
    }
    const double beat = (n * skt - sk * st) / (n * skk - sk * sk);
    if (!(beat > 0) || !std::isfinite(beat)) return std::nullopt;
    const double start = (st - beat * sk) / n;
    Result r;
    r.bpm = float(60.0 / beat);
    r.phase = start - beat * std::floor(start / beat);
    return r;
}

}  // namespace Vorlo
