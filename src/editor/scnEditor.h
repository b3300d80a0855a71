// The level editor scene's controller: owns the document, keeps the floor chain in
// step with it, reads the editor's keys and the pointer over the play area, and
// draws the panels (EditorPanels.cpp) over the game's own view of the level.
//
// Index: lifecycle · per frame (keys, pointer, chain) · selection · files
// (scnEditorFiles.cpp) · panels (EditorPanels.cpp)
//
// Input goes to one place: the panels see the frame's input first; what they take
// (a click on a panel, the keys typed into a field) is captured in the engine's input
// (Input::captureByInterface), so the play area, the play controller and the camera
// never see it.
#pragma once

#include "core/VorloBase.h"
#include "editor/EditorDocument.h"
#include "editor/EditorNotifications.h"
#include "level/EventsToFloors.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <optional>
#include <string>

class scrFloor;
class scrCamera;
namespace engine {
class AudioClip;
class AudioSource;
}

namespace Vorlo {

class ImGuiLayer;

/// The song's waveform at a fixed resolution: the lowest and highest sample of each
/// bin (channels mixed down), made once per song.
struct WaveformPeaks {
    static constexpr double kBinsPerSecond = 200;
    std::vector<float> lows, highs;
    void Build(const engine::AudioClip& clip);
};

/// The twelve direction buttons, named after their keys.
enum class FloorDirectionButtonType { D = 0, W = 1, A = 2, S = 3, E = 4, Q = 5, Z = 6, C = 7, Y = 8, V = 9, T = 10, B = 11 };

struct DirectionButtonInfo {
    FloorDirectionButtonType type;
    SDL_Keycode key;
    const char* label;
    char pathChar;
    bool extraRow;  ///< shown while left Shift is held
};
/// The buttons in order of their type's value.
const std::array<DirectionButtonInfo, 12>& DirectionButtons();

class scnEditor final : public VorloBase {
public:
    enum class SettingsTab { None = 0, Level = 1, Song = 2 };
    enum class Popup { None, SaveBeforeImportingSounds };
    /// Update order: before the song clock, so the panels take their input first.
    static constexpr int kUpdateOrder = -400;
    /// The scene's editor, or null.
    static scnEditor* instance() { return instance_; }
    /// A level file to open when the editor starts (the command line's --editor FILE).
    static inline std::string fileToOpen;
    /// Questions about unsaved changes asked in this process (counted for tests and logs).
    static inline int unsavedQuestions = 0;

    // --- Tuning
    float scrollSpeed = 1.f;
    float minCameraSize = 5, maxCameraSize = 20;
    float dragThresholdPixels = 6;
    engine::Color selectedColor0 = engine::Color::hex(0xffffff);
    engine::Color selectedColor1 = engine::Color::hex(0xf2c14e);
    double backupInterval = 60;

    scnEditor();
    ~scnEditor() override;
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    int updateOrder() const override { return kUpdateOrder; }

    EditorDocument& document() { return doc_; }
    const EditorDocument& document() const { return doc_; }
    EditorNotifications& notifications() { return notices_; }
    ImGuiLayer* ui() const { return ui_.get(); }

    // --- Selection (floor numbers; −1: none)
    int selectedFloor() const { return selected_; }
    /// Selects a floor; with `extend`, the range from the floor selected before (or the
    /// range's other end) to it.
    void SelectFloor(int floor, bool extend = false);
    /// The selected run of floors (first ≤ last; one floor without a range; −1 none).
    int rangeFirst() const;
    int rangeLast() const;
    /// Copy, cut and paste of a run of floors with their events (the editor's own
    /// buffer: it needs no system clipboard).
    void Copy();
    void Cut();
    void Paste();
    void DeselectFloors();
    scrFloor* floorAt(int k) const;

    // --- Edits from keys and buttons
    void CreateFloor(char pathChar);
    void DeleteSelected();       ///< Backspace
    void DeleteAfterSelected();  ///< Delete
    void AddEventAtSelected(LevelEventType kind);
    void Undo();
    void Redo();

    // --- Files (scnEditorFiles.cpp)
    void NewLevel();
    void OpenLevel();
    /// Opens `path` now; a file that does not read leaves the document as it was.
    bool OpenLevelFile(const std::string& path);
    void SaveLevel();
    void SaveLevelAs();
    /// Packs the level and its song into one .vorlopack file, saving the level first
    /// when it has changes or no file yet.
    void ExportPack();
    /// The shown name of the level: its file's name, or the "not saved" text.
    std::string fileLabel() const;

    /// The chain was rebuilt this many times (an idle frame rebuilds nothing).
    uint64_t rebuilds() const { return rebuilds_; }
    /// Brings the floor chain in step with the document now: from the first floor whose
    /// path changed (only the events' effects when the path is the same), or, `whole`,
    /// a new chain of fresh floors.
    void RemakePath(bool whole = false);

