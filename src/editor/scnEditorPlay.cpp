// Playtests from the selected floor, the song of the level, and leaving the editor.
#include "editor/scnEditor.h"

#include "audio/AudioManager.h"
#include "audio/KrAudioSource.h"
#include "audio/KrEditorUtils.h"
#include "audio/scrMetronome.h"
#include "base/GameConstants.h"
#include "fx/PlayLook.h"
#include "core/Pausing.h"
#include "core/PlayContext.h"
#include "core/PlayInterface.h"
#include "input/KrInput.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "fx/scrCamera.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "menus/scrUIController.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "text/KrString.h"

#include <fmt/format.h>

namespace Vorlo {

namespace {

bool transitionShowing() {
    scrUIController* ui = scrUIController::instance();
    return ui && ui->transitionShowing();
}

}  // namespace

std::string scnEditor::caption() const {
    // Built from the level each time, so nothing is appended twice.
    const LevelData& d = doc_.data();
    if (d.song.empty()) return {};
    if (d.artist.empty()) return d.song;
    return d.artist + " - " + d.song;
}

void scnEditor::keepCaptionClearOfToolbar() {
    PlayInterface* ui = PlayInterface::current();
    engine::UIText* title = ui ? ui->levelNameText() : nullptr;
    if (!title || toolbarBottom_ <= 0) return;
    auto* rt = title->gameObject().getComponent<engine::RectTransform>();
    const engine::Canvas* canvas = nullptr;
    for (engine::GameObject* o = &title->gameObject(); o && !canvas; o = o->parent()) canvas = o->getComponent<engine::Canvas>();
    if (!rt || !canvas || canvas->scale() <= 0) return;
    if (!captionRest_) captionRest_ = rt->anchoredPosition;
    // The toolbar's bottom in the canvas's units (window points, pixels, canvas), and
    // the caption's top edge a little below it; never higher than where the game has it.
    const engine::Host* host = engine::Host::current();
    const float bottom = toolbarBottom_ * (host ? host->pixelScale() : 1.f) / canvas->scale();
    const float top = -(bottom + 4.f) - (1.f - rt->pivot.y) * rt->sizeDelta.y;
    rt->anchoredPosition = {captionRest_->x, std::min(captionRest_->y, top)};
}

void scnEditor::Play() {
    scrController* c = controller();
    scrConductor* cond = conductor();
    scrLevelMaker* maker = lm();
    if (!c || !cond || !maker || playMode() || transitionShowing()) return;
    // The chain is the document's (every edit rebuilt it, pick shapes and all). It is
    // not rebuilt here: the planets find their first floor by a point query, which
    // would still find the old floors, freed only at the frame's end.
    if (builtChain_ != doc_.chainVersion()) return;
    if (maker->listFloors.empty()) return;
    const int start = selected_ >= 0 ? selected_ : 0;
    playFrom_ = start;
    stopTapTempo();
    ReloadSong();
    c->caption = caption();
    if (playSpeed != 1.f) {
        // A slower playtest says so, as a speed trial does: built here each time, so
        // a second playtest does not show it twice.
        std::string multiplier = KrString::Get("levelSelect.multiplier");
        if (size_t at = multiplier.find("[multiplier]"); at != std::string::npos)
            multiplier.replace(at, 12, fmt::format("{:g}", double(playSpeed)));
        c->caption += (c->caption.empty() ? "" : " ") + ("(" + multiplier + ")");
    }

    if (camera_) camera_->Rewind();
    cond->Rewind();
    for (scrPlanet* p : {c->redPlanet, c->bluePlanet})
        if (p) p->Rewind();
    if (c->redPlanet) c->redPlanet->gameObject().setPosition({0, 0});
    if (c->bluePlanet) c->bluePlanet->gameObject().setPosition({1, 0});
    c->RewindSetup();  // running: time scale 1, audio on

    const scrFloor& floor = *maker->listFloors[size_t(start)];
    c->isCW = !floor.isCCW;
    c->speed = floor.speed;
    c->chosenplanet = (floor.seqID % 2) ? c->bluePlanet : c->redPlanet;
    const LevelData& d = doc_.data();
    cond->bpm = d.bpm;
    cond->addoffset = float(d.offset) * 0.001f;
    if (cond->song) {
        cond->song->setVolume(float(d.volume) * 0.01f);
        // A slower playtest plays the song slower too, as a speed trial does.
        cond->song->setPitch(playSpeed);
    }
    levelEditor.onHit = [this](bool redPivots) {
        blinkRed_ = redPivots;
        const scrConductor* k = conductor();
        blinkUntil_ = engine::Time::unscaledTime + (k && k->bpm > 0 ? 60.0 / k->bpm * 0.5 : 0.25);
    };
    GCS::checkpointNum = start;
    if (c->startHeld()) c->ReleaseStart();  // the first playtest of the scene
    else c->Start_Rewind(start);
    engine::log::infof("Playtest from floor {} at {:g}x: \"{}\"", start, double(playSpeed), c->caption);
    DeselectFloors();
}

void scnEditor::StopPlaytest() {
    scrController* c = controller();
    if (!c || !playMode()) return;
    // Not through the pause toggle, which waits out a fade: the run stops now, before
    // its floors are rebuilt under it.
    c->paused = true;
    Pausing::Set(true);
    PlayLook::SetGrayscale(false);
    if (scrUIController* ui = scrUIController::instance()) ui->FadeFromBlack(0);
    GCS::checkpointNum = 0;
    // Fresh floors: no glow of the run is left on them.
    RemakePath(true);
    SelectFloor(playFrom_);
}

void scnEditor::ReloadSong() {
    scrConductor* cond = conductor();
    if (!cond || !cond->song) return;
    const std::string& name = doc_.data().songFilename;
    if (name.empty() || doc_.path().empty()) {
        cond->song->setClip(nullptr);
        songKey_.clear();
        if (tapSong_) stopTapTempo();
        return;
    }
    const std::string path = KrEditorUtils::LevelSoundPath(name);
    if (path.empty()) {
        cond->song->setClip(nullptr);
        songKey_.clear();
        if (tapSong_) stopTapTempo();
        return;
    }
    // The song is the same when its resolved file, size and time of change are: a
    // changed file of the same name is loaded again.
    const std::string key = AudioManager::ExternalClipKey(path);
    if (key == songKey_ && cond->song->clip()) return;
    songKey_ = key;
    stopTapTempo();  // its song is not the level's any more
    std::string error;
    AudioManager* am = AudioManager::Instance();
    engine::ClipPtr clip = am ? am->LoadExternalClipNow(path, error) : nullptr;
    cond->song->setClip(clip);
    if (clip) engine::log::infof("The song '{}' is loaded ({:.2f} s)", path, clip->length());
    if (!clip) {
        // The level stays editable and plays on the audio clock alone.
        engine::log::warningf("The song '{}' could not be loaded: {}", path, error);
        notices_.Show(KrString::Get("editor.notification.songFailed"), EditorNotifications::Kind::Failure);
        songKey_.clear();
    }
}

void scnEditor::updateMetronome() {
    const scrConductor* cond = conductor();
    const bool wanted = metronome && playMode() && cond && cond->dspTimeSong > 0;
    if (!wanted && metronome_) {
        scene().destroy(*metronome_);
        metronome_ = nullptr;
    }
    if (!wanted || metronome_) return;
    // Once the song is scheduled: its beats from the level's time 0, at the playtest's pitch.
    metronome_ = &scene().createObject("Metronome");
    auto& m = metronome_->addComponent<scrMetronome>();
    m.bpm = double(doc_.data().bpm) * cond->pitch();
    m.gain = 0.35f;
    m.firstTickTime = cond->AudioTimeOfSongTime(0);
}

void scnEditor::OpenMenu() {
    if (playMode() || transitionShowing() || KrInput::pauseMenuShowing) return;
    showFilePanel_ = false;
    stopTapTempo();
    if (PauseView* view = PlayContext::Of(scene()).pauseView) view->ShowPaused(scene(), false);
}

void scnEditor::calibrateNow() {
    // Calibration comes back here, to the level as its file holds it (a level never
    // saved: a new one).
    fileToOpen = doc_.path();
    GCS::sceneAfterCalibration = std::string(GCNS::sceneEditor);
    engine::Time::timeScale = 1;
    if (scrController* c = controller()) c->GoToCalibration();
}

void scnEditor::ExitEditor() {
    if (playMode()) StopPlaytest();
    AskBeforeLosing([this] { leaveNow(); });
}

void scnEditor::leaveNow() {
    engine::Time::timeScale = 1;
    GCS::sceneToLoad = GCNS::sceneLevelSelect;
    if (scrUIController* ui = scrUIController::instance()) ui->WipeToBlack(WipeDirection::StartsFromRight);
    else engine::log::warning("No interface controller to leave the editor with");
}

}  // namespace Vorlo
