/*
 * Backs the settings menu's view of the display with a set of replaceable functions, and keeps the
 * chosen window mode in the preferences. One shared instance is built from the host on first use
 * and can be swapped or rebuilt as a whole. Each default function resolves its host when called,
 * so it also has an answer while no host exists. Sizes are stored as "WIDTHxHEIGHT@REFRESH" text;
 * on restoring, the text is parsed and range-checked before the screen is asked to apply it, and
 * text that fails to parse or is refused is deleted from the store.
 */
#include "progress/PauseMenuScreen.h"

#include "platform/host.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "progress/Persistence.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kMinSide = 320, kMaxSide = 16384;

// The object is created on the first call and later only assigned to, so a reference from get()
// stays valid across set() and reset() but sees the new functions.
PauseMenuScreen& installed() {
    static PauseMenuScreen screen = PauseMenuScreen::forHost();
    return screen;
}

PauseScreenMode fromSdl(const SDL_DisplayMode& m) { return {m.w, m.h, m.refresh_rate}; }

// Accepts a number only when it fills the whole text: "900" passes, while "900p", " 900" and
// "+900" fail, as from_chars skips neither spaces nor a plus sign. A number too large for int
// fails through ec.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

PauseMenuScreen& PauseMenuScreen::get() { return installed(); }
void PauseMenuScreen::set(PauseMenuScreen screen) { installed() = std::move(screen); }
void PauseMenuScreen::reset() { installed() = forHost(); }

PauseMenuScreen PauseMenuScreen::forHost(engine::Host* fixed) {
    auto host = [fixed] { return fixed ? fixed : engine::Host::current(); };
    // Everything here is in pixels, as the display's modes are: a window of 1280 × 720
    // points on a 2× screen is the mode 2560 × 1440, and choosing 1920 × 1080 gives a
    // window of 960 × 540 points.
    PauseMenuScreen s;
    s.modes = [host] {
        std::vector<PauseScreenMode> out;
        if (engine::Host* h = host())
            for (const SDL_DisplayMode& m : h->displayModes()) out.push_back(fromSdl(m));
        return out;
    };
    s.native = [host] {
        if (engine::Host* h = host()) return fromSdl(h->desktopMode());
        return PauseScreenMode{1280, 720, 60};
    };
    // Takes a copy of native, since s is a local that is gone when the function runs; replacing
    // native later does not alter this one.
    s.current = [host, native = s.native] {
        engine::Host* h = host();
        if (!h) return PauseScreenMode{1280, 720, 60};
        SDL_Point size = h->drawableSize();
        int refresh = 0;
        SDL_DisplayMode m{};
        if (!h->headless() && h->window() && SDL_GetWindowDisplayMode(h->window(), &m) == 0) refresh = m.refresh_rate;
        // A rate of 0 means none was found: the desktop mode's rate is tried, then 60.
        if (refresh <= 0) refresh = native().refreshRate;
        return PauseScreenMode{size.x, size.y, refresh > 0 ? refresh : 60};
    };
    s.fullscreen = [host] {
        engine::Host* h = host();
        return h && h->fullscreen();
    };
    s.setFullscreen = [host](bool on) {
        if (engine::Host* h = host()) h->setFullscreen(on);
    };
    s.setResolution = [host](const PauseScreenMode& mode, bool fullscreen) {
        engine::Host* h = host();
        if (!h) return false;
        // In full screen the display itself changes mode; in a window, the window's
        // points are the mode's pixels over the screen's pixels per point.
        if (fullscreen) return h->setExclusiveFullscreen({SDL_PIXELFORMAT_UNKNOWN, mode.width, mode.height, mode.refreshRate, nullptr});
        // A scale of 0 or less counts as 1, which keeps the divisions below defined.
        const float scale = h->pixelScale() > 0 ? h->pixelScale() : 1;
        return h->setWindowSize(int(std::lround(float(mode.width) / scale)), int(std::lround(float(mode.height) / scale)));
    };
    return s;
}

std::string FormatWindowResolution(const PauseScreenMode& m) {
    return std::to_string(m.width) + "x" + std::to_string(m.height) + "@" + std::to_string(m.refreshRate);
}

std::optional<PauseScreenMode> ParseWindowResolution(std::string_view text) {
    PauseScreenMode m;
    size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    std::string_view w = text.substr(0, x), rest = text.substr(x + 1);
    size_t at = rest.find('@');
    // Without an '@', at is npos and substr takes all the rest, so "1600x900" parses with
    // refreshRate left at 0. With "1600x900@" the empty rate fails.
    std::string_view h = rest.substr(0, at);
    if (!parseInt(w, m.width) || !parseInt(h, m.height)) return std::nullopt;
    if (at != std::string_view::npos && !parseInt(rest.substr(at + 1), m.refreshRate)) return std::nullopt;
    if (m.width < kMinSide || m.height < kMinSide || m.width > kMaxSide || m.height > kMaxSide) return std::nullopt;
    if (m.refreshRate < 0 || m.refreshRate > 1000) return std::nullopt;
    return m;
}

void SaveWindowMode(bool fullscreen, const std::optional<PauseScreenMode>& resolution) {
    engine::Preferences& store = engine::Preferences::instance();
    store.setInt(Persistence::keyWindowFullscreen, fullscreen ? Persistence::trueValue : Persistence::falseValue);
    // No resolution given leaves the stored one as it was.
    if (resolution) store.setString(Persistence::keyWindowResolution, FormatWindowResolution(*resolution));
}

bool RestoreSavedWindowMode(PauseMenuScreen& screen) {
    engine::Preferences& store = engine::Preferences::instance();
    bool applied = false;
    if (store.hasKey(Persistence::keyWindowResolution)) {
        std::string text = store.getString(Persistence::keyWindowResolution);
        std::optional<PauseScreenMode> mode = ParseWindowResolution(text);
        if (!mode) {
            engine::log::warningf("The saved window size '{}' is not a size; keeping the default", text);
            store.deleteKey(Persistence::keyWindowResolution);
        } else if (!screen.setResolution(*mode, false)) {
            engine::log::warningf("The display refuses the saved window size {}x{}; keeping the default", mode->width,
                                  mode->height);
            store.deleteKey(Persistence::keyWindowResolution);
        } else {
            applied = true;
        }
    }
    // Runs after the size, and switches only when the state differs, so a window already in the
    // saved state does not count as a change here.
    if (store.hasKey(Persistence::keyWindowFullscreen)) {
        bool on = store.getInt(Persistence::keyWindowFullscreen) == Persistence::trueValue;
        if (on != screen.fullscreen()) {
            screen.setFullscreen(on);
            applied = true;
        }
    }
    return applied;
}
