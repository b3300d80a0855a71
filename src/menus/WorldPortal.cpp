/*
 * Draws the world portals and keeps their panels, names, lanterns and texts in step with the saved
 * progress and the player's position. A portal builds its art if the scene supplied none, then
 * applies its lock, hides its panel and fills in name and lanterns. Away from the world menu, the
 * position of the chosen planet decides which portal shows its panel and which description and
 * multiplier appear. On the world menu those position checks are skipped for the portal and the
 * description, and WorldMenuState supplies the unlocked count and the speed trial mode. Fades
 * share one helper that cancels the previous fade of the same component, so quick changes of state
 * do not leave two tweens writing one opacity.
 */
#include "menus/WorldPortal.h"

#include "base/WorldMenuState.h"
#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "menus/SmallComponents.h"
#include "menus/scnMobileMenu.h"
#include "platform/render/particles.h"
#include "platform/scene.h"
#include "platform/render/shapes.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"
#include "platform/tween.h"
#include "text/KrString.h"

#include <fmt/format.h>

#include <cmath>

using engine::Color;
using engine::Vec2;

bool OnWorldMenu() { return scnMobileMenu::instance() != nullptr; }

Color WorldColour(int world) {
    static const Color colours[] = {Color::hex(0xffb347), Color::hex(0x3cc8c8), Color::hex(0xff6f61), Color::hex(0x9b7bff),
                                    Color::hex(0x7fdcff), Color::hex(0xe35bd8), Color::hex(0xffd24a)};
    // Out-of-range worlds borrow an end colour: -1 gets the first and 9 the seventh. The clamp
    // limit must follow the length of the table.
    return colours[std::clamp(world, 0, 6)];
}

namespace {

// Tweens the opacity of a sprite or a world text; the tween belongs to `owner`.
void fadeTo(engine::Component* c, float alpha, double seconds, engine::GameObject* owner) {
    if (!c) return;
    if (auto* s = dynamic_cast<engine::Sprite*>(c)) {
        // The component itself is the tween's id, so this stops an earlier fade of the same sprite
        // before the new one starts from the present alpha.
        engine::tween::kill(s);
        // A shape's outline has a tint of its own: it fades with the fill.
        engine::tween::to([s] { return s->color.a; },
                          [s](float a) {
                              s->color.a = a;
                              s->outlineColor.a = a;
                          },
                          alpha, seconds, engine::tween::kDefaultEase, owner)
            .setId(s);
    } else if (auto* t = dynamic_cast<engine::TextMesh*>(c)) {
        engine::tween::kill(t);
        engine::tween::to([t] { return t->color.a; }, [t](float a) { t->color.a = a; }, alpha, seconds,
                          engine::tween::kDefaultEase, owner).setId(t);
    }
}

// Visits the object itself first, then its descendants depth first.
template <class F> void eachBelow(engine::GameObject& o, const F& f) {
    f(o);
    for (engine::GameObject* c : o.children()) eachBelow(*c, f);
}

// Turns the texts' <size=N> tags (points of a font of `basePoints`) into shares of the
// world text's own size.
std::string sizedForWorld(std::string text, float basePoints) {
    // With 40 base points, <size=60> becomes <size=150%>. The search resumes one character past
    // the tag's start, so a rewritten tag is not found again, and an unclosed tag ends the loop.
    for (size_t at = text.find("<size="); at != std::string::npos; at = text.find("<size=", at + 1)) {
        size_t close = text.find('>', at);
        if (close == std::string::npos) break;
        const std::string value = text.substr(at + 6, close - at - 6);
        // Values that are already a percentage are left alone, which also makes a second pass over
        // the same text harmless.
        if (value.empty() || value.back() == '%') continue;
        char* end = nullptr;
        const double points = std::strtod(value.c_str(), &end);
        // strtod leaves end at the start when it reads no number; such a tag stays as it was.
        if (end == value.c_str()) continue;
        text.replace(at + 6, value.size(), fmt::format("{}%", int(std::lround(points / basePoints * 100))));
    }
    return text;
}

engine::GameObject& child(engine::GameObject& parent, const char* name, Vec2 at) {
    engine::GameObject& o = parent.scene().createObject(name, &parent);
    o.localPosition = at;
    return o;
}

engine::Sprite& shape(engine::GameObject& o, engine::Shape s, Color c, int order, const char* layer = "Default") {
    auto& sprite = o.addComponent<engine::Sprite>(engine::SpriteArt{std::move(s)});
    sprite.color = c;
    sprite.setSortingLayer(layer);
    sprite.setOrderInLayer(order);
    return sprite;
}

engine::TextMesh& worldText(engine::GameObject& o, float size, int order) {
    auto& t = o.addComponent<engine::TextMesh>();
    t.size = size;
    t.font = KrString::fontData().font;
    t.setSortingLayer("Default");
    t.setOrderInLayer(order);
    return t;
}

// A padlock: a shackle over a rounded body with a keyhole.
void padlock(engine::GameObject& at, engine::Sprite*& body, engine::Sprite*& shackle) {
    // The orders 402 to 404 stack shackle, body and keyhole, so the body covers the lower part of
    // the shackle.
    engine::GameObject& s = child(at, "Shackle", {0, 0.2f});
    shackle = &shape(s, engine::ArcShape{0.22f, 0.09f, 0, 180, true}, Color::hex(0xc9cde8), 402);
    engine::GameObject& b = child(at, "Body", {0, -0.08f});
    body = &shape(b, engine::RoundedRectShape{{0.66f, 0.5f}, 0.1f, 0.04f, Color::hex(0x5b6190)}, Color::hex(0xe8eaff), 403);
    // DONT in a name is the mark by which scrShowOnlyInPhase::fadeOwn() leaves a direct child out
    // of its fade.
    engine::GameObject& hole = child(b, "Keyhole DONT", {0, 0.02f});
    shape(hole, engine::CircleShape{0.07f}, Color::hex(0x262a4d), 404);
}

}  // namespace

