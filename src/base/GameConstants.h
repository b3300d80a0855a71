// Process-wide switches, tuning values, the level set and the enums of the rhythm core.
//
//   GCS   mutable global switches (hit windows, play modes, debug switches)
//   GCNS  constants of the level set (level list, world boundaries, scene names)
//   PortalDestination  the controller's portal destination codes
//
// The designer's constants record and the four debugging switches are in KrConstants.h.
// Every switch lives for the whole process; reset() restores the start values (tests).
#pragma once

#include <array>
#include <string>
#include <string_view>

/// Judgment of one press.
enum class HitMargin { TooEarly = 0, VeryEarly = 1, EarlyPerfect = 2, Perfect = 3, LatePerfect = 4, VeryLate = 5, TooLate = 6 };

/// Outcome of saving a finished attempt.
enum class EndLevelType {
    None = 0,
    NewBest = 1,
    FirstWin = 2,
    NewBestAcc = 3,
    NewBestMult = 4,
    FirstWinSpeedTrial = 5,
    NewBestAfterLongTime = 6,
    WinInPracticeMode = 7,
    LoseInCheatMode = 8,
};

/// States of the play controller.
enum class States { Start = 0, Countdown = 1, Checkpoint = 2, PlayerControl = 3, Fail = 4, Fail2 = 5, Won = 6 };

/// The platform the game runs on.
enum class Platform { Mac = 0, Windows = 1, Android = 2, iOS = 3, Switch = 4 };

/// Name of a HitMargin value ("TooEarly" …).
std::string_view HitMarginName(HitMargin m);

/// Negative portal targets stored in a floor's `levelnumber`; non-negative values are levels.
struct PortalDestination {
    static constexpr int EndOfLevel = -1;
    static constexpr int LastLevelPlayed = -2;
    static constexpr int CalibrationScene = -3;
    static constexpr int EditorScene = -4;
    static constexpr int PreviousLevel = -10;
    static constexpr int NextLevel = -11;
    static constexpr int LowerSpeed = -12;
    static constexpr int HigherSpeed = -13;
    static constexpr int GoToLevel = -14;
    static constexpr int GoToLevelSpeedTrial = -15;
    /// The controller's "no scrub target".
    static constexpr int DontScrub = -1;
};

/// Every mutable switch of GCS with its type and start value: one list gives both the
/// declarations and reset(), so a start value is written once.
/// X(type, name, start value)
#define VORLO_GCS_SWITCHES(X)                                \
    /* Hit judgment */                                       \
    X(float, HITMARGIN_COUNTED, 60.f)                        \
    X(float, HITMARGIN_PERFECT, 45.f)                        \
    X(float, HITMARGIN_PURE, 30.f)                           \
    X(float, HITMARGIN_MINIMUM_SECONDS, 0.04f)               \
    X(float, HITMARGIN_PERFECT_MINIMUM_SECONDS, 0.03f)       \
    X(float, HITMARGIN_PURE_MINIMUM_SECONDS, 0.02f)          \
    X(float, HITMARGIN_MINIMUM_SECONDS_MOBILE, 0.09f)        \
    X(float, HITMARGIN_PERFECT_MINIMUM_SECONDS_MOBILE, 0.07f)\
    X(float, HITMARGIN_PURE_MINIMUM_SECONDS_MOBILE, 0.05f)   \
    X(float, HITMARGIN_ABSOLUTE_MINIMUM_SECONDS, 0.025f)     \
    X(bool, perfectOnlyMode, false)                          \
    X(bool, d_customhitmargins, false)                       \
    /* Play modes and level flow */                          \
    X(int, checkpointNum, 0)                                 \
    X(bool, gameUseCheckpoints, true)                        \
    X(bool, practiceMode, false)                             \
    X(bool, speedTrialMode, false)                           \
    X(float, currentSpeedRun, 1.f)                           \
    X(float, nextSpeedRun, 1.f)                              \
    X(float, multiplierIncrement, 0.1f)                      \
    X(int, worldEntrance, -1)                                \
    X(bool, typingMode, false)                               \
    X(bool, hasVisitedCalibration, false)                    \
    X(std::string, sceneToLoad, "")                          \
    /* Where calibration goes when it ends (empty: the level \
       select); the editor comes back to its level so. */    \
    X(std::string, sceneAfterCalibration, "")                \
    X(int, maxlevel, 0)                                      \
    X(int, maxlevelinworld, 0)                               \
    X(int, maxworld, 0)                                      \
    X(int, maxcalibrationrank, 0)                            \
    X(int, lastLevelPlayed, 0)                               \
    X(bool, turnOnBenchmarkMode, false)                      \
    /* Tiles take their sprite from the bend angle. */      \
    X(bool, d_tiling, false)                                 \
    /* Audio and clock */                                    \
    X(bool, d_hitsounds, true)                               \
    X(bool, playCountdownHatsAndCymbal, true)                \
    X(bool, d_oldConductor, false)                           \
    X(bool, d_webglConductor, false)                         \
    X(bool, d_calibration, true)                             \
    /* Judge a press at the song position of the frame that  \
       saw it (one press per frame) instead of at the press's \
       own moment. */                                        \
    X(bool, judgePressAtFrame, false)                        \
    /* Presentation, platforms and debugging */              \
    X(bool, DisableAllZooming, true)                         \
    X(bool, d_vibrate, true)                                 \
    X(bool, d_stationary, false)                             \
    X(bool, d_freeroam, false)                               \
    X(bool, d_recording, false)                              \
    X(bool, d_forceGoldPlanets, false)                       \
    X(bool, d_dontShowTitles, false)                         \
    X(bool, d_bars, true)                                    \
    X(bool, d_flash, true)                                   \
    X(bool, d_drumcontroller, false)                         \
    X(bool, d_booth, false)                                  \
    X(bool, d_boothDisablePossibleMessUpButtons, false)      \
    X(bool, d_judges, false)                                 \
    X(bool, d_solo, false)                                   \
    X(bool, d_chinese, false)                                \
    X(bool, d_kong, false)                                   \
    X(bool, d_newgrounds, false)                             \
    X(bool, lofiVersion, false)                              \
    X(bool, webVersion, false)                               \
    X(bool, webGL, false)

