// The effects as component kinds a level scene places on its floors.
#include "fx/EffectKinds.h"

#include "fx/BackgroundCameras.h"
#include "fx/ffxEffects.h"
#include "platform/object.h"

namespace scenery {
namespace {

using engine::Color;
using engine::GameObject;

// Every effect shares the base's two fields.
template <class T>
ComponentKind effect(std::string name, std::vector<FieldSpec> fields, std::function<void(T&, const ComponentFields&)> set) {
    // The shared fields go behind the kind's own, so ffxCamMove ends up with follow, beatDelay and
    // hifiEffect. The list was passed by value, so the caller's copy is not touched. An effect
    // must not list these two names itself.
    fields.push_back(Number("beatDelay", 0, 0, 1024));
    fields.push_back(Bool("hifiEffect", false));
    ComponentKind k;
    k.name = std::move(name);
    k.fields = std::move(fields);
    // Marks the kind as an effect; the decoration flag is left at its default.
    k.isEffect = true;
    // Holds its own copy of the setter, since it is called long after this function has returned.
    k.make = [set](GameObject& o, const ComponentFields& f) -> engine::Component* {
        T& e = o.addComponent<T>();
        // The shared fields are set before the kind's own setter runs, so a setter finds them
        // filled in and the component already attached to its object. T must therefore have both
        // members.
        e.beatDelay = float(f.number("beatDelay"));
        e.hifiEffect = f.flag("hifiEffect");
        // Kinds with only the shared fields pass nullptr, and an empty std::function must not be
        // called.
        if (set) set(e, f);
        return &e;
    };
    return k;
}

// Upper limit of the time, duration and tweenDuration fields below. beatDelay and timeInCrotchets
// do not use it and end at 1024 instead.
constexpr double kLongest = 3600;  // seconds any effect may take

}  // namespace

// Registers each effect with its own fields and a setter that copies them into the new component.
// A field's name appears in the list and again in the setter, and the two strings must match;
// where the setter repeats a default, that must match too.
void RegisterEffectKinds(ComponentRegistry& r) {
    // The one setter here that reaches beyond its component. It can ask for the scene because the
    // maker has already added the effect to its object. It runs for each ffxBgColor made, so
    // Ensure is called again when a scene holds several.
    r.add(effect<ffxBgColor>("ffxBgColor", {Colour("color", Color::black())}, [](ffxBgColor& e, const ComponentFields& f) {
        e.color = f.colour("color");
        // The effect needs the static background camera the scene may not have yet.
        BackgroundCameras::Ensure(e.gameObject().scene());
    }));
    {
        // The list is built as a variable so that its choices can be filled in before it goes into
        // the kind. They come from EffectActions::Names(), read once at registration, so the names
        // need not be repeated here.
        FieldSpec actions = List("actions", FieldType::Text);
        actions.choices = EffectActions::Names();
        r.add(effect<ffxCallFunction>("ffxCallFunction", {actions},
                                      [](ffxCallFunction& e, const ComponentFields& f) { e.actions = f.texts("actions"); }));
    }
    // Has no fields of its own but still gets beatDelay and hifiEffect.
    r.add(effect<ffxCamInst>("ffxCamInst", {}, nullptr));
    r.add(effect<ffxCamMove>("ffxCamMove", {Bool("follow", true)},
                             [](ffxCamMove& e, const ComponentFields& f) { e.follow = f.flag("follow", true); }));
    r.add(effect<ffxCamRestore>("ffxCamRestore", {}, nullptr));
    // size starts at 0.1, which keeps zero and negative sizes out of its range, while a
    // tweenDuration of zero is allowed.
    r.add(effect<ffxCamSetParams>(
        "ffxCamSetParams",
        {Number("size", 5, 0.1, 1000), Number("tweenDuration", 0, 0, kLongest), Bool("isPulsing", true), Bool("isMoving", true)},
        [](ffxCamSetParams& e, const ComponentFields& f) {
            e.size = float(f.number("size", 5));
            e.tweenDuration = float(f.number("tweenDuration"));
            e.isPulsing = f.flag("isPulsing", true);
            e.isMoving = f.flag("isMoving", true);
        }));
    r.add(effect<ffxCamShake>("ffxCamShake", {Number("strength", 0.3, 0, 100), Number("duration", 0.5, 0, kLongest)},
                              [](ffxCamShake& e, const ComponentFields& f) {
                                  e.strength = float(f.number("strength", 0.3));
                                  e.duration = float(f.number("duration", 0.5));
                              }));
    r.add(effect<ffxFadeIn>("ffxFadeIn", {Object("objFade"), Number("time", 1, 0, kLongest), Number("value", 1, 0, 1)},
                            [](ffxFadeIn& e, const ComponentFields& f) {
                                e.objFade = f.object("objFade");
                                e.time = float(f.number("time", 1));
                                e.value = float(f.number("value", 1));
                            }));
    r.add(effect<ffxFlash>("ffxFlash",
                           {Text("flashstyle", "Flash", {"Flash", "Reverse", "StayBlack", "Kill"}),
                            Number("timeInCrotchets", 1, 0, 1024), Colour("color", Color::white())},
                           [](ffxFlash& e, const ComponentFields& f) {
                               const std::string s = f.text("flashstyle");
                               // Turns the text into the enum, with Flash for anything that
                               // matches no other style: "Kill" fails the first two tests and is
                               // caught by the third. A new style needs an entry in the choices
                               // above as well as a test here, or it would end up as Flash.
                               e.flashstyle = s == "Reverse" ? ffxFlashStyle::Reverse
                                            : s == "StayBlack" ? ffxFlashStyle::StayBlack
                                            : s == "Kill" ? ffxFlashStyle::Kill
                                                          : ffxFlashStyle::Flash;
                               e.timeInCrotchets = float(f.number("timeInCrotchets", 1));
                               e.color = f.colour("color");
                           }));
    r.add(effect<ffxFlashSprite>("ffxFlashSprite", {Object("objFade"), Number("time", 1, 0, kLongest)},
                                 [](ffxFlashSprite& e, const ComponentFields& f) {
                                     e.objFade = f.object("objFade");
                                     e.time = float(f.number("time", 1));
                                 }));
    r.add(effect<ffxHueSpriteTween>("ffxHueSpriteTween",
                                    {Object("spriteObject"), Colour("color", Color::white()), Number("time", 1, 0, kLongest)},
                                    [](ffxHueSpriteTween& e, const ComponentFields& f) {
                                        e.spriteObject = f.object("spriteObject");
                                        e.color = f.colour("color");
                                        e.time = float(f.number("time", 1));
                                    }));
    // The lower limit of size is 0.4 here, higher than the 0.1 of ffxCamSetParams.
    r.add(effect<ffxJerkCam>("ffxJerkCam", {Number("size", 5, 0.4, 1000), Bool("shouldSkewAngle", false)},
                             [](ffxJerkCam& e, const ComponentFields& f) {
                                 e.size = float(f.number("size", 5));
                                 e.shouldSkewAngle = f.flag("shouldSkewAngle");
                             }));
    // The range of pulsemag includes negative values.
    r.add(effect<ffxPulseMag>("ffxPulseMag", {Number("pulsemag", 0.2, -100, 100), Bool("justOnce", false)},
                              [](ffxPulseMag& e, const ComponentFields& f) {
                                  e.pulsemag = float(f.number("pulsemag", 0.2));
                                  e.justOnce = f.flag("justOnce");
                              }));
    r.add(effect<ffxScriptEnable>("ffxScriptEnable", {Object("path"), Bool("enable", true)},
                                  [](ffxScriptEnable& e, const ComponentFields& f) {
                                      e.path = f.object("path");
                                      e.enable = f.flag("enable", true);
                                  }));
    r.add(effect<ffxSetMenuPhase>("ffxSetMenuPhase", {Integer("phase", 0, -1000, 1000)},
                                  [](ffxSetMenuPhase& e, const ComponentFields& f) { e.phase = f.integer("phase"); }));
    r.add(effect<ffxSetOffset>("ffxSetOffset", {Number("xoffset", 0, -1000, 1000), Number("yoffset", 0, -1000, 1000)},
                               [](ffxSetOffset& e, const ComponentFields& f) {
                                   e.xoffset = float(f.number("xoffset"));
                                   e.yoffset = float(f.number("yoffset"));
                               }));
    r.add(effect<ffxSpeed>("ffxSpeed", {Number("speed", 1, 0, 100)},
                           [](ffxSpeed& e, const ComponentFields& f) { e.speed = float(f.number("speed", 1)); }));
    r.add(effect<ffxSpriteRotate>(
        "ffxSpriteRotate",
        {Object("spriteObject"), List("angleDegrees", FieldType::Number, -36000, 36000), Number("time", 1, 0, kLongest)},
        [](ffxSpriteRotate& e, const ComponentFields& f) {
            e.spriteObject = f.object("spriteObject");
            // One number sets only the z angle, so {90} gives angleZ = 90. Three or more set x, y
            // and z from the first three. With none or two, the angles keep the values the
            // component started with. The commas in the second branch join three assignments into
            // one statement, so all of them belong to the else if.
            std::vector<double> a = f.numbers("angleDegrees");
            // (x, y, z) or just z.
            if (a.size() == 1) e.angleZ = float(a[0]);
            else if (a.size() >= 3) e.angleX = float(a[0]), e.angleY = float(a[1]), e.angleZ = float(a[2]);
            e.time = float(f.number("time", 1));
        }));
    r.add(effect<ffxSpriteScale>("ffxSpriteScale",
                                 {Object("spriteObject"), List("scale", FieldType::Number, -1000, 1000), Number("time", 1, 0, kLongest)},
                                 [](ffxSpriteScale& e, const ComponentFields& f) {
                                     e.spriteObject = f.object("spriteObject");
                                     // One number scales both axes, so {2} gives (2, 2); of a
                                     // longer list the first two count, so {1, 2, 3} gives (1, 2).
                                     // An empty list leaves the component's own starting scale.
                                     std::vector<double> s = f.numbers("scale");
                                     if (s.size() == 1) e.scale = {float(s[0]), float(s[0])};
                                     else if (s.size() >= 2) e.scale = {float(s[0]), float(s[1])};
                                     e.time = float(f.number("time", 1));
                                 }));
    // Registered through the same helper despite its different prefix, so it carries the two
    // shared fields like the rest.
    r.add(effect<scrIntroFloorLock>("scrIntroFloorLock", {}, nullptr));
}

}  // namespace scenery
