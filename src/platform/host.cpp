/*
 * Opens the window and renderer, passes SDL events to the input state and drives the engine frame
 * by frame. run repeats runFrame, which delivers the waiting events, clears the target, steps the
 * engine, saves screenshots and presents. In a real window waitForNextFrame then pumps events
 * until the next frame is due, and the following step sees them. Scripted, queued and real events
 * all reach the input through deliver. Headless time is computed from the frame count, and nothing
 * waits.
 */
#include "platform/host.h"

#include "platform/current_instance.h"
#include "platform/log.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {
namespace {
Host* g_host = nullptr;

// With no display SDL quietly falls back to its invisible drivers; a player would
// then stare at nothing. Those count as a display only when asked for by name.
bool hasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    std::string d = driver;
    if (d != "offscreen" && d != "dummy") return true;
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    // An invisible driver passes when SDL_VIDEODRIVER names exactly the one in use; an unset
    // variable means nobody asked for it.
    return wanted && d == wanted;
}
}  // namespace

Host* Host::current() { return g_host; }

Host::Host(const HostConfig& config) : config_(config) {
    previous_ = g_host;
    g_host = this;
    clockStart_ = std::chrono::steady_clock::now();
}

Host::~Host() {
    // A host that create gave up on also ends here, hence the null checks. Pads close while SDL is
    // still running, and the renderer goes before the window it draws to.
    gamepads_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    unlinkCurrent(g_host, this, &Host::previous_);
}

