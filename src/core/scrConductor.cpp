#include "core/scrConductor.h"

#include "core/InputOffsetDefaults.h"
#include "core/MetronomeSchedule.h"

#include "audio/AudioManager.h"
#include "audio/scrSfx.h"
#include "base/GameConstants.h"
#include "base/scrMisc.h"
#include "input/KrInput.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "core/PlayInterface.h"
#include "core/scrDebugHUDMessage.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "core/PlayContext.h"
#include "text/KrString.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

scrConductor* g_instance = nullptr;
engine::Engine* g_instanceEngine = nullptr;
uint64_t g_instanceGeneration = 0;
const scrConductor* g_beatHook = nullptr;

}  // namespace

scrConductor* scrConductor::instance() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    if (g_instance && g_instanceEngine == e && g_instanceGeneration == e->sceneGeneration()) return g_instance;
    g_instance = e->findComponent<scrConductor>();
    g_instanceEngine = e;
    g_instanceGeneration = e->sceneGeneration();
    return g_instance;
}

// ---------------------------------------------------------------- lifecycle

void scrConductor::awake() {
    crotchetsPerBar = 8;
    buffer = GCS::d_webglConductor ? 0.5f : 1.0f;
    hitsound_offset = 0.01f;
    g_beatHook = this;
    LevelHost::current().beatNumber = [this] { return beatNumber; };
}

void scrConductor::start() {
    crotchet = crotchetAtStart = double(60.f / bpm);
    takeSources();
    nextBeatTime = nextBarTime = 0;
    // Taken here rather than on awake: the scene's interface is built after the
    // conductor, so on awake it does not exist yet.
    if (auto* ui = scene().findComponent<PlayInterface>()) txtOffset = ui->offsetText();
    clearOffsetText();
    readClock();
}

void scrConductor::onDestroy() {
    if (g_instance == this) g_instance = nullptr;
    if (g_beatHook == this) {
        g_beatHook = nullptr;
        LevelHost::current().beatNumber = nullptr;
    }
}

void scrConductor::takeSources() {
    if (song) return;
    std::vector<KrAudioSource*> sources = gameObject().getComponents<KrAudioSource>();
    if (sources.empty()) return;
    song = sources[0];
    song2 = sources.size() > 1 ? sources[1] : nullptr;
}

const std::vector<scrFloor*>& scrConductor::floors() const {
    static const std::vector<scrFloor*> none;
    const scrLevelMaker* maker = scrLevelMaker::instance(scene());
    return maker ? maker->listFloors : none;
}

void scrConductor::say(std::string_view text) const {
    // The debug line shows in a play scene; elsewhere the message goes to the log.
    if (PlayContext::Of(scene()).pause) scrDebugHUDMessage::Log(text);
    else engine::log::info(text);
}

// ---------------------------------------------------------------- the clock

void scrConductor::readClock() {
    previousFrameTime = engine::Time::unscaledTime;
    engine::AudioEngine* audio = engine::AudioEngine::current();
    if (!audio) return;
    // The engine's smoothed clock already moves every frame and never goes back; it
    // takes the place of extrapolating the audio clock with frame time.
    dspTime = audio->smoothedAudioTime();
    lastReportedPlayheadPosition = audio->audioTime();
}

double scrConductor::songposition_minusi() const {
    if (GCS::d_webglConductor) return _songposition_minusi - scrMisc::Remap(float(pitch()), 1, 1.8f, 0, 0.074f);
    return _songposition_minusi;
}

double scrConductor::AudioTimeOfSongTime(double songTime) const { return clock().audioTimeOf(songTime); }

