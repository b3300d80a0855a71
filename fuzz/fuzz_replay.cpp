// The replay reader: any bytes give a replay or one clear "f:LINE: …" message, never
// a crash; what it accepts is within its limits and writes back to the same replay.
// Seed corpus: tests/data/progress/fuzz_corpus_replay.
#include "progress/Replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReplayReadResult r = ParseReplay(text, "f");
    if (!r.replay) {
        if (r.error.rfind("f:", 0) != 0) std::abort();
        return 0;
    }
    const Replay& a = *r.replay;
    if (a.level.empty() || a.contentHash.empty() || a.presses.size() > Replay::kMaxPresses) std::abort();
    for (size_t i = 1; i < a.presses.size(); ++i)
        if (a.presses[i] < a.presses[i - 1]) std::abort();
    ReplayReadResult back = ParseReplay(FormatReplay(a), "g");
    if (!back.replay) std::abort();
    const Replay& b = *back.replay;
    if (b.presses != a.presses || b.level != a.level || b.contentHash != a.contentHash || b.won != a.won ||
        b.inputOffset != a.inputOffset || b.speed != a.speed || b.startFloor != a.startFloor ||
        b.marginCounted != a.marginCounted || b.practice != a.practice || b.perfectOnly != a.perfectOnly)
        std::abort();
    return 0;
}
