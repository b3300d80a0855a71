/*
 * Builds the texts of a play scene and runs the small components that keep them current.
 * BuildPlayHud creates the text objects, attaches a component to those that need one and hands
 * most of the texts to the scene's interface controller. From then on the countdown, the run-end
 * hints and the debug line poll the controller, conductor or message state in their own update,
 * while the percentage and congratulation texts change only when called. The run-end hints also
 * offer an input offset worked out from the run's presses, and apply it when the player accepts.
 */
#include "game/PlayHud.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/LevelFlow.h"
#include "core/OffsetAdvice.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "core/scrDebugHUDMessage.h"
#include "game/scrPauseButton.h"
#include "menus/MenuArt.h"
#include "menus/scrUIController.h"
#include "platform/ease.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "text/KrString.h"

#include <algorithm>
#include <cmath>

namespace {
using Anchor = engine::RectTransform::Anchor;

// Accepts a null text and writes only on a real change, so it can be called every frame.
void setText(engine::UIText* t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}

// `s` with its `token` (once) replaced by `value`.
std::string withToken(std::string s, const std::string& token, const std::string& value) {
    // Only the first match is replaced, and a string without the token comes back unchanged: "[ms]
    // ms" with "+12" gives "+12 ms".
    if (auto at = s.find(token); at != std::string::npos) s.replace(at, token.size(), value);
    return s;
}
}  // namespace

// ===================================================================== countdown

std::string scrCountdown::TextNow() {
    // The checks below run in order of priority, the first match deciding the text.
    scrController* c = controller();
    scrConductor* cond = conductor();
    // The two failure flags come before the null and language checks, so they show even where the
    // countdown itself is blank. Nothing in this class clears them again, and overload wins if
    // both are set.
    if (overload_) return KrString::Get("status.overload");
    if (missed_) return KrString::Get("status.missed");
    if (GCS::d_chinese || !c || !cond) return {};
    // Once a clear time is set, the countdown proper is never reached again: the text is "go"
    // until that time and empty after it.
    if (goClearAt_ >= 0) return engine::Time::unscaledTime < goClearAt_ ? KrString::Get("status.go") : std::string();
    // The flag lives on the controller, so a countdown that has no clear time of its own still
    // stays blank after "go" was shown.
    if (c->goShown) return {};
    if (c->currentState == States::Countdown) {
        // Beats 1, 2 and 3 read "3", "2" and "1". Later beats are blank, and anything before beat
        // 1 shows the mode's title or "get ready".
        switch (cond->beatNumber) {
            case 1: return "3";
            case 2: return "2";
            case 3: return "1";
            default:
                if (cond->beatNumber > 3) return {};
                if (GCS::practiceMode) return KrString::Get("status.practiceMode");
                if (GCS::speedTrialMode) return KrString::Get("levelSelect.SpeedTrial");
                return KrString::Get("status.getReady");
        }
    }
    // Waits for both the state change and the end of the three counted beats; if control starts on
    // beat 3, "go" comes with beat 4.
    if (c->currentState == States::PlayerControl && cond->beatNumber > 3 && c->gameworld) {
        c->goShown = true;
        // Cleared one beat of real time later.
        goClearAt_ = engine::Time::unscaledTime + cond->crotchet;
        return KrString::Get("status.go");
    }
    return {};
}

void scrCountdown::ShowOverload() { overload_ = true; }
void scrCountdown::ShowMissed() { missed_ = true; }

void scrCountdown::CancelGo() {
    // The comparison in TextNow is strict, so a clear time of now already counts as past. This
    // also stops a "go" that has not been shown yet.
    goClearAt_ = engine::Time::unscaledTime;
    setText(text, "");
}

// Polling here is why the Show methods need only set their flags.
void scrCountdown::update() { setText(text, TextNow()); }

// ==================================================================== percentage

