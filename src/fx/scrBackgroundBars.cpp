/*
 * Turns the conductor's spectrum into bar heights by two separate paths. On one, SongAmplitude
 * feeds a shared sampler, each scrBgbar reads one band of it, and scrBackgroundBars hands its
 * children their band, height factors and flash colours to fade by themselves. On the other,
 * scrBarMaker clones a template across the view and copies the spectrum each frame for its bars to
 * read. A bar's present scale is its memory: a loud level lifts it at once, otherwise it sinks
 * from where it stood.
 */
#include "fx/scrBackgroundBars.h"

#include "base/GameConstants.h"
#include "core/scrConductor.h"
#include "fx/FlashLimiter.h"
#include "fx/scrCamera.h"
#include "fx/scrFailBar.h"
#include "level/scrVfx.h"
#include "platform/audio/audio_engine.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kBins = 1024;
// The fall of a bar in `dt` seconds, as `perFrame` every 1/60 s.
float fall(float perFrame, double dt) { return std::pow(perFrame, float(std::max(0.0, dt) * 60)); }
}  // namespace

// --- SongAmplitude

void SongAmplitude::update() {
    scrConductor* c = conductor();
    if (!c) return;
    const int rate = engine::AudioEngine::current() ? engine::AudioEngine::current()->sampleRate() : 48000;
    sampler.update(c->spectrum(), float(rate), engine::Time::deltaTime);
}

// Looks for an existing sampler first, because each scrBgbar calls this from start().
SongAmplitude& SongAmplitude::Ensure(engine::Scene& scene) {
    if (SongAmplitude* s = scene.findComponent<SongAmplitude>()) return *s;
    engine::GameObject* o = scene.find("Conductor");
    if (!o) o = &scene.createObject("Amplitude");
    return o->addComponent<SongAmplitude>();
}

// --- Old-style bars

scrBackgroundBars* scrBackgroundBars::instance(engine::Scene& scene) { return scene.findComponent<scrBackgroundBars>(); }

void scrBackgroundBars::start() {
    arrBgbars.clear();
    for (engine::GameObject* child : gameObject().children())
        if (auto* b = child->getComponent<scrBgbar>()) arrBgbars.push_back(b);
    Flash(BarStatus::hit);
    for (size_t i = 0; i < arrBgbars.size(); ++i) {
        scrBgbar* b = arrBgbars[i];
        // Here i counts the children that are bars, not all children. With an indexMultiplier of
        // 1.5, bars 0 to 3 take bands 0, 2, 3 and 5, as lround takes halves away from zero.
        b->index = int(std::lround(float(i) * indexMultiplier));
        b->heightMultiplier = heightMultiplier * (i == 0 ? firstBarMultiplier : 1.f);
        b->failHeightMultiplier = failHeightMultiplier;
    }
}


// Restarts the fade on every gathered bar, dropping one still running. The limiter may pull the
// start colour back towards idle; without bars it is not asked.
void scrBackgroundBars::Flash(BarStatus status) {
    scrVfx* vfx = scrVfx::instance(scene());
    const ColourScheme scheme = vfx ? vfx->currentColourScheme : scrVfx::DefaultColourScheme();
    engine::Color start = status == BarStatus::hit    ? scheme.colourBarsHit
                          : status == BarStatus::miss ? scheme.colourBarsMiss
                                                      : engine::Color::clear();
    // The bars stand across the background: their flash counts as one of the screen.
    if (!arrBgbars.empty()) start = engine::Color::lerp(scheme.colourBarsIdle, start,
                                                       FlashLimiter::Admit(std::abs(FlashLimiter::Luminance(start) -
                                                                                    FlashLimiter::Luminance(scheme.colourBarsIdle)) * start.a));
    for (scrBgbar* b : arrBgbars) {
        b->colorStart = start;
        b->colorEnd = scheme.colourBarsIdle;
        b->colortimer = 0;
    }
}

float scrBackgroundBars::GetFailMultiplier() const {
    scrFailBar* f = scrFailBar::instance();
    // A value of 0.5 gives 5; scrBgbar::update() adds 1, so a level then lifts its bar six times
    // as far.
    return f ? f->value * 10 : 0;
}

float scrBgbar::FallPerSecond() { return std::pow(0.9f, 60.f); }

