/*
 * Turns judgment values and level scene names into array lookups, and puts the mutable globals
 * back to their start values.
 */
#include "base/GameConstants.h"

#include "base/WorldMenuState.h"

#include <algorithm>

std::string_view HitMarginName(HitMargin m) {
    static constexpr std::array<std::string_view, 7> names{"TooEarly", "VeryEarly", "EarlyPerfect", "Perfect",
                                                           "LatePerfect", "VeryLate", "TooLate"};
    // A negative value wraps to a huge size_t here, so the one bounds test also catches it and
    // gives an empty view.
    auto i = static_cast<size_t>(m);
    return i < names.size() ? names[i] : std::string_view{};
}

std::string GCS::SupportedAudioFilesText() {
    std::string out;
    for (std::string_view ext : SupportedAudioFiles) {
        if (!out.empty()) out += ", ";
        out += ext;
    }
    return out;
}

void GCS::reset() {
#define VORLO_GCS_RESET(type, name, start) name = start;
    VORLO_GCS_SWITCHES(VORLO_GCS_RESET)
#undef VORLO_GCS_RESET
    WorldMenuState::reset();
}

int GCNS::levelIndex(std::string_view scene) {
    auto it = std::find(levelScenes.begin(), levelScenes.end(), scene);
    // The iterator distance is the index: "2-1" gives 7, the second entry of worldlevels.
    return it == levelScenes.end() ? -1 : int(it - levelScenes.begin());
}

void GCNS::reset() { sceneLevelSelect = sceneLevelSelectMobile; }
