/*
 * Splits the picture of one game camera into three passes, told apart by layer bits and ordered by
 * depth. Two new cameras are placed behind the game camera, which then gives up clearing and their
 * two layers. The pointers stored on scrCamera at the end mark the work as done, so a repeated
 * call changes nothing.
 */
#include "fx/BackgroundCameras.h"

#include "fx/BackgroundView.h"
#include "fx/scrCamera.h"
#include "platform/render/camera.h"
#include "platform/render/camera_follow.h"
#include "platform/scene.h"

void BackgroundCameras::Ensure(engine::Scene& scene) {
    scrCamera* sc = scene.findComponent<scrCamera>();
    if (!sc) return;
    engine::Camera* game = sc->camobj ? sc->camobj : sc->gameObject().getComponent<engine::Camera>();
    if (!game || sc->Bgcamstatic) return;
    const uint32_t staticBit = 1u << StaticLayer, followBit = 1u << FollowLayer;

    auto& still = scene.createObject("Bgcamstatic").addComponent<engine::Camera>();
    // Lower depths draw first: with the game camera at 0, this one is at -2 and the following one
    // at -1.
    still.depth = game->depth - 2;
    still.orthographicSize = game->orthographicSize;
    still.backgroundColor = game->backgroundColor;
    still.clear = engine::Camera::Clear::SolidColor;
    still.cullingMask = staticBit;

    engine::GameObject& followObj = scene.createObject("BGcam");
    auto& follow = followObj.addComponent<engine::Camera>();
    follow.depth = game->depth - 1;
    follow.clear = engine::Camera::Clear::Nothing;
    follow.cullingMask = followBit;
    followObj.addComponent<engine::CameraFollow>().setSource(game);

    // The level's own sky goes to the still camera, under the scenery's still layer
    // (it takes that camera's colour), and keeps its parallax with the game camera.
    if (BackgroundView* sky = scene.findComponent<BackgroundView>()) {
        sky->layer = StaticLayer;
        sky->parallaxSource = game;
    }
    game->clear = engine::Camera::Clear::Nothing;
    // Without this the game camera would draw both background layers a second time.
    game->cullingMask &= ~(staticBit | followBit);
    sc->Bgcamstatic = &still;
    sc->BGcam = &follow;
}