void scrConductor::update() {
    readClock();
    crotchet = double(60.f / bpm);
    const double before = _songposition_minusi;
    if (GCS::d_oldConductor || GCS::d_webglConductor)
        _songposition_minusi = (song ? song->time() : 0.0) - calibration_i - double(addoffset) / pitch();
    else
        _songposition_minusi = clock().songTimeAt(dspTime);
    deltaSongPos = std::max(0.0, _songposition_minusi - before);

    // At most one beat per frame: a jump of several beats catches up over the next frames.
    if (songposition_minusi() > nextBeatTime) {
        OnBeat();
        nextBeatTime += crotchet;
        ++beatNumber;
    }
    if (songposition_minusi() > nextBarTime) {
        OnBar();
        nextBarTime += crotchet * crotchetsPerBar;
        ++barNumber;
    }

    if (GCS::d_calibration) {
        bool changed = false;
        if (KrInput::CheckForKeyCombo(false, false, SDLK_LEFTBRACKET)) {
            ReduceOffset();
            changed = true;
        }
        if (KrInput::CheckForKeyCombo(false, false, SDLK_RIGHTBRACKET)) {
            IncreaseOffset();
            changed = true;
        }
        const PlayContext& context = PlayContext::Of(scene());
        const bool paused = context.pause && context.pause->isPaused();
        if (changed && paused && context.pauseView) context.pauseView->InputOffsetChanged(scene());
        // During play the menu's label is hidden: the offset shows on the play screen.
        if (changed && !paused) showOffset();
    }
    if (offsetClearAt_ >= 0 && engine::Time::unscaledTime >= offsetClearAt_) clearOffsetText();

    if (getSpectrum && !GCS::lofiVersion && song) song->spectrum(_spectrum);
}

const std::array<float, 1024>& scrConductor::spectrum() {
    getSpectrum = true;
    return _spectrum;
}

void scrConductor::OnBeat() { scene().sendMessage("Beat", "OnBeat"); }

void scrConductor::OnBar() { scene().sendMessage("Bar", "OnBar"); }

// ---------------------------------------------------------------- starting the song

void scrConductor::StartMusic(std::function<void()> onComplete, std::function<void()> onSongScheduled) {
    songStart_.stop();
    songStartedWatch_.stop();  // it waits for the start being replaced
    songStart_ = engine::startRoutine(*this, startMusicRoutine(std::move(onComplete), std::move(onSongScheduled)));
}

engine::Routine scrConductor::startMusicRoutine(std::function<void()> onComplete,
                                                std::function<void()> onSongScheduled) {
    takeSources();
    const bool keepOrbit = keepOrbitOnStart;
    keepOrbitOnStart = false;
    // A replayed song counts its beats and bars again from its new start (the song
    // position falls back to before 0): left where they were, they would wait a whole
    // song's length for the position to catch up.
    if (keepOrbit) nextBeatTime = nextBarTime = 0;
    // Song time falls by pitch × the move of the start: lastHit falls with it.
    auto startAt = [this, keepOrbit](double at) {
        if (keepOrbit) lastHit -= pitch() * (at - dspTimeSong);
        dspTimeSong = at;
    };
    startAt(dspTime + buffer + 0.1);
    if (!GCS::d_oldConductor) {
        co_await engine::seconds(0.1);
        startAt(dspTime + buffer);
        // In the editor the song file has no count-in: it starts four beats later.
        // The beats are song time, so they last crotchet / pitch on the audio clock.
        const double start =
            dspTimeSong + (LevelHost::current().levelEditorMode ? 4 * crotchet / pitch() : 0.0);
        for (KrAudioSource* s : {song, song2})
            if (s) {
                s->unpause();
                s->playAt(start);
            }
        songStartedWatch_ = engine::startRoutine(*this, ToggleHasSongStarted(dspTimeSong));
        if (GCS::checkpointNum == 0) PlayHitTimes();
        co_await engine::nextFrame();
        if (onSongScheduled) onSongScheduled();
    } else {
        if (song) {
            song->setVolume(0);
            song->play();
            while (!song->isPlaying()) {
                engine::log::info("song is not playing right after play called");
                co_await engine::nextFrame();
            }
            co_await engine::seconds(0.2);
            song->pause();
            co_await engine::seconds(0.1);
            song->unpause();
            song->setVolume(1);
        }
        if (GCS::checkpointNum == 0) PlayHitTimes();
        co_await engine::nextFrame();
        if (onSongScheduled) onSongScheduled();
    }
    co_await engine::seconds(4);
    co_await engine::until([this] { return !song || !song->isPlaying(); });
    if (onComplete) onComplete();
}

