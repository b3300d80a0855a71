// The play controller: scene set-up, the start of a run, the seven states, presses,
// failing. Input, pause and debug keys are in scrControllerInput.cpp, the level flow
// in scrControllerFlow.cpp.
#include "core/scrController.h"

#include "audio/AudioManager.h"
#include "base/KrConstants.h"
#include "input/KrInput.h"
#include "core/LevelFlow.h"
#include "core/OffsetRule.h"
#include "core/PlayEffects.h"
#include "core/PlayServices.h"
#include "core/InputOffsetDefaults.h"
#include "core/scrConductor.h"
#include "core/scrDebugHUDMessage.h"
#include "base/scrMisc.h"
#include "core/scrPlanet.h"
#include "level/LevelHost.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "platform/audio/audio_engine.h"
#include "platform/device.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "text/KrString.h"

#include <clocale>
#include <cmath>

namespace {
constexpr const char* kStateNames[] = {"Start", "Countdown", "Checkpoint", "PlayerControl", "Fail", "Fail2", "Won"};
}  // namespace

bool scrController::isGameWorld() { return instance_ ? instance_->gameworld : false; }

bool scrController::isbigtiles() const { return LevelHost::current().isbigtiles; }

// ================================================================== set-up

void scrController::awake() {
    instance_ = this;
    context_ = &PlayContext::Of(scene());
    if (auto* published = scene().findComponent<PlayContext>()) published->pause = this;
    PlayServices::Install(*this);
    levelName = scene().name();
    if (GCS::turnOnBenchmarkMode) {
        benchmarkMode = true;
        GCS::turnOnBenchmarkMode = false;
    }
    debugStartFromCheckpoint = false;
    setupProcessOnce();
    currentState = States::Start;
    presses_.reserve(16);
}

void scrController::onDestroy() {
    PlayServices::Remove(*this);
    if (auto* published = scene().findComponent<PlayContext>(); published && published->pause == this)
        published->pause = nullptr;
    if (instance_ == this) instance_ = nullptr;
}

void scrController::ApplySettings(const ControllerSettings& s) {
    gameworld = s.gameworld;
    isbosslevel = s.isbosslevel;
    issololevel = s.issololevel;
    forceNoCountdown = s.forceNoCountdown;
    gifMaking = s.gifMaking;
    LevelHost::current().isbigtiles = s.isbigtiles;
    disableDebounce = s.disableDebounce;
    solomargin = s.solomargin;
    customCheckpoint = s.customCheckpoint;
    caption = s.caption;
    goldTextColor = s.goldTextColor;
}

void scrController::setupProcessOnce() {
    if (!firstRun) return;
    firstRun = false;
    // The platform codes know no Linux; like every platform that is not a phone, a
    // console or the Mac, it plays as Windows does.
    const std::string os = engine::device::platformName();
    scrMisc::platform = os == "Mac OS X" ? Platform::Mac : Platform::Windows;
    // The log names the system the game runs on, not the platform code it plays by.
    engine::log::infof("platform: {}", os);
    const PlayerSettings settings = context().stored().Settings();
    GCS::d_vibrate = settings.vibrate;
    volume = std::clamp(settings.globalVolume, 0, 10);
    engine::Time::targetFrameRate = 60;
    engine::Time::vsync = settings.vsync > 0;
    // Level files and saved numbers are read and written in the "C" (en-US) format.
    std::setlocale(LC_NUMERIC, "C");
    // GCNS::sceneLevelSelect is not set here: on the desktop the start-up chooses it (the
    // world map, or the world menu when the player's setting asks), so visiting the menu
    // never makes it the level select.
}

