// The settings list: changing a value, its label, and the entries that apply on
// confirmation (resolution, language) or after three (erasing progress).
#include "progress/PauseMenu.h"

#include "base/GameConstants.h"
#include "core/LevelFlow.h"
#include "core/OffsetRule.h"
#include "core/scrConductor.h"
#include "core/Pausing.h"
#include "core/scrController.h"
#include "base/scrMisc.h"
#include "input/KrInput.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/ui_graphics.h"
#include "platform/routine.h"
#include "platform/time.h"
#include "progress/PauseArrowButton.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Falls back to 0 for a language not in the list, so the result can index AvailableLanguages as
// long as the list is not empty.
int languageIndex(SystemLanguage l) {
    const auto& list = KrString::AvailableLanguages;
    auto it = std::find(list.begin(), list.end(), l);
    return it == list.end() ? 0 : int(it - list.begin());
}

void setValue(PauseArrowButton* e, const std::string& text) {
    if (e && e->valueLabel) e->valueLabel->text = text;
}

// Runs then one frame later, which lets the message set just before be drawn first. then is taken
// by value: the coroutine frame must own it, since the caller's temporary is gone before the
// resume.
engine::Routine eraseNextFrame(PauseMenu& menu, std::function<void()> then) {
    co_await engine::nextFrame();
    then();
    (void)menu;
}

}  // namespace

// Returns null when no row has this setting, so callers test it; a row returned has a non-null
// setting, which refreshValue relies on.
PauseArrowButton* PauseMenu::entry(Setting s) const {
    for (PauseArrowButton* e : settingsButtons)
        if (e->setting && e->setting->key == s) return e;
    return nullptr;
}

void PauseMenu::showValue(Setting s, const std::string& text) const { setValue(entry(s), text); }

std::string PauseMenu::ResolutionToString(const PauseScreenMode& m) {
    return fmt::format("{} x {} @ {}hz", m.width, m.height, m.refreshRate);
}

// Compares widths only: 1920 on a 2560 wide display gives 75. A native width of 0 or less gives
// 100 instead of dividing.
int PauseMenu::GetCurrentResolutionPercent() const {
    PauseMenuScreen& screen = PauseMenuScreen::get();
    PauseScreenMode native = screen.native();
    if (native.width <= 0) return 100;
    return int(std::nearbyint(double(screen.current().width) / double(native.width) * 100.0));  // halves to even
}

std::string PauseMenu::GetNativeLanguageName(const std::string& language) {
    std::optional<SystemLanguage> l = SystemLanguageFromName(language);
    return KrString::GetIn("pauseMenu.settings.myLanguage", l.value_or(SystemLanguage::English));
}

// ========================================================================== labels

void PauseMenu::fillSettingsLabels() {
    // Offsets and volume are brought into range before the labels at the end are filled, so the
    // rows show the corrected values.
    if (scrConductor* c = conductor()) {
        // An offset the entry cannot show (a hand-edited store) is brought into range.
        const float clamped = std::clamp(c->calibration_i, OffsetRule::kMin, OffsetRule::kMax);
        // clamp returns NaN unchanged and NaN differs from itself, so without the isfinite test it
        // would be logged and saved.
        if (clamped != c->calibration_i && std::isfinite(c->calibration_i)) {
            engine::log::warningf("The input offset {:.3f} s is outside {} to {} s; it is now {:.2f} s", c->calibration_i,
                                  OffsetRule::kMin, OffsetRule::kMax, clamped);
            c->calibration_i = clamped;
            Persistence::SaveOffset(clamped);
        }
        const float clampedV = std::clamp(c->calibration_v, OffsetRule::kMin, OffsetRule::kMax);
        if (clampedV != c->calibration_v && std::isfinite(c->calibration_v)) {
            engine::log::warningf("The visual offset {:.3f} s is outside {} to {} s; it is now {:.2f} s", c->calibration_v,
                                  OffsetRule::kMin, OffsetRule::kMax, clampedV);
            c->calibration_v = clampedV;
            Persistence::SaveVisualOffset(clampedV);
        }
    }
    scrController::volume = std::clamp(Persistence::GetGlobalVolume(), MinVolumeValue, MaxVolumeValue);
    lastFrameVolume = scrController::volume;
    for (PauseArrowButton* e : settingsButtons)
        if (e->setting && e->setting->value) setValue(e, e->setting->value(*this));
}

