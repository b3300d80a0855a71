// The one place every flash of the picture passes through: with reduced flashing
// on, no more than three flashes in any one second. A flash is a pair of opposing
// changes of at least 10 % relative luminance over more than a quarter of the
// screen: the flash overlay, the background's colour fades, the background bars on
// hits and damage, and colour changes on the beat all ask here before they change
// the picture. A change the limit has no room for is softened below a flash.
#pragma once

#include "platform/math.h"

namespace FlashLimiter {

inline constexpr int MaxPerSecond = 3;
/// Smallest change of relative luminance that counts, and the share of the screen.
inline constexpr float LuminanceStep = 0.10f, ScreenShare = 0.25f;

/// The player's setting; off by default.
void SetEnabled(bool on);
bool Enabled();
/// Forgets the flashes counted so far (a new scene).
void Reset();

/// Relative luminance (0 … 1) of a colour, as the screen shows it.
float Luminance(engine::Color c);
/// The worst change of luminance a colour at its opacity makes over any picture.
float ChangeOf(engine::Color overlay);

/// A change of `luminanceChange` over `screenShare` of the screen is about to be
/// shown. Returns how much of it may be: 1 when it is no flash, when the limit is off
/// or when it has room (the flash is counted); else the share that keeps it below a
/// flash.
float Admit(float luminanceChange, float screenShare = 1);
/// The same for an overlay colour: its opacity scaled by what may be shown.
engine::Color AdmitOverlay(engine::Color overlay, float screenShare = 1);

/// Flashes admitted in the second before now (unscaled time).
int RecentFlashes();

}  // namespace FlashLimiter
