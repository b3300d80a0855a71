/*
 * Turns a destination number into a Travel, then carries it out. Choose() hands the number to
 * small helpers that set the play modes in GCS and return where to go. Go() takes that value
 * later, checks that the scene exists and either loads it or starts the wipe. The mode changes are
 * made while choosing, so calling Choose() has effects even if its result never reaches Go().
 */
#include "core/LevelFlow.h"

#include "core/VorloBase.h"
#include "core/WorldEntry.h"
#include "base/SceneNames.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace LevelFlow {

namespace {

constexpr auto Forward = WipeDirection::StartsFromRight;
constexpr auto Backward = WipeDirection::StartsFromLeft;

// Only builds the value; nothing moves until Go() gets it.
Travel wipe(std::string scene, WipeDirection d = Forward) { return {TravelHow::Wipe, std::move(scene), d}; }

// Writes both globals on either path, so a normal entry also resets the multiplier a speed trial
// left at 1.1.
Travel goToLevel(bool speedTrial, std::string level) {
    GCS::speedTrialMode = speedTrial;
    GCS::nextSpeedRun = speedTrial ? 1.1f : 1.0f;
    return wipe(std::move(level));
}

// A world portal: the world of level index `levelNum`, entered as WorldEntry decides.
Travel worldPortal(int levelNum, const LevelFlowState& s) {
    // Only the upper bound needs a test, because Choose() passes on no negative number.
    if (levelNum >= int(GCNS::levelScenes.size())) {
        engine::log::warningf("A portal leads to level {}, which the game does not have; going to the level select",
                              levelNum);
        return wipe(GCNS::sceneLevelSelect);
    }
    const int world = VorloBase::GetWorldZeroIndexed(levelNum);
    const bool speedTrial = s.portalArguments == WorldEntry::SpeedTrialPortal;
    const WorldEntry::Entry e = WorldEntry::Enter(world, speedTrial, s.worldAttempts, s.overallStage);
    // A refused entry returns before goToLevel(), so the speed trial globals keep their values.
    if (!e.accepted) return {TravelHow::Stay, {}, Forward};
    return goToLevel(e.destination == PortalDestination::GoToLevelSpeedTrial, e.level);
}

Travel higherSpeed(const LevelFlowState& s) {
    // Counts from the run being played, not from an earlier nextSpeedRun: a run at 1.1 leads to
    // 1.2.
    GCS::nextSpeedRun = GCS::currentSpeedRun + 0.1f;
    return wipe(s.levelName);
}

Travel nextLevel(const LevelFlowState& s) { return wipe(s.customLevel ? s.levelName : NextScene(s.levelName)); }

// The order of the tests decides. A custom level repeats whatever the modes are, and a boss level
// played as a speed trial goes by the speed trial rule, never reaching the boss branch.
Travel endOfLevel(const LevelFlowState& s) {
    if (s.customLevel) return wipe(s.levelName);
    if (s.soloLevel || GCS::speedTrialMode) {
        if (s.endLevelType == EndLevelType::FirstWinSpeedTrial) return QuitToMainMenu();
        return higherSpeed(s);
    }
    if (GCS::practiceMode) {
        if (s.bossLevel) {
            // Practice ends with the boss level, which is then loaded again with the mode already
            // off.
            GCS::practiceMode = false;
            return {TravelHow::Reload, s.levelName, Forward};
        }
        return nextLevel(s);
    }
    if (s.bossLevel) {
        // The sixth world's first win sends the world map back to its origin.
        const int level = GCNS::levelIndex(s.levelName);
        // Worlds count from zero, so 5 is the sixth. The level test comes first because a name
        // outside the list has a negative index.
        if (level >= 0 && VorloBase::GetWorldZeroIndexed(level) == 5 && s.endLevelType == EndLevelType::FirstWin)
            GCS::worldEntrance = -1;
        return QuitToMainMenu();
    }
    return nextLevel(s);
}

}  // namespace

