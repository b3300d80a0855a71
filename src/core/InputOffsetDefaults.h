// The default input offset of each platform, for a player who asked for the default
// (the conductor) and for one who never calibrated (the play controller).
#pragma once

#include <optional>
#include <string_view>

/// Seconds a press registers after the audio on `platform` (engine::device::platformName),
/// with `osDescription` telling Windows 10 from older Windows; nullopt on the iPhone,
/// which keeps the offset it has.
std::optional<float> DefaultInputOffset(std::string_view platform, std::string_view osDescription);

/// The default of the platform this runs on; `current` where the platform keeps its own.
float DefaultInputOffsetHere(float current);
