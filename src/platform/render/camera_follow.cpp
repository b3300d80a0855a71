/*
 * Each frame, copies the position and rotation of a source camera's object onto this object and
 * the source's size onto this object's own camera, each behind its own flag. start records both
 * starting positions, from which movement is measured; changing the source discards them, so the
 * next lateUpdate records them afresh. When the source's object goes away the pointer is cleared
 * and nothing moves any more.
 */
#include "platform/render/camera_follow.h"

#include <algorithm>
#include <cmath>

namespace engine {

CameraFollow::CameraFollow(const CameraFollow& o)
    : Component(o), followPosition(o.followPosition), followRotation(o.followRotation), followSize(o.followSize),
      sizeMultiplier(o.sizeMultiplier), parallax(o.parallax) {
    setSource(o.source_);
}

void CameraFollow::setSource(Camera* camera) {
    if (source_ && goneId_) source_->gameObject().cancelOnGone(goneId_);
    source_ = camera;
    goneId_ = 0;
    anchored_ = false;
    if (source_) goneId_ = source_->gameObject().onGone([this] { source_ = nullptr, goneId_ = 0; });
}

void CameraFollow::start() {
    if (!source_) return;
    sourceStart_ = source_->gameObject().position();
    ownStart_ = gameObject().position();
    anchored_ = true;
}

void CameraFollow::lateUpdate() {
    // A source that went away leaves the camera where it is.
    if (!source_) return;
    if (!anchored_) start();
    GameObject& self = gameObject();
    if (followPosition) {
        Vec2 moved = source_->gameObject().position() - sourceStart_;
        float share = std::isfinite(parallax) ? parallax : 1.f;
        // At a share of 1 the source's position is taken outright, without this object's starting
        // offset; at 0.25, a source that moved 8 units puts this object 2 units from its start.
        self.setPosition(share == 1 ? source_->gameObject().position() : ownStart_ + moved * share);
    }
    if (followRotation) self.setRotation(source_->gameObject().rotation());
    if (Camera* own = self.getComponent<Camera>(); own && followSize) {
        float m = std::isfinite(sizeMultiplier) && sizeMultiplier > 0 ? sizeMultiplier : 1.f;
        own->orthographicSize = std::max(0.001f, source_->orthographicSize * m);
    }
}

}  // namespace engine