/// Mutable global switches and tuning values. Angles in degrees, times in seconds.
struct GCS {
#define VORLO_GCS_DECLARE(type, name, start) static inline type name = start;
    VORLO_GCS_SWITCHES(VORLO_GCS_DECLARE)
#undef VORLO_GCS_DECLARE

    // --- File types
    // FLAC too: the decoder reads it, so the editor offers it and levels may name it.
    static constexpr std::array<std::string_view, 6> SupportedAudioFiles{"mp3", "wav", "ogg", "aiff", "aif", "flac"};
    static constexpr std::array<std::string_view, 4> SupportedImageFiles{"jpeg", "jpg", "png", "gif"};
    static constexpr std::string_view OggVorbisFileExtension = "ogg";
    static constexpr std::string_view MP3FileExtension = "mp3";
    static constexpr std::string_view WavFileExtension = "wav";
    static constexpr std::string_view AiffFileExtension = "aiff";
    static constexpr std::string_view AifFileExtension = "aif";
    static constexpr std::string_view FLACFileExtension = "flac";
    /// SupportedAudioFiles as players read it: "mp3, wav, ogg, aiff, aif, flac".
    static std::string SupportedAudioFilesText();
    static constexpr std::string_view JPEGFileExtension = "jpeg";
    static constexpr std::string_view JPGFileExtension = "jpg";
    static constexpr std::string_view PNGFileExtension = "png";
    static constexpr std::string_view GIFFileExtension = "gif";
    static constexpr std::string_view ExternalSoundSuffix = "*external";
    static constexpr float minSpeedrunSpeed = 0.5f;

    /// Restores every mutable value to its start value.
    static void reset();
};

/// Constants of the level set.
struct GCNS {
    static constexpr std::array<std::string_view, 36> levelScenes{
        "1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "1-X", "2-1", "2-2", "2-3", "2-X", "3-1",
        "3-2", "3-3", "3-4", "3-5", "3-6", "3-X", "4-1", "4-2", "4-3", "4-4", "4-5", "4-X",
        "5-1", "5-2", "5-3", "5-4", "5-X", "6-1", "6-2", "6-3", "6-4", "6-X", "B-1", "B-X"};
    /// Index in levelScenes of the first level of each world (worlds 1–6 and the bonus world).
    static constexpr std::array<int, 7> worldlevels{0, 7, 11, 18, 24, 29, 34};
    /// Horizontal position of each world's portal on the world map.
    static constexpr std::array<int, 7> portalPositions{13, 20, 27, 34, 41, 48, 55};
    static constexpr int numOfWorlds = 7;
    static constexpr int releaseNumber = 28;
    static constexpr int lastLevelLofi = 17;
    static constexpr float LongTileRadius = 1.5f;
    static constexpr float ATTRACT_IDLE_TIME = 5.0f;
    static constexpr int newBestAfterLongTimeValue = 10;
    static constexpr float practiceSpeedMultiplier = 0.9f;
    static constexpr std::string_view sceneLevelSelectMobile = "scnMobileMenu";
    static inline std::string sceneLevelSelect{sceneLevelSelectMobile};
    static constexpr std::string_view sceneLevelSelectDesktop = "scnNewIntro";
    static constexpr std::string_view sceneLoading = "scnLoading";
    static constexpr std::string_view sceneCalibration = "scnCalibration";
    static constexpr std::string_view sceneEditor = "scnEditor";

    /// The last level of the list ("B-X").
    static constexpr std::string_view lastLevelHD() { return levelScenes.back(); }
    /// Index of `scene` in levelScenes, or -1.
    static int levelIndex(std::string_view scene);

    /// Restores sceneLevelSelect.
    static void reset();
};
