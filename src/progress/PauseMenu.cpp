// Showing the menu, moving between its buttons, confirming them, and its input.
#include "progress/PauseMenu.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/scrConductor.h"
#include "core/Pausing.h"
#include "core/PlayContext.h"
#include "core/scrController.h"
#include "base/scrMisc.h"
#include "input/KrInput.h"
#include "platform/audio/audio_engine.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "progress/PauseArrowButton.h"
#include "progress/PauseButton.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

#include <algorithm>
#include <cmath>

namespace {
// Seconds between the flash of a confirmed button and its action.
constexpr double kConfirmDelay = 0.15;
// Menu sound of every move, change and confirmation.
constexpr int kMenuSound = 2;
}  // namespace

int PauseMenu::CompareSpeedRunValues(float a, float b) {
    if (std::fabs(a - b) < 0.01f) return areEqual;
    return a > b ? isHigher : isLower;
}

PauseMenu* PauseMenu::Find(engine::Scene& scene) {
    engine::GameObject* o = scene.find(kObjectName);
    return o ? o->getComponent<PauseMenu>() : nullptr;
}

void PauseMenu::start() {}

void PauseMenu::onDestroy() {
    delayedAction.kill();
    if (showing()) KrInput::pauseMenuShowing = false;
}

bool PauseMenu::showing() const { return gameObject().activeSelf(); }

bool PauseMenu::isStoryLevel() const {
    scrController* c = controller();
    return c && c->gameworld && !c->customLevel && GCNS::levelIndex(c->levelName) >= 0;
}

void PauseMenu::playMenuSound() const {
    if (scrConductor* c = conductor()) c->PlaySfx(kMenuSound);
}

// ====================================================================== main list

std::vector<PauseButton*> PauseMenu::chooseMainButtons() const {
    std::vector<PauseButton*> list;
    auto add = [&](PauseButton* b) {
        if (b) list.push_back(b);
    };
    if (isStoryLevel()) {
        const std::string level = controller()->levelName;
        const int stage = Persistence::GetOverallProgressStage();
        const bool noPrevious =
            level == GCNS::levelScenes.front() ||
            (GCS::speedTrialMode && CompareSpeedRunValues(GCS::currentSpeedRun, GCS::minSpeedrunSpeed) == areEqual);
        const bool noNext = !GCS::speedTrialMode && (level == GCNS::lastLevelHD() || (level == "5-X" && stage < 4) ||
                                                     (level == "6-X" && stage < 7));
        add(continueButton);
        if (noPrevious) {
            add(nextButton);
        } else if (noNext) {
            add(previousButton);
        } else {
            add(previousButton);
            add(nextButton);
        }
        add(settingsButton);
        add(quitButton);
        return list;
    }
    add(continueButton);
    add(settingsButton);
    if (scrController* c = controller(); c && !c->gameworld && !isLevelEditor()) {
        // The world map: its level lists, the editor and calibration are here too.
        add(levelsButton);
        add(editorButton);
        add(calibrationButton);
        add(quitButton);
        return list;
    }
    switch (scrMisc::platform) {
        case Platform::Android:
            add(calibrationButton);
            add(quitButton);
            break;
        case Platform::iOS: add(calibrationButton); break;
        default: add(quitButton); break;
    }
    return list;
}

