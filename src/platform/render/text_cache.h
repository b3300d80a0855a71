// The cache of rendered text runs, shared by every text: keyed by face, pixel size,
// style, outline, script and the run's characters; least recently used go first
// once it is over its memory budget.
#pragma once

#include "platform/render/texture.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

/// Rendered runs, shared by every text. Main thread only.
class TextCache {
public:
    static TextCache& get();

    /// The run rendered white (cached). Empty texture when nothing can be rendered.
    Texture render(int face, int pixelSize, int ttfStyle, int outline, std::string_view script,
                   std::string_view text);

    struct Stats {
        uint64_t hits = 0;
        uint64_t renders = 0;
        size_t bytes = 0;
        size_t entries = 0;
    };
    Stats stats() const;
    /// Forgets every run (drawn layouts keep theirs alive).
    void clear();
    /// Memory kept for runs not in use; the least recently used go first.
    void setBudget(size_t bytes);

private:
    TextCache() = default;
    struct Impl;
    Impl& impl() const;
};

}  // namespace engine
