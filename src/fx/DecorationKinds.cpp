// The beat-reactive decorations and the background bars as component kinds.
#include "base/DataFolders.h"
#include "fx/EffectKinds.h"
#include "fx/scrBackgroundBars.h"
#include "fx/scrBeatDecorations.h"
#include "platform/object.h"
#include "platform/render/texture.h"
#include "platform/tween_path.h"

namespace scenery {
namespace {

using engine::Color;
using engine::GameObject;

// Builds the kind for component type T. The maker runs later, once per component wanted: it adds a
// T to the object, lets set copy the fields into it and returns a pointer to the component just
// added. Every kind built here starts as a decoration, so one that is not must have the flag
// cleared before it is registered.
template <class T>
ComponentKind decoration(std::string name, std::vector<FieldSpec> fields, std::function<void(T&, const ComponentFields&)> set) {
    ComponentKind k;
    k.name = std::move(name);
    k.fields = std::move(fields);
    k.isDecoration = true;
    // The setter is captured by copy because the parameter is gone by the time the maker runs.
    k.make = [set](GameObject& o, const ComponentFields& f) -> engine::Component* {
        T& c = o.addComponent<T>();
        // Kinds without fields pass nullptr as their setter, and calling an empty std::function
        // would throw.
        if (set) set(c, f);
        return &c;
    };
    return k;
}

// The volume trackers share their fields: a spectrum bin and the range it maps to.
template <class T> ComponentKind volumeTracker(std::string name, double maxDefault) {
    // maxDefault serves both as the default in the field list and as the fallback in the setter,
    // so the two cannot drift apart. It is captured by value since the setter runs after this
    // function has returned.
    return decoration<T>(std::move(name),
                         {Integer("freq", 20, 0, 1023), Number("minmultiplier", 1, -100, 100),
                          Number("maxmultiplier", maxDefault, -100, 100)},
                         [maxDefault](T& v, const ComponentFields& f) {
                             v.freq = f.integer("freq", 20);
                             v.minmultiplier = float(f.number("minmultiplier", 1));
                             v.maxmultiplier = float(f.number("maxmultiplier", maxDefault));
                         });
}

// Reads one number as both axes and otherwise takes the first two: {3} gives (3, 3), {3, 4, 5}
// gives (3, 4), and an empty list gives the fallback.
engine::Vec2 pair(const std::vector<double>& v, engine::Vec2 fallback) {
    if (v.size() == 1) return {float(v[0]), float(v[0])};
    if (v.size() >= 2) return {float(v[0]), float(v[1])};
    return fallback;
}

}  // namespace

// Each entry pairs a field list with a setter that reads the same names back. The names are plain
// strings in both places, and many defaults are repeated as the setter's fallback, so a rename or
// a new default has to be made in both.
void RegisterDecorationKinds(ComponentRegistry& r) {
    r.add(decoration<scrBackgroundBars>(
        "scrBackgroundBars",
        {Number("indexMultiplier", 1, 0, 1024), Number("heightMultiplier", 1000, 0, 1e6),
         Number("failHeightMultiplier", 20, 0, 1e6), Number("firstBarMultiplier", 1, 0, 1e6)},
        [](scrBackgroundBars& b, const ComponentFields& f) {
            b.indexMultiplier = float(f.number("indexMultiplier", 1));
            b.heightMultiplier = float(f.number("heightMultiplier", 1000));
            b.failHeightMultiplier = float(f.number("failHeightMultiplier", 20));
            b.firstBarMultiplier = float(f.number("firstBarMultiplier", 1));
        }));
    r.add(decoration<scrBgbar>("scrBgbar", {Number("colorduration", 0.4, 0, 60)},
                               [](scrBgbar& b, const ComponentFields& f) { b.colorduration = float(f.number("colorduration", 0.4)); }));
    // The range of barwidth starts at 0.05 to keep the width above zero, while barborder may be
    // zero.
    r.add(decoration<scrBarMaker>(
        "scrBarMaker",
        {Object("objBar"), Number("barwidth", 1, 0.05, 100), Number("barborder", 0.1, 0, 100), Integer("minfreq", 50, 0, 1023),
         Integer("maxfreq", 1000, 0, 1023)},
        [](scrBarMaker& m, const ComponentFields& f) {
            m.objBar = f.object("objBar");
            m.barwidth = float(f.number("barwidth", 1));
            m.barborder = float(f.number("barborder", 0.1));
            m.minfreq = f.integer("minfreq", 50);
            m.maxfreq = f.integer("maxfreq", 1000);
        }));
    r.add(decoration<scrBgbarnew>("scrBgbarnew", {Number("maxheight", 5, 0, 1000), Number("minheight", 2, 0, 1000)},
                                  [](scrBgbarnew& b, const ComponentFields& f) {
                                      b.maxheight = float(f.number("maxheight", 5));
                                      b.minheight = float(f.number("minheight", 2));
                                  }));
    r.add(decoration<scrBackgroundSizeFollowCamera>(
        "scrBackgroundSizeFollowCamera", {Number("startObjScale", 1.1, 0.001, 1000)},
        [](scrBackgroundSizeFollowCamera& b, const ComponentFields& f) { b.startObjScale = float(f.number("startObjScale", 1.1)); }));
    r.add(decoration<scrBGCamNoRotate>("scrBGCamNoRotate", {}, nullptr));
    r.add(decoration<scrPulseOnBeat>("scrPulseOnBeat", {Number("pulsewidth", 1.2, 0, 1000), Number("time", 0.3, 0, 60)},
                                     [](scrPulseOnBeat& p, const ComponentFields& f) {
                                         p.pulsewidth = float(f.number("pulsewidth", 1.2));
                                         p.time = float(f.number("time", 0.3));
                                     }));
    r.add(decoration<scrColorChangeOnBeat>("scrColorChangeOnBeat", {List("arrcolors", FieldType::Colour)},
                                           [](scrColorChangeOnBeat& c, const ComponentFields& f) { c.arrcolors = f.colours("arrcolors"); }));
    r.add(decoration<scrOpacityChangeOnBeat>("scrOpacityChangeOnBeat", {List("arrOpacity", FieldType::Number, 0, 1)},
                                             [](scrOpacityChangeOnBeat& c, const ComponentFields& f) {
                                                 // Converted one by one because the list comes as
                                                 // doubles; its order is kept.
                                                 for (double v : f.numbers("arrOpacity")) c.arrOpacity.push_back(float(v));
                                             }));
    r.add(decoration<scrFlipOnBeat>("scrFlipOnBeat", {List("sprites", FieldType::Text)},
                                    [](scrFlipOnBeat& c, const ComponentFields& f) {
                                        // Each name is joined to the art folder below the content
                                        // folder, and its texture is loaded while the component is
                                        // being made. The order of the list becomes the order of
                                        // the sprites.
                                        for (const std::string& name : f.texts("sprites"))
                                            c.sprites.push_back(engine::SpriteImage{
                                                engine::Texture::load((DataFolders::content() / "art" / name).string())});
                                    }));
    r.add(decoration<scrOnBeatColor>(
        "scrOnBeatColor",
        {Colour("colorOn", Color::white()), Colour("colorOff", Color::clear()), Number("transitionDuration", 0.3, 0, 60)},
        [](scrOnBeatColor& c, const ComponentFields& f) {
            c.colorOn = f.colour("colorOn");
            c.colorOff = f.colour("colorOff", Color::clear());
            c.transitionDuration = float(f.number("transitionDuration", 0.3));
        }));
    r.add(decoration<scrOnSpecificBeat>("scrOnSpecificBeat", {Number("timetotrigger", 0, 0, 1e6)},
                                        [](scrOnSpecificBeat& c, const ComponentFields& f) { c.timetotrigger = float(f.number("timetotrigger")); }));
    // The two trackers are registered with the same fields and differ only in the default of
    // maxmultiplier: 1.5 for the scale, 1.2 for the fade.
    r.add(volumeTracker<scrVolumeTrackerScale>("scrVolumeTrackerScale", 1.5));
    r.add(volumeTracker<scrVolumeTrackerFade>("scrVolumeTrackerFade", 1.2));
    r.add(decoration<scrParallax>(
        "scrParallax",
        {List("posCamAtStart", FieldType::Number, -1e6, 1e6), Bool("relativeToCamera", false), Number("multiplier_x", 0.5, -100, 100),
         Number("multiplier_y", 0.5, -100, 100), Bool("dontalter_x", false), Bool("dontalter_y", false)},
        [](scrParallax& p, const ComponentFields& f) {
            // A single number stands for both axes here, and an empty list gives a default Vec2.
            p.posCamAtStart = pair(f.numbers("posCamAtStart"), {});
            p.relativeToCamera = f.flag("relativeToCamera");
            p.multiplier_x = float(f.number("multiplier_x", 0.5));
            p.multiplier_y = float(f.number("multiplier_y", 0.5));
            p.dontalter_x = f.flag("dontalter_x");
            p.dontalter_y = f.flag("dontalter_y");
        }));
    // Kept in a variable, unlike the other kinds, because its decoration flag has to change before
    // the registry takes it.
    ComponentKind path = decoration<engine::PathAnimation>(
        "PathAnimation",
        {List("points", FieldType::Number, -1e6, 1e6), Number("duration", 1, 0.01, 3600), Integer("loops", -1, -1, 1 << 20),
         Text("loopType", "Restart", {"Restart", "Yoyo"}), Bool("curved", false), Bool("closed", false),
         Bool("playOnStart", true), Text("ease", "Linear")},
        [](engine::PathAnimation& a, const ComponentFields& f) {
            // The points as x, y pairs, relative to the object's parent.
            std::vector<double> n = f.numbers("points");
            std::vector<engine::Vec2> pts;
            // Testing i + 1 drops an odd number at the end and is also right for an empty list,
            // where size() - 1 would wrap around. The list {0, 0, 4, 2, 7} gives the points (0, 0)
            // and (4, 2).
            for (size_t i = 0; i + 1 < n.size(); i += 2) pts.push_back({float(n[i]), float(n[i + 1])});
            a.curve = engine::PathCurve(std::move(pts), f.flag("curved") ? engine::PathShape::CatmullRom : engine::PathShape::Linear,
                                        f.flag("closed"));
            a.duration = f.number("duration", 1);
            // Zero lies inside the field's range of -1 to 1048576 but is turned into a single run;
            // other values pass unchanged, so -1 stays -1 and 3 stays 3.
            a.loops = f.integer("loops", -1) == 0 ? 1 : f.integer("loops", -1);
            // Any text other than Yoyo means Restart.
            a.loopType = f.text("loopType") == "Yoyo" ? engine::LoopType::Yoyo : engine::LoopType::Restart;
            a.playOnStart = f.flag("playOnStart", true);
            // The field list gives no choices for ease, unlike loopType, so the name is handed on
            // without a check here.
            a.ease = f.text("ease");
        });
    path.isDecoration = false;  // a path moves scenery at any quality
    r.add(std::move(path));
    r.add(decoration<scrLanternShake>("scrLanternShake", {}, nullptr));
    r.add(decoration<scrThingShake>("scrThingShake", {}, nullptr));
}

// Fills one registry with both groups. A caller of this function should not also call either of
// the two, or that group's kinds would be added a second time.
void RegisterFxKinds(ComponentRegistry& r) {
    RegisterEffectKinds(r);
    RegisterDecorationKinds(r);
}

}  // namespace scenery
