// The world portals, their texts and the menu conditions as component kinds a scene
// may place.
#include "menus/MenuKinds.h"
#include "menus/WorldConditions.h"
#include "menus/WorldPortal.h"
#include "menus/scrWorldMap.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"

namespace scenery {
namespace {

// Gives null both when the field names no object and when the object lacks a C, so the component
// that receives the pointer has to test it.
template <class C> C* componentOf(const ComponentFields& f, std::string_view field) {
    engine::GameObject* o = f.object(field);
    return o ? o->getComponent<C>() : nullptr;
}

// Objects that are null or lack a C are dropped. The result can be shorter than the scene's list,
// so its indexes must not be matched with those of another list: three objects of which the second
// has no C give two entries.
template <class C> std::vector<C*> componentsOf(const ComponentFields& f, std::string_view field) {
    std::vector<C*> out;
    for (engine::GameObject* o : f.objects(field))
        if (C* c = o ? o->getComponent<C>() : nullptr) out.push_back(c);
    return out;
}

// For kinds without fields, hence the empty field list and the null setter. T need not derive from
// scrMenuCondition; scrShowIfDebug and scrMaxLevelTrackerText are registered through it too.
template <class T> void condition(ComponentRegistry& r, const char* name) { r.add(kind<T>(name, {}, nullptr)); }

}  // namespace

void RegisterWorldKinds(ComponentRegistry& r) {
    r.add(kind<scrPortal>(
        "scrPortal",
        {Integer("portalworld", 0, 0, 6), Bool("speedTrialPortal", false), Object("worldName", false),
         Object("stats", false), Object("sprPortal", false), List("lanterns", FieldType::Object),
         Object("padlockContainer", false), Object("padlock1", false), Object("padlock2", false),
         Object("statsText", false), Object("sign", false)},
        [](scrPortal& c, const ComponentFields& f) {
            c.portalworld = f.integer("portalworld");
            c.speedTrialPortal = f.flag("speedTrialPortal");
            c.worldName = componentOf<engine::TextMesh>(f, "worldName");
            c.stats = f.object("stats");
            // This pointer decides who draws the portal: when it is null, scrPortal::start() calls
            // buildArt(), which creates the parts in code and replaces pointers set here, such as
            // worldName and padlockContainer.
            c.sprPortal = componentOf<engine::Sprite>(f, "sprPortal");
            const std::vector<engine::GameObject*> lanterns = f.objects("lanterns");
            // Bounded by both sizes: surplus objects are ignored, and slots without an object keep
            // what they had. Two objects fill slots 0 and 1 and leave slot 2 alone.
            for (size_t k = 0; k < lanterns.size() && k < c.lanterns.size(); ++k) c.lanterns[k] = lanterns[k];
            c.padlockContainer = f.object("padlockContainer");
            c.padlock1 = componentOf<engine::Sprite>(f, "padlock1");
            c.padlock2 = componentOf<engine::Sprite>(f, "padlock2");
            c.statsText = componentOf<engine::TextMesh>(f, "statsText");
            c.sign = componentOf<engine::Sprite>(f, "sign");
        }));
    r.add(kind<scrWorldMap>("scrWorldMap", {Object("hint", false)},
                            [](scrWorldMap& c, const ComponentFields& f) { c.hint = f.object("hint"); }));
    // No world field is offered, because the component's start() takes the world from the nearest
    // scrPortal above it.
    r.add(kind<scrMenuWorldStatsText>("scrMenuWorldStatsText", {}, nullptr));
    r.add(kind<scrPortalParticles>("scrPortalParticles", {}, nullptr));
    r.add(kind<scrFlavourText>("scrFlavourText", {}, nullptr));
    r.add(kind<scrBestMultiplierText>("scrBestMultiplierText", {Integer("world", 0, 0, 6)},
                                      [](scrBestMultiplierText& c, const ComponentFields& f) { c.world = f.integer("world"); }));
    // Sprites and texts are resolved to components here, so objects of the wrong sort drop out of
    // those two lists.
    r.add(kind<scrShowOnlyInPhase>(
        "scrShowOnlyInPhase",
        {Integer("activephase", 0, -1000, 1000), Bool("alsoActivateObjWhenFadeIn", false),
         List("spriteList", FieldType::Object), List("textList", FieldType::Object), List("goList", FieldType::Object)},
        [](scrShowOnlyInPhase& c, const ComponentFields& f) {
            c.activephase = f.integer("activephase");
            c.alsoActivateObjWhenFadeIn = f.flag("alsoActivateObjWhenFadeIn");
            c.spriteList = componentsOf<engine::Sprite>(f, "spriteList");
            c.textList = componentsOf<engine::TextMesh>(f, "textList");
            // Kept as plain objects, since the component walks the whole tree below each one; null
            // entries are skipped there.
            c.goList = f.objects("goList");
        }));
    condition<scrDisableIfMobile>(r, "scrDisableIfMobile");
    condition<scrDisableIfNotMobile>(r, "scrDisableIfNotMobile");
    condition<scrDisableIfNoCheat>(r, "scrDisableIfNoCheat");
    condition<scrDisableIfNotGameWorld>(r, "scrDisableIfNotGameWorld");
    condition<scrDisableIfNotJudge>(r, "scrDisableIfNotJudge");
    condition<scrDisableIfNotMessupPossible>(r, "scrDisableIfNotMessupPossible");
    condition<scrMenuContinueDisable>(r, "scrMenuContinueDisable");
    condition<scrShowIfDebug>(r, "scrShowIfDebug");
    // The kind's name in a scene differs from the class name, so scenes must use this string.
    condition<scrMaxLevelTrackerText>(r, "scrMaxLevelTracker");
    r.add(kind<scrDisableIfOverallProgressStage>(
        "scrDisableIfOverallProgressStage", {Integer("requiredStage", 0, -1, 10)},
        [](scrDisableIfOverallProgressStage& c, const ComponentFields& f) { c.requiredStage = f.integer("requiredStage"); }));
    // The world range 0 to 6 is the same as for scrPortal and scrBestMultiplierText; widening one
    // calls for checking the others, and the seven colours of WorldColour.
    r.add(kind<scrDisableIfWorldNotComplete>(
        "scrDisableIfWorldNotComplete", {Integer("world", 0, 0, 6)},
        [](scrDisableIfWorldNotComplete& c, const ComponentFields& f) { c.world = f.integer("world"); }));
    r.add(kind<scrDisableIfNotAllLevelsComplete>(
        "scrDisableIfNotAllLevelsComplete", {Bool("disableIfAllLevelsComplete", false)},
        [](scrDisableIfNotAllLevelsComplete& c, const ComponentFields& f) {
            c.disableIfAllLevelsComplete = f.flag("disableIfAllLevelsComplete");
        }));
}

}  // namespace scenery
