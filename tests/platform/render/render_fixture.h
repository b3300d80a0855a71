// A headless host, engine, input and renderer for drawing tests, with helpers to
// run frames and read the picture back.
#pragma once

#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include <memory>
#include <string>

namespace engine {
// Readable failure messages.
inline void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}"; }
inline void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace engine

namespace engine::test {

class RenderFixture {
public:
    explicit RenderFixture(int width = 320, int height = 180, float pixelScale = 1) {
        log::setQuiet(true);
        HostConfig c;
        c.headless = true;
        c.width = width;
        c.height = height;
        c.pixelScale = pixelScale;
        std::string error;
        host = Host::create(c, error);
        if (!host) ADD_FAILURE() << "no headless host: " << error;
        engine = std::make_unique<Engine>();
        input = std::make_unique<Input>();
        renderer = std::make_unique<Renderer>(*engine, *host);
        scene = &engine->createEmptyScene("test");
        // Reads the output right after the renderer has drawn, before it is presented.
        engine->addFrameCallback(FramePhase::Render, [this] { if (capture_) last_ = renderer->captureFrame(); }, 1000);
    }
    ~RenderFixture() {
        renderer.reset();
        engine.reset();
        input.reset();
        host.reset();
    }

    /// Runs `n` frames; returns the picture of the last one.
    const Image& frame(int n = 1) {
        step(n - 1);
        capture_ = true;
        host->runFrame(*engine, *input);
        capture_ = false;
        return last_;
    }
    /// Runs `n` frames without reading the picture back.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) host->runFrame(*engine, *input);
    }

    /// Writes the last picture into the build directory for a person to look at.
    std::string save(const std::string& name) const {
        std::string path = std::string(VORLO_GENERATED_DIR) + "/render_" + name + ".png";
        std::string error;
        std::filesystem::create_directories(VORLO_GENERATED_DIR);
        EXPECT_TRUE(last_.savePng(path, error)) << error;
        return path;
    }

    const Image& last() const { return last_; }

    std::unique_ptr<Host> host;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    std::unique_ptr<Renderer> renderer;
    Scene* scene = nullptr;

private:
    bool capture_ = false;
    Image last_;
};

/// Whether two pixels differ by at most `tolerance` in every channel.
inline bool near(Rgba a, Rgba b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

/// Pixels whose colour is within `tolerance` (per channel) of `c`.
inline int countNear(const Image& img, Rgba c, int tolerance = 24, Rect area = {}) {
    int x0 = 0, y0 = 0, x1 = img.width(), y1 = img.height();
    if (area.w > 0) x0 = int(area.x), y0 = int(area.y), x1 = int(area.x + area.w), y1 = int(area.y + area.h);
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) {
            const Rgba& p = img.at(x, y);
            if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance) ++n;
        }
    return n;
}

/// Bounding box of pixels that differ from `background` by more than `tolerance`.
inline Rect inkBox(const Image& img, Rgba background, int tolerance = 40, Rect area = {}) {
    int x0 = 0, y0 = 0, x1 = img.width(), y1 = img.height();
    if (area.w > 0) x0 = int(area.x), y0 = int(area.y), x1 = int(area.x + area.w), y1 = int(area.y + area.h);
    int bx0 = x1, by0 = y1, bx1 = -1, by1 = -1;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) {
            const Rgba& p = img.at(x, y);
            int d = std::max({std::abs(p.r - background.r), std::abs(p.g - background.g), std::abs(p.b - background.b)});
            if (d > tolerance) bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
        }
    if (bx1 < 0) return {};
    return {float(bx0), float(by0), float(bx1 - bx0 + 1), float(by1 - by0 + 1)};
}

}  // namespace engine::test