void scrController::start() {
    // Progress stays locked while autoplay is on, and through the entry of a scene that
    // an autoplayed run travelled to; customLevel keeps its own lock.
    const bool autoplayNow = KrC::autoPlay() || autoplayFromCommandLine;
    ProgressPort& progress = context().stored();
    if (autoplayNow || previousRunAutoplayed) progress.Lock(ProgressLock::Autoplay);
    else progress.Unlock(ProgressLock::Autoplay);
    if (customLevel) progress.Lock(ProgressLock::CustomLevel);
    else progress.Unlock(ProgressLock::CustomLevel);

    onIntroScene_ = sceneName() == "scnIntro";
    if (!gameworld) GCS::checkpointNum = 0;
    if (scene().find("PlanetRed")) redPlanet = scene().find("PlanetRed")->getComponent<scrPlanet>();
    if (scene().find("PlanetBlue")) bluePlanet = scene().find("PlanetBlue")->getComponent<scrPlanet>();
    if (redPlanet && bluePlanet) {
        redPlanet->other = bluePlanet;
        bluePlanet->other = redPlanet;
    }
    if (gameworld) {
        background = scene().find("BG");
        if (!background) background = scene().find("Tutorial BG");
    }
    if (!customLevel && levelName.find('-') != std::string::npos) {
        // The string table's title wins over the scene file's caption, so the title
        // follows the language; Japanese shows the level's name before it.
        bool exists = false;
        std::string title = KrString::GetWithCheck(levelName + ".title", exists);
        if (exists) caption = (KrString::language() == SystemLanguage::Japanese ? levelName + " " : "") + title;
        else if (caption.empty()) caption = PlayEffects::Text(levelName + ".title");
    }

    // A level enters through the black of the wipe that left the last scene; a
    // checkpoint restart fades in instead (Start_Rewind).
    if (gameworld && GCS::checkpointNum == 0 && !isLevelEditor())
        if (auto* ui = scene().findComponent<PlayInterface>()) ui->EnterWithWipe();

    savedDataSetup();
    RewindSetup();
    previousRunAutoplayed = false;
    if (!autoplayNow) progress.Unlock(ProgressLock::Autoplay);

    // --- Start, before the first frame
    if (!KrC::debug()) KrC::setAutoPlay(false);
    if (GCS::d_recording) {
        KrC::setAutoPlay(true);
        KrC::setHud(false);
    }
    if (autoplayFromCommandLine) KrC::setAutoPlay(true);
    if (gameworld) {
        // A custom level is in no world (and not in the level list).
        const int world = customLevel ? 0 : GetCurrentWorld();
        oldPercentComplete = customLevel ? 0.f : progress.PercentCompletion(world);
        GCS::currentSpeedRun = GCS::nextSpeedRun;
        if (scrConductor* cond = conductor(); cond && cond->song) {
            double pitch = cond->song->pitch() * GCS::currentSpeedRun;
            if (GCS::practiceMode) pitch *= GCNS::practiceSpeedMultiplier;
            cond->song->setPitch(pitch);
        }
        if (isbosslevel && !customLevel) {
            progress.CountBossAttempt(world);
        }
    } else if (!GCS::webVersion && GCS::worldEntrance != -1) {
        JumpToWorldPortal(GCS::worldEntrance, true);
    }
    startDone_ = true;
    if (!startHeld_) Start_Rewind(-1);
}

void scrController::ReleaseStart() {
    if (!startHeld_) return;
    startHeld_ = false;
    if (startDone_) Start_Rewind(-1);
}

void scrController::savedDataSetup() {
    const bool listed = GCNS::levelIndex(levelName) >= 0;
    ProgressPort& progress = context().stored();
    keyBindings = progress.Settings().keys;
    if (!isLevelEditor()) {
        if (gameworld) {
            if (listed && !customLevel) {
                progress.SaveMaxLevel(GetCurrentLevelIndex());
                GCS::worldEntrance = GetCurrentWorld();
            }
        } else {
            const MaxProgress max = progress.Max();
            GCS::maxlevel = max.maxLevel;
            GCS::maxlevelinworld = max.maxLevelInWorld;
            GCS::maxworld = max.maxWorld;
        }
        GCS::maxcalibrationrank = progress.MaxCalibrationRank();
    }
    if (scrConductor* cond = conductor()) {
        cond->calibration_v = OffsetRule::Limited(progress.Settings().visualOffset);
        if (!std::isnan(forcedInputOffset)) {
            cond->calibration_i = forcedInputOffset;
        } else {
            float offset = progress.Settings().inputOffset;
            if (offset == PlayerSettings::offsetNeverCalibrated) {
                // A player who never calibrated is sent to calibration before any play,
                // once a run: one who left it without calibrating plays on with the
                // platform default (kept in memory only) and is asked again next start.
                // A build without the scene plays on with the default too.
                cond->calibration_i = DefaultInputOffsetHere(cond->calibration_i);
                engine::Engine* e = engine::Engine::current();
                if (e && e->hasScene(std::string(GCNS::sceneCalibration)) && !isLevelEditor() &&
                    !GCS::hasVisitedCalibration) {
                    engine::log::info("No saved input offset: going to calibration");
                    // A level opened directly (from the command line or a level file)
                    // is where calibration returns, not the level select.
                    if (customLevel || listed)
                        GCS::sceneAfterCalibration = scene().name();
                    GoToCalibration();
                } else {
                    engine::log::info("No saved input offset: using the platform default until calibrated");
                }
            } else if (offset == PlayerSettings::offsetPlatformDefault) {
                cond->SetOffsetToDefaults();
            } else {
                cond->calibration_i = offset;
            }
        }
    }
    if (GCS::d_customhitmargins)
        GCS::HITMARGIN_COUNTED = issololevel ? solomargin : progress.Settings().hitMargin;
    setupComplete = true;
}

