/*
 * Runs a calibration session as a small state machine driven by key presses: instructions, a song
 * during which presses are measured, then a verdict that decides what the next press does. A press
 * stamp becomes a song time, then an orbit angle, which feeds the measurement and places a marker;
 * the drawn planet uses the same angle formula. The conductor calls back when the song stops, and
 * that callback has the run judged and recolours the scene. `measure.phase` steers presses and
 * texts, while `left_` shuts out presses and late callbacks once the scene is being left.
 */
#include "calibration/scrCalibrationPlanet.h"

#include "calibration/scrCalibrax.h"
#include "base/GameConstants.h"
#include "core/LevelFlow.h"
#include "core/scrConductor.h"
#include "base/scrMisc.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Keys that leave the scene and so are never a press.
bool isQuitKey(SDL_Keycode k) { return k == SDLK_q || k == SDLK_ESCAPE; }

}  // namespace

CalibrationLimits scrCalibrationPlanet::limits() const {
    return scrMisc::IsMobile() ? CalibrationLimits::mobile() : CalibrationLimits::desktop();
}

void scrCalibrationPlanet::start() {
    // The planet the instructions name is in view from the start, resting on the
    // right-hand mark until the song starts.
    sprite_ = gameObject().getComponent<engine::Sprite>();
    GCS::hasVisitedCalibration = true;
    for (engine::UIText* t : {txtlast, txtMessage, txtAvgOffset})
        if (t) KrString::SetLocalizedFont(*t);
    if (txtAvgOffset) txtAvgOffset->color.a = 0;
    useDesktopSong();
    measure.phase = CalibrationPhase::Instructions;
    // The colours must be captured before the first setDecorOnWhite, which derives both looks from
    // them.
    for (engine::Sprite* d : decor) decorColours_.push_back(d->color);
    refreshTexts();
}

// Clip and tempo change together, because the orbit and the measurement both work from `bpm`. On
// mobile, or while the clip is null, the conductor keeps the song and tempo it has.
void scrCalibrationPlanet::useDesktopSong() {
    scrConductor* cond = conductor();
    if (cond && !scrMisc::IsMobile() && desktopCalibrationMusic) {
        if (cond->song) cond->song->setClip(desktopCalibrationMusic);
        cond->bpm = desktopBpm;
        cond->crotchet = cond->crotchetAtStart = 60.0 / desktopBpm;
    }
}

// A null clip leaves the conductor's own song in place, and a waiting press still starts the run
// with it. The wait counts only if the scene is still showing its instructions and has not been
// left.
void scrCalibrationPlanet::SongLoaded(engine::ClipPtr clip) {
    songLoading = false;
    desktopCalibrationMusic = std::move(clip);
    useDesktopSong();
    if (startWhenLoaded_ && measure.phase == CalibrationPhase::Instructions && !left_) {
        startSong();
        measure.phase = CalibrationPhase::Measuring;
    }
    startWhenLoaded_ = false;
}

void scrCalibrationPlanet::setDecorOnWhite(bool onWhite) {
    for (size_t i = 0; i < decor.size() && i < decorColours_.size(); ++i) {
        const engine::Color own = decorColours_[i];
        // Keep the line's own colour; the rest turn dark on white.
        engine::Color c = onWhite && own.r > 0.9f && own.g > 0.9f ? textOnWhite.withAlpha(std::min(1.f, own.a * 1.6f)) : own;
        decor[i]->color = c.withAlpha(decor[i]->enabled ? c.a : decor[i]->color.a);
    }
}

// ============================================================================= orbit

double scrCalibrationPlanet::AngleAtSongTime(double t) const {
    const scrConductor* cond = conductor();
    const double crotchet = cond ? 60.0 / double(cond->bpm) : 0.5;
    // At 120 bpm a beat is 0.5 s: time 0 gives π/2 (right-hand mark), 0.5 s gives 3π/2 (left). The
    // angle is not wrapped, so it keeps growing through the song.
    return t / crotchet * std::numbers::pi + std::numbers::pi / 2;
}

double scrCalibrationPlanet::PressSongTime(double hostStamp) const {
    const scrConductor* cond = conductor();
    if (!cond) return 0;
    double audio;
    if (hostToAudioTime) {
        audio = hostToAudioTime(hostStamp);
    } else {
        engine::Host* host = engine::Host::current();
        // Steps back from the current audio time by the age of the press. With the host at 10.02,
        // a stamp of 10.00 and `dspTime` 5.00, the press lies at 4.98. Without a host the age is
        // zero.
        audio = cond->dspTime - ((host ? host->now() : hostStamp) - hostStamp);
    }
    // The song position with the stored input offset left in: what is being measured.
    return cond->pitch() * (audio - cond->dspTimeSong) - double(cond->addoffset);
}

