/*
 * Gives scene objects small behaviours: texts that change, fade or type themselves, scenery that
 * floats, moves or scrolls, and sprites that animate, fade or stretch. Several start-up methods
 * record how the object was designed, and the later updates work from those records, so start has
 * to run before update. Shared state such as the controller's menu phase, the conductor's song
 * time and the camera position is read again each frame.
 */
#include "menus/SmallComponents.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "base/scrMisc.h"
#include "core/scrPlanet.h"
#include "fx/scrCamera.h"
#include "level/LevelHost.h"
#include "level/scrVfx.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/renderable.h"
#include "platform/render/renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "platform/tween.h"
#include "progress/Persistence.h"
#include "text/KrString.h"
#include "text/LanguageText.h"

#include <cmath>
#include <random>

namespace {

engine::TextMesh* textOf(const engine::Component& c) { return c.gameObject().getComponent<engine::TextMesh>(); }

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, as it would match without end.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

float random01() {
    static std::mt19937 fallback(11);
    std::mt19937& g = engine::TweenManager::current() ? engine::TweenManager::current()->random() : fallback;
    return std::uniform_real_distribution<float>(0.f, 1.f)(g);
}

// Typed in one character at a time; a rich-text tag counts as one step and appears whole.
std::string typedPrefix(const std::string& text, float share) {
    // For "aéb" in UTF-8 the cuts are 1, 3 and 4, as é takes two bytes. A share of 0.7 gives
    // floor(2.1) = 2 steps, so the result is the first 3 bytes, "aé".
    std::vector<size_t> cuts;  // byte offsets after each step
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            i = close == std::string::npos ? text.size() : close + 1;
        } else {
            unsigned char c = static_cast<unsigned char>(text[i]);
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        }
        cuts.push_back(std::min(i, text.size()));
    }
    size_t steps = size_t(std::floor(std::clamp(share, 0.f, 1.f) * float(cuts.size())));
    return steps == 0 ? std::string() : text.substr(0, cuts[steps - 1]);
}

}  // namespace

// --- Platform and language text

std::string scrTextChanger::Candidate(const std::string& present) const {
    // Later lines win over earlier ones, and an empty text never takes part. With both booth and
    // drum controller on, drumboothText is used; if that is empty, drumText wins over boothText,
    // unless a mobile text applies.
    std::string c = present;
    if (!desktopText.empty()) c = desktopText;
    if (!boothText.empty() && GCS::d_booth) c = boothText;
    if (!drumText.empty() && GCS::d_drumcontroller) c = drumText;
    if (!mobileText.empty() && scrMisc::IsMobile()) c = mobileText;
    if (!drumboothText.empty() && GCS::d_drumcontroller && GCS::d_booth) c = drumboothText;
    return c;
}

void scrTextChanger::start() {
    // The world text of the object, else its UI text.
    engine::TextMesh* mesh = textOf(*this);
    engine::UIText* ui = mesh ? nullptr : gameObject().getComponent<engine::UIText>();
    std::string* shown = mesh ? &mesh->text : ui ? &ui->text : nullptr;
    if (!shown || !enabled) return;
    if (customOverallStage) {
        int stage = Persistence::GetOverallProgressStage();
        if (stage < minStage || stage > maxStage) return;
    }
    const std::string candidate = Candidate(*shown);
    if (auto* fader = gameObject().getComponent<scrTextFader>()) fader->oritext = *shown;
    bool exists = false;
    // The candidate may be a key or plain text: one that is not found as a key is shown as it
    // stands.
    KrString::GetWithCheck(candidate, exists);
    if (!exists) {
        *shown = candidate;
        return;
    }
    // The language's text and font, now and after a change of language.
    LanguageText::Format format;
    if (specialFormatting)
        format = [](std::string found) {
            replaceAll(found, "[[", "<color=red>");
            replaceAll(found, "]]", "</color>");
            return found;
        };
    LanguageText::on(gameObject()).setKey(candidate, std::move(format));
}

// --- Menu-phase text

void scrTextFader::start() {
    engine::TextMesh* t = textOf(*this);
    if (!t) return;
    oricolor = t->color;
    if (oritext.empty()) oritext = t->text;
    scrController* c = controller();
    if (c && c->menuPhase != activephase) {
        t->text.clear();
        emptiedAtStart_ = true;
    }
}

void scrTextFader::enter(engine::TextMesh& t) {
    fadeToggle = true;
    // The text mesh is the id of both the typing and the fading tween, so this stops whichever
    // still runs; two at once would write the same text or colour.
    engine::tween::kill(&t);
    if (typing) {
        const std::string full = oritext;
        engine::TextMesh* tp = &t;
        engine::tween::fromTo(0, 1, TypeSeconds, [tp, full](float s) { tp->text = typedPrefix(full, s); }, "Linear",
                              &gameObject())
            .setId(&t);
        return;
    }
    // A text emptied at the start comes back with its phase (it would stay empty).
    if (emptiedAtStart_) t.text = oritext, emptiedAtStart_ = false;
    engine::TextMesh* tp = &t;
    engine::tween::to([tp] { return tp->color; }, [tp](engine::Color c) { tp->color = c; }, oricolor, FadeSeconds,
                      engine::tween::kDefaultEase, &gameObject())
        .setId(&t);
}

