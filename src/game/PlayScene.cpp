#include "game/PlayScene.h"

#include "menus/scrUIController.h"

#include "audio/AudioManager.h"
#include "audio/KrAudioSource.h"
#include "audio/scrSfx.h"
#include "core/PlayContext.h"
#include "core/PlayServices.h"
#include "game/GamePlayEffects.h"
#include "game/SceneryPorts.h"
#include "game/SongLoadNotice.h"
#include "core/scrConductor.h"
#include "core/scrDebugHUDMessage.h"
#include "core/scrPlanet.h"
#include "fx/scrTypedLetter.h"
#include "level/EventsToFloors.h"
#include "level/LevelData.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "level/scrVfx.h"
#include "platform/audio/audio_engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "progress/PauseMenu.h"
#include "progress/StoredProgress.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// The song's clip: from the audio manager's cache, else decoded now and cached, so a
// restart does not decode the song again. Null (with a warning) when it cannot be had
// or its load already failed in this build.
engine::ClipPtr songClip(const std::string& path, const std::optional<KrAudioLoadResult>& load) {
    if (path.empty()) return nullptr;
    if (load) return load->succeeded() ? load->clip : nullptr;
    AudioManager* am = AudioManager::Instance();
    if (!am) return nullptr;
    std::string error;
    engine::ClipPtr clip = am->LoadExternalClipNow(path, error);
    if (!clip) engine::log::warningf("The song '{}' could not be loaded ({}); the level plays silent", path, error);
    return clip;
}

void applyFloorAdditions(scrLevelMaker& maker, const LevelSceneData& d) {
    for (const LevelSceneFloor& f : d.floors) {
        if (f.seqID < 0 || size_t(f.seqID) >= maker.listFloors.size()) continue;  // refused on reading
        scrFloor& floor = *maker.listFloors[size_t(f.seqID)];
        if (f.ischeckpoint) floor.ischeckpoint = *f.ischeckpoint;
        if (f.rotatecamera) floor.rotatecamera = *f.rotatecamera;
        if (f.isLandable) floor.isLandable = *f.isLandable;
        if (f.isspecial) floor.isspecial = *f.isspecial;
        if (f.sfxnum) floor.sfxnum = *f.sfxnum;
    }
}

}  // namespace

std::string CustomLevelName(const Vorlo::LevelData& doc, const std::string& path) {
    // Never the folder: the name is shown, logged and may be sent to others.
    if (!doc.song.empty()) return doc.song;
    return std::filesystem::path(path).stem().string();
}

LevelSceneData LevelSceneFromDocument(const Vorlo::LevelData& doc, const std::string& path) {
    LevelSceneData d;
    d.name = CustomLevelName(doc, path);
    d.leveldata = doc.pathData;
    d.caption = d.name;
    d.bpm = doc.bpm;
    d.addoffset = float(doc.offset) / 1000.f;
    d.pitch = 1;  // the document's pitch is written but never read
    d.volume = std::clamp(float(doc.volume) / 100.f, 0.f, 4.f);
    d.controller.gameworld = true;
    d.controller.isbigtiles = false;
    d.controller.caption = d.caption;
    return d;
}