void scrController::RewindSetup() {
    PlayEffects::FailBarRewind(*this);
    if (gifMaking) {
        GCS::d_freeroam = true;
        forceNoCountdown = true;
    }
    chosenplanet = redPlanet;
    paused = false;
    Pausing::Set(false);
    goShown = false;
    isCW = true;
    ChangeState(States::Start);
    if (isLevelEditor()) runEnded_ = false;  // each playtest is a run of its own
    if (gameworld) {
        if (!isLevelEditor() && !customLevel && GCNS::levelIndex(levelName) >= 0)
            context().stored().SetSavedCurrentLevel(GetCurrentLevelIndex());
        mistakesManager.SetLevel(floorCount(), [this] { return currentSeqID; });
        // Room for a judgment per floor and plenty of misses: tallying never allocates.
        mistakesManager.Reserve(size_t(floorCount()) * 2 + 256);
    }
}

void scrController::Start_Rewind(int seq) {
    if (isLevelEditor()) engine::tween::kill(nullptr);
    if (seq != -1) GCS::checkpointNum = seq;
    if (GCS::checkpointNum != 0) PlayEffects::SetToBlack(*this);
    if (GCS::d_oldConductor) ChangeState(States::Countdown);
    scrConductor* cond = conductor();
    if (cond) cond->StartMusic([this] { PostSong(); }, [this] { OnMusicScheduled(); });
    scrLevelMaker* maker = lm();
    if (calculateAnglesAndTimesAtRuntime && gameworld && maker && cond) {
        // The editor's rewind of the song clock leaves its beat at 0 until the clock's
        // next frame; the floors' times come from the tempo then, or the lead-in is lost.
        const float beat = cond->crotchet > 0 ? float(cond->crotchet) : 60.f / cond->bpm;
        maker->CalculateFloorEntryTimes(cond->bpm, beat, songPitch());
        maker->CalculateFloorAngleLengths();
    }
    if (chosenplanet) chosenplanet->FirstFloorAngleSetup();
    if (cond) cond->hasSongStarted = false;
    // The caption (and in a speed trial its multiplier) is shown by the interface. The
    // editor's playtest plays at its own speed and builds its caption with it.
    if (gameworld && GCS::speedTrialMode && !isLevelEditor()) {
        std::string multiplier(PlayEffects::Text("levelSelect.multiplier"));
        if (size_t at = multiplier.find("[multiplier]"); at != std::string::npos)
            multiplier.replace(at, 12, fmt::format("{:.1f}", GCS::currentSpeedRun));
        caption += " (" + multiplier + ")";
    }
    if (PlayInterface* ui = PlayInterface::current(); ui && ui->levelNameText() && gameworld)
        ui->levelNameText()->text = caption;
}

void scrController::OnMusicScheduled() {
    scrConductor* cond = conductor();
    if ((GCS::checkpointNum != 0 && GCS::gameUseCheckpoints) || debugStartFromCheckpoint) {
        if (cond) cond->hasSongStarted = true;
        PlayEffects::SetGrayscale(*this, true);
        Scrub(GCS::checkpointNum);
        ChangeState(States::Checkpoint);
    } else {
        if (!GCS::d_oldConductor && cond && cond->song) cond->song->setTime(0);
        ChangeState(gameworld && !forceNoCountdown ? States::Countdown : States::PlayerControl);
    }
    if (GCS::checkpointNum != 0) {
        scrDebugHUDMessage::Log("OnMusicStart");
        PlayEffects::FadeFromBlack(*this, 1);
    } else if (!gameworld) {
        PlayEffects::FadeFromBlack(*this, 0.3f);
    }
    if (observer.onSongScheduled) observer.onSongScheduled();
}

