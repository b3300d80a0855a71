// What a play scene plugs into the shared helpers that cannot reach it themselves:
// scrMisc's queries (the arrow keys of this frame, a floor under a point, the debug
// status texts) and the floors' typing-mode letters.
#pragma once

#include <string>

class scrController;

namespace PlayServices {

/// scrMisc's queries read the process's input and the loaded scenes' "Floor"
/// colliders, and its status texts go into `ctrl`'s caption while `ctrl` lives.
void Install(scrController& ctrl);
/// Takes the caption hook back when it is still `ctrl`'s (a newer controller may own it).
void Remove(const scrController& ctrl);

/// The characters typed in this frame: the text the platform reports, else the
/// letter and digit keys that went down (scripted key events carry no text).
std::string LettersTypedThisFrame();

}  // namespace PlayServices
