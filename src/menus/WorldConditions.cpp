/*
 * Decides whether a menu object stays, or what a text shows, from the platform, the debug
 * switches, the game state and the saved progress. For the one-time conditions, start() asks the
 * virtual keep() once and deactivates the object when it is false. The level-completion condition
 * asks again in update(), so it reacts when GCS::maxlevel changes during play. The two text
 * classes rewrite their TextMesh on each update.
 */
#include "menus/WorldConditions.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "base/scrMisc.h"
#include "core/scrController.h"
#include "platform/render/text_mesh.h"
#include "progress/Persistence.h"
#include "progress/scrSaveLoader.h"
#include "text/KrString.h"

void scrMenuCondition::start() {
    if (!keep()) gameObject().setActive(false);
}

bool scrDisableIfMobile::keep() const { return !scrMisc::IsMobile(); }
bool scrDisableIfNotMobile::keep() const { return scrMisc::IsMobile(); }
bool scrDisableIfNoCheat::keep() const { return KrC::debug(); }
bool scrDisableIfNotGameWorld::keep() const {
    scrController* c = controller();
    // Without a controller the answer is false, so the object is removed.
    return c && c->gameworld;
}
bool scrDisableIfNotJudge::keep() const { return GCS::d_judges; }
bool scrDisableIfNotMessupPossible::keep() const { return !GCS::d_boothDisablePossibleMessUpButtons; }
bool scrDisableIfOverallProgressStage::keep() const { return Persistence::GetOverallProgressStage() >= requiredStage; }
bool scrDisableIfWorldNotComplete::keep() const { return Persistence::IsWorldComplete(world); }
// A saved level of 0 or above keeps the object; -1 gives 0 > 0 and removes it.
bool scrMenuContinueDisable::keep() const { return Persistence::GetSavedCurrentLevel() + 1 > 0; }

bool scrDisableIfNotAllLevelsComplete::keep() const {
    const bool allDone = GCS::maxlevel > GCNS::lastLevelLofi;
    // With the flag true, the object stays until the levels are done; with it false, it stays once
    // they are.
    return allDone ? !disableIfAllLevelsComplete : disableIfAllLevelsComplete;
}

void scrDisableIfNotAllLevelsComplete::update() {
    if (!keep()) gameObject().setActive(false);
}

std::string scrShowIfDebug::Text() {
    if (GCS::d_recording) return {};
    if (KrC::autoPlay() && KrC::debug()) return "Debug Mode + Autoplay";
    if (KrC::autoPlay()) return "Autoplay";
    if (KrC::debug()) return "Debug Mode";
    return {};
}

void scrShowIfDebug::update() {
    auto* t = gameObject().getComponent<engine::TextMesh>();
    if (!t) return;
    t->text = Text();
    // Just the text component is switched off, not the object, so the text can return when a
    // switch changes.
    t->enabled = !t->text.empty();
}

void scrMaxLevelTrackerText::update() {
    if (auto* t = gameObject().getComponent<engine::TextMesh>())
        t->text = scrMaxLevelTracker::Text(scrSaveLoader::clearwarning, GCS::maxlevel,
                                           [](std::string_view key) { return KrString::Get(key); });
}
