// The small display components as component kinds a scene may place.
#include "menus/MenuKinds.h"

#include "base/DataFolders.h"
#include "core/scrPlanet.h"
#include "menus/SmallComponents.h"
#include "menus/scnMobileMenu.h"
#include "menus/scrCreditsText.h"
#include "platform/object.h"
#include "platform/render/texture.h"

namespace scenery {
namespace {

// Upper limit shared by the delay and fadeTime fields below.
constexpr double kLong = 3600;

}  // namespace

// Each entry gives a kind's name, the fields a scene may set, and a function that copies them into
// the new component. Field names are plain strings that occur in both the list and the function,
// so a renamed field must be changed in both places. Number and Integer fields state their default
// first, then the lowest and highest value.
void RegisterMenuKinds(ComponentRegistry& r) {
    r.add(kind<scrTextChanger>(
        "scrTextChanger",
        {Text("desktopText"), Text("mobileText"), Text("boothText"), Text("drumText"), Text("drumboothText"),
         Bool("customOverallStage", false), Integer("minStage", 0, 0, 1000), Integer("maxStage", 0, 0, 1000),
         Bool("specialFormatting", false)},
        [](scrTextChanger& c, const ComponentFields& f) {
            // Five separate texts are passed on as they are; which one is shown is left to the
            // component.
            c.desktopText = f.text("desktopText"), c.mobileText = f.text("mobileText"), c.boothText = f.text("boothText");
            c.drumText = f.text("drumText"), c.drumboothText = f.text("drumboothText");
            c.customOverallStage = f.flag("customOverallStage");
            // Both stage limits default to 0 and are copied whether or not customOverallStage is
            // set.
            c.minStage = f.integer("minStage"), c.maxStage = f.integer("maxStage");
            c.specialFormatting = f.flag("specialFormatting");
        }));
    r.add(kind<scrTextFader>("scrTextFader", {Integer("activephase", 0, -1000, 1000), Bool("typing", true)},
                             [](scrTextFader& c, const ComponentFields& f) {
                                 c.activephase = f.integer("activephase");
                                 // The default true is given here as well as in the field list;
                                 // change the two together, or a scene that leaves the field out
                                 // may get a different value than the list declares.
                                 c.typing = f.flag("typing", true);
                             }));
    r.add(kind<scrHUDText>("scrHUDText", {Bool("isTitle", false)},
                           [](scrHUDText& c, const ComponentFields& f) { c.isTitle = f.flag("isTitle"); }));
    // The next three kinds have no fields, so there is nothing to copy and no function is given.
    r.add(kind<scrOffsetText>("scrOffsetText", {}, nullptr));
    r.add(kind<scrTextBonusColor>("scrTextBonusColor", {}, nullptr));
    r.add(kind<scrVersionText>("scrVersionText", {}, nullptr));
    // The amplitude may be negative, while the period's range starts at 0. Numbers arrive wider
    // than the component stores them, hence the casts to float here and below.
    r.add(kind<scrGfxFloat>("scrGfxFloat", {Number("amplitude", 1, -1000, 1000), Number("period", 1, 0, 1000)},
                            [](scrGfxFloat& c, const ComponentFields& f) {
                                c.amplitude = float(f.number("amplitude", 1));
                                c.period = float(f.number("period", 1));
                            }));
    r.add(kind<scrMove>("scrMove",
                        {List("velocity", FieldType::Number, -1e4, 1e4), Number("delay", 0, 0, kLong), Bool("waitTillSongStarts", false)},
                        [](scrMove& c, const ComponentFields& f) {
                            std::vector<double> v = f.numbers("velocity");
                            // Takes the first two numbers as x and y: 3, -1, 7 gives (3, -1). A
                            // list with fewer than two leaves the component's own velocity as it
                            // was.
                            if (v.size() >= 2) c.velocity = {float(v[0]), float(v[1])};
                            c.delay = float(f.number("delay"));
                            c.waitTillSongStarts = f.flag("waitTillSongStarts");
                        }));
    // The speed may have either sign and is -1 unless the scene sets it; the jump offset's range
    // starts at 0.
    r.add(kind<scrScroller>("scrScroller", {Number("scrollspeed", -1, -1e4, 1e4), Number("jumpOffset", 0, 0, 1e4)},
                            [](scrScroller& c, const ComponentFields& f) {
                                c.scrollspeed = float(f.number("scrollspeed", -1));
                                c.jumpOffset = float(f.number("jumpOffset"));
                            }));
    r.add(kind<scrSpriteAnimator>("scrSpriteAnimator", {List("sprites", FieldType::Text), Number("fps", 8, 0, 1000)},
                                  [](scrSpriteAnimator& c, const ComponentFields& f) {
                                      // The images are loaded here, while the component is being
                                      // set up, and kept in the order of the list. Names are
                                      // relative to the art folder of the game content, so a scene
                                      // gives "folder/name" without the leading path.
                                      for (const std::string& name : f.texts("sprites"))
                                          c.sprites.push_back(engine::SpriteImage{
                                              engine::Texture::load((DataFolders::content() / "art" / name).string())});
                                      c.fps = float(f.number("fps", 8));
                                  }));
    // oriFade is limited to 0 to 1. It is copied even when overrideOriFade is off, so the
    // component receives both and decides between them.
    r.add(kind<scrSpriteFade>("scrSpriteFade",
                              {Number("fadeTime", 0.5, 0, kLong), Number("oriFade", 1, 0, 1), Bool("overrideOriFade", false)},
                              [](scrSpriteFade& c, const ComponentFields& f) {
                                  c.fadeTime = float(f.number("fadeTime", 0.5));
                                  c.oriFade = float(f.number("oriFade", 1));
                                  c.overrideOriFade = f.flag("overrideOriFade");
                              }));
    r.add(kind<scrRing>("scrRing", {Object("planet"), Number("scaleduration", 0.1, 0, 60)},
                        [](scrRing& c, const ComponentFields& f) {
                            // The scene names a whole object, but the ring needs its scrPlanet
                            // component, so that is looked up here. When no object is given, the
                            // component's planet pointer stays untouched.
                            if (engine::GameObject* p = f.object("planet")) c.planet = p->getComponent<scrPlanet>();
                            c.scaleduration = float(f.number("scaleduration", 0.1));
                        }));
    r.add(kind<PaintingStretch>("PaintingStretch", {}, nullptr));
    // The column is either 1 or 2, and 1 when left out.
    r.add(kind<scrCreditsText>("scrCreditsText", {Integer("column", 1, 1, 2), Bool("onMobileMenu", true), Number("fontSize", 56, 1, 1000)},
                               [](scrCreditsText& c, const ComponentFields& f) {
                                   c.column = int(f.integer("column", 1));
                                   c.onMobileMenu = f.flag("onMobileMenu", true);
                                   c.fontSize = float(f.number("fontSize", 56));
                               }));
    // The two road ends and the credits position have 0 as their upper limit, so they lie at or
    // left of x = 0, while originX may have either sign. With the defaults the credits at -15 fall
    // between the road's ends at -22 and -0.5. The spacing starts at 1, so neighbouring portals
    // cannot share a place.
    r.add(kind<scnMobileMenu>(
        "scnMobileMenu",
        {Number("originX", 24, -1e4, 1e4), Number("portalSpacing", 9, 1, 100), Number("roadStartX", -22, -1e4, 0),
         Number("roadEndX", -0.5, -1e4, 0), Number("creditsX", -15, -1e4, 0), Number("floorFadeOutDuration", 0.35, 0, 10),
         Number("floorFadeOutDelay", 0.04, 0, 10), Text("floorFadeOutEase", "InBack")},
        [](scnMobileMenu& c, const ComponentFields& f) {
            c.originX = float(f.number("originX", 24));
            c.portalSpacing = float(f.number("portalSpacing", 9));
            c.roadStartX = float(f.number("roadStartX", -22));
            c.roadEndX = float(f.number("roadEndX", -0.5));
            c.creditsX = float(f.number("creditsX", -15));
            c.floorFadeOutDuration = float(f.number("floorFadeOutDuration", 0.35));
            c.floorFadeOutDelay = float(f.number("floorFadeOutDelay", 0.04));
            c.floorFadeOutEase = f.text("floorFadeOutEase");
            // The ease is read without a default, so an empty text, whether left out or written
            // that way, is replaced by the same name that the field list declares.
            if (c.floorFadeOutEase.empty()) c.floorFadeOutEase = "InBack";
        }));
    // The whole list of objects is handed over in one assignment, replacing what the component
    // held.
    r.add(kind<SetActiveAtAwake>("SetActiveAtAwake", {List("objectsToSetActive", FieldType::Object)},
                                 [](SetActiveAtAwake& c, const ComponentFields& f) { c.objectsToSetActive = f.objects("objectsToSetActive"); }));
    // The order may be negative, down to -1e6, so an object can be sorted below the default order
    // of 0.
    r.add(kind<SetSortingLayer>("SetSortingLayer", {Text("sortingLayer", "Default"), Integer("orderInLayer", 0, -1e6, 1e6)},
                                [](SetSortingLayer& c, const ComponentFields& f) {
                                    c.sortingLayer = f.text("sortingLayer");
                                    c.orderInLayer = f.integer("orderInLayer");
                                }));
    // Adds the world kinds to the same registry, so a caller gets both groups from this one call.
    RegisterWorldKinds(r);
}

}  // namespace scenery
