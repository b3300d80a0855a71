// The play controller: sets a play scene up, starts the song, runs the seven-state
// machine (Start, Countdown, Checkpoint, PlayerControl, Fail, Fail2, Won), decides
// which input is a press, forwards presses to the chosen planet, detects failure and
// decides where the game goes when a run ends.
//
// Index: fields · set-up and states (scrController.cpp) · presses, pause and debug
// keys (scrControllerInput.cpp) · level flow (scrControllerFlow.cpp)
//
// Presses are judged at their own moment: each press's host-clock stamp becomes a
// song time through the audio clock (pressSongTime), and the planet's angle is taken
// at that time, so judgment does not depend on the frame rate. GCS::judgePressAtFrame
// switches back to judging at the song position of the frame that saw the press.
#pragma once

#include "base/GameConstants.h"
#include "core/PlayContext.h"
#include "core/VorloBase.h"
#include "core/scrMistakesManager.h"
#include "input/KrCheatCode.h"
#include "input/KrMainPress.h"

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class scrPlanet;
class scrFloor;

/// Scene settings of a play scene's controller (the level scene file carries them).
struct ControllerSettings {
    bool gameworld = true;
    bool isbosslevel = false;
    bool issololevel = false;
    bool forceNoCountdown = false;
    bool gifMaking = false;
    bool isbigtiles = true;
    bool disableDebounce = false;
    float solomargin = 60;
    int customCheckpoint = 0;
    std::string caption;
    /// Colour of texts marking a perfect bonus world.
    engine::Color goldTextColor = engine::Color::hex(0xffd24a);
};

/// What the host of a run wants to hear about (the headless summary, the tests).
struct RunObserver {
    /// The song has been scheduled: the run's clock is known (press times can be fed).
    std::function<void()> onSongScheduled;
    /// The run ended: won (landed on the end portal) or failed.
    std::function<void(bool won)> onRunEnded;
};

class scrController : public VorloBase, public PauseControl {
public:
    // --- Orbit and run state
    scrPlanet* chosenplanet = nullptr;
    scrPlanet* redPlanet = nullptr;   ///< "PlanetRed"
    scrPlanet* bluePlanet = nullptr;  ///< "PlanetBlue"
    double speed = 1;
    bool isCW = true;
    int currentSeqID = 0;
    bool paused = false;
    States currentState = States::Start;
    /// Which keys press and which pauses: the stored bindings as the scene starts; the
    /// settings menu writes here as the player rebinds.
    KeyBindings keyBindings;

    // --- Scene settings
    bool gameworld = true;
    bool isbosslevel = false;
    bool issololevel = false;
    bool forceNoCountdown = false;
    bool gifMaking = false;
    bool speedsounds = true;
    float solomargin = 60;
    int customCheckpoint = 0;
    bool calculateAnglesAndTimesAtRuntime = true;
    bool benchmarkMode = false;
    /// A level select that reads the keys itself (the world menu past its road): no
    /// press reaches the planets.
    bool ignorePresses = false;
    float debounceTimer = 0;
    bool disableDebounce = false;
    bool debugStartFromCheckpoint = false;
    int portalDestination = -1;
    std::string portalArguments;
    EndLevelType endLevelType = EndLevelType::None;
    float oldPercentComplete = 0;
    std::string levelName;
    std::string caption;
    bool goShown = false;
    int menuPhase = 0;
    bool setupComplete = false;
    float d_speed = 1;
    /// Colour of texts marking a perfect bonus world (scrTextBonusColor); a scene setting.
    engine::Color goldTextColor = ControllerSettings{}.goldTextColor;
    /// The scene warns the player (the background bars take their alarm look); a
    /// scene's components set it, the controller never does.
    bool warning = false;
    int colourscheme = -1;
    int d_currentArtID = 1;

    /// The run's tally (the controller owns it).
    scrMistakesManager mistakesManager;
    engine::GameObject* background = nullptr;

