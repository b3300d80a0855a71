#include "input/KrCheatCode.h"

#include "platform/input.h"

bool KrCheatCode::CheckCheatCode() {
    const engine::Input* in = engine::Input::current();
    if (!in) {
        if (currentIndex == cheatCode.size()) currentIndex = 0;
        return false;
    }
    return CheckCheatCode(*in);
}

bool KrCheatCode::CheckCheatCode(const engine::Input& input) {
    if (cheatCode.empty()) return false;
    // The code completed on the previous call: start over.
    if (currentIndex == cheatCode.size()) currentIndex = 0;
    if (input.anyKeyDown()) {
        // A wrong key resets without counting itself, even when it is the first key.
        if (input.getKeyDown(cheatCode[currentIndex])) ++currentIndex;
        else currentIndex = 0;
    }
    return currentIndex == cheatCode.size();
}
