// The settings list as data: one row per entry, in the order shown. Each row names
// its key, strings, range and what its arrows and a press do; the menu's code reads
// only this list. A new setting is a new row here (and a value of `Setting`).
#include "progress/PauseMenu.h"

#include "core/OffsetRule.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "fx/FlashLimiter.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "progress/LevelSelectChoice.h"
#include "progress/PauseArrowButton.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

#include <fmt/format.h>

#include <cmath>
#include <tuple>

// Each row names only what it has; the rest keep SettingsEntry's defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// These are the platforms where an entry is hidden, not where it shows: it goes into hiddenOn, so
// a row with it is listed on the platforms not named here.
const std::vector<Platform> kPhoneOnly{Platform::Windows, Platform::Mac, Platform::Switch};

// The offsets as the entries show them: no "-0.00" for a value that rounds to zero.
std::string twoDecimals(float v) {
    // -0.004 would print as "-0.00"; set to zero first, it prints "0.00". A value such as -0.006
    // is left alone and prints "-0.01".
    if (std::fabs(v) < 0.005f) v = 0;
    return fmt::format("{:.2f}", v);
}

}  // namespace

// Builds the rows on the first call and hands out the same vector from then on. Labels and infos
// are string keys and the values are functions, so nothing shown is fixed when the list is built.
// The functions get the menu as an argument and must not capture one, because the list outlives
// any single menu. The order of the push_back calls is the order on screen.
std::vector<SettingsEntry>& PauseMenu::SettingsList() {
    using M = PauseMenu;
    using E = SettingsEntry;
    static std::vector<SettingsEntry> list = [] {
        std::vector<SettingsEntry> l;
        // The row leaves out confirm, so a press on it does nothing; only the arrows act.
        l.push_back({.key = Setting::Volume, .name = "volume", .label = "pauseMenu.settings.volume",
                     .range = SettingRange{float(MinVolumeValue), float(MaxVolumeValue), 1},
                     .value = [](M&) { return std::to_string(scrController::volume); },
                     .change = [](M& m, const E& e, int direction) {
                         const int before = scrController::volume;
                         const int next = before + (direction > 0 ? 1 : -1) * int(e.range->step);
                         // The volume stops at both ends instead of going round. A refused step
                         // returns false before anything is changed, so the arrow does not swell;
                         // at the maximum, a right arrow leaves the volume as it was.
                         if (next < int(e.range->min) || next > int(e.range->max)) return false;
                         scrController::volume = next;
                         // The signed step goes to count, here +1 or -1 since the range's step is
                         // 1. The on/off rows below that call count follow the same sign: +1 for
                         // on, -1 for off.
                         m.count(VolumeSlot, next - before);
                         return true;
                     }});
        // A setting with two values ignores the direction, so either arrow flips it. Index 0 of
        // windowOptions is the text for off and index 1 the text for on, an order the other on/off
        // rows rely on as well.
        l.push_back({.key = Setting::Fullscreen, .name = "fullscreen", .label = "pauseMenu.settings.fullscreen",
                     .value = [](M& m) { return m.windowOptions[PauseMenuScreen::get().fullscreen() ? 1 : 0]; },
                     .change = [](M& m, const E&, int) {
                         m.toggleFullscreen();
                         return true;
                     }});
        l.push_back({.key = Setting::Resolution, .name = "resolution", .label = "pauseMenu.settings.resolution",
                     .info = "pauseMenu.settings.resolutionInfo", .infoWarning = true,
                     .value = [](M&) {
                         // Shows the mode in force as the menu opens, for example "1920x1080
                         // 60hz".
                         const PauseScreenMode now = PauseMenuScreen::get().current();
                         return fmt::format("{}x{} {}hz", now.width, now.height, now.refreshRate);
                     },
                     .change = [](M& m, const E&, int direction) {
                         // An arrow only calls changeResolution; taking the chosen mode into use
                         // is left to confirm, so a user can step through several modes before a
                         // press.
                         m.changeResolution(direction);
                         return true;
                     },
                     .confirm = [](M& m) { m.applyChosenResolution(); }});
        // From 20 to 100 in steps of 5 makes 17 values. The function below does not look at the
        // row it is given, so the stepping itself is up to changeMobileResolution.
        l.push_back({.key = Setting::MobileResolution, .name = "mobileResolution",
                     .label = "pauseMenu.settings.mobileResolution", .range = SettingRange{20, 100, 5},
                     .hiddenOn = kPhoneOnly,
                     .value = [](M& m) { return std::to_string(m.GetCurrentResolutionPercent()) + "%"; },
                     .change = [](M& m, const E&, int direction) {
                         m.changeMobileResolution(direction);
                         return true;
                     }});
        l.push_back({.key = Setting::Vsync, .name = "vsync", .label = "pauseMenu.settings.vsync",
                     .value = [](M& m) { return m.windowOptions[Persistence::GetVSync() > 0 ? 1 : 0]; },
                     .change = [](M& m, const E&, int) {
                         // The stored value is a number: above zero is on, zero or less is off.
                         // This test is the exact opposite of the one in value, so a stored -1
                         // shows as off and the first arrow turns it on.
                         const bool on = Persistence::GetVSync() <= 0;
                         Persistence::SetVSync(on ? 1 : 0);
                         // The store keeps the choice and this applies it to the running engine;
                         // leaving out either would make the two disagree.
                         engine::Time::vsync = on;
                         m.count(VsyncSlot, on ? 1 : -1);
                         m.showValue(Setting::Vsync, m.windowOptions[on ? 1 : 0]);
                         return true;
                     }});
        l.push_back({.key = Setting::VisualQuality, .name = "visualQuality", .label = "pauseMenu.settings.visualQuality",
                     .info = "pauseMenu.settings.visualQualityInfo",
                     .value = [](M& m) {
                         // Only a stored Low picks index 0; whatever else is stored shows as high.
                         return m.qualityOptions[Persistence::GetVisualQuality() == int(VisualQuality::Low) ? 0 : 1];
                     },
                     .change = [](M& m, const E&, int) {
                         // Names the new state, not the current one: Low gives true and moves to
                         // High, while any other stored value moves to Low. Using the same test as
                         // value keeps the shown text and the step in line.
                         const bool high = Persistence::GetVisualQuality() == int(VisualQuality::Low);
                         Persistence::SetVisualQuality(int(high ? VisualQuality::High : VisualQuality::Low));
                         m.count(VisualQualitySlot, high ? 1 : -1);
                         m.showValue(Setting::VisualQuality, m.qualityOptions[high ? 1 : 0]);
                         return true;
                     }});
        l.push_back({.key = Setting::ReducedFlashing, .name = "reducedFlashing",
                     .label = "pauseMenu.settings.reducedFlashing", .info = "pauseMenu.settings.reducedFlashingInfo",
                     .value = [](M& m) { return m.windowOptions[Persistence::GetReducedFlashing() ? 1 : 0]; },
                     .change = [](M& m, const E&, int) {
                         const bool on = !Persistence::GetReducedFlashing();
                         Persistence::SetReducedFlashing(on);
                         // FlashLimiter is told directly, so the change does not depend on it
                         // reading the setting again.
                         FlashLimiter::SetEnabled(on);
                         m.count(ReducedFlashingSlot, on ? 1 : -1);
                         m.showValue(Setting::ReducedFlashing, m.windowOptions[on ? 1 : 0]);
                         return true;
                     }});
        l.push_back({.key = Setting::Vibration, .name = "vibration", .label = "pauseMenu.settings.vibration",
                     .hiddenOn = kPhoneOnly,
                     .value = [](M& m) { return m.windowOptions[Persistence::GetVibration() ? 1 : 0]; },
                     .change = [](M& m, const E&, int) {
                         const bool on = !Persistence::GetVibration();
                         Persistence::SetVibration(on);
                         // GCS::d_vibrate is the copy in memory and has to be set together with
                         // the stored value.
                         GCS::d_vibrate = on;
                         m.count(VibrationSlot, on ? 1 : -1);
                         m.showValue(Setting::Vibration, m.windowOptions[on ? 1 : 0]);
                         return true;
                     }});
        // Works in two stages like the resolution: arrows browse the languages, and the press on
        // the entry confirms the one reached.
        l.push_back({.key = Setting::Language, .name = "language", .label = "pauseMenu.settings.language",
                     .info = "pauseMenu.settings.languageInfo",
                     .value = [](M& m) { return m.UpdateLanguageLabel(true); },
                     .change = [](M& m, const E&, int direction) {
                         m.browseLanguage(direction);
                         return true;
                     },
                     .confirm = [](M& m) { m.ConfirmLanguageChange(); }});
        // Without a conductor there is no offset to show, so the value is an empty text instead of
        // a read through a null pointer; the visual offset below does the same.
        l.push_back({.key = Setting::InputOffset, .name = "inputOffset", .label = "pauseMenu.settings.inputOffset",
                     .info = "pauseMenu.settings.inputOffsetInfo",
                     .range = SettingRange{OffsetRule::kMin, OffsetRule::kMax, OffsetRule::kStep},
                     .value = [](M& m) { return m.conductor() ? twoDecimals(m.conductor()->calibration_i) : std::string(); },
                     .change = [](M& m, const E&, int direction) {
                         // The first argument picks the offset: false for the input offset
                         // (calibration_i), true for the visual one (calibration_v). Swapping it
                         // would make an entry step the other entry's value.
                         m.stepOffset(false, direction);
                         return false;  // the value steps; the arrows stay still
                     }});
        l.push_back({.key = Setting::VisualOffset, .name = "visualOffset", .label = "pauseMenu.settings.visualOffset",
                     .range = SettingRange{OffsetRule::kMin, OffsetRule::kMax, OffsetRule::kStep},
                     .value = [](M& m) { return m.conductor() ? twoDecimals(m.conductor()->calibration_v) : std::string(); },
                     .change = [](M& m, const E&, int direction) {
                         m.stepOffset(true, direction);
                         return false;
                     }});
        l.push_back({.key = Setting::PerfectsOnlyMode, .name = "perfectsOnlyMode",
                     .label = "pauseMenu.settings.perfectsOnlyMode", .info = "pauseMenu.settings.perfectsOnlyModeInfo",
                     .value = [](M& m) { return m.windowOptions[GCS::perfectOnlyMode ? 1 : 0]; },
                     .change = [](M& m, const E&, int) {
                         // The mode is held in GCS::perfectOnlyMode, which value reads as well;
                         // this row makes no call to Persistence or count. Returning false keeps
                         // the arrow from swelling although the value has changed.
                         GCS::perfectOnlyMode = !GCS::perfectOnlyMode;
                         m.showValue(Setting::PerfectsOnlyMode, m.windowOptions[GCS::perfectOnlyMode ? 1 : 0]);
                         return false;
                     }});
        l.push_back({.key = Setting::WorldMenu, .name = "worldMenu", .label = "pauseMenu.settings.worldMenu",
                     .info = "pauseMenu.settings.worldMenuInfo",
                     .value = [](M& m) { return m.windowOptions[Persistence::GetWorldMenu() ? 1 : 0]; },
                     .change = [](M& m, const E&, int) {
                         // Going back to the level select goes to the new choice from now on.
                         const bool on = !Persistence::GetWorldMenu();
                         // Stored before Apply, which is handed no value: keep this order, so that
                         // a choice it looks up is the new one.
                         Persistence::SetWorldMenu(on);
                         LevelSelectChoice::Apply();
                         m.count(WorldMenuSlot, on ? 1 : -1);
                         m.showValue(Setting::WorldMenu, m.windowOptions[on ? 1 : 0]);
                         return true;
                     }});
        l.push_back({.key = Setting::ChatPresence, .name = "chatPresence", .label = "pauseMenu.settings.chatPresence",
                     .info = "pauseMenu.settings.chatPresenceInfo",
                     .value = [](M& m) { return m.windowOptions[Persistence::GetChatPresence() ? 1 : 0]; },
                     .change = [](M& m, const E&, int) {
                         // The presence follows the stored setting from the next frame on.
                         const bool on = !Persistence::GetChatPresence();
                         // Storing is enough here. Unlike vsync or vibration, there is no second
                         // copy to set.
                         Persistence::SetChatPresence(on);
                         m.count(ChatPresenceSlot, on ? 1 : -1);
                         m.showValue(Setting::ChatPresence, m.windowOptions[on ? 1 : 0]);
                         return true;
                     }});
        // Key bindings: which keys press, the two press keys, the pause key (PauseMenuKeys.cpp).
        l.push_back({.key = Setting::PressKeys, .name = "pressKeys", .label = "pauseMenu.settings.pressKeys",
                     .info = "pauseMenu.settings.pressKeysInfo",
                     .value = [](M&) {
                         return KrString::Get(Persistence::GetKeyBindings().onlyBoundKeys
                                                  ? "pauseMenu.settings.pressKeysOnly"
                                                  : "pauseMenu.settings.pressKeysAny");
                     },
                     .change = [](M& m, const E&, int) {
                         // Starts from the complete stored bindings and flips one field, so the
                         // two press keys and the pause key go back unchanged with it.
                         KeyBindings b = Persistence::GetKeyBindings();
                         b.onlyBoundKeys = !b.onlyBoundKeys;
                         m.applyBindings(b);
                         // Must follow applyBindings, because this row's value reads the bindings
                         // from Persistence and not from the local b.
                         m.refreshValue(Setting::PressKeys);
                         return true;
                     }});
        // Three rows of one shape, differing only in key, strings and action. The tuples deduce
        // the literals as const char*, so names of different lengths still give one tuple type,
        // which the braced list needs.
        for (auto [key, name, label, action] :
             {std::tuple{Setting::PressKey1, "pressKey1", "pauseMenu.settings.pressKey1", KeyAction::Press1},
              std::tuple{Setting::PressKey2, "pressKey2", "pauseMenu.settings.pressKey2", KeyAction::Press2},
              std::tuple{Setting::PauseKey, "pauseKey", "pauseMenu.settings.pauseKey", KeyAction::Pause}}) {
            // A plain copy for the lambdas below to capture by value. They live on in the static
            // list after the loop has ended, so a reference to the loop's variable would dangle.
            const KeyAction a = action;
            l.push_back({.key = key, .name = name, .label = label,
                         .info = a == KeyAction::Pause ? "pauseMenu.settings.bindPauseInfo"
                                                       : "pauseMenu.settings.bindKeyInfo",
                         .infoWarning = true, .arrows = false,
                         .value = [a](M&) { return PauseMenu::BoundKeyText(Persistence::GetKeyBindings(), a); },
                         .confirm = [a](M& m) { m.startKeyCapture(a); }});
        }
        // Erasing stays the last entry: three presses in a row, no arrows.
        l.push_back({.key = Setting::ClearData, .name = "clearData", .label = "pauseMenu.settings.clearData",
                     .info = "pauseMenu.settings.clearDataInfo", .arrows = false,
                     .value = [](M&) { return std::string(); },
                     .confirm = [](M& m) { m.ClearDataButtonWasSelected(); }});
        return l;
    }();
    // A reference to the one shared list, not a copy: a row changed through it stays changed for
    // later callers, and adding rows can invalidate references to rows already held.
    return list;
}