    KrCheatCode bonusLevelCheatCode{KrCheatCode::BonusLevelSequence()};
    KrCheatCode debugModeCheatCode{KrCheatCode::DebugModeSequence()};
    KrCheatCode typingModeCheatCode{KrCheatCode::TypingModeSequence()};
    KrCheatCode practiceModeCheatCode{KrCheatCode::PracticeModeSequence()};

    // --- Process-wide
    static inline bool firstRun = true;
    static inline int volume = 10;  ///< master volume 0 … 10
    /// The audio engine's master volume from `volume` (10 is full volume).
    static void ApplyMasterVolume();
    static inline int currentworld = 0, currentlevelinworld = 0, deaths = 0;
    static inline float pitchadd = 0;
    /// Autoplay asked for on the command line: survives the start's reset of KrC.auto.
    static inline bool autoplayFromCommandLine = false;
    /// The last run pressed by autoplay: progress stays locked through the set-up of
    /// the scene it travels to, so winning by autoplay never raises the highest level.
    static inline bool previousRunAutoplayed = false;

    // --- Desktop run options (set by the host of the run before the scene starts)
    /// Told when the song is scheduled and when the run ends.
    RunObserver observer;
    /// A level played from a file outside the game: never writes progress.
    bool customLevel = false;
    /// The song's title as the level file gives it (custom levels; may be empty).
    std::string songTitle;
    /// Input offset to use instead of the saved one (seconds); NaN: the saved one.
    float forcedInputOffset = std::numeric_limits<float>::quiet_NaN();
    /// Presses to play back instead of the player's: song times (input offset
    /// removed), ascending; null: the player presses. The list must outlive the run.
    const std::vector<double>* replayPresses = nullptr;