void scrController::PostSong() {
    if (gameworld) return;
    if (scrConductor* cond = conductor()) {
        cond->keepOrbitOnStart = true;
        cond->StartMusic([this] { PostSong(); }, nullptr);
    }
}

// ================================================================== properties

scrFloor* scrController::currFloor() const { return chosenplanet ? chosenplanet->currfloor : nullptr; }

int scrController::floorCount() const {
    scrLevelMaker* maker = lm();
    return maker ? int(maker->listFloors.size()) : 0;
}

float scrController::percentComplete() const {
    int n = floorCount();
    return n > 0 ? float(currentSeqID + 1) / float(n) : 0.f;
}

float scrController::songPitch() const {
    scrConductor* cond = conductor();
    return cond && cond->song ? float(cond->song->pitch()) : 1.f;
}

double scrController::pressSongTime(double hostStamp) const {
    scrConductor* cond = conductor();
    if (!cond) return hostStamp;
    double audio = 0;
    if (hostToAudioTime) {
        audio = hostToAudioTime(hostStamp);
    } else {
        // The relation of the two clocks at this frame: the conductor's audio-clock
        // reading against the host clock now.
        engine::Host* host = engine::Host::current();
        double now = host ? host->now() : hostStamp;
        audio = cond->dspTime - (now - hostStamp);
    }
    return SongTimeAtAudioTime(audio);
}

double scrController::SongTimeAtAudioTime(double audioTime) const {
    scrConductor* cond = conductor();
    if (!cond) return audioTime;
    return cond->clock().songTimeAt(audioTime);
}

// ================================================================== states

void scrController::ChangeState(States s) {
    stateExit(currentState);
    currentState = s;
    stateEnter(s);
}

bool scrController::CheckStateIs(std::string_view name) const { return kStateNames[int(currentState)] == name; }

void scrController::stateEnter(States s) {
    if (s == States::PlayerControl && gameworld) PlayEffects::SetGrayscale(*this, false);
    if (s == States::Won) wonAt_ = engine::Time::unscaledTime;
    if (s == States::Won && !gameworld) PortalTravelAction(-999);
}

void scrController::stateExit(States s) {
    if (s == States::Checkpoint) PlayEffects::SetGrayscale(*this, false);
}

void scrController::update() {
    if (startHeld_) return;  // the notice before the run reads the keys
    if (paused) {
        // The pause menu reads its own keys; a scene without one (a test scene) resumes on Escape.
        if (KrInput::cancelPressed() && !(context().pauseView && context().pauseView->Present(scene())))
            TogglePauseGame(false);
    } else {
        if (pauseWhenPossible_) OnFocusChanged(false);
        if (!paused) readUnpausedKeys();
    }
    stateUpdate();
    if (!paused)
        ApplyMasterVolume();
}

void scrController::ApplyMasterVolume() {
    if (auto* audio = engine::AudioEngine::current()) audio->setMasterVolume(float(volume) * 0.1f);
}

void scrController::stateUpdate() {
    switch (currentState) {
        case States::Countdown:
            if (!gameworld || forceNoCountdown) ChangeState(States::PlayerControl);
            else if (scrConductor* cond = conductor(); cond && cond->beatNumber > 3) ChangeState(States::PlayerControl);
            break;
        case States::Checkpoint: checkpointUpdate(); break;
        case States::PlayerControl: playerControlUpdate(); break;
        case States::Fail2:
            if (!isLevelEditor() && ValidInputWasTriggered()) Restart();
            break;
        case States::Won:
            // An autoplayed run presses on by itself, so a headless run goes on through
            // the portal.
            if (ValidInputWasTriggered() ||
                (autoplayFromCommandLine && engine::Time::unscaledTime - wonAt_ >= kAutoplayWonPressAfter))
                PortalTravelAction(-999);
            break;
        default: break;
    }
}

void scrController::checkpointUpdate() {
    scrConductor* cond = conductor();
    if (cond && cond->hasSongStarted) autoPressIfDue();
    if (currentSeqID > GCS::checkpointNum + 2) ChangeState(States::PlayerControl);
}

void scrController::markAutoplay() {
    autoplayPressed_ = true;
    previousRunAutoplayed = true;
    context().stored().Lock(ProgressLock::Autoplay);
}