void scrTextFader::leave(engine::TextMesh& t) {
    fadeToggle = false;
    // Has to come before the clear below, or a typing tween still running would write its text
    // back.
    engine::tween::kill(&t);
    if (typing) {
        t.text.clear();
        return;
    }
    engine::TextMesh* tp = &t;
    engine::tween::to([tp] { return tp->color; }, [tp](engine::Color c) { tp->color = c; }, engine::Color::black(),
                      FadeSeconds, engine::tween::kDefaultEase, &gameObject())
        .setId(&t);
}

void scrTextFader::update() {
    engine::TextMesh* t = textOf(*this);
    scrController* c = controller();
    if (!t || !c) return;
    // fadeToggle holds the side last acted on, so enter and leave run once per change of phase and
    // not every frame.
    const bool inPhase = c->menuPhase == activephase;
    if (inPhase && !fadeToggle) enter(*t);
    else if (!inPhase && fadeToggle) leave(*t);
}

// --- Heads-up text, offset hint, bonus colour, version

void scrHUDText::update() {
    engine::TextMesh* t = textOf(*this);
    if (!t) return;
    const bool shown = KrC::hud() && !(GCS::d_dontShowTitles && isTitle);
    t->enabled = shown;
    if (shown)
        if (scrVfx* v = scrVfx::instance(scene())) t->color = v->currentColourScheme.colourText;
}

void scrOffsetText::start() {
    if (engine::TextMesh* t = textOf(*this)) t->color.a = 0;
}

void scrOffsetText::update() {
    // Hidden by its zero alpha from start, the text turns opaque blue at the first press of either
    // bracket key, and neither method hides it again.
    const engine::Input* in = engine::Input::current();
    if (!in || !(in->getKeyDown(SDLK_LEFTBRACKET) || in->getKeyDown(SDLK_RIGHTBRACKET))) return;
    if (engine::TextMesh* t = textOf(*this)) t->color = engine::Color{0, 0, 1, 1};
}

void scrTextBonusColor::update() {
    engine::TextMesh* t = textOf(*this);
    scrController* c = controller();
    if (t && c && Persistence::IsWorldPerfect(BonusWorld)) t->color = c->goldTextColor;
}

void scrVersionText::awake() {
    if (engine::TextMesh* t = textOf(*this)) t->text = "v" + applicationVersion + " ~ r" + std::to_string(GCNS::releaseNumber);
}

// --- Floating, moving and scrolling scenery

void scrGfxFloat::start() {
    swingoffsetpct = random01();
    starty = gameObject().position().y;
}

void scrGfxFloat::update() {
    scrConductor* cond = conductor();
    // Advanced by song time, so the motion halts without a conductor. Only y is worked out from
    // starty; x is read afresh, so something else can move the object sideways.
    c += (cond ? cond->deltaSongPos : 0.0) * d_speed();
    engine::Vec2 p = gameObject().position();
    gameObject().setPosition({p.x, starty + amplitude * float(std::sin(c + swingoffsetpct * engine::kPi))});
}