void PauseMenu::Show(int selectedItem) {
    enabled = true;
    if (!gameObject().activeSelf()) {
        // The menu opens afresh: nothing changed yet, no erase under way.
        previousVisualQuality = Persistence::GetVisualQuality();
        settingsChangedValue.fill(0);
        clearData_keyPressedCount = 0;
        lastFrameVolume = scrController::volume;
        gameObject().setActive(true);
        shownFrame_ = engine::Time::frameCount;
        // A pointer resting where the menu opens is no hover: only a later move focuses.
        if (const engine::Input* in = engine::Input::current()) lastMouse_ = in->mousePosition();
    }
    KrInput::pauseMenuShowing = true;
    UpdateScreenLayout();
    UpdateChatButtons();

    std::vector<PauseButton*> chosen = chooseMainButtons();
    const int n = int(chosen.size());
    if (buttonsContainer)
        if (auto* rt = buttonsContainer->getComponent<engine::RectTransform>())
            rt->sizeDelta.x = float(std::max(0, n - 1)) * kButtonStep + kButtonSize;
    for (PauseButton* b : {continueButton, previousButton, nextButton, settingsButton, calibrationButton, quitButton, levelsButton, editorButton})
        if (b) b->gameObject().setActive(false);
    currentButtons.clear();
    for (int i = 0; i < n; ++i) {
        PauseButton* b = chosen[size_t(i)];
        b->gameObject().setActive(true);
        if (b->rectTransform) b->rectTransform->anchoredPosition.x = float(i) * kButtonStep;
        b->index = i;
        b->SetFocus(false);
        currentButtons.push_back(b);
    }

    if (mainContainer) {
        mainContainer->setActive(true);
        mainContainer->localScale = {1, 1};
    }
    if (settingsContainer) settingsContainer->setActive(false);
    isOnSettingsMenu = false;
    lastInputSelected = -1;
    focusMain(selectedItem);
}

void PauseMenu::focusMain(int selectedItem) {
    if (currentButtons.empty()) return;
    selectedIndex = std::clamp(selectedItem, 0, int(currentButtons.size()) - 1);
    currentButtons[size_t(selectedIndex)]->SetFocus(true);
}

void PauseMenu::Hide() {
    restoreUnconfirmedLanguage();
    capturing_.reset();
    const bool changed = std::any_of(settingsChangedValue.begin(), settingsChangedValue.end(), [](int v) { return v != 0; });
    if (changed) Persistence::Save();  // a store that cannot be written says so and keeps the values
    settingsChangedValue.fill(0);
    delayedAction.kill();
    KrInput::pauseMenuShowing = false;
    gameObject().setActive(false);
}

void PauseMenu::ToggleSettingsMenu() {
    if (!isOnSettingsMenu) {
        if (mainContainer) mainContainer->setActive(false);
        if (settingsContainer) settingsContainer->setActive(true);
        resolutionIndex = NotYetKnown;
        currentButtons.clear();
        isOnSettingsMenu = true;
        const bool mobile = scrMisc::IsMobile();
        float y0 = mobile ? settings_mobile_y0 : settings_desktop_y0;
        float step = mobile ? settings_mobile_yDelta : settings_desktop_yDelta;
        const float height = mobile ? settings_mobile_height : settings_desktop_height;
        const Platform platform = mobile ? Platform::Android : scrMisc::platform;
        for (PauseArrowButton* e : settingsButtons) {
            if (!e->active || e->excludes(platform)) {
                e->gameObject().setActive(false);
                continue;
            }
            if (e->rectTransform) e->rectTransform->sizeDelta.y = height;
            e->index = int(currentButtons.size());
            e->SetFocus(false);
            currentButtons.push_back(e);
        }
        // A column longer than the canvas closes up so that its last entry stays on it,
        // down to entries kMinEntryGap apart; a longer one scrolls.
        const int listed = int(currentButtons.size());
        int inView = listed;
        float markRoom = 0;
        if (auto* rt = settingsParent ? settingsParent->getComponent<engine::RectTransform>() : nullptr; rt && listed > 1) {
            float room = rt->rect().h + y0 - height - kColumnBottomMargin;
            if (room > 0) step = std::min(step, room / float(listed - 1));
            if (step < height + kMinEntryGap) {
                step = height + kMinEntryGap;
                markRoom = kScrollMarkRoom;
                y0 -= markRoom;
                room -= 2 * markRoom;
                inView = std::clamp(int(std::floor(std::max(room, 0.f) / step)) + 1, 1, listed);
            }
        }
        settingsMarkRoom_ = markRoom;
        settingsY0_ = y0;
        settingsStep_ = step;
        settingsInView_ = inView;
        settingsScroll_ = 0;
        placeSettings();
        // The panel ends 8 units below the last entry in view (4 from the top, as it
        // starts), and below the mark under it when the column scrolls.
        if (settingsPanel)
            if (auto* rt = settingsPanel->getComponent<engine::RectTransform>())
                rt->sizeDelta.y = -(y0 - step * float(std::max(inView, 1) - 1) - height) - 4 + 8 + markRoom;
        selectedIndex = 0;
        fillSettingsLabels();
        isOnSettingsMenu = true;
        if (!currentButtons.empty()) {
            currentButtons.front()->SetFocus(true);
            showInfoFor(currentButtons.front());
        }
        return;
    }
    // Back to the main list with Settings focused.
    for (engine::GameObject* mark : {settingsMoreAbove, settingsMoreBelow})
        if (mark) mark->setActive(false);
    restoreUnconfirmedLanguage();
    std::vector<PauseButton*> chosen = chooseMainButtons();
    auto it = std::find(chosen.begin(), chosen.end(), settingsButton);
    Show(it == chosen.end() ? 0 : int(it - chosen.begin()));
    if (settingsContainer) settingsContainer->setActive(false);
    if (mainContainer) {
        mainContainer->setActive(true);
        mainContainer->localScale = {1, 1};
    }
}

