// The error of a press's stamp on a real window: a key event is injected into the X
// server (XTest) at a known host-clock time, and the stamp the host gives the press
// is compared with it, over 200 presses of the real frame loop. A stamp taken from
// the server's own time may fall a little before the injection (the server counts
// whole milliseconds), so besides the lag (stamp minus injection) the counters give
// the size of the error: "p95ErrMs" and "maxErrMs" are of |stamp - injection|. The
// reported time is the median lag (manual time); "frameLagMs" is how much later, on
// average, the frame that sees the press runs: what judging at the frame would add.
//
// Needs an X display (run under Xvfb: `xvfb-run -a bench_play_presslag`); without
// one it reports an error and measures nothing. XTest and Xlib are opened at run
// time, so the program links nothing of X.
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The few Xlib and XTest calls used, looked up at run time.
struct X11 {
    using Display = void;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    int (*flush)(Display*) = nullptr;
    unsigned char (*keysymToKeycode)(Display*, unsigned long) = nullptr;
    int (*fakeKey)(Display*, unsigned int, int, unsigned long) = nullptr;
    Display* display = nullptr;

    bool open() {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst) return false;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(x11, "XCloseDisplay"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
        keysymToKeycode = reinterpret_cast<decltype(keysymToKeycode)>(dlsym(x11, "XKeysymToKeycode"));
        fakeKey = reinterpret_cast<decltype(fakeKey)>(dlsym(xtst, "XTestFakeKeyEvent"));
        if (!openDisplay || !flush || !keysymToKeycode || !fakeKey) return false;
        display = openDisplay(nullptr);
        return display != nullptr;
    }
    ~X11() {
        if (display && closeDisplay) closeDisplay(display);
    }
    void key(bool down) {
        constexpr unsigned long kSpace = 0x20;  // XK_space
        fakeKey(display, keysymToKeycode(display, kSpace), down ? 1 : 0, 0);
        flush(display);
    }
};

void BM_PressStampLag(benchmark::State& state) {
    engine::log::setQuiet(true);
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    X11 x;
    if (!x.open()) {
        state.SkipWithError("XTest or the display cannot be opened");
        return;
    }
    engine::HostConfig hc;
    hc.width = 320;
    hc.height = 180;
    std::string error;
    auto host = engine::Host::create(hc, error);
    if (!host) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine engine;
    engine::Input input;
    engine.createEmptyScene("lag");
    engine::Time::targetFrameRate = 60;
    engine::Time::vsync = false;

    // Let the window map and take focus before measuring.
    for (int i = 0; i < 30; ++i) host->runFrame(engine, input);

    // The real frame loop (paced at 60 fps, pumping about every millisecond while it
    // waits): at the end of every sixth frame a key goes down, released six later.
    std::vector<double> lags, frameLags;
    const size_t wanted = 200;
    double sentAt = -1;
    bool keyDown = false;
    uint64_t frame = 0;
    engine.addFrameCallback(engine::FramePhase::Late, [&] {
        ++frame;
        for (const engine::Press& p : input.presses())
            if (p.key == SDLK_SPACE && sentAt >= 0) {
                lags.push_back(p.stamp - sentAt);
                frameLags.push_back(host->now() - sentAt);  // about when this frame started
                sentAt = -1;
            }
        if (lags.size() >= wanted) {
            engine.quit();
            return;
        }
        if (frame % 6 == 0) {
            if (keyDown) {
                x.key(false);
                keyDown = false;
            } else if (sentAt < 0) {
                sentAt = host->now();
                x.key(true);
                keyDown = true;
            }
        }
    });
    for (auto _ : state) {
        host->run(engine, input);
        if (lags.size() < wanted) {
            state.SkipWithError("the injected keys did not all arrive");
            return;
        }
        std::vector<double> sorted = lags;
        std::sort(sorted.begin(), sorted.end());
        state.SetIterationTime(sorted[sorted.size() / 2]);
    }
    if (keyDown) x.key(false);
    if (lags.empty()) return;
    std::sort(lags.begin(), lags.end());
    state.counters["presses"] = double(lags.size());
    state.counters["medianLagMs"] = lags[lags.size() / 2] * 1000;
    state.counters["p95LagMs"] = lags[lags.size() * 95 / 100] * 1000;
    state.counters["maxLagMs"] = lags.back() * 1000;
    state.counters["minLagMs"] = lags.front() * 1000;
    std::vector<double> errors;
    for (double l : lags) errors.push_back(std::abs(l));
    std::sort(errors.begin(), errors.end());
    state.counters["p95ErrMs"] = errors[errors.size() * 95 / 100] * 1000;
    state.counters["maxErrMs"] = errors.back() * 1000;
    double sum = 0;
    for (double f : frameLags) sum += f;
    state.counters["frameLagMs"] = sum / double(frameLags.size()) * 1000;
}

}  // namespace

BENCHMARK(BM_PressStampLag)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
