/*
 * Builds the notice for a song that failed to load and waits for one answer. Show lays out the
 * canvas and holds the controller's start; update turns keys, clicks and touches into PlayOn or
 * Back. PlayOn releases the start, while Back leaves for the main menu. The answered_ flag lets
 * only the first answer count.
 */
#include "game/SongLoadNotice.h"

#include "base/GameConstants.h"
#include "core/scrController.h"
#include "menus/MenuArt.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "text/KrString.h"

#include <SDL.h>

namespace {

using Anchor = engine::RectTransform::Anchor;

constexpr int kCanvasOrder = 40;  // above the play texts, below the wipe and the pause menu

// A box with a label; its rectangle is the button's hit area.
engine::RectTransform& button(engine::GameObject& parent, const std::string& name, engine::Vec2 at,
                              const std::string& label, engine::Color fill) {
    engine::UIImage& box = MenuArt::box(parent, name, Anchor::Center, at, {380, 64}, fill, 12);
    box.outlineWidth = 2;
    box.outlineColor = MenuArt::kText.withAlpha(0.35f);
    engine::UIText& text = MenuArt::text(box.gameObject(), label, Anchor::Center, {0, 0}, {360, 56}, 26);
    text.color = MenuArt::kText;
    return *box.gameObject().getComponent<engine::RectTransform>();
}

}  // namespace

// The text key is "songLoad." plus the type's name, so a new failure type needs a text under that
// key. Both successes give an empty string.
std::string SongLoadNotice::Reason(KrAudioLoadType type) {
    switch (type) {
        case KrAudioLoadType::SuccessExternalClipLoaded:
        case KrAudioLoadType::SuccessInternalClipLoaded: return {};
        case KrAudioLoadType::ErrorFormatNotSupported: {
            std::string s = KrString::Get("songLoad.ErrorFormatNotSupported");
            const std::string token = "[formats]";
            // Only the first "[formats]" is replaced; a translation without it is shown unchanged.
            if (auto at = s.find(token); at != std::string::npos) s.replace(at, token.size(), GCS::SupportedAudioFilesText());
            return s;
        }
        default: return KrString::Get("songLoad." + std::string(KrAudioLoadTypeName(type)));
    }
}

SongLoadNotice& SongLoadNotice::Show(engine::Scene& scene, std::string songFile, KrAudioLoadType failure,
                                     bool unattended, std::function<void()> onPlayOn) {
    engine::GameObject& canvas = MenuArt::canvas(scene, "SongLoadNotice", kCanvasOrder);
    auto& notice = canvas.addComponent<SongLoadNotice>();
    // Stored before the unattended answer at the end of Show, because PlayOn calls it from there.
    notice.onPlayOn = std::move(onPlayOn);
    // The parameter is moved from here, so the lines below read notice.songFile instead.
    notice.songFile = std::move(songFile);
    notice.failure = failure;
    engine::log::warningf("The song '{}' could not be loaded ({}); the level waits for the player to go back or play without it",
                          notice.songFile, KrAudioLoadTypeName(failure));

    MenuArt::box(canvas, "Shade", Anchor::Stretch, {0, 0}, {0, 0}, engine::Color::black().withAlpha(0.55f), 0);
    engine::UIImage& panel = MenuArt::box(canvas, "Panel", Anchor::Center, {0, 0}, {900, 400},
                                          MenuArt::kBackground.withAlpha(0.96f), 18);
    panel.outlineWidth = 2;
    panel.outlineColor = MenuArt::kGold.withAlpha(0.6f);
    engine::GameObject& p = panel.gameObject();
    engine::UIText& title = MenuArt::text(p, KrString::Get("songLoad.title"), Anchor::Center, {0, 135}, {840, 56}, 36);
    title.bold = true;
    title.color = MenuArt::kGold;
    // The file name as written in the level; never its folder.
    engine::UIText& file = MenuArt::text(p, "\"" + notice.songFile + "\"", Anchor::Center, {0, 78}, {840, 44}, 28);
    // The name comes from the level, so it is drawn literally and markup in it is not interpreted.
    file.richText = false;
    file.color = MenuArt::kText;
    engine::UIText& why = MenuArt::text(p, Reason(failure), Anchor::Center, {0, 5}, {800, 90}, 24);
    why.color = MenuArt::kDim;
    notice.playOnButton =
        &button(p, "PlayOn", {-210, -125}, KrString::Get("songLoad.playOn") + "  [Enter]", MenuArt::kBlue.withAlpha(0.5f));
    notice.backButton = &button(p, "Back", {210, -125}, KrString::Get("songLoad.back") + "  [Esc]",
                                MenuArt::kRed.withAlpha(0.35f));

    // The hold comes before the unattended answer, because PlayOn ends with the matching release.
    // The other way round, the start would be held with the notice already answered, and nothing
    // here would release it.
    if (scrController* c = scrController::instance()) c->HoldStart();
    if (unattended) notice.PlayOn();  // nobody there to answer: the run goes on in silence
    return notice;
}

// The flag is set first, so a repeated call, even from within onPlayOn, returns at once. The
// callback runs before the release, so what it records is in place when the start is let go.
void SongLoadNotice::PlayOn() {
    if (answered_) return;
    answered_ = true;
    gameObject().setActive(false);
    if (onPlayOn) onPlayOn();
    if (scrController* c = controller()) c->ReleaseStart();
}

// Neither calls onPlayOn nor releases the start: the run being left should not begin on the way
// out.
void SongLoadNotice::Back() {
    if (answered_) return;
    answered_ = true;
    if (scrController* c = controller()) c->QuitToMainMenu();
}

void SongLoadNotice::update() {
    if (answered_) return;
    const engine::Input* in = engine::Input::current();
    if (!in) return;
    // The back keys are tested first, so Escape and Enter going down in the same frame go back.
    if (in->getKeyDown(SDLK_ESCAPE) || in->getKeyDown(SDLK_BACKSPACE)) return Back();
    if (in->getKeyDown(SDLK_RETURN) || in->getKeyDown(SDLK_KP_ENTER) || in->getKeyDown(SDLK_SPACE)) return PlayOn();
    // Clicks and new touches are gathered into one list and tested in order, the mouse first. The
    // first point on a button decides, and points outside both are ignored. A finger already down
    // before this frame is not a tap.
    std::vector<engine::Vec2> taps;
    if (in->getMouseButtonDown(SDL_BUTTON_LEFT)) taps.push_back(in->mousePosition());
    for (const engine::Touch& t : in->touches())
        if (t.phase == engine::TouchPhase::Began) taps.push_back(t.position);
    for (engine::Vec2 at : taps) {
        if (playOnButton && playOnButton->containsWindowPoint(at)) return PlayOn();
        if (backButton && backButton->containsWindowPoint(at)) return Back();
    }
}