void PauseMenu::refreshValue(Setting s) {
    PauseArrowButton* e = entry(s);
    if (e && e->setting->value) setValue(e, e->setting->value(*this));
}

void PauseMenu::UpdateVolumeLabel() { refreshValue(Setting::Volume); }
void PauseMenu::UpdateInputOffsetLabel() { refreshValue(Setting::InputOffset); }
void PauseMenu::UpdateVisualOffsetLabel() { refreshValue(Setting::VisualOffset); }

// Shows the selected language by its own name and in its own font, as the font of the language in
// use may lack its letters. With select, the selection first returns to the language in use.
// selectedLanguage must be a valid index here; languageIndex and browseLanguage give one.
std::string PauseMenu::UpdateLanguageLabel(bool select) {
    if (select) selectedLanguage = languageIndex(KrString::language());
    const SystemLanguage lang = KrString::AvailableLanguages[size_t(selectedLanguage)];
    const std::string name = GetNativeLanguageName(std::string(SystemLanguageName(lang)));
    PauseArrowButton* e = entry(Setting::Language);
    if (!e || !e->valueLabel) return name;
    e->valueLabel->text = name;
    const FontData font = KrString::GetFontDataForLanguage(lang);
    e->valueLabel->font = font.font;
    e->valueLabel->fontSize = std::round(9 * font.fontScale);
    return name;
}

// ================================================================ changing a value

void PauseMenu::SelectSettingsMenu(int direction) {
    if (!isOnSettingsMenu || selectedIndex < 0 || selectedIndex >= int(currentButtons.size())) return;
    auto* e = dynamic_cast<PauseArrowButton*>(currentButtons[size_t(selectedIndex)]);
    if (!e || !e->setting) return;
    playMenuSound();
    // The row's own action; the arrow on the side pressed swells when the row says so.
    if (e->setting->change && e->setting->change(*this, *e->setting, direction)) e->PlayArrowAnimation(direction > 0);
}

// Only the store and the label follow the browsing; KrString changes language in
// ConfirmLanguageChange, which reads the choice back from the store.
void PauseMenu::browseLanguage(int direction) {
    const int n = int(KrString::AvailableLanguages.size());
    // Going left adds n - 1 instead of subtracting 1, so the sum does not go negative: with 5
    // languages, 0 becomes (0 + 4) % 5 = 4.
    selectedLanguage = (selectedLanguage + (direction > 0 ? 1 : n - 1)) % n;
    // Taken once, before the first write below, so later steps do not replace the original. Empty
    // text stands for a missing key and makes the restore delete it.
    if (!languageBeforeBrowsing_) {
        engine::Preferences& store = engine::Preferences::instance();
        languageBeforeBrowsing_ = store.hasKey(Persistence::LanguageKey)
                                      ? std::optional<std::string>(store.getString(Persistence::LanguageKey))
                                      : std::optional<std::string>(std::string());
    }
    Persistence::SetLanguage(SystemLanguageName(KrString::AvailableLanguages[size_t(selectedLanguage)]));
    UpdateLanguageLabel();
}

void PauseMenu::stepOffset(bool visual, int direction) {
    scrConductor* c = conductor();
    if (!c) return;
    // The offsets' one rule (on the hundredths, within ±1 s); saved at once.
    const float delta = direction > 0 ? OffsetRule::kStep : -OffsetRule::kStep;
    // Counts a step only when the move returns true; the label is refreshed either way.
    if (visual ? c->MoveVisualOffset(delta) : c->MoveInputOffset(delta))
        count(visual ? VisualOffsetSlot : InputOffsetSlot, direction > 0 ? 1 : -1);
    if (visual) UpdateVisualOffsetLabel();
    else UpdateInputOffsetLabel();
}

