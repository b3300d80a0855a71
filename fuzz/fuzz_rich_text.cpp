// Interface texts come from the string table, which players may edit: any bytes must
// parse as rich text without a crash, and the parse must agree with itself.
// Seed corpus: tests/data/text/fuzz_corpus_rich_text.
#include "platform/render/rich_text.h"
#include "platform/render/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto spans = engine::parseRichText(text);
    std::string joined;
    for (const auto& span : spans) joined += span.text;
    // The tags' visible text is exactly what stripping them leaves.
    if (joined != engine::stripRichText(text)) std::abort();
    // Plain mode keeps the text whole.
    auto plain = engine::parseRichText(text, false);
    if (plain.size() > 1 || (!plain.empty() && plain[0].text != text)) std::abort();
    size_t visible = engine::utf8::length(joined);
    for (size_t n : {size_t(0), visible / 2, visible, visible + 3}) {
        std::string prefix = engine::richTextPrefix(text, n);
        // A prefix is itself rich text whose visible part never outgrows the request.
        std::string shown = engine::stripRichText(prefix);
        if (engine::utf8::length(shown) > std::min(n, visible)) std::abort();
    }
    std::u32string cps = engine::utf8::decode(text);
    (void)engine::utf8::encode(cps);
    return 0;
}