std::unique_ptr<Host> Host::create(const HostConfig& config, std::string& error) {
    // Unusable settings are replaced in a copy: an fps of 0 or less becomes 60, which keeps 1 /
    // fps finite, and a pixel scale that is zero, negative or not finite becomes 1.
    HostConfig c = config;
    if (c.fps <= 0) c.fps = 60;
    if (c.pixelScale <= 0 || !std::isfinite(c.pixelScale)) c.pixelScale = 1;
    if (c.headless) {
        // Both must be chosen before SDL starts its video subsystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The host exists before SDL starts, so each early return below destroys it and undoes what
    // was set up so far.
    std::unique_ptr<Host> host(new Host(c));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = fmt::format("Cannot open a window: {}. Run with --headless to play without a display.",
                            SDL_GetError());
        return nullptr;
    }
    // The driver is known only once the video subsystem has started, so this check has to follow
    // the call above.
    if (!c.headless && !hasDisplay()) {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        // A variable that is set but empty counts as unset. When both have a value, the message
        // names DISPLAY.
        std::string why = (x && *x) || (w && *w)
                              ? fmt::format("the display '{}' could not be opened", (x && *x) ? x : w)
                              : std::string("no display was found (DISPLAY and WAYLAND_DISPLAY are not set)");
        error = fmt::format("Cannot open a window: {}. Run with --headless to play without a display.", why);
        return nullptr;
    }
    if (c.headless) {
        // The hidden window is sized in pixels: 1280 by 720 at scale 2 gives 2560 by 1440, while
        // windowSize goes on reporting 1280 by 720.
        int w = int(std::lround(c.width * c.pixelScale)), h = int(std::lround(c.height * c.pixelScale));
        host->window_ = SDL_CreateWindow(c.title.c_str(), 0, 0, w, h, SDL_WINDOW_HIDDEN);
        if (host->window_) host->renderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    } else {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (c.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        host->window_ = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         c.width, c.height, flags);
        if (host->window_) {
            // Frames are paced by the host (see waitForNextFrame), not by blocking in vsync.
            host->renderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            if (!host->renderer_) {
                log::warningf("No accelerated renderer ({}); using the software renderer", SDL_GetError());
                host->renderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            }
        }
    }
    if (!host->window_ || !host->renderer_) {
        error = fmt::format("Cannot open a window: {}. Run with --headless to play without a display.",
                            SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(host->renderer_, SDL_BLENDMODE_BLEND);
    if (!c.headless) DisplayStamps::enable();
    // Headless there is no window focus to wait for before pads may act.
    host->gamepads_ = std::make_unique<Gamepads>(c.headless);
    return host;
}

double Host::now() const {
    // Virtual time stands still within a frame; runFrame moves it on at the next one.
    if (config_.headless) return virtualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - clockStart_).count();
}

SDL_Point Host::windowSize() const {
    if (config_.headless) return {config_.width, config_.height};
    SDL_Point p{0, 0};
    SDL_GetWindowSize(window_, &p.x, &p.y);
    return p;
}

SDL_Point Host::drawableSize() const {
    SDL_Point p{0, 0};
    SDL_GetRendererOutputSize(renderer_, &p.x, &p.y);
    return p;
}

float Host::pixelScale() const {
    SDL_Point w = windowSize(), d = drawableSize();
    // A width of 0 gives a scale of 1 instead of a division by zero.
    return w.x > 0 ? float(d.x) / float(w.x) : 1.f;
}

void Host::setFullscreen(bool on) {
    if (config_.headless) {
        config_.fullscreen = on;
        return;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warningf("Could not change full-screen mode: {}", SDL_GetError());
}

bool Host::fullscreen() const {
    if (config_.headless) return config_.fullscreen;
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool Host::setWindowSize(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    if (config_.headless) {
        config_.width = w;
        config_.height = h;
        // The stored size is in points and the hidden window in pixels, so both change together
        // and pixelScale keeps its value.
        SDL_SetWindowSize(window_, int(std::lround(w * config_.pixelScale)), int(std::lround(h * config_.pixelScale)));
        return true;
    }
    SDL_SetWindowSize(window_, w, h);
    // SDL_SetWindowSize returns no result, so the size is read back; a window system that granted
    // another size makes this return false.
    int aw = 0, ah = 0;
    SDL_GetWindowSize(window_, &aw, &ah);
    return aw == w && ah == h;
}

namespace {

int displayIndexOf(SDL_Window* window) {
    // Without a window, or when SDL reports an error as a negative index, display 0 is used.
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return display < 0 ? 0 : display;
}

// Pixels per unit of the driver's display modes. Most drivers give pixels; some give
// points on a high-DPI screen, which shows as a desktop mode as large as the display's
// bounds (always points) while the window has more pixels than points.
float modeUnitInPixels(SDL_Window* window, float pixelScale) {
    if (std::fabs(pixelScale - 1) < 0.01f) return 1;
    const int display = displayIndexOf(window);
    SDL_DisplayMode desktop{};
    SDL_Rect bounds{};
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return 1;
    // Example at scale 2 with bounds of 1440 by 900: a desktop mode of 1440 by 900 is in points
    // and gives 2, so it stands for 2880 by 1800 pixels. A desktop mode of 2880 by 1800 is already
    // in pixels and gives 1.
    return desktop.w == bounds.w && desktop.h == bounds.h ? pixelScale : 1;
}

SDL_DisplayMode inPixels(SDL_DisplayMode m, float unit) {
    m.w = int(std::lround(float(m.w) * unit));
    m.h = int(std::lround(float(m.h) * unit));
    return m;
}

}  // namespace

std::vector<SDL_DisplayMode> Host::displayModes() const {
    if (config_.headless && !config_.displayModes.empty()) return config_.displayModes;
    std::vector<SDL_DisplayMode> modes;
    const int display = displayIndexOf(window_);
    const float unit = modeUnitInPixels(window_, pixelScale());
    // SDL reports failure as a negative count, which skips the loop and returns an empty list. A
    // single mode that cannot be read is left out.
    int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back(inPixels(m, unit));
    }
    return modes;
}

bool Host::setExclusiveFullscreen(const SDL_DisplayMode& pixels) {
    if (config_.headless) {
        config_.fullscreen = true;
        // The size in points is the mode divided by the fixed scale: 2560 by 1440 at scale 2
        // becomes 1280 by 720.
        return setWindowSize(int(std::lround(float(pixels.w) / config_.pixelScale)),
                             int(std::lround(float(pixels.h) / config_.pixelScale)));
    }
    const float unit = modeUnitInPixels(window_, pixelScale());
    SDL_DisplayMode want = pixels;
    // Reverses the conversion made in displayModes, because SDL expects modes in the driver's own
    // unit.
    want.w = int(std::lround(float(pixels.w) / unit));
    want.h = int(std::lround(float(pixels.h) / unit));
    SDL_DisplayMode got{};
    // SDL may answer with a larger mode than the one wanted, so width and height must match
    // exactly; the refresh rate may differ. The tests run from left to right, so the mode is set
    // on the window before full screen is switched on.
    if (!SDL_GetClosestDisplayMode(displayIndexOf(window_), &want, &got) || got.w != want.w || got.h != want.h ||
        SDL_SetWindowDisplayMode(window_, &got) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return false;
    }
    return true;
}

SDL_DisplayMode Host::desktopMode() const {
    if (config_.headless && !config_.displayModes.empty()) return config_.displayModes.front();
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(displayIndexOf(window_), &m) == 0) return inPixels(m, modeUnitInPixels(window_, pixelScale()));
    // With no readable desktop mode, the renderer's output size at 60 Hz takes its place.
    const SDL_Point d = drawableSize();
    return SDL_DisplayMode{SDL_PIXELFORMAT_UNKNOWN, d.x, d.y, 60, nullptr};
}

void Host::pushScriptedEvent(const SDL_Event& e, double stamp) {
    scripted_.emplace_back(e, stamp);
    // pumpEvents takes from the front, so the list stays ordered by stamp. The sort is stable so
    // that a press and a release pushed with the same stamp are not swapped.
    std::stable_sort(scripted_.begin(), scripted_.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
}

// Reads what the renderer has drawn so far, so it has to run before SDL_RenderPresent; SDL does
// not define the back buffer's content after that.
bool Host::screenshot(const std::string& path) {
    SDL_Point size = drawableSize();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, surface->pixels, surface->pitch) == 0 &&
              IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) log::warningf("Could not save the screenshot '{}': {}", path, SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

void Host::deliver(const SDL_Event& e, double stamp, Input& input, Engine& engine) {
    if (eventHook) eventHook(e);
    // Without a callback a quit request closes the host. With one, its answer decides, and false
    // lets run go on.
    if (e.type == SDL_QUIT) closeRequested_ = !onCloseRequested || onCloseRequested();
    if (gamepads_) gamepads_->handleEvent(e);
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Once focus is gone the key-up may go to another window, and a key still marked as
            // held would stay down.
            input.releaseAll(stamp);
            if (onFocusChanged) onFocusChanged(false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            if (onFocusChanged) onFocusChanged(true);
        }
    }
    input.handleEvent(e, stamp);
    // F11 and Alt+Enter toggle full screen; the key is never a game press.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        SDL_Keycode k = e.key.keysym.sym;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        // This comes after input.handleEvent because swallowKeyDown takes back the press recorded
        // there. Repeats are skipped, so holding the key toggles once.
        if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
            input.swallowKeyDown(k);
            setFullscreen(!fullscreen());
            if (onFullscreenToggled) onFullscreenToggled(fullscreen());
        }
    }
}

