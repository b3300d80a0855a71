/*
 * Answers questions about the current level and its place in the level list, and wraps position
 * and scene access for components. The level queries start from the controller's level name; those
 * that need a position pass it through LevelIndexOf, which falls back to 0, so an unlisted name is
 * treated as the first level. Nothing is cached, so answers follow the name as it changes.
 */
#include "core/VorloBase.h"

#include "base/GameConstants.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "level/scrLevelMaker.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <algorithm>

scrConductor* VorloBase::conductor() const { return scrConductor::instance(); }
scrController* VorloBase::controller() const { return scrController::instance(); }
scrLevelMaker* VorloBase::lm() const { return scrLevelMaker::instance(scene()); }

float VorloBase::xGlobal() const { return gameObject().position().x; }
void VorloBase::setXGlobal(float x) {
    // The world position is written whole, so y is read first and handed back unchanged.
    engine::Vec2 p = gameObject().position();
    gameObject().setPosition({x, p.y});
}
float VorloBase::yGlobal() const { return gameObject().position().y; }
void VorloBase::setYGlobal(float y) {
    engine::Vec2 p = gameObject().position();
    gameObject().setPosition({p.x, y});
}
float VorloBase::x() const { return gameObject().localPosition.x; }
void VorloBase::setX(float x) { gameObject().localPosition.x = x; }
float VorloBase::y() const { return gameObject().localPosition.y; }
void VorloBase::setY(float y) { gameObject().localPosition.y = y; }

float VorloBase::d_speed() const {
    scrController* c = controller();
    return c ? c->d_speed : 1.f;
}

std::string VorloBase::currentLevel() const {
    scrController* c = controller();
    return c ? c->levelName : std::string();
}

int VorloBase::LevelIndexOf(std::string_view levelName, bool warn) {
    int i = GCNS::levelIndex(levelName);
    if (i >= 0) return i;
    if (warn) engine::log::warningf("Didn't find level with name {} , using index 0", levelName);
    return 0;
}

int VorloBase::GetCurrentLevelIndex() const { return LevelIndexOf(currentLevel()); }

// Counts every start at or below levelNum without stopping early, so the order of the starts
// doesn't matter. Three such starts give n = 3 and world 2; none gives 0 rather than -1.
int VorloBase::GetWorldZeroIndexed(int levelNum) {
    int n = 0;
    for (int start : GCNS::worldlevels)
        if (start <= levelNum) ++n;
    return std::max(0, n - 1);
}

std::string VorloBase::GetPreviousLevelName() const {
    int i = GetCurrentLevelIndex();
    return i > 0 ? std::string(GCNS::levelScenes[size_t(i - 1)]) : std::string();
}

// An unlisted or empty current name has index 0, so this returns the list's second entry, not an
// empty string.
std::string VorloBase::GetNextLevelName() const {
    int i = GetCurrentLevelIndex();
    return i + 1 < int(GCNS::levelScenes.size()) ? std::string(GCNS::levelScenes[size_t(i + 1)]) : std::string();
}

bool VorloBase::IsBossLevelName(std::string_view levelName) { return levelName.find("-X") != std::string_view::npos; }

bool VorloBase::IsCurrentLevelBossLevel() const { return IsBossLevelName(currentLevel()); }

// Matches the whole name, unlike IsBossLevelName, which accepts "-X" anywhere: 3 matches only
// "3-X".
bool VorloBase::IsInWorldLevelX(std::string_view levelName, int worldOneIndexed) {
    if (worldOneIndexed == 7) return levelName == "B-X";
    return levelName == std::to_string(worldOneIndexed) + "-X";
}

bool VorloBase::IsInWorldLevelX(int worldOneIndexed) const { return IsInWorldLevelX(currentLevel(), worldOneIndexed); }

void VorloBase::GoToLevelSelect() const {
    if (engine::Engine* e = engine::Engine::current()) e->loadScene(GCNS::sceneLevelSelect);
}

std::string VorloBase::sceneName() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return {};
    // Takes the first match in the engine's order; if only the loading scene is loaded, the result
    // is empty.
    for (const std::string& name : e->loadedSceneNames())
        if (name != GCNS::sceneLoading) return name;
    return {};
}
