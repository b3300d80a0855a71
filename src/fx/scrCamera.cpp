/*
 * Drives the game camera's place, rotation, background colour and size, each as a start, a target,
 * a timer and a duration. The operations set these fields, and update() advances the timers and
 * writes the blended values to the object and its camera. A pulse, a zoom and a size change share
 * one set of fields, so the latest takes over from the one before. awake() must run first because
 * it supplies camobj, and beforeFirstFrame() sets the targets before the first blend.
 */
#include "fx/scrCamera.h"
#include "fx/FlashLimiter.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "core/scrDebugHUDMessage.h"
#include "core/scrPlanet.h"
#include "level/scrVfx.h"
#include "platform/input.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

scrCamera* g_instance = nullptr;

float clamp01(float t) { return std::clamp(t, 0.f, 1.f); }
float mix(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

scrCamera* scrCamera::instance() { return g_instance; }

void scrCamera::awake() {
    g_instance = this;
    camobj = gameObject().getComponent<engine::Camera>();
    if (!camobj) camobj = &gameObject().addComponent<engine::Camera>();
}

void scrCamera::onDestroy() {
    // A newer camera may have registered itself already, and must stay registered.
    if (g_instance == this) g_instance = nullptr;
}

void scrCamera::start() {
    // start() and update() both check, so the setup is done whichever runs first.
    if (!setUp_) beforeFirstFrame();
}

void scrCamera::beforeFirstFrame() {
    setUp_ = true;
    topos = frompos = pos = fx::Vec3{gameObject().localPosition, z_};
    if (!GCS::lofiVersion || calibrationScreen) tocol = camobj->backgroundColor;
    // Also replaces the 0 that Rewind() leaves in tosize.
    tosize = camsizenormal;
    if (GCS::lofiVersion && !calibrationScreen)
        if (engine::GameObject* bg = gameObject().findChild("BgController")) bg->setActive(true);
    if (GCS::lofiVersion) useWorldColours();
}

// The low-fidelity build colours a scene by its world: the current one in a level, the
// highest reached elsewhere, when the constants have a scheme for it.
void scrCamera::useWorldColours() {
    if (scrVfx* v = scrVfx::instance(scene()))
        v->UseWorldColourScheme(scrController::isGameWorld() ? scrController::currentworld : GCS::maxlevel);
    SetBgColour();
}

fx::Vec3 scrCamera::currentPosition() const { return fx::Vec3{gameObject().localPosition, z_}; }

void scrCamera::placeAt(fx::Vec3 p) {
    gameObject().localPosition = p.xy();
    // The object's position is 2D, so the depth is kept here.
    z_ = p.z;
}

engine::Color scrCamera::schemeBackground() const {
    if (scrVfx* v = scrVfx::instance(scene())) return v->currentColourScheme.colourBg;
    return scrVfx::DefaultColourScheme().colourBg;
}

// --- Operations

void scrCamera::ViewObjectInstant(engine::Vec2 target, bool includeOffset) {
    topos = fx::Vec3{target, z_};
    fx::Vec3 jump = topos;
    // topos stays without the offset, as update() adds it each frame.
    if (includeOffset) jump = jump + fx::Vec3{offset.x, offset.y, 0};
    frompos = jump;
    placeAt(jump);
}

void scrCamera::Refocus(engine::Vec2 target) {
    // pos is the place before shake, so the glide does not start from a shaken one.
    frompos = pos;
    topos = fx::Vec3{target, z_};
    timer = 0;
}

float scrCamera::visualDelay() const {
    const scrConductor* cond = scrConductor::instance();
    return cond ? cond->calibration_v : 0.f;
}

// With a visual offset of 0.05 s the pulse waits that long and update() starts it; at -0.05 it
// starts now, already 0.05 s in. A second call during the wait restarts the wait.
void scrCamera::Pulse() {
    if (!isPulsing) return;
    const float delay = visualDelay();
    if (delay > 0) {
        // The size in the meantime goes on with what it was doing (the last pulse's return).
        pulseWait_ = delay;
        return;
    }
    startPulse();
    pulsetimer = -delay;  // an earlier picture: already that far into the pulse
}

void scrCamera::startPulse() {
    pulseWait_ = 0;
    pulsetimer = 0;
    sizeTweenTime = pulsedur;
    tosize = camsizenormal;
    // The size jumps in and eases back: 4.9 to 5 with the values Rewind() sets.
    fromsize = camsizenormal - pulsemagnitude;
}

void scrCamera::FollowAfterHit(engine::Vec2 planet) {
    frompos = currentPosition();
    topos = fx::Vec3{planet, z_};
    // The press is seen by the song position; the picture follows the visual offset.
    timer = -visualDelay();
    Pulse();
}

void scrCamera::ZoomOut() {
    if (GCS::DisableAllZooming) return;
    // A waiting pulse would overwrite the target and duration set here.
    dropPendingPulse();
    pulsetimer = 0;
    isZoomingOut = true;
    tosize = 100;
    sizeTweenTime = 10;
}

void scrCamera::RotateSmooth(float angle) {
    rottimer = 0;
    fromrot = rot;
    // Adds to the target, not to the present angle, so two calls of 90 in quick succession end 180
    // further on.
    torot += angle;
}

void scrCamera::SetRotAngleLerp(float from, float to, float duration) {
    torot = to;
    fromrot = from;
    rottimer = 0;
    rotdur = duration;
}

// Fades from the given colour, or white, to the scheme's background. A limiter share of 0.5 starts
// the fade halfway between the two.
void scrCamera::FlashBg(std::optional<engine::Color> from, float seconds) {
    tocol = schemeBackground();
    const engine::Color start = from.value_or(engine::Color::white());
    // The whole background changes: a flash as the limiter counts it.
    const float share = FlashLimiter::Admit(std::abs(FlashLimiter::Luminance(start) - FlashLimiter::Luminance(tocol)));
    fromcol = engine::Color::lerp(tocol, start, share);
    coltimer = 0;
    coldur = seconds;
}

void scrCamera::FlashSpecialFloor() {
    const ColourScheme scheme = scrVfx::instance(scene()) ? scrVfx::instance(scene())->currentColourScheme
                                                          : scrVfx::DefaultColourScheme();
    FlashBg(engine::Color::lerp(scheme.colourBg, scheme.colourBarsHit, SpecialFloorFlashShare), SpecialFloorFlashSeconds);
}

void scrCamera::SetBgColour() {
    tocol = schemeBackground();
    // A finished timer makes update() show tocol at once.
    coltimer = coldur;
}

void scrCamera::setCamSizeInstant(float size) {
    dropPendingPulse();
    // Equal ends make the size independent of pulsetimer. camsizenormal is unchanged, so the next
    // pulse returns to the earlier normal size.
    tosize = fromsize = size;
}

void scrCamera::setCamSizeSmooth(float size, float duration) {
    dropPendingPulse();
    fromsize = camobj->orthographicSize;
    tosize = size;
    // Later pulses return to this size; setCamSizeLerp() leaves the normal size alone.
    camsizenormal = size;
    if (duration != KeepDuration) sizeTweenTime = duration;
    pulsetimer = 0;
}

void scrCamera::setCamSizeLerp(float from, float to, float dur) {
    dropPendingPulse();
    fromsize = from;
    tosize = to;
    sizeTweenTime = dur;
    pulsetimer = 0;
}

void scrCamera::setNewCamSizeNormal(float size, bool smooth) {
    dropPendingPulse();
    if (smooth) setCamSizeSmooth(size, KeepDuration);
    else tosize = fromsize = size;
    camsizenormal = size;
}

void scrCamera::Rewind() {
    isPulsing = isSizeTweening = isMoveTweening = true;
    moveHeld = staticColourHeld = false;
    isZoomingOut = false;
    topos = pos = frompos = fx::Vec3{};
    fromcol = tocol = col = engine::Color::clear();
    coltimer = 0;
    coldur = 1;
    timer = 0;
    camspeed = 0;
    pulsemagnitude = 0.1f;
    pulsedur = 1;
    rotdur = 5;
    camsizenormal = 5;
    fromsize = 5;
    tosize = 0;
    calibrationScreen = false;
    dropPendingPulse();
    placeAt({0, 0, CameraZ});
    // Comes last: it copies the place set above into the glide and reads calibrationScreen.
    beforeFirstFrame();
}

// --- Frame

void scrCamera::debugControls() {
    const engine::Input* in = engine::Input::current();
    if (!in) return;
    scrController* c = controller();
    if (in->getKey(SDLK_TAB) && c && c->chosenplanet)
        ViewObjectInstant(c->chosenplanet->gameObject().position(), false);
    if (in->getKeyDown(SDLK_w)) GCS::d_freeroam = !GCS::d_freeroam;
    if (GCS::d_freeroam) {
        float step = (in->getKey(SDLK_LSHIFT) || in->getKey(SDLK_RSHIFT)) ? 0.4f : 0.1f;
        engine::Vec2 move{};
        if (in->getKey(SDLK_LEFT)) move.x -= step;
        if (in->getKey(SDLK_RIGHT)) move.x += step;
        if (in->getKey(SDLK_UP)) move.y += step;
        if (in->getKey(SDLK_DOWN)) move.y -= step;
        // The move holds because update() skips its own placement in free roam.
        gameObject().localPosition += move;
    }
    float change = in->getKey(SDLK_MINUS) ? -0.3f : in->getKey(SDLK_EQUALS) ? 0.3f : 0.f;
    if (change != 0) {
        camobj->orthographicSize += change;
        camsizenormal = camobj->orthographicSize;
        scrDebugHUDMessage::Log(fmt::format("{:.1f}", camobj->orthographicSize));
    }
}

void scrCamera::update() {
    if (!setUp_) beforeFirstFrame();
    scrController* c = controller();
    if (isLevelEditor() && c && c->paused) return;
    if (KrC::debug()) debugControls();

    const float dt = float(engine::Time::deltaTime);
    const engine::Input* in = engine::Input::current();
    const bool sizeKeyHeld = in && (in->getKey(SDLK_MINUS) || in->getKey(SDLK_EQUALS));
    // Free roam or a held size key stops the move, turn and colour timers; the size block below
    // still runs.
    if (!GCS::d_freeroam && !sizeKeyHeld) {
        scrConductor* cond = scrConductor::instance();
        // Without a song clock (a tool scene) the glide keeps its last speed.
        if (cond) camspeed = float(2 * cond->crotchet);
        timer += dt;
        if (moveToOrigin) topos = fx::Vec3{0, 0, z_};
        // In a game world the camera follows even with isMoveTweening off, unless moveHeld is set.
        if (isMoveTweening || (c && c->gameworld && !moveHeld)) {
            // camspeed is a duration: two beats, or 1 s at a crotchet of 0.5; at 0 the camera goes
            // straight to the target. A timer still below 0 after a hit holds it at the start.
            float t = camspeed > 0 ? std::max(0.f, timer / camspeed) : 1.f;
            pos = fx::Vec3::slerp(frompos, topos + offset, t);
            placeAt(pos + shake);
        }
        rottimer += dt;
        rot = mix(fromrot, torot, clamp01(rotdur > 0 ? rottimer / rotdur : 1.f));
        gameObject().localRotation = rot;
        coltimer += dt;
        col = engine::Color::lerp(fromcol, tocol, clamp01(coldur > 0 ? coltimer / coldur : 1.f));
        camobj->backgroundColor = col;
        if (Bgcamstatic && !staticColourHeld) Bgcamstatic->backgroundColor = col;
    }
    if (isSizeTweening) {
        if (pulseWait_ > 0) {
            pulseWait_ -= dt;
            if (pulseWait_ <= 0) {
                const float late = -pulseWait_;  // the part of this frame after the pulse began
                startPulse();
                // pulsetimer gains dt just below, so dt is taken off here. With 0.010 s left to
                // wait and a frame of 0.016 s, late is 0.006 and the timer ends the frame at
                // 0.006.
                pulsetimer = late - dt;
            }
        }
        pulsetimer += dt;
        float t = clamp01(sizeTweenTime > 0 ? pulsetimer / sizeTweenTime : 1.f);
        camobj->orthographicSize = mix(fromsize, tosize, t) * userSizeMultiplier;
    }
}