void Host::pumpEvents(Input& input, Engine& engine) {
    if (config_.headless) {
        // The tiny tolerance admits an event stamped at the frame's start even when the two times
        // differ by a rounding error.
        while (!scripted_.empty() && scripted_.front().second <= virtualNow_ + 1e-12) {
            // The event is copied and removed before delivery, because a callback that pushes
            // another event would change the list underneath it.
            auto [e, stamp] = scripted_.front();
            scripted_.erase(scripted_.begin());
            deliver(e, stamp, input, engine);
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) deliver(e, virtualNow_, input, engine);
        return;
    }
    SDL_Event e;
    // The pump runs about every millisecond; an event without a server time keeps
    // the time it was seen.
    while (SDL_PollEvent(&e)) {
        const double seen = now();
        // When take returns true, the event stops here and reaches neither the hooks nor the input
        // state.
        if (stamps_.take(e, seen)) continue;
        deliver(e, stamps_.stampFor(e, seen), input, engine);
    }
    stamps_.endPump();
}

double Host::frameInterval() const {
    if (config_.headless) return 1.0 / config_.fps;
    double rate = Time::targetFrameRate > 0 ? Time::targetFrameRate : 0;
    // With vsync the display's refresh rate decides and the target is ignored. Without it, a
    // target of 30 gives 1/30 s whatever the display, and no target means the refresh rate. A rate
    // that cannot be read counts as 60.
    if (Time::vsync || rate <= 0) {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(window_);
        double refresh = (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
                             ? mode.refresh_rate
                             : 60;
        rate = rate > 0 ? std::min(rate, refresh) : refresh;
        if (Time::vsync) rate = refresh;
    }
    // A target below 1 is raised to 1, so an interval lasts a second at most.
    return 1.0 / std::max(1.0, rate);
}

void Host::waitForNextFrame(Input& input, Engine& engine) {
    double interval = frameInterval();
    if (nextFrame_ == 0) nextFrame_ = now();
    nextFrame_ += interval;
    double t = now();
    // A small delay keeps the schedule, so the next wait is shorter and the average rate holds.
    // With an interval of 0.016 and a deadline of 1.000, arriving at 1.010 leaves the deadline
    // alone, while arriving at 1.020 moves it to 1.020.
    if (t > nextFrame_ + interval) nextFrame_ = t;  // fell behind: do not try to catch up
    while ((t = now()) < nextFrame_) {
        pumpEvents(input, engine);
        // SDL_Delay can sleep longer than asked, so within the last 1.5 ms the loop keeps pumping
        // without sleeping.
        double left = nextFrame_ - t;
        if (left > 0.0015) SDL_Delay(1);
    }
}

void Host::runFrame(Engine& engine, Input& input) {
    double start;
    if (config_.headless) {
        // Dividing the count, instead of adding 1 / fps each time, keeps rounding errors from
        // piling up: after 90 frames at 60 fps the time is 1.5.
        virtualNow_ = double(frames_) / config_.fps;
        start = virtualNow_;
    } else {
        start = now();
    }
    // The first frame has no earlier start to measure from: headless it lasts one full step, in a
    // real window 0.
    double dt = frames_ == 0 ? (config_.headless ? 1.0 / config_.fps : 0.0) : start - lastFrameStart_;
    if (!config_.headless) dt = std::min(dt, 0.25);  // a stall (debugger, drag) is not game time
    lastFrameStart_ = start;
    if (beforeFrame) beforeFrame(start);
    SDL_Point size = windowSize();
    // Input turns touch fractions into points with this size, so it must be set before any event
    // is delivered. It is set again after the pump because an event may have resized the window.
    input.setWindowSize(size.x, size.y);
    scriptFrame_.clear();
    // frames_ counts finished frames, so the one now starting is frames_ + 1.
    script_.eventsForFrame(frames_ + 1, size.x, size.y, SDL_GetWindowID(window_), scriptFrame_);
    for (const SDL_Event& e : scriptFrame_) deliver(e, start, input, engine);
    pumpEvents(input, engine);
    {
        SDL_Point w = windowSize();
        input.setWindowSize(w.x, w.y);
    }
    // Drawing goes back to the window here, in case the last step left a texture as the target.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    engine.step(dt);
    // Raised before the screenshots are compared, so the first frame is number 1.
    ++frames_;
    for (auto& [frame, path] : config_.screenshots)
        if (frame == frames_) screenshot(path);
    for (auto& path : pendingShots_) screenshot(path);
    pendingShots_.clear();
    SDL_RenderPresent(renderer_);
    // Per-frame input is cleared after the step has read it; events pumped while waiting then
    // collect for the next step.
    input.endFrame();
}

int Host::run(Engine& engine, Input& input) {
    while (!engine.quitRequested() && !closeRequested_) {
        // A limit of 0 stops before the first frame, and a negative one sets no limit.
        if (config_.maxFrames >= 0 && int64_t(frames_) >= config_.maxFrames) break;
        runFrame(engine, input);
        if (!config_.headless) waitForNextFrame(input, engine);
    }
    return engine.exitCode();
}

}  // namespace engine
