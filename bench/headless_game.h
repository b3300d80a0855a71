// What the benchmarks that run the game's own scenes share: a headless host whose
// frames render the offline audio, preferences in memory, an engine and its input,
// and the run options of a scene played on the host's clock without input lag.
#pragma once

#include "game/PlayScene.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <memory>
#include <string>

struct HeadlessGame {
    std::unique_ptr<engine::Host> host;
    engine::Preferences prefs;
    engine::AudioEngine audio;
    engine::Engine engine;
    engine::Input input;

    HeadlessGame() {
        engine::log::setQuiet(true);
        engine::HostConfig hc;
        hc.headless = true;
        std::string error;
        host = engine::Host::create(hc, error);
        audio.openOffline();
        host->beforeFrame = [this](double now) { audio.renderOffline(now); };
    }

    void frame() { host->runFrame(engine, input); }

    static PlayRunOptions runOptions() {
        PlayRunOptions o;
        o.inputOffset = 0;
        o.hostToAudioTime = [](double t) { return t; };
        return o;
    }
};