void scrCalibrationPlanet::orbit() {
    const scrConductor* cond = conductor();
    if (!cond) return;
    // Adds `calibration_i` back, scaled by pitch, so the drawn angle is on the same scale as the
    // one PressSongTime leads to.
    const double t = cond->songposition_minusi() + double(cond->calibration_i) * cond->pitch();
    anglerad = measure.phase == CalibrationPhase::Instructions ? std::numbers::pi / 2 : AngleAtSongTime(t);
    const engine::Vec2 centre = otherplanet ? otherplanet->position() : engine::Vec2{};
    // Sine gives x and cosine y, so a growing angle runs clockwise from the top.
    gameObject().setPosition(centre + engine::Vec2{float(std::sin(anglerad)) * radius, float(std::cos(anglerad)) * radius});
}

// ========================================================================= per frame

void scrCalibrationPlanet::update() {
    orbit();
    if (keycooldown > 0) keycooldown -= float(engine::Time::deltaTime);
    const engine::Input* in = engine::Input::current();
    if (!in || left_) {
        refreshTexts();
        return;
    }
    for (const engine::Press& p : in->presses()) {
        if (p.repeat || isQuitKey(p.key)) continue;  // a held key is one press
        // Presses during the cooldown are passed over, not kept for later.
        if (keycooldown > 0) break;
        switch (measure.phase) {
            case CalibrationPhase::Instructions:
                if (songLoading) {
                    startWhenLoaded_ = true;  // a moment more: the song is decoding
                    break;
                }
                startSong();
                measure.phase = CalibrationPhase::Measuring;
                break;
            // `continue` goes on to the next press, so several presses in one frame each become a
            // data point. The other phases leave the switch and reach the `break` below it, so the
            // press that starts the song is not followed by a measured one in the same frame.
            case CalibrationPhase::Measuring: PutDataPoint(AngleAtSongTime(PressSongTime(p.stamp))); continue;
            case CalibrationPhase::Passed: CalibrateWin(); break;
            case CalibrationPhase::Inconsistent:
            case CalibrationPhase::Sparse: CleanSlate(); break;
            case CalibrationPhase::GaveUp:
                // The offsets that suit the platform, and out.
                measure.avgtimeoffset = CalibrationMeasurement::kUseDefaultOffsets;
                // CalibrateWin saves whatever `avgtimeoffset` holds, so the default marker has to
                // be in place first.
                CalibrateWin();
                break;
        }
        break;  // outside the measuring phase one press acts per frame
    }
    refreshTexts();
}

void scrCalibrationPlanet::lateUpdate() {
    const engine::Input* in = engine::Input::current();
    // `left_` keeps a quit key from leaving a second time when a press in update has already done
    // so.
    if (!left_ && in && (in->getKeyDown(SDLK_q) || in->getKeyDown(SDLK_ESCAPE))) Quit();
}

// ======================================================================== operations

void scrCalibrationPlanet::startSong() {
    scrConductor* cond = conductor();
    if (!cond) return;
    cond->StartMusic([this] { PostSong(); }, onSongScheduled);
    fadePlanet(true);
}

void scrCalibrationPlanet::fadePlanet(bool in) {
    if (!sprite_) return;
    engine::Sprite* s = sprite_;
    // Fades carry the sprite as their id, so the previous one is stopped here; otherwise two could
    // write the same alpha.
    engine::tween::kill(s);
    if (in) {
        // From half opacity, growing into place.
        s->color.a = 0.5f;
        gameObject().localScale = {0.4f, 0.4f};
        engine::tween::scale(gameObject(), 1.f, 0.5, "OutBack");
    }
    engine::tween::to([s] { return s->color.a; }, [s](float a) { s->color.a = a; }, in ? 1.f : 0.f, 0.5, "OutQuad",
                      &gameObject())
        .setId(s);
}

void scrCalibrationPlanet::PutDataPoint(double angle) {
    scrMisc::Vibrate(50);
    const scrConductor* cond = conductor();
    const float bpm = cond ? cond->bpm : desktopBpm;
    if (calibrax) {
        engine::GameObject& mark = scene().instantiate(*calibrax);
        // CleanSlate finds the markers of a run by this tag.
        mark.addTag("X");
        mark.setActive(true);
        const engine::Vec2 centre = otherplanet ? otherplanet->position() : engine::Vec2{};
        // The marker goes where the planet was at the press, not where it is drawn now.
        mark.setPosition(centre + engine::Vec2{float(std::sin(angle)) * radius, float(std::cos(angle)) * radius});
    }
    const float point = measure.PutDataPoint(angle, bpm);
    if (txtlast) txtlast->text = fmt::format("{:.4f}", point);
    if (scrCalibrationLine::instance) scrCalibrationLine::instance->avgangleoffset = measure.avgangleoffset;
}

