// Where the game goes when a run ends: landing on a portal, travelling on, next and
// previous level, speed-trial steps, quitting to the level select, and the world
// map's portal jumps.
#include "core/scrController.h"

#include "core/PlayEffects.h"
#include "core/scrPlanet.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "progress/Persistence.h"

void scrController::OnLandOnPortal(int destination, const std::string& arguments) {
    if (isLevelEditor()) return;
    portalArguments = arguments;
    portalDestination = destination;
    PlayEffects::Flash(*this, engine::Color::white(), 1);
    if (isbosslevel && gameworld) {
        mistakesManager.CalculatePercentAcc();
        if (GCS::practiceMode) endLevelType = EndLevelType::WinInPracticeMode;
        else endLevelType = mistakesManager.Save(GetCurrentWorld(), true, GCS::currentSpeedRun);
        if (GCS::speedTrialMode) GCS::nextSpeedRun = GCS::currentSpeedRun + GCS::multiplierIncrement;
    }
    if (gameworld) finishRun(true);
    ChangeState(States::Won);
}

void scrController::loadScene(const std::string& name, bool forward) {
    // Thin stand-in for the screen transitions: the wipe is immediate, so the scene
    // named in GCS::sceneToLoad is loaded at once (no loading scene yet).
    (void)forward;
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    if (name.empty() || !e->hasScene(name)) {
        engine::log::warningf("There is no scene \"{}\" to go to; staying here", name);
        return;
    }
    GCS::sceneToLoad = name;
    e->loadScene(name);
}

void scrController::PortalTravelAction(int forceDestination) {
    if (forceDestination == -999) forceDestination = portalDestination;
    else portalDestination = forceDestination;

    std::string target = GCS::sceneToLoad;
    bool forward = true;
    switch (forceDestination) {
        case PortalDestination::GoToLevelSpeedTrial:
            GCS::speedTrialMode = true;
            GCS::nextSpeedRun = 1.1f;
            target = portalArguments;
            break;
        case PortalDestination::GoToLevel:
            GCS::speedTrialMode = false;
            GCS::nextSpeedRun = 1.0f;
            target = portalArguments;
            break;
        case PortalDestination::HigherSpeed:
            GCS::nextSpeedRun = GCS::currentSpeedRun + 0.1f;
            target = levelName;
            break;
        case PortalDestination::LowerSpeed:
            GCS::nextSpeedRun = GCS::currentSpeedRun - 0.1f;
            target = levelName;
            forward = false;
            break;
        case PortalDestination::NextLevel: target = GetNextLevelName(); break;
        case PortalDestination::PreviousLevel:
            target = GetPreviousLevelName();
            forward = false;
            break;
        case PortalDestination::EditorScene: target = std::string(GCNS::sceneEditor); break;
        case PortalDestination::CalibrationScene: target = std::string(GCNS::sceneCalibration); break;
        case PortalDestination::LastLevelPlayed: {
            int saved = Persistence::GetSavedCurrentLevel();
            // A saved level outside the list reads as none: start from the first level.
            target = std::string(GCNS::levelScenes[size_t(saved >= 0 ? saved : 0)]);
            break;
        }
        case PortalDestination::EndOfLevel:
            if (customLevel) {
                // A level from a file has no next level: play it again.
                target = levelName;
            } else if (issololevel || GCS::speedTrialMode) {
                if (endLevelType == EndLevelType::FirstWinSpeedTrial) {
                    QuitToMainMenu();
                    return;
                }
                GCS::nextSpeedRun = GCS::currentSpeedRun + 0.1f;
                target = levelName;
            } else if (GCS::practiceMode) {
                if (IsCurrentLevelBossLevel()) {
                    GCS::practiceMode = false;
                    loadScene(levelName, true);
                    return;
                }
                target = GetNextLevelName();
            } else if (IsCurrentLevelBossLevel()) {
                if (GetCurrentWorld() == 5 && endLevelType == EndLevelType::FirstWin) GCS::worldEntrance = -1;
                QuitToMainMenu();
                return;
            } else {
                target = GetNextLevelName();
            }
            break;
        default: break;
    }
    loadScene(target, forward);
}

void scrController::GoToNextLevel() {
    PortalTravelAction(GCS::speedTrialMode ? PortalDestination::HigherSpeed : PortalDestination::NextLevel);
}

void scrController::GoToPrevLevel() {
    PortalTravelAction(GCS::speedTrialMode ? PortalDestination::LowerSpeed : PortalDestination::PreviousLevel);
}

void scrController::QuitToMainMenu() {
    if (GCS::webVersion) {
        loadScene("scnIntro", true);
        return;
    }
    loadScene(GCNS::sceneLevelSelect, true);
}

int scrController::WorldToLevelNum(int world) {
    if (world < 1 || world > int(GCNS::worldlevels.size())) return 0;
    return GCNS::worldlevels[size_t(world - 1)];
}

void scrController::JumpToWorldPortal(int world, bool instant) {
    if ((world == 5 || world == 6) && Persistence::GetOverallProgressStage() < 3) return;
    if (world < -1 || world >= int(GCNS::portalPositions.size()) || !chosenplanet) return;
    engine::GameObject& planet = chosenplanet->gameObject();
    if (world == -1) {
        planet.setPosition({0, 0});
        menuPhase = 0;
        PlayEffects::CameraToWorldOrigin(*this);
    } else {
        planet.setPosition({float(GCNS::portalPositions[size_t(world)]), -2});
        menuPhase = 1;
        PlayEffects::CameraToWorldPortal(*this, instant);
    }
}
