// The fading debug message line: the last message logged, shown at full opacity and
// fading out over 50 frames. Messages are for level makers and developers, so the line
// draws them only in debug mode; `Announce` is for the one a player must see (the debug
// mode switch itself, which would otherwise say nothing when it turns off).
#pragma once

#include "core/VorloBase.h"

#include <string>
#include <string_view>

class scrDebugHUDMessage : public VorloBase {
public:
    /// The message shown.
    static inline std::string logtext;
    /// Its opacity; 0 once faded.
    static inline float alpha = 1;
    /// True when the message shown was announced to every player.
    static inline bool forEveryone = false;

    /// Shows a message at full opacity.
    static void Log(std::string_view msg);
    /// Log of `name` followed by " on" or " off".
    static void LogBool(bool value, std::string_view name);
    /// Shows a message on the line outside debug mode too.
    static void Announce(std::string_view msg);
    /// Whether the line draws the message now.
    static bool Visible();

    /// Fades the message by 0.02 a frame.
    void update() override;
};