engine::Routine scrConductor::ToggleHasSongStarted(double songstarttime) {
    if (GCS::d_webglConductor && song) song->setVolume(0);
    co_await engine::until([this, songstarttime] { return dspTime >= songstarttime; });
    hasSongStarted = true;
    say("Song started forreal!");
    if (GCS::d_webglConductor && song) {
        co_await engine::seconds(0.2);
        song->pause();
        co_await engine::seconds(0.1);
        song->unpause();
        song->setVolume(1);
    }
}

// ---------------------------------------------------------------- metronome sounds

void scrConductor::PlayHitTimes() {
    if (scene().name().find("scnCalibration") != std::string::npos) return;
    const bool controller = PlayContext::Of(scene()).pause != nullptr;
    if (controller && !LevelHost::current().levelEditorMode && !forceHitSounds && !forceHitSoundsForRun) return;
    hitsound_offset = 0;
    if (!GCS::d_hitsounds) return;
    AudioManager* manager = AudioManager::Instance();
    if (!manager) return;

    const MetronomeSchedule schedule{clock(), dspTime, crotchet, double(hitsound_offset),
                                     GCS::playCountdownHatsAndCymbal};
    schedule.ScheduleOn(*manager, floors());
}

// ---------------------------------------------------------------- scrubbing and rewinding

void scrConductor::ScrubToTile(int tileID) {
    const std::vector<scrFloor*>& fl = floors();
    if (tileID < 0 || size_t(tileID) >= fl.size()) {
        engine::log::warningf("scrConductor: there is no floor {} to scrub to", tileID);
        return;
    }
    if (AudioManager* manager = AudioManager::Instance()) manager->StopAllSounds();
    const scrFloor& floor = *fl[size_t(tileID)];
    const double floorAudio = double(floor.entryTime) / pitch();
    if (hasSongStarted) {
        dspTimeSong = dspTime - floorAudio;
    } else {
        dspTimeSong -= floorAudio;
        say("Scrubbing before song starts");
    }
    if (song) {
        // The song plays the floor's time when the clock reaches it: now once the song
        // runs, at its old start before that.
        song->setTime(std::max(0.0, double(floor.entryTime) - (separateCountdownTime ? 4 * crotchetAtStart : 0.0)));
        song->setScheduledStartTime(std::max(dspTime, dspTimeSong + floorAudio));
    }
    lastHit = floor.entryTime;
    PlayHitTimes();
}

void scrConductor::Rewind() {
    songStart_.stop();
    songStartedWatch_.stop();
    addoffset = 0;
    crotchet = 0;
    getSpectrum = false;
    nextBeatTime = nextBarTime = 0;
    beatNumber = barNumber = 0;
    hasSongStarted = false;
    lastHit = 0;
    dspTimeSong = 0;
    hitsound_offset = 0.01f;
    clearOffsetText();
    readClock();
}

// ---------------------------------------------------------------- offsets and effects

// ReduceOffset, IncreaseOffset and their visual pair: OffsetRule.cpp.

void scrConductor::showOffset() {
    if (!txtOffset) return;
    txtOffset->text = fmt::format("{}: {:.2f}", KrString::Get("pauseMenu.settings.inputOffset"), calibration_i);
    offsetClearAt_ = engine::Time::unscaledTime + OffsetShownFor;
}

void scrConductor::clearOffsetText() {
    offsetClearAt_ = -1;
    if (txtOffset) txtOffset->text.clear();
}

void scrConductor::SaveOffset(float offset) { PlayContext::Of(scene()).stored().SaveInputOffset(offset); }

void scrConductor::SaveVisualOffset(float offset) { PlayContext::Of(scene()).stored().SaveVisualOffset(offset); }

bool scrConductor::SetOffsetToDefaults() {
    calibration_i = DefaultInputOffsetHere(calibration_i);
    SaveOffset(calibration_i);
    return true;
}

void scrConductor::PlaySfx(int num, float volume, bool ignoreListenerPause) {
    if (!scrSfx::instance) return;
    if (num == SquelchSound) scrSfx::instance->Play(num, true, 6);
    else scrSfx::instance->Play(num, ignoreListenerPause, volume);
}