std::string NextScene(std::string_view level) {
    const int i = GCNS::levelIndex(level);
    // With 20 scenes the last index is 19, and 19 + 1 >= 20 gives the level select.
    if (i < 0 || i + 1 >= int(GCNS::levelScenes.size())) return GCNS::sceneLevelSelect;
    return std::string(GCNS::levelScenes[size_t(i + 1)]);
}

std::string PreviousScene(std::string_view level) {
    const int i = GCNS::levelIndex(level);
    if (i < 0) return GCNS::sceneLevelSelect;
    return std::string(GCNS::levelScenes[size_t(i > 0 ? i - 1 : 0)]);
}

Travel QuitToMainMenu() {
    if (GCS::webVersion) return {TravelHow::DirectLoad, std::string(SceneNames::intro), Forward};
    return wipe(GCNS::sceneLevelSelect);
}

Travel Choose(int destination, const LevelFlowState& s) {
    switch (destination) {
        case PortalDestination::GoToLevelSpeedTrial: return goToLevel(true, s.portalArguments);
        case PortalDestination::GoToLevel: return goToLevel(false, s.portalArguments);
        case PortalDestination::HigherSpeed: return higherSpeed(s);
        case PortalDestination::LowerSpeed:
            GCS::nextSpeedRun = GCS::currentSpeedRun - 0.1f;
            return wipe(s.levelName, Backward);
        case PortalDestination::NextLevel: return nextLevel(s);
        case PortalDestination::PreviousLevel:
            return wipe(s.customLevel ? s.levelName : PreviousScene(s.levelName), Backward);
        case PortalDestination::EditorScene: return wipe(std::string(GCNS::sceneEditor));
        case PortalDestination::CalibrationScene: return wipe(std::string(GCNS::sceneCalibration));
        case PortalDestination::LastLevelPlayed: {
            // No saved level, or one outside the list: the first level then.
            const int saved = s.savedCurrentLevel;
            const bool known = saved >= 0 && saved < int(GCNS::levelScenes.size());
            return wipe(std::string(GCNS::levelScenes[size_t(known ? saved : 0)]));
        }
        case PortalDestination::EndOfLevel: return endOfLevel(s);
        default:
            // A negative number without a case of its own falls through to the scene already held
            // in sceneToLoad.
            if (destination >= 0) return worldPortal(destination, s);
            return wipe(GCS::sceneToLoad);
    }
}

void Go(const Travel& travel) {
    engine::Engine* e = engine::Engine::current();
    if (!e || travel.how == TravelHow::Stay) return;
    PlayInterface* ui = PlayInterface::current();
    // Once a wipe to black has started here, its target stands: a restart pressed
    // during a level's closing wipe (or the same press again) changes nothing.
    if (ui && ui->wipeToBlackStarted() && travel.how == TravelHow::Wipe && !GCS::lofiVersion) return;
    std::string scene = travel.scene;
    // Checked before sceneToLoad is written, so a missing scene's name is not stored there.
    if (!e->hasScene(scene)) {
        engine::log::errorf("There is no scene \"{}\" to go to; going to the level select", scene);
        scene = GCNS::sceneLevelSelect;
        if (!e->hasScene(scene)) {
            engine::log::errorf("There is no level select scene \"{}\" either; staying here", scene);
            return;
        }
    }
    if (travel.how == TravelHow::Reload) {
        e->loadScene(scene);
        return;
    }
    // WipeToBlack() is given only the direction, so the target has to be in this global before the
    // wipe starts.
    GCS::sceneToLoad = scene;
    if (travel.how == TravelHow::DirectLoad || GCS::lofiVersion) {
        e->loadScene(scene);
        return;
    }
    if (ui) {
        ui->WipeToBlack(travel.direction);
    } else {
        // A scene without an interface (a tool, a test) still travels, only unseen.
        e->loadScene(std::string(GCNS::sceneLoading));
    }
}

}  // namespace LevelFlow
