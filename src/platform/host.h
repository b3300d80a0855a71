// The host: the window (or its headless stand-in), the renderer, the event pump
// and the pacing of frames.
//
// The real host opens a resizable, high-DPI aware SDL window with an accelerated
// renderer and paces frames itself: while it waits for the next frame it pumps
// events about every millisecond. Each key and button event carries the time the
// display server gave it where the window system passes that on (X11), mapped onto
// the host clock, else the time the pump saw it (see DisplayStamps), so a press is
// judged at its own moment, not at the frame's, even when a frame was being drawn.
//
// Game controllers are opened as they are plugged in (see Gamepads); their buttons
// are stamped when the pump sees them.
//
// The headless host uses SDL's dummy video driver and the software renderer, and a
// virtual clock that advances exactly 1/fps per frame; runs are deterministic.
#pragma once

#include "platform/display_stamps.h"
#include "platform/engine.h"
#include "platform/gamepads.h"
#include "platform/input.h"
#include "platform/input_script.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HostConfig {
    bool headless = false;
    int fps = 60;                 ///< headless frames per virtual second
    int64_t maxFrames = -1;       ///< stop after this many frames (-1: run until quit)
    /// Frames (counted from 1) to save as PNG, with their file names.
    std::vector<std::pair<uint64_t, std::string>> screenshots;
    int width = 1280, height = 720;  ///< window size in points
    float pixelScale = 1;         ///< headless: pixels per point (2 simulates a high-DPI screen)
    /// Headless: the display's modes in pixels, largest first, the first being the
    /// desktop's (empty: the video driver's own).
    std::vector<SDL_DisplayMode> displayModes;
    std::string title = "Vorlo";
    bool fullscreen = false;
};

class Host {
public:
    /// Opens the window or the headless target. On failure returns null and sets `error`
    /// to a message for the player.
    static std::unique_ptr<Host> create(const HostConfig& config, std::string& error);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host* current();

    bool headless() const { return config_.headless; }
    const HostConfig& config() const { return config_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

    /// Seconds on the host clock: virtual in the headless host, the monotonic clock
    /// otherwise (the one the display server stamps its events with, so server times
    /// map onto it without drift). Press stamps and frame times use this clock.
    double now() const;

    /// Runs frames until the engine asks to quit, the window closes, or maxFrames.
    /// Returns the exit code.
    int run(Engine& engine, Input& input);

    /// Runs exactly one frame (tests drive the headless host with it).
    void runFrame(Engine& engine, Input& input);

    /// Writes the frame being drawn now as PNG. Call from a render callback, or use
    /// requestScreenshot to take it after the frame's drawing.
    bool screenshot(const std::string& path);
    void requestScreenshot(const std::string& path) { pendingShots_.push_back(path); }

    /// Window size in points, and the renderer's output in pixels.
    SDL_Point windowSize() const;
    SDL_Point drawableSize() const;
    /// Pixels per point (2 on a typical high-DPI screen).
    float pixelScale() const;

    void setFullscreen(bool on);
    bool fullscreen() const;
    /// Resizes the window (points). Returns false when the display refuses.
    bool setWindowSize(int w, int h);
    /// The display's modes (width, height in pixels, refresh), largest first.
    std::vector<SDL_DisplayMode> displayModes() const;
    /// The display's desktop mode, in pixels.
    SDL_DisplayMode desktopMode() const;
    /// Exclusive full screen at one of the display's modes (pixels). When the display
    /// refuses, the window is full screen at the desktop's mode and false is returned.
    bool setExclusiveFullscreen(const SDL_DisplayMode& pixels);

    /// Queues an event for the headless host to deliver at host time `stamp`
    /// (delivered in the first frame whose start is at or after it).
    void pushScriptedEvent(const SDL_Event& e, double stamp);
    /// Delivers a script's events at the start of their frames (frames counted from
    /// 1 as in screenshots), stamped with that start, before the frame's own events.
    /// Works in both hosts.
    void scheduleInputScript(std::vector<ScriptEvent> events) { script_.schedule(std::move(events)); }
    /// Frame of the last script event not yet delivered (0: none left).
    uint64_t pendingScriptFrame() const { return script_.lastFrame(); }

    /// Called at the start of every frame with the host time (the app renders the
    /// offline audio mix up to it in the headless host).
    std::function<void(double now)> beforeFrame;
    /// Sees every SDL event before the input state does (the editor's UI uses it).
    std::function<void(const SDL_Event&)> eventHook;
    /// The window's close button (or the system asked the program to quit): return
    /// false to keep running (the editor asks about unsaved changes first). Unset: close.
    std::function<bool()> onCloseRequested;
    /// Focus lost (false) or regained (true).
    std::function<void(bool focused)> onFocusChanged;
    /// The player switched full screen with F11 or Alt+Enter (the new mode).
    std::function<void(bool fullscreen)> onFullscreenToggled;

    uint64_t framesRun() const { return frames_; }
    /// Stops after frame `frame` at the latest (an earlier stop already set stays).
    void stopAfterFrame(uint64_t frame) {
        if (config_.maxFrames < 0 || int64_t(frame) < config_.maxFrames) config_.maxFrames = int64_t(frame);
    }
    /// Game controllers open now (they come and go as they are plugged in).
    int gamepadCount() const { return gamepads_ ? gamepads_->count() : 0; }

private:
    explicit Host(const HostConfig& config);
    void pumpEvents(Input& input, Engine& engine);
    void deliver(const SDL_Event& e, double stamp, Input& input, Engine& engine);
    void waitForNextFrame(Input& input, Engine& engine);
    double frameInterval() const;

    HostConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    uint64_t frames_ = 0;
    double virtualNow_ = 0;
    double nextFrame_ = 0;
    double lastFrameStart_ = 0;
    std::chrono::steady_clock::time_point clockStart_;
    DisplayStamps stamps_;
    std::unique_ptr<Gamepads> gamepads_;
    std::vector<std::pair<SDL_Event, double>> scripted_;
    ScriptPlayer script_;
    std::vector<SDL_Event> scriptFrame_;
    std::vector<std::string> pendingShots_;
    bool closeRequested_ = false;
    Host* previous_ = nullptr;
};

}  // namespace engine
