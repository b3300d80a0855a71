// A camera that keeps to another: each frame, after every update, it takes the
// position, turn and orthographic size of its source (each by choice), so a
// background camera behind the game camera moves and zooms with it while drawing
// other layers with filters of its own. A static background camera simply has none.
#pragma once

#include "platform/render/camera.h"

namespace engine {

class CameraFollow : public Component {
public:
    /// Runs after the game's cameras have moved.
    static constexpr int kUpdateOrder = 1000;

    /// The camera to keep to; forgotten when its object goes away.
    void setSource(Camera* camera);
    Camera* source() const { return source_; }
    bool followPosition = true;
    bool followRotation = true;
    bool followSize = true;
    /// The source's size is multiplied by this.
    float sizeMultiplier = 1;
    /// Share of the source's movement followed (1: all of it; less: a farther layer).
    float parallax = 1;

    CameraFollow() = default;
    CameraFollow(const CameraFollow& o);
    CameraFollow& operator=(const CameraFollow&) = delete;
    ~CameraFollow() override { setSource(nullptr); }
    std::unique_ptr<Component> clone() const override { return std::make_unique<CameraFollow>(*this); }
    int updateOrder() const override { return kUpdateOrder; }
    void start() override;
    void lateUpdate() override;

private:
    Camera* source_ = nullptr;
    int goneId_ = 0;
    Vec2 sourceStart_, ownStart_;
    bool anchored_ = false;
};

}  // namespace engine