// ===================================================================== portal

void scrPortal::awake() {}

// Places the parts relative to this object and stores the pointers the other methods use. A speed
// trial portal gets the multiplier text in place of lanterns and statistics.
void scrPortal::buildArt() {
    engine::GameObject& o = gameObject();
    const Color c = WorldColour(portalworld);
    // The ring's radius also sets the offsets below it: the name sits at -(0.95 + 0.62) = -1.57
    // for a world and at -(0.62 + 0.62) = -1.24 for a speed trial.
    const float r = speedTrialPortal ? 0.62f : 0.95f;
    engine::GameObject& glow = child(o, "Glow", {});
    shape(glow, engine::GlowShape{r * 2.1f, r * 0.6f, 2}, c.withAlpha(0.35f), 90);
    engine::GameObject& ring = child(o, "Portal", {});
    sprPortal = &shape(ring, engine::RingShape{r, 0.16f}, c, 95);
    // Two arcs turning inside the ring: the portal is open.
    for (int k = 0; k < 2; ++k) {
        // The arcs hang below the ring because SetLocked() switches off the ring's children;
        // anything else added there, like the stripes, disappears with a lock too.
        engine::GameObject& arc = child(ring, k ? "Swirl 2" : "Swirl 1", {});
        shape(arc, engine::ArcShape{r * (k ? 0.5f : 0.74f), 0.07f, float(k * 180), 220, true},
              Color::white().withAlpha(k ? 0.5f : 0.75f), 96);
        // The two arcs turn in opposite directions at different speeds. The loop count of -1
        // repeats without end, and incremental looping carries on from the last angle.
        engine::tween::rotateLocal(arc, k ? 360.f : -360.f, k ? 3.0 : 4.5, "Linear")
            .setLoops(-1, engine::LoopType::Incremental);
    }
    if (speedTrialPortal) {
        // A speed trial's portal carries the rabbit's two stripes.
        for (int k = 0; k < 2; ++k) {
            // The two stripes lie at x = -0.1 and x = 0.1.
            engine::GameObject& bar = child(ring, "Stripe", {-0.1f + 0.2f * float(k), 0});
            shape(bar, engine::LineShape{{{-0.12f, -0.14f}, {0.08f, 0.14f}}, 0.07f, false, true}, Color::white(), 97);
        }
    }
    engine::GameObject& name = child(o, "Name", {0, -(r + 0.62f)});
    worldName = &worldText(name, speedTrialPortal ? 0.32f : 0.46f, 120);
    worldName->bold = true;
    worldName->outlineWidth = 0.03f;
    worldName->outlineColor = Color::hex(0x12142a);
    if (!speedTrialPortal) {
        engine::GameObject& row = child(o, "Lanterns", {0, -(r + 1.3f)});
        // The row's scale shrinks the lanterns and also the spacing that UpdateLanterns() gives
        // them, as those positions are local to the row.
        row.localScale = {0.36f, 0.36f};
        const Color lit[] = {Color::hex(0xffd24a), Color::hex(0x7fe7ff), Color::hex(0xff8fe0)};
        for (int k = 0; k < 3; ++k) {
            engine::GameObject& lantern = child(row, "Lantern", {});
            // The light has to stay the lantern's first child: ShowStats() reaches it through
            // children()[0].
            engine::GameObject& light = child(lantern, "Light", {});
            shape(light, engine::GlowShape{1.0f, 0.2f, 2}, lit[k].withAlpha(lanternLightAlphas[size_t(k)]), 110);
            shape(lantern, engine::CircleShape{0.42f, 0.09f, Color::hex(0x2a2f55)}, lit[k], 111);
            lanterns[size_t(k)] = &lantern;
        }
    }
    padlockContainer = &child(o, "Padlock", {});
    // padlock1 receives the body and padlock2 the shackle.
    padlock(*padlockContainer, padlock1, padlock2);
    padlockContainer->setActive(false);
    if (speedTrialPortal) {
        // Beside the speed trial's portal: the world's best multiplier.
        engine::GameObject& best = child(o, "Best multiplier", {2.5f, 1.0f});
        worldText(best, 0.27f, 130).wrapWidth = 3.6f;
        best.addComponent<scrBestMultiplierText>().world = portalworld;
        // stats, statsText and levelListHint_ are not built on this path, so code that uses them
        // has to test for null.
        return;
    }
    // The statistics panel, left of the path down to the portal.
    stats = &child(o, "Stats", {-3.3f, 0.75f});
    shape(*stats, engine::RoundedRectShape{{4.7f, 4.0f}, 0.28f, 0.05f, c.withAlpha(0.9f)}, Color::hex(0x171a36).withAlpha(0.88f), 125);
    engine::GameObject& text = child(*stats, "Statistics", {0, 0.95f});
    statsText = &worldText(text, 0.27f, 126);
    statsText->lineSpacing = 1.1f;
    text.addComponent<scrMenuWorldStatsText>().world = portalworld;
    engine::GameObject& about = child(*stats, "Description", {0, -0.6f});
    engine::TextMesh& aboutText = worldText(about, 0.2f, 126);
    aboutText.wrapWidth = 4.2f;
    aboutText.color = Color::hex(0xb8bde6);
    about.addComponent<scrFlavourText>();
    engine::GameObject& hint = child(*stats, "Level list hint", {0, -1.55f});
    // Kept as a member so that SetLocked() can swap the hint for the locked message.
    levelListHint_ = &worldText(hint, 0.19f, 126);
    engine::TextMesh& hintText = *levelListHint_;
    hintText.wrapWidth = 4.3f;
    hintText.color = Color::hex(0xf2c14e);
    hintText.text = KrString::Get("worldMap.levelListHint");
}

