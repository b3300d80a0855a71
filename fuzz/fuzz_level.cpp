// Feeds arbitrary bytes to the lenient JSON reader and the level decoder.
//
// Beyond "no crash, leak or hang", it checks the writer's promise: a document that
// decodes is written as text that decodes again and is written back byte for byte.
// Seed corpus: tests/data/level/fuzz_corpus.
#include "level/LevelData.h"
#include "platform/json_lenient.h"
#include "platform/log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::log::setQuiet(true), true);
    (void)quiet;
    const Vorlo::EventRegistry& registry = Vorlo::EventRegistry::shared();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::parseLenientJson(text);
    if (!parsed) return 0;
    Vorlo::LevelData doc;
    if (!doc.Decode(*parsed.value, nullptr, registry)) return 0;
    std::string first = doc.Encode();
    auto again = engine::parseLenientJson(first);
    Vorlo::LevelData back;
    if (!again || !back.Decode(*again.value, nullptr, registry)) {
        std::fprintf(stderr, "written level does not read back:\n%s\n", first.c_str());
        std::abort();
    }
    if (back.Encode() != first) {
        std::fprintf(stderr, "write-read-write changed the text:\n%s\n---\n%s\n", first.c_str(), back.Encode().c_str());
        std::abort();
    }
    return 0;
}
