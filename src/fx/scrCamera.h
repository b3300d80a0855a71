// The game camera of a play scene (the object "Camera").
//
// Four independent glides run once per frame, each a start value, a target, a clock
// and a duration that other parts re-arm: the position glides towards the pivoting
// planet, the view turns about its axis, the background colour fades, and the
// orthographic size (zoom) tweens, including a short pulse on every hit. The camera
// decides nothing about the game: the controller, the planets, the countdown, the
// floor effects and the editor set its targets, and it interpolates.
//
// Positions are 3-vectors that keep the camera's depth (CameraZ), so the glide from
// one planet to the next, a spherical interpolation of two vectors from the origin,
// bends slightly.
#pragma once

#include "core/VorloBase.h"
#include "fx/Vec3.h"
#include "platform/math.h"

#include <optional>

namespace engine {
class Camera;
}

class scrCamera : public VorloBase {
public:
    static constexpr float CameraZ = -10;
    /// setCamSizeSmooth's "keep the present duration".
    static constexpr float KeepDuration = -999;

    engine::Camera* camobj = nullptr;
    /// Background cameras that background effects switch filters on; may be null.
    engine::Camera* BGcam = nullptr;
    engine::Camera* Bgcamstatic = nullptr;

    // --- Switches
    bool isPulsing = true;
    bool isSizeTweening = true;
    bool isZoomingOut = false;
    bool isMoveTweening = true;
    /// An effect stopped the glide: the camera then holds in a game world too (where
    /// it otherwise always glides). Cleared when the glide is switched on again.
    bool moveHeld = false;
    /// An effect set the static background camera's colour: the colour fade leaves it.
    bool staticColourHeld = false;
    bool moveToOrigin = false;
    bool calibrationScreen = false;

    // --- Position glide
    float timer = 0;
    fx::Vec3 topos, pos, frompos;
    float camspeed = 1.2f;
    fx::Vec3 offset;
    /// Added to the final position; the camera-shake effect writes it.
    fx::Vec3 shake;

    // --- Background colour fade
    engine::Color fromcol, tocol, col;
    float coltimer = 0, coldur = 1;

    // --- Rotation about the view axis (degrees, counter-clockwise)
    float rottimer = 0, rotdur = 5;
    float fromrot = 0, torot = 0, rot = 0;

    // --- Size (zoom) and the hit pulse
    float camsizenormal = 5;
    float fromsize = 5, tosize = 5;
    float sizeTweenTime = 1;
    float pulsetimer = 0;
    float userSizeMultiplier = 1;
    float pulsemagnitude = 0.2f;
    float pulsedur = 1;

    /// The scene's camera, or null.
    static scrCamera* instance();

    int updateOrder() const override { return PlayUpdateOrder::Camera; }
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // --- Operations
    /// Jumps onto `target` (plus the offset when asked); the glide clock is left alone.
    void ViewObjectInstant(engine::Vec2 target, bool includeOffset);
    /// Starts a glide from the last interpolated position to `target`.
    void Refocus(engine::Vec2 target);
    /// Snaps the size in by pulsemagnitude and lets it return over pulsedur. Like the
    /// rest of the picture it follows the visual offset: a later picture starts the
    /// pulse that much later, an earlier one starts it part way through.
    void Pulse();
    /// A pulse waits for the visual offset to pass; any other size change drops it.
    bool pulsePending() const { return pulseWait_ > 0; }
    /// The failure zoom-out: towards size 100 over 10 s (nothing when zooming is off).
    void ZoomOut();
    /// Turns by `angle` degrees more than the present target.
    void RotateSmooth(float angle);
    void SetRotAngleLerp(float from, float to, float duration);
    /// Fades the background from `from` (white when absent) to the scheme's colour over
    /// `seconds`.
    void FlashBg(std::optional<engine::Color> from = std::nullopt, float seconds = 1);
    /// A special floor's flash: from the scheme's background a share of the way towards its
    /// accent (the hit colour of its bars), so it belongs to the world's colours. It is
    /// back on the background well before the next one, even where speed changes come
    /// every beat, so the sky never stays tinted.
    void FlashSpecialFloor();
    static constexpr float SpecialFloorFlashShare = 0.2f;
    static constexpr float SpecialFloorFlashSeconds = 0.35f;
    /// Lands on the scheme's background colour at once.
    void SetBgColour();
    void setCamSizeInstant(float size);
    /// Tweens from the present size to `size`, which becomes the resting size.
    void setCamSizeSmooth(float size, float duration);
    void setCamSizeLerp(float from, float to, float dur);
    void setNewCamSizeNormal(float size, bool smooth);
    /// Switches the glide on or off for the effects; off holds the camera in a level.
    void SetMoveTweening(bool on) {
        isMoveTweening = on;
        moveHeld = !on;
    }
    void SetXOffset(float x) { offset.x = x; }
    void SetYOffset(float y) { offset.y = y; }
    /// Resets for an editor play-test.
    void Rewind();

    /// After an accepted press: glide from where the camera is now (shake included)
    /// to `planet`, then pulse.
    void FollowAfterHit(engine::Vec2 planet);

    /// The camera's present position (shake included) with its depth.
    fx::Vec3 currentPosition() const;
    /// The background colour of the scene's colour scheme.
    engine::Color schemeBackground() const;

private:
    void beforeFirstFrame();
    void useWorldColours();
    void placeAt(fx::Vec3 p);
    void debugControls();
    /// The visual offset in seconds (0 without a song clock).
    float visualDelay() const;
    void startPulse();
    void dropPendingPulse() { pulseWait_ = 0; }

    float z_ = CameraZ;  // depth of the camera plane (the engine draws in 2D)
    bool setUp_ = false;
    float pulseWait_ = 0;  // seconds until a pending pulse starts
};
