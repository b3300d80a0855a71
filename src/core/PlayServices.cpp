/*
 * Fills scrMisc's shared hooks with lambdas over the engine's input, physics and interface, and
 * collects a frame's typed characters. Install records its controller as the caption's owner and
 * Remove acts only for that owner, so a new controller may install before the old one is removed.
 * The key and floor hooks capture nothing and stay in place after Remove.
 */
#include "core/PlayServices.h"

#include "core/scrController.h"
#include "base/scrMisc.h"
#include "core/PlayInterface.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "platform/render/ui_graphics.h"

namespace {
const scrController* g_captionOwner = nullptr;
}  // namespace

namespace PlayServices {

void Install(scrController& ctrl) {
    scrMisc::Services& s = scrMisc::services();
    s.anyArrowKeyDown = [] {
        const engine::Input* in = engine::Input::current();
        if (!in) return false;
        for (SDL_Keycode k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT})
            if (in->getKeyDown(k)) return true;
        return false;
    };
    s.floorAt = [](float x, float y) {
        const engine::Engine* e = engine::Engine::current();
        return e && engine::physics2d::overlapPoint(*e, {x, y}, "Floor") != nullptr;
    };
    // The caption is the interface's level-name text; the controller writes the
    // level's title into it, and debug status texts replace it.
    s.writeStatus = [](std::string_view text) {
        PlayInterface* ui = PlayInterface::current();
        if (ui && ui->levelNameText()) ui->levelNameText()->text = std::string(text);
    };
    g_captionOwner = &ctrl;
}

void Remove(const scrController& ctrl) {
    if (g_captionOwner != &ctrl) return;
    g_captionOwner = nullptr;
    scrMisc::services().writeStatus = nullptr;
}

std::string LettersTypedThisFrame() {
    const engine::Input* in = engine::Input::current();
    if (!in) return {};
    // Reported text wins outright; adding the key presses to it would count the same letters
    // twice.
    if (!in->textInput().empty()) return in->textInput();
    std::string letters;
    for (const engine::Press& p : in->presses()) {
        if (p.repeat || p.mouseButton != 0) continue;
        // SDL's codes for these keys equal their ASCII characters, so the cast yields the
        // character: SDLK_a gives 'a', in lower case even with Shift held.
        if ((p.key >= SDLK_a && p.key <= SDLK_z) || (p.key >= SDLK_0 && p.key <= SDLK_9)) letters += char(p.key);
    }
    return letters;
}

}  // namespace PlayServices
