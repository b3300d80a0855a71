// A scene run by the frame loop without a window: an engine, input state, a song
// clock at a chosen tempo, and helpers to run the frames of some seconds.
#pragma once

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/scrConductor.h"
#include "fx/scrFlash.h"
#include "level/LevelHost.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>

class FxFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    FxFixture() {
        engine::log::setQuiet(true);
        engine::Time::reset();
        GCS::reset();
        KrC::reset();
        LevelHost::reset();
        scrFlash::Reset();
        scene = &eng.createEmptyScene("fx test");
    }
    ~FxFixture() override {
        GCS::reset();
        KrC::reset();
        LevelHost::reset();
        scrFlash::Reset();
        engine::Time::reset();
    }

    /// A song clock at `bpm` (crotchet 60 / bpm). Without an audio engine it stands at
    /// song position 0, so nothing it drives moves with the music unless a test says so.
    scrConductor& addConductor(float bpm) {
        auto& c = scene->createObject("Conductor").addComponent<scrConductor>();
        c.bpm = bpm;
        c.crotchet = 60.0 / bpm;
        return c;
    }

    /// Runs frames of 1/60 s for about `seconds` (at least one frame).
    void run(double seconds) {
        int frames = std::max(1, int(std::lround(seconds / kFrame)));
        for (int i = 0; i < frames; ++i) frame();
    }
    void frame(double dt = kFrame) {
        eng.step(dt);
        input.endFrame();
    }

    /// Holds a key down from now on (the next frame sees it held).
    void holdKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        input.handleEvent(e, 0);
    }
    void releaseKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = key;
        input.handleEvent(e, 0);
    }

    engine::Input input;
    engine::Engine eng;
    engine::Scene* scene = nullptr;
};