void PauseMenu::toggleFullscreen() {
    PauseMenuScreen& screen = PauseMenuScreen::get();
    const bool on = !screen.fullscreen();
    screen.setFullscreen(on);
    // The state is read back because the switch can fail; what is saved and shown is the actual
    // state, and nullopt leaves the stored size alone.
    const bool now = screen.fullscreen();
    if (now != on) engine::log::warningf("The display did not switch {} full screen", on ? "to" : "out of");
    SaveWindowMode(now, std::nullopt);
    count(FullscreenSlot, now ? 1 : -1);
    setValue(entry(Setting::Fullscreen), windowOptions[now ? 1 : 0]);
}

// ====================================================================== resolution

void PauseMenu::changeResolution(int direction) {
    PauseMenuScreen& screen = PauseMenuScreen::get();
    // The list is read afresh on each press, so the kept index is checked against the new length
    // below. Choosing only changes the label; applyChosenResolution changes the screen.
    modes_ = screen.modes();
    if (modes_.empty()) return;
    const int n = int(modes_.size());
    // The modes come largest first: right (as on every other entry) goes up, to a larger one.
    const int step = direction > 0 ? -1 : 1;
    if (resolutionIndex == NotYetKnown || resolutionIndex < 0 || resolutionIndex >= n) {
        const PauseScreenMode now = screen.current();
        int exact = -1, nearest = 0, best = -1;
        for (int i = 0; i < n; ++i) {
            const PauseScreenMode& m = modes_[size_t(i)];
            // Matches on size alone, so the first listed refresh rate of that size is taken. With
            // 2560x1440, 1920x1080 and 1280x720 listed and 1920x1080 in use, index 1 plus step -1
            // selects 2560x1440 on a press to the right.
            if (m.width == now.width && m.height == now.height) {
                exact = i;
                break;
            }
            int d = std::abs(m.width - now.width) + std::abs(m.height - now.height);
            // Strictly smaller, so a tie keeps the earlier mode: 1600x900 is 320 + 180 = 500 away
            // from both 1920x1080 and 1280x720, and the larger, listed first, wins.
            if (best < 0 || d < best) best = d, nearest = i;
        }
        // Without an exact match the first press only lands on the nearest mode.
        resolutionIndex = exact >= 0 ? std::clamp(exact + step, 0, n - 1) : nearest;
    } else {
        resolutionIndex = std::clamp(resolutionIndex + step, 0, n - 1);
    }
    const PauseScreenMode& m = modes_[size_t(resolutionIndex)];
    setValue(entry(Setting::Resolution), fmt::format("{}x{} {}hz", m.width, m.height, m.refreshRate));
}

// Applies the mode last shown by changeResolution, indexing the same modes_ list; without a valid
// index it does nothing, not even a sound.
void PauseMenu::applyChosenResolution() {
    if (resolutionIndex == NotYetKnown || resolutionIndex < 0 || resolutionIndex >= int(modes_.size())) return;
    PauseMenuScreen& screen = PauseMenuScreen::get();
    const PauseScreenMode before = screen.current();
    const PauseScreenMode want = modes_[size_t(resolutionIndex)];
    const bool fullscreen = screen.fullscreen();
    playMenuSound();
    if (!screen.setResolution(want, fullscreen)) {
        // Back to the size that worked, and say so beside the entry.
        screen.setResolution(before, fullscreen);
        engine::log::warningf("The display refused {}; keeping {}x{}", ResolutionToString(want), before.width, before.height);
        if (PauseArrowButton* e = entry(Setting::Resolution); e && e->infoWarningText)
            e->infoWarningText->text = KrString::Get("pauseMenu.settings.resolutionRefused");
        // Forgetting the index makes the next press start again from the size in use rather than
        // from the refused mode.
        resolutionIndex = NotYetKnown;
        setValue(entry(Setting::Resolution), fmt::format("{}x{} {}hz", before.width, before.height, before.refreshRate));
        return;
    }
    if (PauseArrowButton* e = entry(Setting::Resolution); e && e->infoWarningText) e->infoWarningText->text.clear();
    SaveWindowMode(fullscreen, want);
    count(ResolutionSlot, 1);
}