void PauseMenu::SettingsMenu_BackButton() {
    if (isLevelEditor()) {
        // The editor's menu closes back to editing.
        Hide();
        playMenuSound();
        return;
    }
    if (isOnSettingsMenu) {
        ToggleSettingsMenu();
        playMenuSound();
    }
}

void PauseMenu::SelectNextOption() {
    if (currentButtons.empty()) return;
    Select((selectedIndex + 1) % int(currentButtons.size()));
}

void PauseMenu::SelectPreviousOption() {
    if (currentButtons.empty()) return;
    const int n = int(currentButtons.size());
    Select((selectedIndex + n - 1) % n);
}

// The entries in view at their places, the others hidden, and the marks of what is
// scrolled off.
void PauseMenu::placeSettings() {
    const int listed = int(currentButtons.size());
    for (int i = 0; i < listed; ++i) {
        GeneralPauseButton* e = currentButtons[size_t(i)];
        const bool inView = i >= settingsScroll_ && i < settingsScroll_ + settingsInView_;
        e->gameObject().setActive(inView);
        if (e->rectTransform) e->rectTransform->anchoredPosition.y = settingsY0_ - settingsStep_ * float(i - settingsScroll_);
    }
    // Entries and marks are placed by their top edges; each mark stands in the middle
    // of the room left above the first entry in view and below the last.
    const float room = std::max(settingsMarkRoom_ - kScrollMarkHeight, 0.f) / 2;
    const float top = settingsY0_ + kScrollMarkHeight + room;
    const float bottom = settingsY0_ - settingsStep_ * float(settingsInView_ - 1) - settings_desktop_height - room;
    if (settingsMoreAbove) {
        settingsMoreAbove->setActive(isOnSettingsMenu && settingsScroll_ > 0);
        if (auto* rt = settingsMoreAbove->getComponent<engine::RectTransform>()) rt->anchoredPosition.y = top;
    }
    if (settingsMoreBelow) {
        settingsMoreBelow->setActive(isOnSettingsMenu && settingsScroll_ + settingsInView_ < listed);
        if (auto* rt = settingsMoreBelow->getComponent<engine::RectTransform>()) rt->anchoredPosition.y = bottom;
    }
}

// Scrolls the column as little as keeps entry `index` in view.
void PauseMenu::scrollTo(int index) {
    const int before = settingsScroll_;
    if (index < settingsScroll_) settingsScroll_ = index;
    else if (index >= settingsScroll_ + settingsInView_) settingsScroll_ = index - settingsInView_ + 1;
    if (settingsScroll_ != before) placeSettings();
}

