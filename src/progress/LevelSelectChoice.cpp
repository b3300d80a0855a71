/*
 * Keeps the choice of level select scene (For) apart from its inputs: Apply feeds it the stored
 * setting and the shared Run, so fill run() before calling Apply.
 */
#include "progress/LevelSelectChoice.h"

#include "base/GameConstants.h"
#include "progress/Persistence.h"

namespace LevelSelectChoice {

std::string_view For(bool worldMenuSetting, bool menuSwitch, bool mapExists) {
    if (worldMenuSetting || menuSwitch || !mapExists) return GCNS::sceneLevelSelectMobile;
    return GCNS::sceneLevelSelectDesktop;
}

Run& run() {
    static Run r;
    return r;
}

void Apply() {
    GCNS::sceneLevelSelect = std::string(For(Persistence::GetWorldMenu(), run().menuSwitch, run().mapExists));
}

}  // namespace LevelSelectChoice