    /// The scene's controller, or null.
    static scrController* instance() { return instance_; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    int updateOrder() const override { return PlayUpdateOrder::Controller; }

    /// Applies a scene's settings (before the first frame).
    void ApplySettings(const ControllerSettings& s);
    /// The ports of this play scene (its PlayContext, taken on awake).
    const PlayContext& context() const { return *context_; }

    // --- Properties
    static bool isGameWorld();
    /// Big tiles: path step and orbit radius GCNS::LongTileRadius instead of 1. The
    /// level maker's host holds it for the floors, the planets and the look alike.
    bool isbigtiles() const;
    bool levelEditorMode() const { return isLevelEditor(); }
    scrFloor* currFloor() const;
    float percentComplete() const;
    /// The scene is the web build's intro (decided once at set-up: asked on every press).
    bool playerIsOnIntroScene() const { return onIntroScene_; }
    int floorCount() const;
    /// The song's playback rate (1 without a song).
    float songPitch() const;

    // --- States
    void ChangeState(States s);
    bool CheckStateIs(std::string_view name) const;
    void ChangeToStartState() { ChangeState(States::Start); }

    // --- Play
    /// One press judged at the song position of this frame.
    void Hit();
    /// One press judged at song time `songTime` (a press stamp converted by pressSongTime).
    void HitAt(double songTime);
    /// A rejected press: damage flash, failure-bar damage.
    void OnDamage();
    void FailAction(bool overload);
    void Fail2Action();
    void Restart();
    void Scrub(int floorNum);
    void ScrubAdjacent(bool forward);
    /// Shows the first free judgment text of that kind; nothing when all are in use.
    void ShowHitText(HitMargin hitMargin, engine::Vec2 position, float angle);
    bool IsPercentCompleteBest() const { return percentComplete() > oldPercentComplete; }
    void GoToCalibration();

    /// Song time (input offset removed, the axis of the floors' entryTime) at which a
    /// press stamped `hostStamp` (Host::now() seconds) happened.
    double pressSongTime(double hostStamp) const;
    /// Song time past which the current floor counts as missed (one beat at the
    /// current speed after the next floor's entry); infinite on the last floor.
    double LateMissTime() const;
    /// Song time (input offset removed) at audio-clock time `audioTime`.
    double SongTimeAtAudioTime(double audioTime) const;
    /// Maps host-clock seconds to audio-clock seconds; the headless run installs the
    /// identity (its audio is rendered on the host's virtual clock). Unset: the
    /// relation of the host clock and the conductor's audio clock at this frame.
    std::function<double(double hostStamp)> hostToAudioTime;

    // --- Start-up (scene set-up, rewind, start routine)
    void RewindSetup();
    void Start_Rewind(int currentSeqID);
    /// Holds the run before its start routine (a notice waits for the player's answer):
    /// no song, no countdown, none of the controller's own keys until ReleaseStart.
    void HoldStart() { startHeld_ = true; }
    /// Ends a hold; the start routine runs now if the scene has started.
    void ReleaseStart();
    bool startHeld() const { return startHeld_; }
    void OnMusicScheduled();
    void PostSong();

    // --- Input, pause and debug keys (scrControllerInput.cpp)
    bool ValidInputWasTriggered();
    bool CheckForSpecialInputKeysOrPause() const;
    bool TogglePauseGame(bool goToSettings);
    bool audioPaused() const;
    // The pause as the pause menu sees it (PlayContext::pause).
    bool isPaused() const override { return paused; }
    bool TogglePause(bool goToSettings) override { return TogglePauseGame(goToSettings); }
    /// The window lost focus: a run in progress pauses.
    void OnFocusChanged(bool focused);

    // --- Level flow (scrControllerFlow.cpp)
    void OnLandOnPortal(int portalDestination, const std::string& portalArguments);
    void PortalTravelAction(int forceDestination);
    void GoToNextLevel();
    void GoToPrevLevel();
    void SkipLevel() { PortalTravelAction(-999); }
    void QuitToMainMenu();
    void JumpToWorldPortal(int worldZeroIndexed, bool instant);
    static int WorldToLevelNum(int world);

    /// The run's result is in: won or failed (fires the observer once).
    bool runEnded() const { return runEnded_; }
    /// An autoplay press happened in this run (progress is then never written).
    bool autoplayPressed() const { return autoplayPressed_; }
    /// Autoplay pressed during play (not only the lead-in after a checkpoint).
    bool autoplayedInPlay() const { return autoplayedInPlay_; }
    /// Song times (input offset removed) of the presses judged in play, in order:
    /// the player's or the replay's.
    const std::vector<double>& pressLog() const { return pressLog_; }
    /// Signed timing errors (audio seconds, positive late) of the presses accepted in
    /// play, in order; the planets log them as they judge.
    const std::vector<double>& pressErrors() const { return pressErrors_; }
    void LogPressError(double seconds) { pressErrors_.push_back(seconds); }

private:
    const PlayContext* context_ = nullptr;
    static inline scrController* instance_ = nullptr;
    /// Hit and HitAt: the chosen planet judged now (at `songTime` when given), the
    /// other planet chosen.
    void pressChosen(std::optional<double> songTime);
    /// A frame of a run that is not paused: the debounce timer, the cheat codes, Escape,
    /// the world-map keys and the debug keys.
    void readUnpausedKeys();
    void stateUpdate();
    void stateEnter(States s);
    void stateExit(States s);
    void playerControlUpdate();
    void checkpointUpdate();
    void autoPressIfDue();
    void lateMissCheck();
    void debugKeys();
    void loadScene(const std::string& name, bool forward);
    void finishRun(bool won);
    void setupProcessOnce();
    void savedDataSetup();
    void makeHitTexts();
    void markAutoplay();

    KrPressContext pressContext() const;
    std::vector<KrMainPress> presses_;  ///< this frame's presses (capacity kept)
    bool runEnded_ = false;
    bool autoplayPressed_ = false;
    bool autoplayedInPlay_ = false;
    std::vector<double> pressLog_;
    std::vector<double> pressErrors_;
    size_t replayNext_ = 0;  ///< next of replayPresses to play
    void playReplayPresses();
    bool startDone_ = false;
    bool startHeld_ = false;
    bool pauseWhenPossible_ = false;  ///< focus was lost during a wipe
    bool onIntroScene_ = false;
    double wonAt_ = 0;  ///< unscaled time the run was won
    /// Seconds an autoplayed run waits in the won state before it presses on.
    static constexpr double kAutoplayWonPressAfter = 0.75;
};