void scrPortal::start() {
    // Building comes first, since the scale, the lock and the panel's parts below are all read
    // from or applied to this art.
    if (!sprPortal) buildArt();
    // Read before ShowStats() starts shrinking the portal; later scales are multiples of this
    // value, so repeated calls do not add up.
    if (sprPortal) originalPortalScale = sprPortal->gameObject().localScale.x;
    const WorldRules::WorldsProgress p = WorldRules::WorldsProgress::Read();
    // The world menu supplies its own count of unlocked worlds; elsewhere the count is worked out
    // from the saved progress.
    if (OnWorldMenu()) SetLocked(WorldRules::IsWorldLocked(portalworld, WorldMenuState::worldsUnlockedCount));
    else SetLocked(WorldRules::IsWorldLocked(portalworld, WorldRules::UnlockedWorlds(p)));
    ShowStats(false);
    // The opacities designed for the panel are recorded before applyStatsAlpha() sets them to
    // zero. In the opposite order the recorded bases would be zero and the panel could not fade
    // in.
    if (stats) {
        eachBelow(*stats, [this](engine::GameObject& g) {
            for (const auto& owned : g.components()) {
                engine::Component* c = owned.get();
                if (auto* sp = dynamic_cast<engine::Sprite*>(c)) statsParts_.push_back({c, sp->color.a});
                else if (auto* t = dynamic_cast<engine::TextMesh*>(c)) statsParts_.push_back({c, t->color.a});
            }
        });
        statsAlpha_ = 0;
        applyStatsAlpha();
    }
    // Texts placed by the scene need the language's font as well, not just those made by
    // worldText().
    if (worldName) worldName->font = KrString::fontData().font;
    UpdateWorldName();
    UpdateLanterns();
    started_ = true;
}

