// Where the game goes when a run ends: landing on a portal, travelling on, next and
// previous level, speed-trial steps, quitting to the level select, and the world
// map's portal jumps.
#include "core/scrController.h"

#include "core/LevelFlow.h"
#include "core/PlayEffects.h"
#include "core/scrPlanet.h"
#include "level/scrFloor.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

void scrController::OnLandOnPortal(int destination, const std::string& arguments) {
    if (isLevelEditor()) {
        // A playtest ends here; the editor stays.
        mistakesManager.CalculatePercentAcc();
        finishRun(true);
        return;
    }
    portalArguments = arguments;
    portalDestination = destination;
    PlayEffects::Flash(*this, engine::Color::white(), 1);
    if (isbosslevel && gameworld) {
        // Only the end of a world congratulates, the more so when every press was perfect.
        mistakesManager.CalculatePercentAcc();
        PlayEffects::ShowCongratulations(*this, mistakesManager.IsAllPurePerfect());
        if (GCS::practiceMode) endLevelType = EndLevelType::WinInPracticeMode;
        else endLevelType = mistakesManager.Save(context().stored(), GetCurrentWorld(), true, GCS::currentSpeedRun);
        if (GCS::speedTrialMode) GCS::nextSpeedRun = GCS::currentSpeedRun + GCS::multiplierIncrement;
    }
    if (gameworld) {
        // The next press travels on.
        mistakesManager.CalculatePercentAcc();
        finishRun(true);
    }
    ChangeState(States::Won);
}

void scrController::loadScene(const std::string& name, bool forward) {
    LevelFlow::Go({TravelHow::Wipe, name, forward ? WipeDirection::StartsFromRight : WipeDirection::StartsFromLeft});
}

void scrController::PortalTravelAction(int forceDestination) {
    if (forceDestination == LevelFlow::kRecordedDestination) forceDestination = portalDestination;
    else portalDestination = forceDestination;
    LevelFlowState state;
    state.levelName = levelName;
    state.portalArguments = portalArguments;
    state.endLevelType = endLevelType;
    state.bossLevel = IsCurrentLevelBossLevel();
    state.soloLevel = issololevel;
    state.customLevel = customLevel;
    if (forceDestination == PortalDestination::LastLevelPlayed) state.savedCurrentLevel = context().stored().SavedCurrentLevel();
    if (forceDestination >= 0) {
        state.worldAttempts = context().stored().WorldAttempts(GetWorldZeroIndexed(forceDestination));
        state.overallStage = context().stored().OverallProgressStage();
    }
    const Travel travel = LevelFlow::Choose(forceDestination, state);
    // A refused world portal leaves the planet free to roam on.
    if (travel.how == TravelHow::Stay && currentState == States::Won && !gameworld) ChangeState(States::PlayerControl);
    LevelFlow::Go(travel);
}

void scrController::GoToNextLevel() {
    PortalTravelAction(GCS::speedTrialMode ? PortalDestination::HigherSpeed : PortalDestination::NextLevel);
}

void scrController::GoToPrevLevel() {
    PortalTravelAction(GCS::speedTrialMode ? PortalDestination::LowerSpeed : PortalDestination::PreviousLevel);
}

void scrController::QuitToMainMenu() { LevelFlow::Go(LevelFlow::QuitToMainMenu()); }

int scrController::WorldToLevelNum(int world) {
    if (world < 1 || world > int(GCNS::worldlevels.size())) return 0;
    return GCNS::worldlevels[size_t(world - 1)];
}

void scrController::JumpToWorldPortal(int world, bool instant) {
    if ((world == 5 || world == 6) && context().stored().OverallProgressStage() < 3) return;
    if (world < -1 || world >= int(GCNS::portalPositions.size()) || !chosenplanet) return;
    engine::GameObject& planet = chosenplanet->gameObject();
    // Only onto a floor a press could reach: a locked world's path is not landable
    // (the map marks it so), and a jump must not skip the lock.
    const engine::Vec2 target =
        world == -1 ? engine::Vec2{0, 0} : engine::Vec2{float(GCNS::portalPositions[size_t(world)]), -2};
    scrFloor* landing = nullptr;
    for (scrFloor* f : scene().findComponents<scrFloor>())
        if (f->isLandable && f->gameObject().activeInHierarchy() && (f->gameObject().position() - target).length() < 0.25f)
            landing = f;
    if (!landing) return;
    chosenplanet->currfloor = landing;
    if (world == -1) {
        planet.setPosition(target);
        menuPhase = 0;
        PlayEffects::CameraToWorldOrigin(*this);
    } else {
        planet.setPosition(target);
        menuPhase = 1;
        PlayEffects::CameraToWorldPortal(*this, instant);
    }
}