void scrBgbar::start() {
    if (engine::GameObject* p = gameObject().parent()) bars_ = p->getComponent<scrBackgroundBars>();
    oriscale = gameObject().localScale;
    freq = int(std::lround(gameObject().localPosition.x / 18 * 600 + 20));
    sprite_ = gameObject().getComponent<engine::Sprite>();
    if (sprite_) sprite_->color = colorEnd;
    if (!GCS::d_bars && sprite_) sprite_->enabled = false;
    SongAmplitude::Ensure(scene());
}

void scrBgbar::update() {
    const double dt = engine::Time::deltaTime;
    SongAmplitude* amp = scene().findComponent<SongAmplitude>();
    const float level = amp ? amp->sampler.at(index) : 0.f;  // the index is clamped to the bands
    const float failMul = bars_ ? bars_->GetFailMultiplier() : 0.f;
    engine::Vec2& s = gameObject().localScale;
    // The fall shrinks the whole height, and rest is taken off afterwards. At rest 1, a bar 11
    // high falls to 9.9 in 1/60 s, so h is 8.9: a level worth 5 leaves it at 9.9, one worth 20
    // lifts it to 21. The 0 in the maximum stops it at rest.
    const float h = s.y * fall(0.9f, dt) - oriscale.y;
    s = {oriscale.x, oriscale.y + std::max({h, level * heightMultiplier * (failMul + 1), 0.f})};
    colortimer += float(dt);
    if (sprite_) sprite_->color = engine::Color::lerp(colorStart, colorEnd, std::clamp(colorduration > 0 ? colortimer / colorduration : 1.f, 0.f, 1.f));
}

// --- Spectrum-style bars

int scrBarMaker::BinOf(int i, int n) const {
    // With the default range and 10 bars, bar 5 listens to 0.5 * 950 + 50 + 20 = 545.
    double f = n > 0 ? double(i) / n * (maxfreq - minfreq) + minfreq + 20 : minfreq;
    return std::clamp(int(std::lround(f)), 0, kBins - 1);
}

void scrBarMaker::start() {
    if (!objBar) return;
    // The negated test catches NaN as well; the width divides the view below.
    if (!(barwidth > 0.01f)) {
        engine::log::warningf("Bars {} wide are made 0.5 wide", barwidth);
        barwidth = 0.5f;
    }
    scrCamera* sc = scrCamera::instance();
    engine::Camera* cam = sc && sc->camobj ? sc->camobj : engine::Camera::main();
    const float w = cam ? cam->orthographicSize * cam->aspect() * 2 : 18;
    // The extra bar covers the remainder at the right edge: a view 17.5 wide with bars 1 wide gets
    // 18.
    const int n = std::min(512, int(std::floor(w / barwidth)) + 1);
    for (int i = 0; i < n; ++i) {
        engine::GameObject& bar = scene().instantiate(*objBar, &gameObject());
        bar.localPosition = {barwidth / 2 - w / 2 + barwidth * float(i), 0};
        bar.localScale.x = std::max(0.01f, barwidth - barborder);
        bar.setActive(true);
        auto& b = bar.addComponent<scrBgbarnew>();
        b.barmaker = this;
        b.freq = BinOf(i, n);
        listBgbars.push_back(&b);
    }
    objBar->setActive(false);
}

void scrBarMaker::update() {
    if (scrConductor* c = conductor()) spectrum = c->spectrum();
}

void scrBgbarnew::start() { oriscale = gameObject().localScale; }

void scrBgbarnew::update() {
    if (!barmaker) return;
    const float v = barmaker->spectrum[size_t(std::clamp(freq, 0, kBins - 1))];
    engine::Vec2& s = gameObject().localScale;
    // Silence collapses the bar, so the next sound finds no old height to fall from.
    if (!(v > 0)) {
        s = {0, 0};
        return;
    }
    // Loudness is relative to this bar's own peak so far, which is above 0 here, so the division
    // holds. With a peak of 0.4, a level of 0.1 asks for 2 + 0.25 * 5 = 3.25.
    runningmax = std::max(runningmax, v);
    const float y = s.y * fall(0.96f, engine::Time::deltaTime);
    s = {oriscale.x, minheight + std::max(y - minheight, v / runningmax * maxheight)};
}