void PauseMenu::showInfoFor(GeneralPauseButton* focused) {
    auto* focusedEntry = dynamic_cast<PauseArrowButton*>(focused);
    float entryTop = settings_desktop_y0;
    if (focused && focused->rectTransform) {
        const engine::RectTransform* rt = focused->rectTransform;
        entryTop = rt->anchoredPosition.y + rt->sizeDelta.y * (1 - rt->pivot.y);
    }
    float columnHeight = 0;
    if (settingsContainer)
        if (auto* rt = settingsContainer->getComponent<engine::RectTransform>()) columnHeight = rt->rect().h;
    for (PauseArrowButton* e : settingsButtons) {
        if (e != focusedEntry && e->infoWarningText) e->infoWarningText->text.clear();
        if (!e->info) continue;
        const bool shown = isOnSettingsMenu && e == focusedEntry;
        e->info->setActive(shown);
        // Shown afresh, it says what it says at rest (a countdown of erasing starts over).
        if (shown && e->infoText && e->setting->info) e->infoText->text = KrString::Get(e->setting->info);
        // Beside the focused entry, its top level with the entry's, never off the bottom.
        if (auto* rt = e->info->getComponent<engine::RectTransform>()) {
            float lowest = columnHeight > 0 ? -(columnHeight - rt->sizeDelta.y - 6) : entryTop;
            rt->anchoredPosition.y = std::max(entryTop, lowest);
        }
    }
}

void PauseMenu::Select(int index) {
    if (index < 0 || index >= int(currentButtons.size())) return;
    GeneralPauseButton* target = currentButtons[size_t(index)];
    if (index == selectedIndex) {
        if (isOnSettingsMenu) {
            // On a phone, choosing an entry without arrows again confirms it (erasing);
            // the others act on their arrows.
            auto* e = dynamic_cast<PauseArrowButton*>(target);
            if (e && !e->arrows && e->setting->confirm && scrMisc::IsMobile()) {
                target->SetFocus(true);
                e->setting->confirm(*this);
                playMenuSound();
            }
            return;
        }
        auto* b = dynamic_cast<PauseButton*>(target);
        if (b) b->ShowAsSelected();
        if (delayedAction.isActive()) return;
        enabled = false;  // no input until the action runs
        const PauseButton::Action action = b ? b->action : PauseButton::Action::None;
        delayedAction = engine::tween::delayedCall(kConfirmDelay, [this, action] {
                            delayedAction = {};
                            act(action);
                        }, &gameObject())
                            .setUnscaled();
        playMenuSound();
        return;
    }
    clearData_keyPressedCount = 0;
    if (selectedIndex >= 0 && selectedIndex < int(currentButtons.size())) currentButtons[size_t(selectedIndex)]->SetFocus(false);
    selectedIndex = index;
    if (isOnSettingsMenu) scrollTo(index);
    target->SetFocus(true);
    if (isOnSettingsMenu) showInfoFor(target);
    playMenuSound();
}

void PauseMenu::act(PauseButton::Action action) {
    using A = PauseButton::Action;
    scrController* c = controller();
    if (isLevelEditor() && (action == A::Quit || action == A::Calibration)) {
        // The editor asks about unsaved changes first and leaves itself; it stays paused meanwhile.
        Hide();
    } else if (action == A::Previous || action == A::Next || action == A::Quit || action == A::Editor) {
        // The scene that follows runs at full speed with its sound, whatever it is.
        Hide();
        Pausing::Set(false);
    }
    if (action == A::Continue) {
        enabled = true;
        Unpause();
    } else if (action == A::Previous && c) {
        c->GoToPrevLevel();
    } else if (action == A::Next && c) {
        c->GoToNextLevel();
    } else if (action == A::Settings) {
        enabled = true;
        ToggleSettingsMenu();
    } else if (action == A::Calibration) {
        GoToCalibrationScreen();
    } else if (action == A::Editor && c) {
        c->PortalTravelAction(PortalDestination::EditorScene);
    } else if (action == A::Levels) {
        enabled = true;
        Unpause();
        scene().sendMessage(kWorldMapTag, kOpenLevelListMessage);
    } else if (action == A::Quit) {
        if (isLevelEditor()) {
            // Out of the editor to the level select, once the unsaved changes are answered for.
            if (levelEditor.quit) levelEditor.quit();
        } else if (isStoryLevel() && c) c->QuitToMainMenu();
        else engine::device::quit(0);
    } else {
        enabled = true;  // nothing to do: the menu stays usable
    }
}

