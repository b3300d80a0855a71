// The key-binding entries: an entry confirmed waits for the next key and binds it,
// or says beside itself why it cannot.
#include "progress/PauseMenu.h"

#include "core/scrController.h"
#include "platform/input.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"
#include "progress/PauseArrowButton.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

namespace {

// Ties a key action to the settings row that shows it. Pause leaves the switch for the final
// return, so a value outside the enum also yields a row.
Setting settingOf(KeyAction a) {
    switch (a) {
        case KeyAction::Press1: return Setting::PressKey1;
        case KeyAction::Press2: return Setting::PressKey2;
        case KeyAction::Pause: break;
    }
    return Setting::PauseKey;
}

}  // namespace

std::string PauseMenu::BoundKeyText(const KeyBindings& b, KeyAction a) {
    const SDL_Keycode k = b.of(a);
    return k == SDLK_UNKNOWN ? KrString::Get("pauseMenu.settings.pauseKeyNone") : KeyBindings::keyName(k);
}

// Writes the store and the live controller together, so a new key works in the running scene; with
// no controller only the store changes.
void PauseMenu::applyBindings(const KeyBindings& b) {
    Persistence::SetKeyBindings(b);
    if (scrController* c = controller()) c->keyBindings = b;
}

void PauseMenu::startKeyCapture(KeyAction a) {
    capturing_ = a;
    // The frame is noted so captureKey can ignore the press that confirmed the entry; without it
    // that press could be bound at once.
    captureFrame_ = engine::Time::frameCount;
    if (PauseArrowButton* e = entry(settingOf(a)); e && e->infoWarningText) e->infoWarningText->text.clear();
    showValue(settingOf(a), KrString::Get("pauseMenu.settings.waitingForKey"));
}

// Returns true while a capture is on, even on the frame that ends it, which tells the caller the
// input is spent.
bool PauseMenu::captureKey() {
    if (!capturing_) return false;
    const engine::Input* in = engine::Input::current();
    if (!in || engine::Time::frameCount == captureFrame_) return true;
    const KeyAction a = *capturing_;
    const Setting s = settingOf(a);
    PauseArrowButton* e = entry(s);
    auto finish = [&](const char* warning) {
        capturing_.reset();
        refreshValue(s);
        if (e && e->infoWarningText) e->infoWarningText->text = warning ? KrString::Get(warning) : std::string();
        playMenuSound();
        return true;
    };
    // A pad's B gives up as Escape does; the pad's other buttons are not keys.
    if (in->getPadButtonDown(SDL_CONTROLLER_BUTTON_B)) return finish(nullptr);
    for (const engine::Press& p : in->presses()) {
        // A key still held from confirming can send repeats on later frames; skipping them leaves
        // only fresh presses.
        if (p.key == SDLK_UNKNOWN || p.repeat) continue;
        // Tested before bind, so Escape cancels for each action and the old binding stays.
        if (p.key == SDLK_ESCAPE) return finish(nullptr);
        KeyBindings b = Persistence::GetKeyBindings();
        if (a == KeyAction::Pause && (p.key == SDLK_BACKSPACE || p.key == SDLK_DELETE)) {
            b.clearPause();
            applyBindings(b);
            return finish(nullptr);
        }
        switch (b.bind(a, p.key)) {
            case KeyBindings::Refusal::None: applyBindings(b); return finish(nullptr);
            case KeyBindings::Refusal::Reserved: return finish("pauseMenu.settings.keyReserved");
            case KeyBindings::Refusal::Taken: return finish("pauseMenu.settings.keyTaken");
            // An Unknown refusal ends nothing: the loop goes on to the next press and the capture
            // stays open.
            case KeyBindings::Refusal::Unknown: break;
        }
    }
    return true;  // still waiting: nothing else of the menu acts meanwhile
}