void scrMove::update() {
    const double sinceLoad = engine::Time::time - loadedAt_;
    if (!moving) {
        scrConductor* cond = conductor();
        // The delay counts from this moment, not from loading: with the song starting 4 s after
        // load and a delay of 2, the object moves after 6 s. A song that stops later does not stop
        // it.
        if (!waitTillSongStarts || (cond && cond->hasSongStarted)) timeStart = sinceLoad, moving = true;
    }
    if (moving && timeStart + delay < sinceLoad) {
        engine::GameObject& o = gameObject();
        // In its own axes: the velocity turns with the object.
        engine::Vec2 v = velocity * float(engine::Time::deltaTime);
        // Turned by 90 degrees, a velocity of (1, 0) moves the object along (0, 1).
        const float r = o.localRotation * engine::kDeg2Rad;
        o.localPosition += engine::Vec2{v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
    }
}

void scrScroller::start() {
    if (auto* s = gameObject().getComponent<engine::Sprite>()) jumpamount = s->size().x * gameObject().lossyScale().x;
    startpos = gameObject().position();
    if (jumpOffset != 0) jumpamount = jumpOffset;
}

void scrScroller::update() {
    engine::Vec2 cam = scrCamera::instance() ? scrCamera::instance()->gameObject().position() : engine::Vec2{};
    gameObject().setPosition({startpos.x + cam.x + curroffset, startpos.y + cam.y});
    curroffset += scrollspeed * float(engine::Time::deltaTime) * d_speed();
    // For a leftward scroll: with jumpamount 20, an offset of -20.1 goes back to 0. The jump does
    // not show if the picture repeats at that distance.
    if (curroffset < -jumpamount) curroffset = 0;
}

// --- Sprites

void scrSpriteAnimator::start() {
    if (sprites.empty() || !std::isfinite(fps) || fps < 0) {
        // An empty list would make update take a remainder by zero, and a negative fps would run
        // the frame below 0.
        engine::log::warningf("A sprite animation on \"{}\" with {} pictures at {} fps is skipped", gameObject().name,
                              sprites.size(), fps);
        usable_ = false;
    }
}

void scrSpriteAnimator::update() {
    if (!usable_) return;
    const double n = double(sprites.size());
    // frame keeps its fraction between calls: with 4 sprites at 10 fps and a step of 0.1 s, 3.5
    // becomes 0.5 and shows sprite 0.
    frame = std::fmod(frame + engine::Time::deltaTime * fps, n);
    if (engine::Sprite* s = gameObject().getComponent<engine::Sprite>()) s->setArt(sprites[size_t(std::clamp(int(frame), 0, int(n) - 1))]);
}

void scrSpriteFade::start() {
    if (engine::Sprite* s = gameObject().getComponent<engine::Sprite>(); s && !overrideOriFade) oriFade = s->color.a;
}

void scrSpriteFade::fadeTo(float alpha, bool out, bool children) {
    // Passing false keeps the fade to direct children. This runs before the sprite check, so an
    // object without a sprite can still fade its children.
    if (children)
        for (engine::GameObject* c : gameObject().children())
            for (scrSpriteFade* f : c->getComponents<scrSpriteFade>()) out ? f->FadeOut(false) : f->FadeIn(false);
    engine::Sprite* s = gameObject().getComponent<engine::Sprite>();
    if (!s) return;
    isTweening = true;
    engine::tween::kill(s);
    engine::tween::to([s] { return s->color.a; }, [s](float a) { s->color.a = a; }, alpha, fadeTime,
                      engine::tween::kDefaultEase, &gameObject())
        .setId(s)
        .onComplete([this, out] {
            isTweening = false;
            isFadedOut = out;
        });
}

void scrSpriteFade::FadeOut(bool children) { fadeTo(0, true, children); }
void scrSpriteFade::FadeIn(bool children) { fadeTo(oriFade, false, children); }

// --- Planet ring

void scrRing::start() { started_ = true; }

void scrRing::update() {
    engine::GameObject& o = gameObject();
    const float dt = float(engine::Time::deltaTime);
    // 0.5 degrees for each sixtieth of a second, that is 30 degrees a second at any frame rate.
    o.localRotation -= 0.5f * 60 * dt;
    if (planet) {
        const bool chosen = planet->isChosen();
        // modeflag lets each change through once; without it scaletimer would go back to 0 every
        // frame and the ring would never grow.
        if (chosen && !modeflag) {
            modeflag = true;
            // Away from big tiles, a planet scaled to 0.8 gets a ring of 2 - 0.8 = 1.2: the
            // smaller the planet, the larger the ring.
            const float target = LevelHost::current().isbigtiles ? 1.6f : 2 - planet->gameObject().localScale.x;
            scaleStart = {0, 0}, scaleEnd = {target, target}, scaletimer = 0;
        } else if (!chosen && modeflag) {
            modeflag = false;
            scaleStart = {1, 1}, scaleEnd = {0, 0}, scaletimer = 0;
        }
    }
    if (scaleStart == scaleEnd && scaleEnd == engine::Vec2{}) return;  // no change yet: the designed scale
    scaletimer += dt;
    const float t = std::clamp(scaleduration > 0 ? scaletimer / scaleduration : 1.f, 0.f, 1.f);
    o.localScale = engine::Vec2::lerp(scaleStart, scaleEnd, t);
}

// --- Set-up

void PaintingStretch::awake() { original_ = gameObject().localScale; }

void PaintingStretch::stretch() {
    engine::Sprite* s = gameObject().getComponent<engine::Sprite>();
    const engine::SpriteImage* img = s ? s->image() : nullptr;
    if (!img || !img->texture.valid() || img->texture.height() <= 0) return;  // no picture: nothing to stretch
    const float texAspect = float(img->texture.width()) / float(img->texture.height());
    // An output of ratio 2 with a picture of ratio 1.6 gives a scale of 2 / 1.6 * 10 = 12.5 on
    // both axes. For an equal or narrower output the scale noted in awake comes back, which undoes
    // an earlier stretch.
    if (aspect_ > texAspect) gameObject().localScale = engine::Vec2{1, 1} * (aspect_ / texAspect * 10);
    else gameObject().localScale = original_;
}

void PaintingStretch::update() {
    engine::Renderer* r = engine::Renderer::current();
    if (!r) return;
    const engine::Vec2 out = r->outputSize();
    const float aspect = out.y > 0 ? out.x / out.y : 0;
    // The ratio decides, not the size: a resize that keeps it changes nothing.
    if (aspect == aspect_) return;
    aspect_ = aspect;
    stretch();
}

void SetActiveAtAwake::start() {
    // Runs in start despite the type's name, so the objects come on only when this component
    // starts; null entries are skipped.
    for (engine::GameObject* o : objectsToSetActive)
        if (o) o->setActive(true);
}

void SetSortingLayer::start() {
    for (engine::Renderable* r : gameObject().getComponents<engine::Renderable>()) {
        r->setSortingLayer(sortingLayer);
        r->setOrderInLayer(orderInLayer);
    }
}
