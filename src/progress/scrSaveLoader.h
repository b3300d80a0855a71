// Hold-to-erase for the browser build: holding R for 3.5 s erases the highest level
// reached and the bonus unlock, then returns to the intro scene. scrMaxLevelTracker's
// text shows the highest level, or the warning while R is held.
#pragma once

#include "platform/object.h"

#include <functional>
#include <string>
#include <string_view>

class scrSaveLoader : public engine::Component {
public:
    /// 0: R not held; 1: holding; 2: held past 3 s (about to erase).
    static inline int clearwarning = 0;
    /// Seconds R has been held.
    float timer = 0;

    /// One frame of the hold, with R's state and the frame time. Returns true in the
    /// frame in which the erase ran (the caller then loads "scnIntro").
    bool Tick(bool rHeld, float deltaTime);
    /// Erases the highest level reached and the bonus unlock, and flushes.
    static void PartialClear();

    /// Reads R and the frame time; after an erase loads "scnIntro".
    void update() override;
};

class scrMaxLevelTracker {
public:
    /// The tracker's text for the hold state and the run-time highest level. `localize`
    /// turns a string key into the current language's text (the key itself by default).
    static std::string Text(int clearwarning, int maxlevel,
                            const std::function<std::string(std::string_view)>& localize = {});
};