void PauseMenu::Unpause() {
    scrController* c = controller();
    if (!c || isLevelEditor()) {
        // Editing is the paused state: the menu closes and the editor goes on, with its
        // document (a new visual quality shows from the next scene).
        Hide();
        return;
    }
    if (Persistence::GetVisualQuality() == previousVisualQuality) {
        if (PauseControl* pause = PlayContext::Of(scene()).pause; pause && pause->isPaused()) pause->TogglePause(false);
        else Hide();
    } else {
        // The new quality takes effect in a fresh level.
        Hide();
        c->Restart();
    }
}

void PauseMenu::GoToCalibrationScreen() {
    Hide();
    if (isLevelEditor()) {
        if (levelEditor.calibrate) levelEditor.calibrate();
        return;
    }
    if (scrController* c = controller()) c->GoToCalibration();
    else leaveSceneTo(std::string(GCNS::sceneCalibration));
}

void PauseMenu::OpenDiscord() { engine::device::openUrl(KrC::data().discordInviteUrl); }
void PauseMenu::OpenQQ() { engine::device::openUrl(KrC::data().qqGroupUrl); }

void PauseMenu::UpdateChatButtons() {
    const bool outside = !isStoryLevel();
    const bool chinese = std::string(SystemLanguageName(KrString::language())).find("Chinese") != std::string::npos;
    // A group without a real address configured has no button: it would open nothing.
    const bool discord = engine::device::isOpenableUrl(KrC::data().discordInviteUrl);
    const bool qq = engine::device::isOpenableUrl(KrC::data().qqGroupUrl);
    if (discordButton) discordButton->gameObject().setActive(outside && !chinese && discord);
    if (qqButton) qqButton->gameObject().setActive(outside && chinese && qq);
}

// ======================================================================= per frame

void PauseMenu::update() {
    if (PauseControl* pause = PlayContext::Of(scene()).pause; pause && !pause->isPaused()) return;
    // The key that paused is not also a key of the menu.
    if (leaving_ || engine::Time::frameCount == shownFrame_) return;
    const engine::Input* in = engine::Input::current();
    if (!in) return;
    // An entry waiting for a key takes every key, C and Escape included.
    if (captureKey()) return;

    // C goes to calibration (only Shift+C at a booth; never at a judged show).
    if (!GCS::d_judges || KrC::debug()) {
        bool toCalibration = GCS::d_booth ? KrInput::CheckForKeyCombo(false, true, SDLK_c) : in->getKeyDown(SDLK_c);
        if (toCalibration) {
            GoToCalibrationScreen();
            return;
        }
    }
    if (pointerInput()) return;
    if (isOnSettingsMenu) settingsKeys();
    else mainKeys();
}

void PauseMenu::settingsKeys() {
    if (KrInput::backPressed()) {
        if (isLevelEditor()) Hide();
        else {
            ToggleSettingsMenu();
            playMenuSound();
        }
        return;
    }
    if (KrInput::downPress()) SelectNextOption();
    else if (KrInput::upPress()) SelectPreviousOption();

    if (KrInput::leftPress()) SelectSettingsMenu(-1);
    else if (KrInput::rightPress()) SelectSettingsMenu(1);
    else if (KrInput::anyPlayerPress() && selectedIndex < int(currentButtons.size()))
        if (auto* e = dynamic_cast<PauseArrowButton*>(currentButtons[size_t(selectedIndex)])) confirmEntry(*e);
}

// The entries that act when confirmed (the others change as their arrows are pressed).
void PauseMenu::confirmEntry(PauseArrowButton& entry) {
    if (entry.setting && entry.setting->confirm) entry.setting->confirm(*this);
}

