// The pause and settings menu: a row of main buttons (resume, previous and next
// level, settings, calibration, quit) and a column of settings entries, each with a
// value and two arrows, over a blurred still of the game.
//
// The play controller owns the pause state; pausing asks the backdrop
// (TakeScreenshot, PauseMenuBackdrop.h) to capture the next frame and then Show the
// menu, resuming calls Hide. The menu works with the keyboard (arrows, Space or
// Return, Escape, Q), the mouse (hover focuses, a click confirms, the wheel moves)
// and touch (a tap confirms, the arrows change values).
//
// Settings are written to the preference store as they change; counters of changes
// decide whether Hide flushes. The input and visual offsets are flushed at every
// step. Language and resolution apply on confirmation, the visual quality by
// restarting the level on Continue.
//
// Index: PauseMenu.cpp (showing, navigation, confirmations, per-frame input) ·
//        PauseMenuSettings.cpp (changing values, labels, resolution, language, erase) ·
//        PauseMenuBuild.cpp (the object tree and its look)
#pragma once

#include "core/VorloBase.h"
#include "input/KeyBindings.h"
#include "platform/tween.h"
#include "progress/PauseButton.h"
#include "progress/PauseMenuLook.h"
#include "progress/PauseMenuScreen.h"
#include "progress/SettingsEntry.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
class UIImage;
class UIText;
}  // namespace engine

class GeneralPauseButton;
class PauseArrowButton;
class PauseButton;

class PauseMenu : public VorloBase {
public:
    /// The object name by which the play controller finds the menu.
    static constexpr const char* kObjectName = "KrPauseMenu";

    /// The settings entries (the list's keys, SettingsEntry.h).
    using Setting = ::Setting;
    /// The settings list as data, in the order shown (SettingsList.cpp). A menu reads
    /// it as it is built and keeps pointers to its rows: rows are added before.
    static std::vector<SettingsEntry>& SettingsList();

    // --- Containers
    engine::GameObject* mainContainer = nullptr;
    engine::GameObject* settingsContainer = nullptr;
    engine::GameObject* settingsParent = nullptr;  ///< its children are the settings entries
    /// The panel behind the settings column (it ends below the last entry shown).
    engine::GameObject* settingsPanel = nullptr;
    engine::GameObject* buttonsContainer = nullptr;
    engine::UIImage* background = nullptr;  ///< the blurred still
    /// Marks at the top and bottom of the column while entries are scrolled off there.
    engine::GameObject* settingsMoreAbove = nullptr;
    engine::GameObject* settingsMoreBelow = nullptr;

    // --- Main buttons (their object names say what they do)
    PauseButton* continueButton = nullptr;
    PauseButton* previousButton = nullptr;
    PauseButton* nextButton = nullptr;
    PauseButton* settingsButton = nullptr;
    PauseButton* calibrationButton = nullptr;
    PauseButton* quitButton = nullptr;
    /// On the world map: the level list of the world the planet is at.
    PauseButton* levelsButton = nullptr;
    /// On the world map: the level editor.
    PauseButton* editorButton = nullptr;
    /// The tag and message by which the Levels button asks the world map for its list.
    static constexpr const char* kWorldMapTag = "WorldMap";
    static constexpr const char* kOpenLevelListMessage = "OpenLevelList";
    PauseButton* discordButton = nullptr;
    PauseButton* qqButton = nullptr;
    /// The on-screen back button of the settings list.
    PauseButton* backButton = nullptr;

    std::vector<PauseArrowButton*> settingsButtons;
    std::vector<GeneralPauseButton*> currentButtons;
    int selectedIndex = 0;
    bool isOnSettingsMenu = false;
    int lastInputSelected = -1;
    /// A confirmed main button's action waiting its 0.15 s.
    engine::Tween delayedAction;

    std::array<std::string, 2> windowOptions;   ///< off, on
    std::array<std::string, 2> qualityOptions;  ///< low, high

    int clearData_keyPressedCount = 0;
    static constexpr int clearData_timesToConfirm = 3;

    /// Change counters by setting; Hide flushes when any is not zero.
    std::array<int, 20> settingsChangedValue{};
    /// Counter slots of the settings this menu counts.
    enum CounterSlot {
        VolumeSlot = 0, FullscreenSlot = 1, ResolutionSlot = 2, VsyncSlot = 3, VibrationSlot = 4,
        InputOffsetSlot = 5, VisualOffsetSlot = 6, VisualQualitySlot = 7, ChatPresenceSlot = 8,
        ReducedFlashingSlot = 9,
        WorldMenuSlot = 10,
    };

    int lastFrameVolume = 10;
    static constexpr int MinVolumeValue = 0;
    static constexpr int MaxVolumeValue = 10;

    int selectedLanguage = 0;
    int previousVisualQuality = 20;

    int resolutionIndex = -100;
    static constexpr int NotYetKnown = -100;

    static constexpr float settings_desktop_y0 = -38, settings_desktop_yDelta = 24, settings_desktop_height = 19;
    static constexpr float settings_mobile_y0 = -45, settings_mobile_yDelta = 23, settings_mobile_height = 18;
    /// Room kept under the last settings entry when the column has to close up.
    static constexpr float kColumnBottomMargin = 8;
    /// The column closes up until its entries touch (this gap between them); a list
    /// longer than that scrolls, keeping the focused entry in view.
    static constexpr float kMinEntryGap = 0;
    /// A scrolling column starts this much lower and leaves as much under its last
    /// entry: the marks of what is scrolled off sit there, clear of the title.
    static constexpr float kScrollMarkRoom = 12, kScrollMarkHeight = 6;
    /// First entry in view and how many fit (all of them when the list does not scroll).
    int settingsScroll() const { return settingsScroll_; }
    int settingsInView() const { return settingsInView_; }
    /// Width of a main button and the distance between two (canvas units).
    static constexpr float kButtonSize = 52, kButtonStep = 58;

