// The fading debug message line: the last message logged, shown at full opacity and
// fading out over 50 frames.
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

    /// Shows a message at full opacity.
    static void Log(std::string_view msg);
    /// Log of `name` followed by " on" or " off".
    static void LogBool(bool value, std::string_view name);

    /// Fades the message by 0.02 a frame.
    void update() override;
};
