// Frame timing shared by the whole process: scaled and unscaled frame time, time
// scale, frame count, frame-rate target and vertical sync. The frame loop
// (Engine::step) writes it; everything else reads it.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    /// Seconds of the last frame multiplied by timeScale.
    static inline double deltaTime = 0;
    /// Seconds of the last frame, unaffected by timeScale.
    static inline double unscaledDeltaTime = 0;
    /// Scaled seconds since start-up.
    static inline double time = 0;
    /// Unscaled seconds since start-up.
    static inline double unscaledTime = 0;
    /// 0 pauses scaled time (game tweens and routines waiting on scaled seconds).
    static inline double timeScale = 1;
    /// Frames completed so far; the frame being run has number frameCount + 1 until it ends.
    static inline uint64_t frameCount = 0;
    /// Frames per second the host paces to; -1 for as fast as vsync or the host allows.
    static inline int targetFrameRate = -1;
    /// Vertical sync wanted (the real host applies it to the renderer).
    static inline bool vsync = true;

    static void reset() {
        deltaTime = unscaledDeltaTime = time = unscaledTime = 0;
        timeScale = 1;
        frameCount = 0;
        targetFrameRate = -1;
        vsync = true;
    }
};

}  // namespace engine