void scrPercentageComplete::UpdatePercent() {
    // Set before the custom message check, so a custom message gets the current language's font
    // too.
    if (text) KrString::SetLocalizedFont(*text);
    if (custommessage) return;
    scrController* c = controller();
    if (!c) return;
    // The field keeps the unrounded value while the text rounds down: a completion of 0.999 shows
    // 99, and 100 appears only for a full run.
    percent = c->percentComplete() * 100;
    std::string s = KrString::Get(c->IsPercentCompleteBest() ? "status.newbest" : "status.complete");
    const std::string token = "[pctComplete]";
    if (auto at = s.find(token); at != std::string::npos) s.replace(at, token.size(), std::to_string(int(std::floor(percent))));
    setText(text, s);
}

void scrPercentageComplete::ShowMessage(std::string_view msg) {
    // From here on UpdatePercent returns before touching the text.
    custommessage = true;
    setText(text, std::string(msg));
}

// ================================================================ run-end hints

const char* scrRunEndHint::WonHintKey(const scrController& c) {
    // As the level flow decides a won level's portal: a level from a file is played
    // again; speed trials and solo levels may go faster or back to the level select.
    if (c.customLevel) return "status.wonHint.again";
    // Comes after the custom level check, so a custom level in a speed trial still says "again".
    if (GCS::speedTrialMode || c.issololevel) return "status.wonHint.goOn";
    // When the level flow leads back to the level select, there is no next level to promise.
    if (LevelFlow::NextScene(c.levelName) == GCNS::sceneLevelSelect) return "status.wonHint.goOn";
    return "status.wonHint.next";
}

bool scrRunEndHint::due(const scrController* c) const {
    // Only where a press does what the hint says: a level, not the editor's playtest.
    if (!c || !c->gameworld || c->isLevelEditor()) return false;
    // The two hints follow different states, so at most one of them is due at a time.
    if (after == After::Fail) return c->currentState == States::Fail2;
    // A world's end congratulates instead; an autoplayed run goes on before it would show.
    return c->currentState == States::Won && !c->isbosslevel && !scrController::autoplayFromCommandLine;
}

void scrRunEndHint::update() {
    const scrController* c = controller();
    if (!due(c)) {
        // Going back to -1 makes the next run end start over, with fresh text, fresh advice and
        // the full delay.
        endedAt_ = -1;
        alpha_ = 0;
    } else {
        // First frame in which the hint is due; the work inside happens once per run end.
        if (endedAt_ < 0) {
            endedAt_ = engine::Time::unscaledTime;
            // Null for the fail hint, whose fixed text BuildPlayHud writes.
            if (line) {
                setText(line, KrString::Get(WonHintKey(*c)));
                KrString::SetLocalizedFont(*line);
            }
            offerAdvice(*c);
        }
        // Checked from the first due frame, so the key works even while the hint is still waiting
        // to fade in.
        if (const engine::Input* in = engine::Input::current(); in && advice_ && in->getKeyDown(kAcceptAdviceKey))
            acceptAdvice();
        const double delay = after == After::Fail ? kDelay : kWinDelay;
        // Negative during the delay and clamped to 0. A won hint 0.95 s after the end gives (0.95
        // - 0.6) / 0.7 = 0.5, which the ease turns into an opacity of about 0.71.
        const double t = (engine::Time::unscaledTime - endedAt_ - delay) / kFadeIn;
        alpha_ = engine::evaluate(engine::Ease::OutSine, float(std::clamp(t, 0.0, 1.0)));
    }
    if (!group) return;
    group->alpha = alpha_;
    if (auto* rt = group->gameObject().getComponent<engine::RectTransform>()) {
        // Taken once, before the first shift is applied. Reading it again later would take a
        // lowered position for the resting one, and the hint would sink further each frame.
        if (!restKnown_) restAt_ = rt->anchoredPosition, restKnown_ = true;
        rt->anchoredPosition = restAt_ + engine::Vec2{0, -kRise * (1 - alpha_)};
    }
}