void BuildPlayScene(engine::Scene& scene, const PlaySource& source, const PlayRunOptions& options) {
    const LevelSceneData& d = source.scene;
    const ControllerSettings& cs = d.controller;

    // What the floors and the level maker read from the controller and the store.
    LevelHost& host = LevelHost::current();
    host = LevelHost{};
    host.isbigtiles = cs.isbigtiles;
    host.gameworld = cs.gameworld;
    host.prefInt = [](std::string_view key, int fallback) { return engine::Preferences::instance().getInt(key, fallback); };
    // Typing mode: what was typed as the planet landed stands on the floor.
    host.lettersTypedThisFrame = [] { return PlayServices::LettersTypedThisFrame(); };
    host.spawnTypedLetters = [](scrFloor& floor, const std::string& letters) {
        if (letters.find_first_not_of(" \t\r\n") == std::string::npos) return;  // nothing to show
        engine::GameObject& o = floor.gameObject();
        scrTypedLetter::Spawn(o.scene(), o.position(), o.rotation(), letters);
    };

    // The ports of the scene's rhythm model, before anything that talks through them.
    auto& context = scene.createObject("PlayContext").addComponent<PlayContext>();
    context.look = &GamePlayEffects();  // finds nothing to show in a scene built without the look
    context.progress = &StoredProgress();
    context.pauseView = &GamePauseView();

    // The song clock first: everything else reads it.
    engine::GameObject& condObj = scene.createObject("Conductor");
    auto& song = condObj.addComponent<KrAudioSource>();
    song.setClip(songClip(source.songPath, source.songLoad));
    if (!source.songPath.empty() && !song.clip())
        engine::log::warningf("Level '{}' has no song to play; it runs on the audio clock alone", d.name);
    // A custom level's player chose its song file; a built-in level's song is the build's.
    const bool askAboutSong = source.customLevel && source.songLoad && !source.songLoad->succeeded() &&
                              !(source.playingWithoutSong && *source.playingWithoutSong);
    song.setPitch(d.pitch);
    song.setVolume(d.volume);
    auto& cond = condObj.addComponent<scrConductor>();
    cond.bpm = d.bpm;
    cond.addoffset = d.addoffset;
    cond.forceHitSounds = options.hitsounds;
    // Speed-change floors, the pause menu and a new best play their effects here.
    scrSfx::AddTo(scene);

    // The path.
    engine::GameObject& makerObj = scene.createObject("LevelMaker");
    auto& lm2 = makerObj.addComponent<scrLevelMaker2>();
    lm2.BigTiles = cs.isbigtiles;
    auto& maker = makerObj.addComponent<scrLevelMaker>();
    maker.lm2 = &lm2;
    maker.leveldata = d.leveldata;
    maker.caption = d.caption;
    maker.addoffset = d.addoffset;
    maker.sceneBpm = d.bpm;
    maker.scenePitch = d.pitch;
    maker.sceneVolume = d.volume;
    maker.isgameworld = cs.gameworld;
    makerObj.addComponent<scrVfx>();
    maker.MakeLevel();
    if (source.document) Vorlo::EventsToFloors().Apply(*source.document, maker);
    applyFloorAdditions(maker, d);
    const float step = cs.isbigtiles ? GCNS::LongTileRadius : 1.f;
    for (scrFloor* f : maker.listFloors) {
        // The planets find floors by a point query on this layer (the first floor,
        // free roam on the map).
        auto& col = f->gameObject().addComponent<engine::CircleCollider2D>();
        col.layer = "Floor";
        col.radius = 0.35f * step;
    }
    maker.CalculateFloorEntryTimes(d.bpm, d.pitch);
    maker.CalculateFloorAngleLengths();

    // The planets: red on the first floor, blue to its right.
    engine::GameObject& red = scene.createObject("PlanetRed");
    red.addComponent<scrPlanet>();
    engine::GameObject& blue = scene.createObject("PlanetBlue");
    blue.addComponent<scrPlanet>();
    blue.setPosition({step, 0});

    engine::GameObject& hud = scene.createObject("DebugHUDMessage");
    hud.addComponent<scrDebugHUDMessage>();

    // The controller last, so its set-up finds everything above.
    engine::GameObject& ctrlObj = scene.createObject("Controller");
    auto& ctrl = ctrlObj.addComponent<scrController>();
    ctrl.ApplySettings(cs);
    if (ctrl.caption.empty()) ctrl.caption = d.caption;
    ctrl.customLevel = source.customLevel;
    if (source.document) ctrl.songTitle = source.document->song;
    ctrl.forcedInputOffset = options.inputOffset;
    ctrl.hostToAudioTime = options.hostToAudioTime;

    // The look: camera, planets, tiles, background, texts, bars.
    if (options.withLook) {
        BuildPlayLook(scene, d);
        BuildSceneScenery(scene, d);
        PauseMenu::Build(scene);
    }
    // Every play scene has an interface: the level enters through its wipe, and
    // travels leave through it.
    scrUIController::ForScene(scene);
    if (askAboutSong) {
        SongLoadNotice::Show(scene, std::filesystem::path(source.songPath).filename().string(), source.songLoad->type,
                             options.unattended, [answered = source.playingWithoutSong] {
                                 if (answered) *answered = true;
                             });
    }
    if (options.onController) options.onController(ctrl);
}