// Can be called again when the lock changes; it sets both states of the padlock, the grey tint,
// the hint and the ring's children.
void scrPortal::SetLocked(bool locked) {
    locked_ = locked;
    // A locked world has no level list to offer.
    if (levelListHint_) levelListHint_->text = KrString::Get(locked ? "levelSelect.locked" : "worldMap.levelListHint");
    if (padlockContainer) padlockContainer->setActive(locked);
    if (sprPortal) sprPortal->grayscale = locked;
    // The turning arcs stay closed behind a padlock.
    if (sprPortal)
        for (engine::GameObject* c : sprPortal->gameObject().children()) c->setActive(!locked);
}

void scrPortal::applyStatsAlpha() {
    // Multiplying by the recorded base keeps the parts' relative opacity: a fill of 0.88 stands at
    // 0.44 halfway through the fade. A sprite's outline follows its fill's base.
    for (const auto& [c, base] : statsParts_) {
        if (auto* sp = dynamic_cast<engine::Sprite*>(c)) sp->color.a = sp->outlineColor.a = base * statsAlpha_;
        else if (auto* t = dynamic_cast<engine::TextMesh*>(c)) t->color.a = base * statsAlpha_;
    }
}

// Sets fadetoggle at once, while the opacity follows over 0.4 seconds; update() compares against
// the flag, not against the opacity.
void scrPortal::ShowStats(bool on) {
    fadetoggle = on;
    // The address of statsAlpha_ serves as the id of the panel's tween, so a reversed fade starts
    // from the opacity reached so far.
    engine::tween::kill(&statsAlpha_);
    if (sprPortal) {
        engine::tween::kill(sprPortal);
        engine::tween::kill(&sprPortal->gameObject());
    }
    engine::tween::to([this] { return statsAlpha_; },
                      [this](float a) {
                          statsAlpha_ = a;
                          applyStatsAlpha();
                      },
                      on ? 1.f : 0.f, 0.4, engine::tween::kDefaultEase, &gameObject())
        .setId(&statsAlpha_);
    // Without a portal sprite the panel still fades, but there is nothing further to dim or scale.
    if (!sprPortal) return;
    if (OnWorldMenu()) {
        // On the world menu the portal being shown is bright and full size, and the others fall to
        // 0.2 opacity and 0.8 scale. In the other branch it is reversed: the portal dims and
        // shrinks while its panel is shown.
        const float v = on ? 1.f : 0.2f;
        // Entries may be null, for instance sign, which buildArt() does not set; fadeTo() ignores
        // them.
        for (engine::Component* c : {static_cast<engine::Component*>(sprPortal), static_cast<engine::Component*>(sign),
                                     static_cast<engine::Component*>(worldName), static_cast<engine::Component*>(padlock1),
                                     static_cast<engine::Component*>(padlock2)})
            fadeTo(c, v, 0.4, &gameObject());
        for (size_t k = 0; k < lanterns.size(); ++k) {
            if (!lanterns[k]) continue;
            fadeTo(lanterns[k]->getComponent<engine::Sprite>(), v, 0.4, &gameObject());
            // The light keeps its share of the lantern's opacity: a light alpha of 0.5 would go to
            // 0.1 when v is 0.2.
            if (!lanterns[k]->children().empty())
                fadeTo(lanterns[k]->children()[0]->getComponent<engine::Sprite>(), v * lanternLightAlphas[k], 0.4,
                       &gameObject());
        }
        engine::tween::scale(sprPortal->gameObject(), (on ? 1.f : 0.8f) * originalPortalScale, 0.3);
    } else {
        fadeTo(sprPortal, on ? 0.3f : 1.f, 0.4, &gameObject());
        engine::tween::scale(sprPortal->gameObject(), (on ? 0.8f : 1.f) * originalPortalScale, 0.3);
    }
}

