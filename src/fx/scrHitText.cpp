/*
 * Shows a short judgment text where a press landed, using texts made in advance and reused. The
 * pool's Show picks a dead text of the right judgment, tells those on screen to leave, then starts
 * the new one. Each text runs on its own clock, from which apply derives position, tilt, size and
 * opacity each frame. When the clock runs out, Hide marks the text dead, which returns it to the
 * pool.
 */
#include "fx/scrHitText.h"

#include "base/KrConstants.h"
#include "core/scrConductor.h"
#include "fx/DrawOrder.h"
#include "fx/scrCamera.h"
#include "platform/ease.h"
#include "platform/render/camera.h"
#include "platform/render/font.h"
#include "platform/render/text_mesh.h"
#include "platform/scene.h"
#include "text/KrString.h"
#include "platform/time.h"

#include <algorithm>

namespace {

constexpr float kTextSize = 0.46f;        // em size, world units
constexpr float kPopScale = 1.22f;        // the text appears a little large and settles
constexpr float kPopDuration = 0.14f;
constexpr float kRise = 0.28f;            // drifts up the screen this far over its life
constexpr engine::Color kOutline = engine::Color::hexa(0x0b0c18d0);

// Shown when the string table lacks a judgment's key.
constexpr std::array<const char*, 7> kEnglish{"Too early!", "Early!", "Early perfect!", "Perfect!",
                                              "Late perfect!", "Late!", "Too late!"};

// Rotation of the view the text should face: the game camera's, else the main camera's.
float viewRotation() {
    if (scrCamera* c = scrCamera::instance()) return c->gameObject().rotation();
    if (engine::Camera* m = engine::Camera::main()) return m->gameObject().rotation();
    return 0;
}

}  // namespace

std::string scrHitText::TextFor(HitMargin margin) {
    // An entry that exists but is empty also falls back to English; a margin beyond the seven
    // names gives an empty string.
    bool exists = false;
    std::string found = KrString::GetWithCheck("HitMargin." + std::string(HitMarginName(margin)), exists);
    if (exists && !found.empty()) return found;
    size_t i = size_t(margin);
    return i < kEnglish.size() ? kEnglish[i] : std::string();
}

engine::Color scrHitText::ColourFor(HitMargin margin) {
    const ColourSchemeHitMargin& c = KrConstants::data().hitMarginColours;
    switch (margin) {
        case HitMargin::TooEarly: return c.colourTooEarly;
        case HitMargin::VeryEarly: return c.colourVeryEarly;
        case HitMargin::EarlyPerfect: return c.colourLittleEarly;
        case HitMargin::Perfect: return c.colourPerfect;
        case HitMargin::LatePerfect: return c.colourLittleLate;
        case HitMargin::VeryLate: return c.colourVeryLate;
        case HitMargin::TooLate: return c.colourTooLate;
    }
    return engine::Color::white();
}

void scrHitText::Init(HitMargin margin) {
    hitMargin = margin;
    canvas = &gameObject();
    // The child is made once, so a second Init restyles the same text instead of stacking another.
    if (!text) {
        engine::GameObject& t = scene().createObject("Text", canvas);
        text = &t.addComponent<engine::TextMesh>();
        text->setOrderInLayer(DrawOrder::HitText);
    }
    text->text = TextFor(margin);
    // The language's font; a text in another script falls back per character.
    text->font = KrString::fontData().font;
    text->color = ColourFor(margin);
    text->size = kTextSize;
    text->bold = true;
    text->outlineWidth = 0.035f;
    text->outlineColor = kOutline;
    text->richText = false;
    Hide();
}

void scrHitText::Show(engine::Vec2 position, float angle, float delay) {
    // A negative clock is the wait: a delay of 0.05 starts at -0.05 and the text appears when it
    // crosses zero. A negative delay starts the text part way through its life.
    timer = -delay;
    supersededAt_ = kNever;
    origin_ = position;
    canvas->setActive(true);
    dead = false;
    // Taken once, so a view that turns later does not swing a text already on screen.
    baseRotation_ = viewRotation();
    // A Perfect press stands straight; any other tilts with its error.
    tilt_ = hitMargin == HitMargin::Perfect ? 0.f : angle * 20.f;
    apply();
}

