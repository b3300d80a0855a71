// The catalogue of the game's internal sounds: file name, place in the effect list, and the
// recipe that synthesises each one.
#pragma once

#include "sfx/dsp.h"

#include <string>
#include <vector>

namespace tools::sfx {

struct SoundDef {
    std::string name;    ///< file name without ".wav" (the clip name the game asks for)
    int effectIndex;     ///< index in the effect list played by number; -1 for clips played by name
    std::string use;     ///< when the game plays it
    double peakDb;       ///< mastering peak in dBFS
    Clip (*make)();      ///< synthesises the raw clip (before finishing)
};

/// Every sound, clips played by name first, then the effect list in index order.
const std::vector<SoundDef>& catalogue();

/// Synthesises and finishes one sound.
Clip render(const SoundDef& def);

}  // namespace tools::sfx