void scrRunEndHint::offerAdvice(const scrController& c) {
    // Drops a suggestion left from an earlier run end, so the key cannot apply it now.
    advice_.reset();
    // The player's own presses only: autoplay and replays say nothing of this screen.
    const scrConductor* cond = c.conductor();
    if (cond && !c.autoplayedInPlay() && !c.replayPresses && !scrController::autoplayFromCommandLine)
        advice_ = OffsetAdvice::Adjustment(c.pressErrors(), cond->calibration_i);
    std::string text;
    if (advice_) {
        // Seconds to whole milliseconds: 0.012 becomes "+12" and -0.008 becomes "-8", whose minus
        // comes from the number itself.
        const int ms = int(std::lround(*advice_ * 1000));
        text = KrString::Get("status.offsetAdvice");
        text = withToken(text, "[ms]", (ms > 0 ? "+" : "") + std::to_string(ms));
        text = withToken(text, "[key]", SDL_GetKeyName(kAcceptAdviceKey));
    }
    // Also runs without advice, where the empty string wipes an older suggestion.
    setText(adviceLine, text);
}

void scrRunEndHint::acceptAdvice() {
    scrConductor* cond = conductor();
    if (!cond || !advice_) return;
    // The offsets' one rule, as the settings entry steps it.
    cond->MoveInputOffset(*advice_);
    // Makes the offer single use: a second press of the key finds nothing to apply until
    // offerAdvice sets a new one.
    advice_.reset();
    std::string text = KrString::Get("status.offsetAdvice.done");
    char value[16];
    // Read back after the move, so the line shows the offset the conductor now holds.
    std::snprintf(value, sizeof value, "%.2f", double(cond->calibration_i));
    setText(adviceLine, withToken(text, "[offset]", value));
}

void scrDebugHUDText::update() {
    if (!text) return;
    setText(text, scrDebugHUDMessage::Visible() ? scrDebugHUDMessage::logtext : std::string());
    // The fading value may drop below zero; the colour's opacity must not.
    text->color.a = std::max(0.f, scrDebugHUDMessage::alpha);
}

// ========================================================================= build

namespace {
// A hidden hint with its main line on top (written by the caller or, for a won run,
// by the hint itself).
engine::GameObject& runEndHint(engine::GameObject& canvas, const char* name, scrRunEndHint::After after) {
    engine::GameObject& hint = MenuArt::element(canvas, name, Anchor::Bottom, {0, 96}, {1200, 96});
    auto& group = hint.addComponent<engine::UIGroup>();
    // Hidden from the start, until the component's first update takes over the opacity.
    group.alpha = 0;
    // Must stay the first child created: BuildPlayHud reaches the fail hint's line through the
    // front of the child list.
    engine::UIText& line = MenuArt::text(hint, "", Anchor::Top, {0, 0}, {1200, 52}, 36, engine::TextAnchor::MiddleCenter);
    line.color = MenuArt::kText;
    line.outlineWidth = 2;
    line.outlineColor = engine::Color::black().withAlpha(0.4f);
    // Under the hint, the offset this run suggests (written by the hint when it shows).
    engine::UIText& advice =
        MenuArt::text(hint, "", Anchor::Bottom, {0, -34}, {1200, 30}, 22, engine::TextAnchor::MiddleCenter);
    advice.color = MenuArt::kText.withAlpha(0.85f);
    advice.gameObject().name = "OffsetAdvice";
    auto& h = hint.addComponent<scrRunEndHint>();
    h.after = after;
    h.group = &group;
    h.adviceLine = &advice;
    // Leaving it null for the fail hint keeps update from replacing that hint's text with a won
    // run's.
    if (after == scrRunEndHint::After::Win) h.line = &line;
    return hint;
}
}  // namespace