void scrPortal::UpdateLanterns() {
    const std::array<bool, 3> lit = WorldRules::Lanterns(portalworld, WorldRules::WorldsProgress::Read());
    int shown = 0;
    // Counts lanterns that are lit and also exist, so the row is laid out for what will really be
    // visible.
    for (size_t k = 0; k < 3; ++k) shown += lanterns[k] && lit[k] ? 1 : 0;
    const std::vector<Vec2> at = WorldRules::LanternPositions(shown);
    size_t next = 0;
    for (size_t k = 0; k < 3; ++k) {
        if (!lanterns[k]) continue;
        const bool on = lit[k];
        lanterns[k]->setActive(on);
        // Positions are handed out without gaps: with the first and third lit, they take positions
        // 0 and 1, and the second is hidden.
        if (on && next < at.size()) lanterns[k]->localPosition = at[next++];
    }
}

void scrPortal::UpdateWorldName() {
    if (!worldName) return;
    const bool line = OnWorldMenu() && WorldMenuState::speedTrialsMode;
    // The base of 40 points is passed both to the text's maker and to the tag conversion; the two
    // must agree or the sizes come out wrong.
    worldName->text = speedTrialPortal ? KrString::Get("levelSelect.SpeedTrial")
                                       : sizedForWorld(WorldRules::WorldNameText(portalworld, line, 40), 40);
}

void scrPortal::update() {
    // Waits for start(), because ShowStats() needs the recorded panel parts and original scale.
    if (!started_ || OnWorldMenu() || speedTrialPortal) return;
    scrController* c = controller();
    if (!c || !c->chosenplanet) return;
    const int under = WorldRules::WorldAt(c->chosenplanet->gameObject().position().x);
    // Acting just when the answer differs from fadetoggle keeps the tweens from being restarted on
    // each frame.
    const bool mine = under == portalworld;
    if (mine && !fadetoggle) ShowStats(true);
    else if (!mine && fadetoggle) ShowStats(false);
}

// ===================================================================== statistics text

void scrMenuWorldStatsText::start() {
    // The nearest portal above wins; without one, world keeps the value it was given.
    for (engine::GameObject* o = gameObject().parent(); o; o = o->parent())
        if (auto* portal = o->getComponent<scrPortal>()) {
            world = portal->portalworld;
            break;
        }
    if (auto* t = gameObject().getComponent<engine::TextMesh>()) t->font = KrString::fontData().font;
    lastSpeedTrialsMode_ = WorldMenuState::speedTrialsMode;
}

void scrMenuWorldStatsText::update() {
    // Switching the speed trial mode on the world menu calls for a new text, since the mode is an
    // input of WorldStatsText().
    if (OnWorldMenu() && WorldMenuState::speedTrialsMode != lastSpeedTrialsMode_) {
        lastSpeedTrialsMode_ = WorldMenuState::speedTrialsMode;
        dirty_ = true;
    }
    scrController* c = controller();
    // dirty_ is cleared after these tests, so a pending rewrite waits until the controller has
    // finished its setup.
    if (!dirty_ || !c || !c->setupComplete) return;
    dirty_ = false;
    const WorldRules::WorldsProgress p = WorldRules::WorldsProgress::Read();
    const int unlocked = OnWorldMenu() ? WorldMenuState::worldsUnlockedCount : WorldRules::UnlockedWorlds(p);
    shown_ = WorldRules::WorldStatsText(world, p, OnWorldMenu(), WorldMenuState::speedTrialsMode, unlocked);
    if (auto* t = gameObject().getComponent<engine::TextMesh>()) {
        // The alpha belongs to the panel's fade, so the new colour takes over the present one;
        // otherwise a hidden panel's text would pop into view.
        const float a = t->color.a;
        t->color = (shown_.gold ? c->goldTextColor : Color::white()).withAlpha(a);
        t->text = sizedForWorld(shown_.text, BasePoints);
    }
}

// ===================================================================== particles

void scrPortalParticles::update() {
    engine::GameObject* parent = gameObject().parent();
    auto* system = gameObject().getComponent<engine::ParticleSystem>();
    if (!parent || !system) return;
    auto* sprite = parent->getComponent<engine::Sprite>();
    // While the parent's sprite is less than opaque the particles are cleared on each update, so
    // none linger around a faded portal. A parent without a sprite leaves them alone.
    if (sprite && sprite->color.a < 1) system->clear();
}

// ===================================================================== flavour text

void scrFlavourText::start() {
    if (auto* t = gameObject().getComponent<engine::TextMesh>()) t->font = KrString::fontData().font;
}

void scrFlavourText::ShowText(int world) {
    auto* t = gameObject().getComponent<engine::TextMesh>();
    if (!t) return;
    // A negative world means no description and empties the text.
    t->text = world < 0 ? std::string() : KrString::Get(WorldRules::DescriptionKey(world));
}

