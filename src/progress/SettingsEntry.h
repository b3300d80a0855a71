// One entry of the pause menu's settings list, as data: what it is (its key and
// object name), what it says (its label and the panel beside it), the values its
// arrows step through, and what its arrows and a press do. The list itself is
// PauseMenu::SettingsList() (PauseMenuSettings.cpp); the menu builds, lays out,
// scrolls and drives whatever entries it holds, so a new setting is a new row there.
#pragma once

#include "base/GameConstants.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PauseMenu;

/// The settings entries, one value each (the order on screen is the list's).
enum class Setting {
    Volume, Fullscreen, Resolution, MobileResolution, Vsync, VisualQuality, Vibration, Language,
    InputOffset, VisualOffset, PerfectsOnlyMode, ChatPresence, ClearData, ReducedFlashing,
    PressKeys, PressKey1, PressKey2, PauseKey, WorldMenu,
};

/// The values a numeric entry's arrows step through (ends included).
struct SettingRange {
    float min = 0, max = 0, step = 1;
};

struct SettingsEntry {
    Setting key{};
    /// Object name of the entry (stable: the menu, its tests and scripts find it by it).
    const char* name = "";
    /// String key of the label.
    const char* label = "";
    /// String key of the text in a panel beside the entry while it is focused (null: no panel).
    const char* info = nullptr;
    /// A second, warning line under the info text (filled by the entry's actions).
    bool infoWarning = false;
    /// The values the arrows step through, for a numeric entry.
    std::optional<SettingRange> range;
    /// Whether its arrows show on focus (an entry confirmed with presses has none).
    bool arrows = true;
    /// Platforms on which the entry is not listed.
    std::vector<Platform> hiddenOn;

    /// The value's text as the menu opens (null: no value shown).
    std::function<std::string(PauseMenu&)> value;
    /// An arrow: direction -1 or +1 (the row itself given, for its range). Returns
    /// whether the arrow swells.
    std::function<bool(PauseMenu&, const SettingsEntry&, int direction)> change;
    /// A press on the focused entry, or a tap on it (null: a press does nothing).
    std::function<void(PauseMenu&)> confirm;
};