void scrHitText::Supersede(float after) {
    // The mark is on this text's own clock, and the earliest one wins. At 0.30 with a delay of
    // 0.05 it becomes 0.35; another press at 0.32 would give 0.37 and changes nothing.
    if (!dead) supersededAt_ = std::min(supersededAt_, timer + after);
}

void scrHitText::Hide() {
    dead = true;
    timer = 0;
    supersededAt_ = kNever;
    if (canvas) canvas->setActive(false);
}

void scrHitText::apply() {
    engine::GameObject& t = text->gameObject();
    // Before a delayed text appears it waits, unseen, at its start.
    const float timer = std::max(0.f, this->timer);
    // The clamped local timer drives the motion, while the fades below also need the raw clock
    // through this->timer.
    float rise = engine::evaluate(engine::Ease::OutQuad, timer / Lifetime) * kRise;
    // Up the screen: the view's up direction in the world.
    canvas->localPosition = origin_ + engine::Vec2{0, rise}.rotated(baseRotation_);
    t.localRotation = baseRotation_ + tilt_ * engine::evaluate(engine::Ease::OutQuad, timer / TiltDuration);
    // Starts at 1.22 times the size; half way through, at 0.07 s, OutCubic gives 0.875 and the
    // scale is already about 1.03.
    float pop = 1 + (kPopScale - 1) * (1 - engine::evaluate(engine::Ease::OutCubic, timer / kPopDuration));
    t.localScale = {pop, pop};
    float fade = timer <= FadeDelay ? 0.f : engine::evaluate(engine::Ease::OutQuad, (timer - FadeDelay) / FadeDuration);
    const float hurry = std::clamp((this->timer - supersededAt_) / HurryDuration, 0.f, 1.f);
    // The normal fade and the hurried one multiply, so a text superseded while fading keeps
    // dimming without a jump.
    text->color.a = this->timer < 0 ? 0.f : (1 - fade) * (1 - hurry);
}

void scrHitText::update() {
    if (dead) return;
    timer += float(engine::Time::deltaTime);
    // A superseded text still gets HurryDuration to fade out before it is hidden, unless its
    // lifetime ends first.
    if (timer > Lifetime || timer > supersededAt_ + HurryDuration) {
        Hide();
        return;
    }
    apply();
}

// --- Pool

namespace {
scrHitTextPool* g_pool = nullptr;
}

void scrHitTextPool::awake() {
    g_pool = this;
    for (int m = 0; m < 7; ++m) {
        // Lists are indexed by the judgment's numeric value, which Show relies on to find a text.
        std::vector<scrHitText*>& list = texts_[size_t(m)];
        list.reserve(PerJudgment);
        for (int i = 0; i < PerJudgment; ++i) {
            engine::GameObject& o = scene().createObject("HitText", &gameObject());
            auto& t = o.addComponent<scrHitText>();
            t.Init(HitMargin(m));
            list.push_back(&t);
        }
    }
}

bool scrHitTextPool::Show(HitMargin margin, engine::Vec2 position, float angle) {
    size_t m = size_t(margin);
    if (m >= texts_.size()) return false;
    for (scrHitText* t : texts_[m])
        if (t->dead) {
            const scrConductor* cond = scrConductor::instance();
            const float delay = cond ? cond->calibration_v : 0.f;
            // Old texts go when the new one appears, not when the key is pressed, hence the same
            // delay. This must run before t->Show: the chosen text is still dead and ignores the
            // call, whereas afterwards it would be told to leave at the moment it appears.
            for (auto& list : texts_)
                for (scrHitText* shown : list) shown->Supersede(delay);
            t->Show(position, angle, delay);
            return true;
        }
    // With every text of this judgment busy nothing is shown, and those on screen are not
    // superseded.
    return false;
}

int scrHitTextPool::inUse() const {
    int n = 0;
    // Texts still waiting out their delay count as in use.
    for (const auto& list : texts_)
        for (const scrHitText* t : list) n += t->dead ? 0 : 1;
    return n;
}

void scrHitTextPool::HideAll() {
    for (auto& list : texts_)
        for (scrHitText* t : list) t->Hide();
}

scrHitTextPool* scrHitTextPool::instance() { return g_pool; }

void scrHitTextPool::onDestroy() {
    // If another pool has registered since, its entry must survive the end of this one.
    if (g_pool == this) g_pool = nullptr;
}
