/*
 * Renders a text run once with SDL_ttf and hands the same texture out again while its key stays in
 * the map. Each hit or render stamps the entry from a running counter, and trimming after an
 * insert or a budget change drops the entries with the oldest stamps. The byte total must stay
 * equal to the sum over the entries, so whatever adds or removes one updates both.
 */
#include "platform/render/text_cache.h"

#include "platform/render/font.h"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct TextCache::Impl {
    struct Entry {
        Texture texture;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    std::unordered_map<std::string, Entry> entries;
    size_t bytes = 0;
    size_t budget = size_t(64) << 20;
    uint64_t clock = 0;
    uint64_t hits = 0, renders = 0;

    void trim() {
        if (bytes <= budget) return;
        std::vector<std::pair<uint64_t, const std::string*>> order;
        for (auto& [k, e] : entries) order.emplace_back(e.lastUse, &k);
        std::sort(order.begin(), order.end());
        std::vector<std::string> drop;
        size_t left = bytes;
        for (auto& [use, key] : order) {
            // Stops at three quarters of the budget, so that the next few renders don't trim
            // again: with 64 MiB it trims down to 48 MiB or less.
            if (left <= budget * 3 / 4) break;
            left -= entries[*key].bytes;
            drop.push_back(*key);
        }
        for (auto& k : drop) {
            bytes -= entries[k].bytes;
            entries.erase(k);
        }
    }
};

TextCache& TextCache::get() {
    static TextCache cache;
    return cache;
}

TextCache::Impl& TextCache::impl() const {
    static Impl i;
    return i;
}

Texture TextCache::render(int face, int px, int style, int outline, std::string_view script, std::string_view text) {
    Impl& d = impl();
    std::string key = fmt::format("{}|{}|{}|{}|{}|", face, px, style, outline, script);
    // The text goes last, so a '|' in it cannot be taken for a field separator.
    key.append(text);
    if (auto it = d.entries.find(key); it != d.entries.end()) {
        ++d.hits;
        it->second.lastUse = ++d.clock;
        return it->second.texture;
    }
    TTF_Font* font = FontLibrary::get().open(face, px, style, outline);
    // Failures return before the insert, so they are not cached and the next call tries again.
    if (!font || text.empty()) return {};
    if (!script.empty()) TTF_SetFontScriptName(font, std::string(script).c_str());
    std::string s(text);
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return {};
    Texture tex = Texture::fromImage(Image::fromSurface(surf), "text");
    SDL_FreeSurface(surf);
    ++d.renders;
    size_t bytes = size_t(tex.width()) * size_t(tex.height()) * 4;
    d.entries[key] = {tex, bytes, ++d.clock};
    d.bytes += bytes;
    // May drop even the new entry when it alone exceeds the budget; the caller still gets its
    // texture from the local copy.
    d.trim();
    return tex;
}

TextCache::Stats TextCache::stats() const {
    const Impl& d = impl();
    return {d.hits, d.renders, d.bytes, d.entries.size()};
}

void TextCache::clear() {
    Impl& d = impl();
    d.entries.clear();
    d.bytes = 0;
}

void TextCache::setBudget(size_t bytes) {
    impl().budget = bytes;
    impl().trim();
}

}  // namespace engine
