// Named sorting layers: the coarse draw order of world renderers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    /// Replaces the layers, back to front. "Default" is added at the front when missing.
    static void define(const std::vector<std::string>& backToFront);
    /// The layers, back to front.
    static const std::vector<std::string>& names();
    /// Draw rank of a layer (0 is drawn first). An unknown name warns once and gives
    /// the rank of "Default".
    static int rank(std::string_view name);
    /// Changes whenever define() runs, so renderers know to sort again.
    static uint64_t version();
    /// Back to the single layer "Default" (tests).
    static void reset();
};

}  // namespace engine