void scrController::autoPressIfDue() {
    if (!chosenplanet) return;
    // Autoplay's presses in play are logged like a player's (the lead-in after a
    // checkpoint is not: a replay of the run makes it again by itself).
    const bool inPlay = currentState == States::PlayerControl;
    if (inPlay) autoplayedInPlay_ = true;
    if (GCS::judgePressAtFrame) {
        if (chosenplanet->AutoShouldHitNow()) {
            if (const scrConductor* cond = conductor(); cond && inPlay) pressLog_.push_back(cond->songposition_minusi());
            markAutoplay();
            Hit();
        }
        return;
    }
    // Press at the ideal moment itself, as many floors as the song has passed (at very
    // fast tempos a frame can span several floors).
    scrConductor* cond = conductor();
    for (int guard = 0; cond && guard < 64; ++guard) {
        scrPlanet* p = chosenplanet;
        if (!p->currfloor || !gameworld) return;
        if (p->currfloor->seqID >= floorCount() - 1 || !p->currfloor->nextfloor) return;
        double ideal = p->IdealHitTime();
        if (cond->songposition_minusi() < ideal) return;
        markAutoplay();
        if (inPlay) pressLog_.push_back(ideal);
        HitAt(ideal);
        if (currentState != States::PlayerControl && currentState != States::Checkpoint) return;
    }
}

KrPressContext scrController::pressContext() const {
    KrPressContext ctx;
    ctx.paused = paused;
    ctx.inEditor = isLevelEditor();
    ctx.bindings = keyBindings;
    if (engine::Host* host = engine::Host::current()) {
        SDL_Point s = host->windowSize();
        ctx.screenWidth = s.x;
        ctx.screenHeight = s.y;
    }
    return ctx;
}

void scrController::playerControlUpdate() {
    if (paused) return;
    if ((KrC::autoPlay() || benchmarkMode) && gameworld) autoPressIfDue();

    auto pressAllowed = [this] {
        if (currentState != States::PlayerControl || paused) return false;
        if (GCS::d_stationary || GCS::d_freeroam || debounceTimer > 0) return false;
        if (KrC::autoPlay() && gameworld) return false;
        if (benchmarkMode || ignorePresses) return false;
        if (gameworld) {
            scrFloor* f = currFloor();
            if (!f || f->seqID >= floorCount() - 1) return false;
        }
        return true;
    };
    if (replayPresses) {
        playReplayPresses();
    } else if (const engine::Input* in = engine::Input::current(); in && pressAllowed()) {
        KrInput::MainPressesThisFrame(*in, pressContext(), presses_);
        if (GCS::judgePressAtFrame) {
            if (!presses_.empty()) {
                if (const scrConductor* cond = conductor()) pressLog_.push_back(cond->songposition_minusi());
                Hit();
            }
        } else {
            for (const KrMainPress& p : presses_) {
                if (!pressAllowed()) break;
                const double t = pressSongTime(p.stamp);
                // A press after the moment the floor was missed comes too late: the run
                // failed before it, whatever frame happened to see the two.
                if (t > LateMissTime()) break;
                pressLog_.push_back(t);
                HitAt(t);
            }
        }
    }
    if (currentState == States::PlayerControl) lateMissCheck();
}

void scrController::playReplayPresses() {
    // Every recorded press the song has reached, each at its own time: the judgment
    // is the recording's whatever frames the two runs had.
    const scrConductor* cond = conductor();
    if (!cond || paused) return;
    const double now = cond->songposition_minusi();
    const std::vector<double>& list = *replayPresses;
    while (replayNext_ < list.size() && list[replayNext_] <= now && currentState == States::PlayerControl) {
        scrFloor* f = currFloor();
        if (gameworld && (!f || f->seqID >= floorCount() - 1)) return;
        const double t = list[replayNext_];
        if (t > LateMissTime()) return;
        ++replayNext_;
        pressLog_.push_back(t);
        HitAt(t);
    }
}

double scrController::LateMissTime() const {
    scrConductor* cond = conductor();
    scrFloor* f = currFloor();
    if (!gameworld || !cond || !f || !f->nextfloor || f->seqID + 1 >= floorCount()) return HUGE_VAL;
    return cond->crotchet / speed + double(f->nextfloor->entryTime);
}

void scrController::lateMissCheck() {
    scrConductor* cond = conductor();
    if (cond && cond->songposition_minusi() > LateMissTime()) FailAction(false);
}