void scrFlavourText::update() {
    if (OnWorldMenu()) return;
    scrController* c = controller();
    if (!c || !c->chosenplanet) return;
    // Rounding to a whole column means the text is looked up again just when the column changes:
    // 3.4 and 2.6 both count as 3.
    const long x = std::lround(c->chosenplanet->gameObject().position().x);
    if (x == lastX_) return;
    lastX_ = x;
    ShowText(WorldRules::WorldAt(float(x)));
}

// ===================================================================== best multiplier

void scrBestMultiplierText::update() {
    scrController* c = controller();
    if (!c || !c->setupComplete || !c->chosenplanet) return;
    const int under = WorldRules::WorldAt(c->chosenplanet->gameObject().position().x, 1);
    // The text is refreshed on a change of world, so progress saved while the planet stays in one
    // world does not show until it moves to another.
    if (under == lastWorldIndex) return;
    lastWorldIndex = under;
    const WorldRules::StyledText s = WorldRules::BestMultiplierText(world, under, WorldRules::WorldsProgress::Read());
    if (auto* t = gameObject().getComponent<engine::TextMesh>()) {
        t->text = s.text;
        t->color = (s.gold ? c->goldTextColor : Color::white()).withAlpha(t->color.a);
    }
}

// ===================================================================== phase-bound visibility

void scrShowOnlyInPhase::fadeOwn(float alpha) {
    // Reaches this object's own text and sprite and the sprites of its direct children; child
    // texts and deeper levels are not touched.
    engine::GameObject& o = gameObject();
    fadeTo(o.getComponent<engine::TextMesh>(), alpha, FadeSeconds, &o);
    fadeTo(o.getComponent<engine::Sprite>(), alpha, FadeSeconds, &o);
    for (engine::GameObject* ch : o.children()) {
        if (ch->name.find("DONT") != std::string::npos) continue;
        // Activation comes before the fade so the child can be seen fading in. Fading out does not
        // deactivate it again.
        if (alpha > 0 && alsoActivateObjWhenFadeIn) ch->setActive(true);
        fadeTo(ch->getComponent<engine::Sprite>(), alpha, FadeSeconds, &o);
    }
}

void scrShowOnlyInPhase::start() {
    if (OnWorldMenu()) {
        // The world menu does not use phases, so the component switches itself off.
        enabled = false;
        return;
    }
    scrController* c = controller();
    // An object that begins outside its phase is made opaque here; fading it to 0 is left to
    // update().
    if (c && c->menuPhase != activephase) {
        engine::GameObject& o = gameObject();
        if (auto* t = o.getComponent<engine::TextMesh>()) t->color.a = 1;
        if (auto* s = o.getComponent<engine::Sprite>()) s->color.a = 1;
        for (engine::GameObject* ch : o.children())
            if (auto* s = ch->getComponent<engine::Sprite>()) s->color.a = 1;
    }
}

void scrShowOnlyInPhase::update() {
    scrController* c = controller();
    if (!c) return;
    const bool in = c->menuPhase == activephase;
    // The fades begin on a change of phase, not on each frame, which would keep restarting them.
    if (in == fadetoggle) return;
    fadetoggle = in;
    const float a = in ? 1.f : 0.f;
    fadeOwn(a);
    for (engine::Sprite* s : spriteList) fadeTo(s, a, FadeSeconds, &gameObject());
    for (engine::TextMesh* t : textList) fadeTo(t, a, FadeSeconds, &gameObject());
    for (engine::GameObject* g : goList) {
        if (!g) continue;
        // A target has to be active before its parts fade in; on the way out it stays active with
        // an opacity of 0.
        if (alsoActivateObjWhenFadeIn && in) g->setActive(true);
        eachBelow(*g, [&](engine::GameObject& o) {
            for (const auto& owned : o.components()) {
                engine::Component* comp = owned.get();
                // The argument false leaves out the children, because this walk visits them
                // itself. Sprites below goList fade just through their scrSpriteFade, while texts
                // are faded directly.
                if (auto* f = dynamic_cast<scrSpriteFade*>(comp)) in ? f->FadeIn(false) : f->FadeOut(false);
                if (auto* t = dynamic_cast<engine::TextMesh*>(comp)) fadeTo(t, a, FadeSeconds, &gameObject());
            }
        });
    }
}