void BuildPlayHud(engine::Scene& scene) {
    scrUIController& uic = scrUIController::ForScene(scene);
    scrUIController* ui = &uic;
    engine::GameObject& canvas = MenuArt::canvas(scene, "Canvas", 10);

    // An interface that already has a caption keeps it; a second one would draw over the first.
    if (!ui->txtLevelName) {
        // The caption at the top; the controller writes the level's title into it.
        engine::UIText& title =
            MenuArt::text(canvas, "", Anchor::Top, {0, -40}, {1100, 50}, 30, engine::TextAnchor::MiddleCenter);
        title.color = MenuArt::kText.withAlpha(0.8f);
        // A dark rim keeps it readable where the path runs under it.
        title.outlineWidth = 2;
        title.outlineColor = engine::Color::black().withAlpha(0.55f);
        title.gameObject().name = "txtLevelName";
        ui->txtLevelName = &title;
    }

    engine::UIText& countdown =
        MenuArt::text(canvas, "", Anchor::Center, {0, 150}, {1100, 120}, 72, engine::TextAnchor::MiddleCenter);
    countdown.bold = true;
    countdown.outlineWidth = 2;
    countdown.outlineColor = engine::Color::black().withAlpha(0.45f);
    countdown.gameObject().name = "txtCountdown";
    // The component sits on the text's own object, so both go away together.
    auto& cd = countdown.gameObject().addComponent<scrCountdown>();
    cd.text = &countdown;

    // Starts empty and is filled through the interface by ShowCongratulations.
    engine::UIText& congrats =
        MenuArt::text(canvas, "", Anchor::Center, {0, 200}, {1100, 80}, 52, engine::TextAnchor::MiddleCenter);
    congrats.bold = true;
    congrats.color = MenuArt::kGold;
    congrats.gameObject().name = "txtCongrats";

    engine::UIText& percent =
        MenuArt::text(canvas, "", Anchor::Center, {0, 130}, {1100, 60}, 36, engine::TextAnchor::MiddleCenter);
    percent.gameObject().name = "txtPercent";
    percent.gameObject().addComponent<scrPercentageComplete>().text = &percent;

    // What a key does once the run is over, low on the screen, clear of the path.
    engine::GameObject& fail = runEndHint(canvas, "FailHint", scrRunEndHint::After::Fail);
    // A null component here would be harmless, as setText ignores it.
    setText(fail.children().front()->getComponent<engine::UIText>(), KrString::Get("status.failHint.restart"));
    engine::UIText& menu = MenuArt::text(fail, KrString::Get("status.failHint.menu"), Anchor::Bottom, {0, 0},
                                         {1200, 36}, 24, engine::TextAnchor::MiddleCenter);
    menu.color = MenuArt::kDim;
    // No text is set here, since the right line depends on the controller at the moment the run is
    // won.
    runEndHint(canvas, "WonHint", scrRunEndHint::After::Win);

    engine::UIText& debug =
        MenuArt::text(canvas, "", Anchor::BottomLeft, {24, 24}, {700, 30}, 20, engine::TextAnchor::LowerLeft);
    debug.gameObject().name = "txtDebug";
    debug.gameObject().addComponent<scrDebugHUDText>().text = &debug;

    // Under the caption: the input offset for a moment after [ or ] changes it.
    engine::UIText& offset =
        MenuArt::text(canvas, "", Anchor::Top, {0, -84}, {700, 36}, 24, engine::TextAnchor::MiddleCenter);
    offset.color = MenuArt::kText.withAlpha(0.8f);
    offset.gameObject().name = "txtOffset";

    // Mouse and touch players pause here.
    scrPauseButton::Create(canvas);

    // Code that goes through the interface, such as ShowCongratulations, reaches these texts only
    // after this hand-over.
    ui->txtOffset = &offset;
    ui->txtCountdown = &countdown;
    ui->txtCongrats = &congrats;
    ui->txtPercent = &percent;
    ui->txtDebug = &debug;
}

scrCountdown* FindCountdown(engine::Scene& scene) { return scene.findComponent<scrCountdown>(); }
scrPercentageComplete* FindPercentage(engine::Scene& scene) { return scene.findComponent<scrPercentageComplete>(); }
namespace {
scrRunEndHint* findHint(engine::Scene& scene, scrRunEndHint::After after) {
    // Both hints are the same component type, so only their `after` value tells them apart.
    for (scrRunEndHint* h : scene.findComponents<scrRunEndHint>())
        if (h->after == after) return h;
    return nullptr;
}
}  // namespace

scrRunEndHint* FindFailHint(engine::Scene& scene) { return findHint(scene, scrRunEndHint::After::Fail); }
scrRunEndHint* FindWonHint(engine::Scene& scene) { return findHint(scene, scrRunEndHint::After::Win); }