void PauseMenu::mainKeys() {
    const engine::Input* in = engine::Input::current();
    if (KrInput::rightPress()) {
        SelectNextOption();
    } else if (KrInput::leftPress()) {
        SelectPreviousOption();
    } else if (in->getKeyDown(SDLK_q) && quitButton && quitButton->gameObject().activeSelf()) {
        // Q quits at once: focus Quit, then confirm it.
        if (selectedIndex != quitButton->index) Select(quitButton->index);
        Select(quitButton->index);
    } else if (KrInput::backPressed()) {
        Unpause();
    } else if (KrInput::anyPlayerPress()) {
        Select(selectedIndex);
    }
}

// Mouse and touch. Returns true when the pointer acted this frame (keys then wait).
bool PauseMenu::pointerInput() {
    const engine::Input* in = engine::Input::current();
    const engine::Vec2 mouse = in->mousePosition();
    const bool moved = mouse.x != lastMouse_.x || mouse.y != lastMouse_.y;
    lastMouse_ = mouse;
    const bool click = in->getMouseButtonDown(SDL_BUTTON_LEFT);
    std::vector<engine::Vec2> taps;
    if (click) taps.push_back(mouse);
    for (const engine::Touch& t : in->touches())
        if (t.phase == engine::TouchPhase::Began) taps.push_back(t.position);

    for (engine::Vec2 p : taps)
        if (tapSideButton(p)) return true;

    // Hover focuses (only when the mouse moves, so it never fights the keys).
    if (moved && !click)
        for (GeneralPauseButton* b : currentButtons)
            if (b->containsWindowPoint(mouse) && b->index != selectedIndex) {
                Select(b->index);
                return true;
            }

    for (engine::Vec2 p : taps)
        if (tapButton(p)) return true;

    const float wheel = in->mouseWheel().y;
    if (wheel == 0) return false;
    // Wheel away from the player: up the column, or left along the row.
    if (wheel > 0) SelectPreviousOption();
    else SelectNextOption();
    return true;
}

// The on-screen back button and the chat-group buttons.
bool PauseMenu::tapSideButton(engine::Vec2 p) {
    if (isOnSettingsMenu && backButton && backButton->containsWindowPoint(p)) {
        SettingsMenu_BackButton();
        return true;
    }
    if (!isOnSettingsMenu && discordButton && discordButton->containsWindowPoint(p)) {
        OpenDiscord();
        return true;
    }
    if (!isOnSettingsMenu && qqButton && qqButton->containsWindowPoint(p)) {
        OpenQQ();
        return true;
    }
    return false;
}

// A tap on a main button confirms it. On a settings entry it focuses the entry; on the
// focused one its arrows step the value and the rest of it confirms.
bool PauseMenu::tapButton(engine::Vec2 p) {
    for (GeneralPauseButton* b : currentButtons) {
        auto* entry = dynamic_cast<PauseArrowButton*>(b);
        const bool focused = b->index == selectedIndex;
        if (entry && focused && entry->leftArrowContains(p)) {
            SelectSettingsMenu(-1);
            return true;
        }
        if (entry && focused && entry->rightArrowContains(p)) {
            SelectSettingsMenu(1);
            return true;
        }
        if (!b->containsWindowPoint(p)) continue;
        if (!entry) {
            if (!focused) Select(b->index);
            Select(b->index);
        } else if (!focused) {
            Select(b->index);
        } else {
            confirmEntry(*entry);
        }
        return true;
    }
    return false;
}

void PauseMenu::lateUpdate() {
    UpdateScreenLayout();
    if (scrController::volume != lastFrameVolume) {
        scrController::volume = std::clamp(scrController::volume, MinVolumeValue, MaxVolumeValue);
        Persistence::SetGlobalVolume(scrController::volume);
        UpdateVolumeLabel();
        // Heard at once, on the menu's own sounds too.
        scrController::ApplyMasterVolume();
    }
    lastFrameVolume = scrController::volume;
}