    bool playMode() const;
    /// Starts a playtest from the selected floor (floor 0 when none is selected).
    void Play();
    /// Back to editing, with the floor the playtest started from selected.
    void StopPlaytest();
    /// Playtest speed (1, 0.75 or 0.5): the song and the planets, pitch and all.
    float playSpeed = 1.f;
    /// A metronome clicks on the song's beats during a playtest.
    bool metronome = false;
    /// Loads the document's song into the song clock when its file changed.
    void ReloadSong();
    void ShowSettings(SettingsTab tab);
    SettingsTab settingsTab() const { return settingsTab_; }
    Popup popup() const { return popup_; }
    /// Opens the menu of settings, calibration and quitting over a still of the editor.
    void OpenMenu();
    /// Leaves for the level select (a wipe from the right), asking first about
    /// unsaved changes.
    void ExitEditor();
    /// Runs `action` at once when nothing is unsaved; else asks Save, Discard or Cancel
    /// first (Save runs it once the save worked).
    void AskBeforeLosing(std::function<void()> action);
    /// The window is closing: true lets it (nothing unsaved), else the question is asked.
    bool OnCloseRequested();
    /// A question is waiting for an answer (nothing else takes input meanwhile).
    bool asking() const { return question_.has_value(); }
    /// Where the periodic autosave of a level goes: beside it, or in the data folder
    /// for a level never saved.
    static std::string AutosavePathOf(const std::string& levelPath);
    /// The caption of a playtest: "artist - song", the song, or nothing.
    std::string caption() const;

private:
    void handleKeys();
    void handlePointer();
    void updateSelectionLook();
    void publishPresence();
    void drawPanels();  // EditorPanels.cpp
    void drawDirectionButtons();
    void drawToolbar();
    /// A playtest's caption goes below the toolbar, which would cover it.
    void keepCaptionClearOfToolbar();
    void drawFilePanel();
    void drawNotifications();
    void drawDebugLabel();
    void drawSettingsPanel(double dt);
    void drawInspector(double dt);
    void drawPropertyRow(size_t eventIndex, const PropertyInfo& info);
    void drawEventBar();
    void drawWaveform();  // EditorWaveform.cpp
    void drawPopup();
    void drawHelp();
    void drawTapTempo();  // EditorTapTempo.cpp
    void startTapTempo();
    void stopTapTempo();
    void takeTaps();
    void drawComposition();
    void BrowseSong();
    void drawQuestion();
    void answerQuestion(size_t answer);
    void autosaveIfDue();
    void offerAutosaveOf(const std::string& levelPath);
    void savedTo(const std::string& path);
    void newLevelNow();
    void openDialogNow();
    void leaveNow();
    /// To calibration, which comes back to the editor with the level reopened from its file.
    void calibrateNow();

    void applyFloorEdit(const FloorEdit& edit);
    void saveTo(const std::string& path);
    void saveAsChecked(const std::string& path);
    float backAngleOfSelected() const;

    static inline scnEditor* instance_ = nullptr;
    EditorDocument doc_;
    EditorNotifications notices_;
    std::unique_ptr<ImGuiLayer> ui_;
    EventsToFloors events_;
    scrCamera* camera_ = nullptr;
    uint64_t builtChain_ = 0;
    uint64_t rebuilds_ = 0;
    int selected_ = -1;
    int lastSelected_ = -1;
    bool showFilePanel_ = false;
    // The file icon fades in as the pointer comes onto it and out as it leaves.
    bool hoveringFileActions_ = false;
    double fileFadeStart_ = -1e9;
    float filePanelBottom_ = 56;
    float toolbarBottom_ = 0;  ///< window points
    std::optional<engine::Vec2> captionRest_;
    float eventBarRight_ = 0;
    WaveformPeaks peaks_;
    const engine::AudioClip* peaksOf_ = nullptr;
    // Pointer over the play area.
    bool pressedOnPlayArea_ = false;
    bool dragging_ = false;
    engine::Vec2 pressPoint_, cameraAtPress_;
    double pulseStart_ = 0;
    int pulsedButton_ = -1;
    double pulsedAt_ = -1;
    // Panels.
    SettingsTab settingsTab_ = SettingsTab::Song;
    float settingsSlide_ = 0, inspectorSlide_ = 1;
    bool inspectorShown_ = true, permaHideInspector_ = false;
    LevelEventType shownKind_ = LevelEventType::None;
    std::map<int, std::string> fieldText_;
    std::map<std::string, std::string> eventFieldText_;
    int activeField_ = -1;
    Popup popup_ = Popup::None;
    bool showHelp_ = false;
    // Playtest and song.
    int playFrom_ = 0;
    engine::GameObject* metronome_ = nullptr;
    void updateMetronome();
    std::string songKey_;
    uint64_t songCheckedAt_ = 0;
    // Tap tempo: the song plays from song time tapSongFrom_ since host time
    // tapSongSince_ (the song's own voice, through the editor's pause); the taps are
    // song times with the input offset taken off, or host times without a song.
    std::vector<double> taps_;
    bool tapping_ = false;
    std::shared_ptr<engine::AudioSource> tapSong_;
    double tapSongFrom_ = 0, tapSongSince_ = 0;
    int anchor_ = -1;  ///< the range's other end (−1: no range)
    int tintedFirst_ = -1, tintedLast_ = -1;
    FloorClip clipboard_;
    // A question with its answers (Return: enterAnswer, N: noAnswer, Escape: escapeAnswer).
    struct Question {
        std::string text;
        std::vector<std::pair<std::string, std::function<void()>>> answers;
        size_t enterAnswer = 0, escapeAnswer = 0;
        int noAnswer = -1;
    };
    std::optional<Question> question_;
    std::function<void()> afterSave_;
    double nextAutosave_ = 0;
    // The mascot blinks on a hit until this time.
    double blinkUntil_ = -1;
    bool blinkRed_ = false;
};

}  // namespace Vorlo
