#include "progress/PauseMenuBackdrop.h"

#include "base/KrConstants.h"
#include "base/scrMisc.h"
#include "fx/scrFlash.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "progress/PauseMenu.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cmath>

namespace {

// The flash overlay is a canvas over the world, so the world picture lacks it; a
// flash in progress belongs in the still as the player saw it (over a picture
// blurred from the world, a flat colour lies as it would over the sharp one).
void layFlashOver(engine::Scene& scene, SDL_Renderer* r, engine::RenderTarget& picture) {
    scrFlash* flash = scene.findComponent<scrFlash>();
    if (!flash || !flash->isActiveAndEnabled()) return;
    const engine::Color c = scrFlash::CurrentColor();
    if (c.a8() == 0) return;
    SDL_Texture* before = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, picture.sdl(r));
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r8(), c.g8(), c.b8(), c.a8());
    SDL_RenderFillRect(r, nullptr);
    SDL_SetRenderTarget(r, before);
}

}  // namespace

PauseMenu* TakeScreenshot::targetMenu() {
    if (!menu) menu = PauseMenu::Find(scene());
    return menu;
}

void TakeScreenshot::ShowPauseMenu(bool toSettings) {
    goToSettings = toSettings;
    getScreenshot = 2;
    engine::Renderer* r = engine::Renderer::current();
    if (!r) {
        // Nothing is drawn: no still to take, show the menu now.
        getScreenshot = 0;
        showMenu();
        return;
    }
    if (!hook_) hook_ = r->addPostRenderHook([this](engine::PostRenderContext& ctx) { onRendered(ctx); }, 100);
}

void TakeScreenshot::onRendered(engine::PostRenderContext& ctx) {
    if (getScreenshot == 2) {
        if (!picture_.valid()) picture_ = engine::RenderTarget(bufferWidth, bufferHeight, "pause backdrop");
        const engine::Rect& a = ctx.worldArea;
        SDL_Rect area{int(std::lround(a.x)), int(std::lround(a.y)), int(std::lround(a.w)), int(std::lround(a.h))};
        // A quarter of the still in each direction (88 × 49), blurred, then stretched back.
        ctx.renderer.filters().blur(ctx.frame.sdl(ctx.renderer.sdl()), &area, picture_, iterations, blurSpread, 4);
        layFlashOver(scene(), ctx.renderer.sdl(), picture_);
        showMenu();
    }
    // The frame after the capture switches it off.
    if (--getScreenshot <= 0) stopCapture();
}

void TakeScreenshot::showMenu() {
    PauseMenu* m = targetMenu();
    if (!m) return;
    if (m->background && picture_.valid()) {
        m->background->texture = picture_.texture();
        m->background->color = engine::Color::white();
    }
    m->Show(m->lastInputSelected < 0 ? 0 : m->lastInputSelected);
    if (goToSettings) m->ToggleSettingsMenu();
}

void TakeScreenshot::stopCapture() {
    getScreenshot = 0;
    if (hook_)
        if (engine::Renderer* r = engine::Renderer::current()) r->removePostRenderHook(hook_);
    hook_ = 0;
}

void TakeScreenshot::onDestroy() { stopCapture(); }

// ======================================================== PauseScreenModesOverlay

std::string PauseScreenModesOverlay::Describe() {
    PauseMenuScreen& screen = PauseMenuScreen::get();
    const PauseScreenMode now = screen.current();
    const bool full = screen.fullscreen();
    std::string out = fmt::format("currentResolution Width: {} height: {} @ {}hz\n", now.width, now.height, now.refreshRate);
    for (const PauseScreenMode& m : screen.modes()) out += PauseMenu::ResolutionToString(m) + "\n";
    out += fmt::format("fullscreen: {}\n", full ? "true" : "false");
    out += fmt::format("fullscreenMode: {}\n", full ? "FullScreenWindow" : "Windowed");
    return out;
}

void PauseScreenModesOverlay::update() {
    if (!text) return;
    const bool show = KrC::debug();
    text->enabled = show;
    if (show) text->text = Describe();
}

// ============================================================ KrDisableOnPlatform

bool KrDisableOnPlatform::isMobile() { return scrMisc::IsMobile(); }
bool KrDisableOnPlatform::isDesktop() { return !isMobile(); }
bool KrDisableOnPlatform::isMac() { return scrMisc::platform == Platform::Mac; }

void KrDisableOnPlatform::start() {
    const bool mobile = isMobile();
    if ((mobile && disableIfPlatformIs == KrPlatform::Mobile) || (!mobile && disableIfPlatformIs == KrPlatform::Desktop))
        gameObject().setActive(false);
}
