// The world menu's debug panel, shown while the debug switch is on: progress presets
// (each reloads the level select), the benchmark run of world 1, and the resolution,
// which a click steps through the display's modes. Its texts are for developers and stay in English.
#pragma once

#include <string>

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

class scnMobileMenu;

namespace MenuDebugPanel {

/// Builds the panel under `canvas`; `resolutionLabel` receives the label that turns
/// black or red after a resolution change.
engine::GameObject& Build(engine::GameObject& canvas, scnMobileMenu& menu, engine::UIText*& resolutionLabel);

/// Sets the full-screen resolution "WIDTHxHEIGHT" (or "WIDTHxHEIGHT@HZ") when it is one
/// of the display's modes; anything else is refused with a warning and changes nothing.
bool SetResolution(const std::string& text);

}  // namespace MenuDebugPanel