// ================================================================== play

void scrController::Hit() { pressChosen(std::nullopt); }

void scrController::HitAt(double songTime) { pressChosen(songTime); }

void scrController::pressChosen(std::optional<double> songTime) {
    if (!chosenplanet) return;
    scrMisc::Vibrate(50);
    chosenplanet = songTime ? chosenplanet->SwitchChosenAt(*songTime) : chosenplanet->SwitchChosen();
    if (!playerIsOnIntroScene()) PlayEffects::FollowChosenPlanet(*this);
    if (isLevelEditor() && levelEditor.onHit) levelEditor.onHit(chosenplanet == redPlanet);
}

void scrController::OnDamage() {
    if (!GCS::lofiVersion) PlayEffects::DamageFlash(*this);
    PlayEffects::FailBarDamage(*this);
    PlayEffects::BarsDamage(*this);
}

void scrController::ShowHitText(HitMargin hitMargin, engine::Vec2 position, float angle) {
    // The floors played for the player after a start from a later floor are no presses
    // of theirs: nothing judges them on screen.
    if (currentState == States::Checkpoint) return;
    PlayEffects::ShowHitText(*this, hitMargin, position, angle);
}

void scrController::FailAction(bool overload) {
    if (KrC::autoPlay() || KrC::debug() || !gameworld) return;
    // A run fails once; a late miss in the frame the bar overflows is the same failure.
    if (currentState == States::Fail || currentState == States::Fail2 || currentState == States::Won) return;
    ChangeState(States::Fail);
    // Why the run ends: a newcomer whose planets simply vanish cannot tell.
    if (overload) PlayEffects::ShowOverload(*this);
    else PlayEffects::ShowMissed(*this);
    if (!GCS::lofiVersion) PlayEffects::DamageFlash(*this);
    AudioManager* am = AudioManager::Instance();
    scrConductor* cond = conductor();
    if (cond && cond->song) {
        if (am) am->StopWithoutClick(*cond->song);
        else cond->song->stop();
    }
    if (am) am->StopAllSounds();
    finishRun(false);
    if (chosenplanet) {
        scrPlanet* p = chosenplanet;
        engine::tween::to([p] { return p->cosmeticRadius; }, [p](float v) { p->cosmeticRadius = v; }, 0.f, 0.5,
                          engine::tween::kDefaultEase, &gameObject())
            .onComplete([this] { Fail2Action(); });
    } else {
        Fail2Action();
    }
}

void scrController::Fail2Action() {
    if (!gameworld) return;
    ChangeState(States::Fail2);
    if (isbosslevel) {
        mistakesManager.CalculatePercentAcc();
        endLevelType = mistakesManager.Save(context().stored(), GetCurrentWorld(), false, GCS::currentSpeedRun);
        if (endLevelType == EndLevelType::NewBestAfterLongTime)
            if (scrConductor* cond = conductor()) cond->PlaySfx(3, 6, true);
    }
    PlayEffects::Flash(*this, engine::Color::white(), 0.3f);
    PlayEffects::ZoomOut(*this);
    if (redPlanet) redPlanet->Die();
    if (bluePlanet) bluePlanet->Die();
    if (isbosslevel || issololevel) PlayEffects::ShowPercent(*this);
}

void scrController::finishRun(bool won) {
    if (runEnded_) return;
    runEnded_ = true;
    if (observer.onRunEnded) observer.onRunEnded(won);
}

void scrController::Restart() {
    GCS::sceneToLoad = levelName;
    loadScene(levelName, true);
}

void scrController::Scrub(int floorNum) {
    if (floorNum < 0 || floorNum > floorCount() - 1) {
        scrDebugHUDMessage::Log("Past the limit");
        return;
    }
    if (chosenplanet) chosenplanet->ScrubToFloorNumber(floorNum);
    PlayEffects::ViewChosenPlanetInstant(*this);
    if (scrConductor* cond = conductor()) cond->ScrubToTile(floorNum);
}

void scrController::ScrubAdjacent(bool forward) {
    if (scrFloor* f = currFloor()) Scrub(f->seqID + (forward ? 1 : -1));
}

void scrController::GoToCalibration() {
    Pausing::Set(false);
    LevelFlow::Go({TravelHow::DirectLoad, std::string(GCNS::sceneCalibration), WipeDirection::StartsFromRight});
}