void PauseMenu::changeMobileResolution(int direction) {
    PauseMenuScreen& screen = PauseMenuScreen::get();
    const PauseScreenMode native = screen.native();
    const int p = GetCurrentResolutionPercent();
    // Moves by 5 and rounds to a multiple of 5: from 73, right gives 78 / 5 = 15.6, rounded to 16,
    // so 80; left gives 68 / 5 = 13.6, rounded to 14, so 70. The clamp then holds it to 20..100.
    int target = int(std::lround(double(p + (direction > 0 ? 5 : -5)) / 5.0)) * 5;
    target = std::clamp(target, 20, 100);
    const int w = int(std::lround(target * 0.01 * native.width));
    const int h = int(std::lround(target * 0.01 * native.height));
    const PauseScreenMode now = screen.current();
    if (w != now.width || h != now.height) screen.setResolution({w, h, native.refreshRate}, true);
    setValue(entry(Setting::MobileResolution), std::to_string(target) + "%");
}

// ======================================================================== language

void PauseMenu::ConfirmLanguageChange() {
    std::optional<SystemLanguage> stored = SystemLanguageFromName(Persistence::GetLanguage());
    const SystemLanguage want = stored.value_or(SystemLanguage::English);
    // Browsing back to the language in use is no change. languageBeforeBrowsing_ is kept then, so
    // restoreUnconfirmedLanguage can still put the old entry back.
    if (want == KrString::language()) return;
    languageBeforeBrowsing_.reset();  // chosen: the store keeps it
    playMenuSound();
    KrString::ChangeLanguage(want);
    Persistence::Save();
    leaveSceneTo(GCNS::sceneLevelSelect);
}

// Once leaving_ is set the store is left alone: a confirmed language must stay, and after
// ClearData an old one must not be written back.
void PauseMenu::restoreUnconfirmedLanguage() {
    // A language browsed to but not confirmed is not kept: the store goes back to what
    // it held before (no entry at all when the player never chose one, so the game
    // keeps following the system's language), and the next start changes nothing.
    if (leaving_) return;
    selectedLanguage = languageIndex(KrString::language());
    if (!languageBeforeBrowsing_) return;
    engine::Preferences& store = engine::Preferences::instance();
    if (languageBeforeBrowsing_->empty()) store.deleteKey(Persistence::LanguageKey);
    else store.setString(Persistence::LanguageKey, *languageBeforeBrowsing_);
    languageBeforeBrowsing_.reset();
}

// ====================================================================== erase data

void PauseMenu::ClearDataButtonWasSelected() {
    if (clearData_keyPressedCount >= clearData_timesToConfirm) return;  // already erasing
    ++clearData_keyPressedCount;
    playMenuSound();
    static constexpr const char* keys[] = {"pauseMenu.settings.clearData2Left", "pauseMenu.settings.clearData1Left",
                                           "pauseMenu.settings.dataErased"};
    if (PauseArrowButton* e = entry(Setting::ClearData); e && e->info) {
        e->info->setActive(true);
        // The count was raised above, so press 1 reads keys[0]. Each press up to
        // clearData_timesToConfirm needs its own text in keys.
        if (e->infoText) e->infoText->text = KrString::Get(keys[clearData_keyPressedCount - 1]);
    }
    if (clearData_keyPressedCount < clearData_timesToConfirm) return;
    // Started only once: the guard at the top stops further presses while the erase waits for its
    // frame. Erasing goes before leaveSceneTo, so the next scene starts from the cleared store.
    engine::startRoutine(*this, eraseNextFrame(*this, [this] {
        Persistence::ClearData();
        leaveSceneTo(GCNS::sceneLevelSelect);
    }));
}

void PauseMenu::leaveSceneTo(const std::string& sceneName) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    // Set before the transition, so a call to restoreUnconfirmedLanguage while the scene closes
    // changes nothing.
    leaving_ = true;
    // Whatever comes next runs at full speed with its sound.
    Pausing::Set(false);
    if (e->hasScene(sceneName)) {
        LevelFlow::Go({TravelHow::Wipe, sceneName, WipeDirection::StartsFromRight});
        return;
    }
    // No level select in this build yet: load this scene again, which shows the change too.
    engine::log::warningf("There is no scene \"{}\"; reloading \"{}\"", sceneName, scene().name());
    LevelFlow::Go({TravelHow::Reload, scene().name(), WipeDirection::StartsFromRight});
}