    PauseMenuLook look;

    static constexpr int areEqual = 0, isHigher = 1, isLower = -1;
    /// areEqual within 0.01, else isHigher (a > b) or isLower.
    static int CompareSpeedRunValues(float a, float b);

    /// The menu of `scene` (by its object name), or null.
    static PauseMenu* Find(engine::Scene& scene);

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // --- Showing and navigating
    void Show(int selectedItem);
    void Hide();
    void ToggleSettingsMenu();
    void Select(int index);
    void SelectNextOption();
    void SelectPreviousOption();
    void SelectSettingsMenu(int direction);
    void Unpause();
    void SettingsMenu_BackButton();
    void GoToCalibrationScreen();
    void OpenDiscord();
    void OpenQQ();

    // --- Values and labels (PauseMenuSettings.cpp)
    void ConfirmLanguageChange();
    /// One step of the three-step erase confirmation.
    void ClearDataButtonWasSelected();
    /// Writes the entry's value as its row reads it.
    void refreshValue(Setting setting);
    void UpdateVolumeLabel();
    /// Shows the language being browsed in its own name and font; returns that name
    /// (`select`: first takes the language in use as the one browsed).
    std::string UpdateLanguageLabel(bool select = false);
    void UpdateInputOffsetLabel();
    void UpdateVisualOffsetLabel();
    /// The language's own name, in that language.
    static std::string GetNativeLanguageName(const std::string& language);
    /// Screen width / native display width × 100, rounded half to even.
    int GetCurrentResolutionPercent() const;
    /// width + " x " + height + " @ " + refresh rate + "hz".
    static std::string ResolutionToString(const PauseScreenMode& mode);
    /// The entry for `setting` (null when the menu has none).
    PauseArrowButton* entry(Setting setting) const;
    /// Writes the value shown by the entry for `setting`.
    void showValue(Setting setting, const std::string& text) const;

    /// The menu shows (main or settings list).
    bool showing() const;
    /// The level is one of the game's story levels (a portal flow, Previous and Next).
    bool isStoryLevel() const;
    // --- Key bindings (PauseMenuKeys.cpp)
    /// The key bound to `action` as its entry shows it.
    static std::string BoundKeyText(const KeyBindings& bindings, KeyAction action);
    /// The entry of `action` waits for the next key (Escape keeps the old binding).
    void startKeyCapture(KeyAction action);
    /// An entry is waiting for a key.
    bool capturingKey() const { return capturing_.has_value(); }
    /// Stores `bindings` and hands them to the running level.
    void applyBindings(const KeyBindings& bindings);

    /// The chat-group buttons that fit the language (shown only outside story levels).
    void UpdateChatButtons();

    /// Builds the menu's object tree under an overlay canvas of `scene` (PauseMenuBuild.cpp).
    static PauseMenu& Build(engine::Scene& scene);

    /// Windows narrower than this (width / height) get the narrow layout.
    static constexpr float kNarrowAspect = 1.5f;
    /// Width/height match of the canvas: mostly its width on a narrow window, so the
    /// settings column and its info panel keep inside it; its height on a window wider
    /// than the 16:9 reference, so the column keeps inside that; half and half between.
    static constexpr float kWideMatch = 0.5f, kNarrowMatch = 0.2f, kUltraWideMatch = 1;
    /// On a narrow window the settings list starts this many canvas units lower.
    static constexpr float kNarrowSettingsTop = 20;
    /// Fits the menu to the window's shape: the narrow layout below kNarrowAspect,
    /// and the still over the world's own area. Cheap; called whenever the menu
    /// opens and every frame it shows, so a resize while paused is followed.
    void UpdateScreenLayout();

private:
    friend class PauseMenuTestAccess;
    std::vector<PauseButton*> chooseMainButtons() const;
    void focusMain(int selectedItem);
    void showInfoFor(GeneralPauseButton* focused);
    void act(PauseButton::Action action);
    bool pointerInput();
    bool tapSideButton(engine::Vec2 p);
    bool tapButton(engine::Vec2 p);
    void confirmEntry(PauseArrowButton& entry);
    void placeSettings();
    void scrollTo(int index);
    void browseLanguage(int direction);
    void settingsKeys();
    void mainKeys();
    void fillSettingsLabels();
    void applyChosenResolution();
    void changeResolution(int direction);
    void changeMobileResolution(int direction);
    void stepOffset(bool visual, int direction);
    void toggleFullscreen();
    void restoreUnconfirmedLanguage();
    void leaveSceneTo(const std::string& sceneName);
    void playMenuSound() const;
    bool captureKey();
    void count(CounterSlot slot, int by) { settingsChangedValue[size_t(slot)] += by; }

    uint64_t shownFrame_ = 0;  ///< the frame the menu opened in: its keys are the pause's
    engine::Vec2 lastMouse_{-1e9f, -1e9f};
    bool leaving_ = false;  ///< a scene change is under way (erase, language)
    std::vector<PauseScreenMode> modes_;
    // The settings column as laid out when it opened.
    int settingsScroll_ = 0, settingsInView_ = 0;
    float settingsY0_ = 0, settingsStep_ = 0, settingsMarkRoom_ = 0;

    /// What the store's language entry held before the player browsed languages
    /// (empty: no entry); nothing while no language was browsed to.
    std::optional<std::string> languageBeforeBrowsing_;

    /// The binding waiting for its key, and the frame it started in (that frame's key
    /// confirmed the entry).
    std::optional<KeyAction> capturing_;
    uint64_t captureFrame_ = 0;
};
