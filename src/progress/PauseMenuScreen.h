// What the settings menu asks of the screen: the display's modes, the window's size
// and refresh rate, full screen, and changing the resolution. The default answers
// come from the host's window; tests install a fake display with set().
//
// The chosen window mode is kept across runs, so the game starts as the player left
// it, under Persistence::keyWindowFullscreen ("windowFullscreen", 1 or 0) and
// Persistence::keyWindowResolution ("windowResolution", in pixels, e.g. "1600x900@60").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Host;
}

struct PauseScreenMode {
    int width = 0, height = 0, refreshRate = 0;
    bool operator==(const PauseScreenMode&) const = default;
};

struct PauseMenuScreen {
    // Every size here is in pixels, the display modes' unit (the window's points times
    // the screen's pixels per point).
    /// The display's modes, largest first.
    std::function<std::vector<PauseScreenMode>()> modes;
    /// The window's size and the refresh rate it is shown at.
    std::function<PauseScreenMode()> current;
    /// The display's own (desktop) mode.
    std::function<PauseScreenMode()> native;
    std::function<bool()> fullscreen;
    std::function<void(bool on)> setFullscreen;
    /// Changes the resolution keeping the full-screen mode; false when the display refuses.
    std::function<bool(const PauseScreenMode& mode, bool fullscreen)> setResolution;

    /// The service in use (the host's window unless a test set another).
    static PauseMenuScreen& get();
    /// Replaces the service (tests); the default is restored by reset().
    static void set(PauseMenuScreen screen);
    static void reset();
    /// The service backed by `host` (null: the current host, looked up on each call).
    static PauseMenuScreen forHost(engine::Host* host = nullptr);
};

/// "1600x900@60".
std::string FormatWindowResolution(const PauseScreenMode& mode);
/// Reads "WIDTHxHEIGHT@REFRESH" (the refresh part optional); nothing when malformed
/// or outside 320..16384 pixels.
std::optional<PauseScreenMode> ParseWindowResolution(std::string_view text);

/// Stores the window mode (no flush: the menu flushes when it closes).
void SaveWindowMode(bool fullscreen, const std::optional<PauseScreenMode>& resolution);

/// Puts the window back as the player left it: the stored resolution (when the
/// display offers it), then full screen. A stored value the display refuses is
/// dropped with a warning. Returns whether anything was applied.
bool RestoreSavedWindowMode(PauseMenuScreen& screen);
