#include "base/GameConstants.h"

#include <algorithm>

std::string_view HitMarginName(HitMargin m) {
    static constexpr std::array<std::string_view, 7> names{"TooEarly", "VeryEarly", "EarlyPerfect", "Perfect",
                                                           "LatePerfect", "VeryLate", "TooLate"};
    auto i = static_cast<size_t>(m);
    return i < names.size() ? names[i] : std::string_view{};
}

std::string GCS::SupportedAudioFilesText() {
    std::string out;
    for (std::string_view ext : SupportedAudioFiles) {
        if (!out.empty()) out += ", ";
        out += ext;
    }
    return out;
}

void GCS::reset() {
    HITMARGIN_COUNTED = 60.f;
    HITMARGIN_PERFECT = 45.f;
    HITMARGIN_PURE = 30.f;
    HITMARGIN_MINIMUM_SECONDS = 0.04f;
    HITMARGIN_PERFECT_MINIMUM_SECONDS = 0.03f;
    HITMARGIN_PURE_MINIMUM_SECONDS = 0.02f;
    HITMARGIN_MINIMUM_SECONDS_MOBILE = 0.09f;
    HITMARGIN_PERFECT_MINIMUM_SECONDS_MOBILE = 0.07f;
    HITMARGIN_PURE_MINIMUM_SECONDS_MOBILE = 0.05f;
    HITMARGIN_ABSOLUTE_MINIMUM_SECONDS = 0.025f;
    perfectOnlyMode = false;
    d_customhitmargins = false;

    checkpointNum = 0;
    gameUseCheckpoints = true;
    practiceMode = false;
    speedTrialMode = false;
    currentSpeedRun = 1.f;
    nextSpeedRun = 1.f;
    multiplierIncrement = 0.1f;
    worldEntrance = -1;
    typingMode = false;
    hasVisitedCalibration = false;
    sceneToLoad.clear();
    maxlevel = 0;
    maxlevelinworld = 0;
    maxworld = 0;
    maxcalibrationrank = 0;
    lastLevelPlayed = 0;
    turnOnBenchmarkMode = false;

    d_hitsounds = true;
    playCountdownHatsAndCymbal = true;
    d_oldConductor = false;
    d_webglConductor = false;
    d_calibration = true;
    judgePressAtFrame = false;

    DisableAllZooming = true;
    d_vibrate = true;
    d_stationary = false;
    d_freeroam = false;
    d_recording = false;
    d_forceGoldPlanets = false;
    d_dontShowTitles = false;
    d_bars = true;
    d_flash = true;
    d_drumcontroller = false;
    d_booth = false;
    d_boothDisablePossibleMessUpButtons = false;
    d_judges = false;
    d_solo = false;
    d_chinese = false;
    d_kong = false;
    d_newgrounds = false;
    lofiVersion = false;
    webVersion = false;
    webGL = false;
}

int GCNS::levelIndex(std::string_view scene) {
    auto it = std::find(levelScenes.begin(), levelScenes.end(), scene);
    return it == levelScenes.end() ? -1 : int(it - levelScenes.begin());
}

void GCNS::reset() { sceneLevelSelect = "scnMobileMenu"; }
