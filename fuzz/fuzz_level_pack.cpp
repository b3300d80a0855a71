// Feeds arbitrary bytes to the level-pack reader as the bytes of a .vorlopack file.
//
// Beyond "no crash, leak or hang", it checks what the reader promises: a pack that is
// accepted names a level and song it holds, matches its content hash, and stays
// within the limits it was read under.
// Seed corpus: tests/data/share/fuzz_corpus.
#include "platform/log.h"
#include "share/ContentHash.h"
#include "share/LevelPack.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::log::setQuiet(true), true);
    (void)quiet;
    // Small limits, so the fuzzer meets them without making huge inputs.
    LevelShare::PackLimits limits;
    limits.maxTotalBytes = 4 << 20;
    limits.ratioFloorBytes = 64 << 10;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LevelShare::PackReadResult r = LevelShare::ReadLevelPack(bytes, limits);
    if (!r.ok) {
        if (r.error.empty()) {
            std::fprintf(stderr, "a refused pack gave no reason\n");
            std::abort();
        }
        return 0;
    }
    const LevelShare::PackContents& c = r.contents;
    if (LevelShare::LevelContentHash(c.levelText, c.songBytes) != c.manifest.contentHash ||
        !LevelShare::IsSafeEntryName(c.manifest.level) ||
        (!c.manifest.song.empty() && !LevelShare::IsSafeEntryName(c.manifest.song)) ||
        c.levelText.size() + c.songBytes.size() > limits.maxTotalBytes) {
        std::fprintf(stderr, "an accepted pack breaks the reader's promises\n");
        std::abort();
    }
    return 0;
}