void scrCalibrationPlanet::PostSong() {
    // The song's end can still be reported after the scene has been left.
    if (left_) return;
    if (auto* cam = engine::Camera::main()) cam->backgroundColor = passedBackground;
    setTextColour(textOnWhite);
    setDecorOnWhite(true);
    fadePlanet(false);
    const scrConductor* cond = conductor();
    // Judging comes before the texts are refreshed, since they depend on the resulting phase and
    // spread.
    CalibrationSongEnd end = measure.PostSong(limits(), cond ? cond->bpm : desktopBpm);
    if (end.feedback == Feedback::OK) {
        resultAlpha_ = 1;
        if (end.applause && applause && cond && cond->song) cond->song->PlayOneShot(applause);
        if (end.storedRank) {
            GCS::maxcalibrationrank = int(*end.storedRank);
            Persistence::SaveMaxCalibrationRank(int(*end.storedRank));
        }
        if (scrCalibrationLine::instance) {
            scrCalibrationLine::instance->avgangleoffset = measure.avgangleoffset;
            scrCalibrationLine::instance->FadeIn();
        }
    }
    // For one second presses do nothing, so a tap meant for the last beats cannot accept or
    // restart the run unseen.
    keycooldown = 1;
    refreshTexts();
    if (onSongEnd) onSongEnd(end);
}

void scrCalibrationPlanet::CleanSlate() {
    measure.CleanSlate();
    if (auto* cam = engine::Camera::main()) cam->backgroundColor = engine::Color::hex(0x141629);
    setTextColour(engine::Color::white());
    setDecorOnWhite(false);
    resultAlpha_ = 0;
    startSong();
    for (engine::GameObject* mark : scene().findAllWithTag("X")) scene().destroy(*mark);
    if (txtlast) txtlast->text.clear();
}

void scrCalibrationPlanet::SaveOffset(float offset) {
    Persistence::SaveOffset(offset);
    engine::log::infof("Input offset calibrated: {:.4f} s", offset);
}

void scrCalibrationPlanet::CalibrateWin() {
    SaveOffset(measure.avgtimeoffset);
    // Set before Quit, which reads it to tell a saved exit from an abandoned one; `onLeave` is
    // thus told once, with true.
    left_ = true;
    if (onLeave) onLeave(true);
    Quit();
}

void scrCalibrationPlanet::Quit() {
    const bool saved = left_;
    left_ = true;
    // Running tweens hold raw sprite pointers, so they are stopped before the scene changes.
    if (auto* tweens = engine::TweenManager::current()) tweens->killAll();
    if (!saved && onLeave) onLeave(false);
    std::string target = GCNS::sceneLevelSelect;
    // A requested return scene overrides the choice made here, and the web build takes precedence
    // over `d_solo`. The request is cleared once used, so it does not redirect a later visit.
    if (scrMisc::IsWeb()) target = "scnIntro";
    else if (GCS::d_solo) target = std::string(GCNS::levelScenes.front());
    if (!GCS::sceneAfterCalibration.empty()) {
        // Entered from somewhere that wants it back (the editor, with its level).
        target = GCS::sceneAfterCalibration;
        GCS::sceneAfterCalibration.clear();
    }
    LevelFlow::Go({TravelHow::Wipe, target, WipeDirection::StartsFromLeft});
}

// ============================================================================= texts

std::string scrCalibrationPlanet::ResultText() const {
    // The letter is both shown and used as the suffix of the rank's text key. The spread is in
    // seconds, so 0.0123 is shown as 12 ms.
    const char letter = CalibrationMeasurement::ShownLetter(measure.s_dev);
    return fmt::format("{} {:.2f}\n{} {}\n{}\n{} {:.0f} ms", KrString::Get("calibration.offset"), measure.avgtimeoffset,
                       KrString::Get("calibration.skill"), letter,
                       KrString::Get(std::string("calibration.rank") + letter), KrString::Get("calibration.spread"),
                       double(measure.s_dev) * 1000.0);
}

void scrCalibrationPlanet::setTextColour(engine::Color c) {
    for (engine::UIText* t : {txtlast, txtMessage, txtAvgOffset})
        if (t) t->color = c.withAlpha(t->color.a);
}

void scrCalibrationPlanet::refreshTexts() {
    // The text key ends in the phase's numeric value, so reordering the enumerators would change
    // which message appears.
    if (txtMessage) txtMessage->text = KrString::Get("calibration." + std::to_string(int(measure.phase)));
    if (txtAvgOffset) {
        txtAvgOffset->color.a = resultAlpha_;
        txtAvgOffset->text = measure.phase == CalibrationPhase::Passed ? ResultText() : std::string();
    }
}
