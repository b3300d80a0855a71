/*
 * Answers the game's input questions by combining keyboard, mouse and game controller into plain
 * yes/no results. Small helpers read the current platform state, the keyboard scheme builds its
 * actions from them, and most menu and direction queries put the same question to the two default
 * schemes. Emulated presses take a separate path: a setter stores a pending state,
 * SetKeyOnLateUpdate() makes it current, and the getter turns an edge into its held state once its
 * frame has passed. That path depends on engine::Time::frameCount and on the late update running
 * after the setters of a frame.
 */
#include "input/KrInput.h"

#include "base/scrMisc.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

// Looked up afresh on each call rather than cached, so a change of the current input state takes
// effect with the next query.
const engine::Input* in() { return engine::Input::current(); }

bool keyDown(SDL_Keycode k) { auto* s = in(); return s && s->getKeyDown(k); }
bool keyHeld(SDL_Keycode k) { auto* s = in(); return s && s->getKey(k); }
bool keyUp(SDL_Keycode k) { auto* s = in(); return s && s->getKeyUp(k); }
bool padDown(int b) { auto* s = in(); return s && s->getPadButtonDown(b); }
bool padHeld(int b) { auto* s = in(); return s && s->getPadButton(b); }
bool padUp(int b) { auto* s = in(); return s && s->getPadButtonUp(b); }

bool padIn(int button, KrInput::ButtonState st) {
    switch (st) {
        case KrInput::ButtonState::WentDown: return padDown(button);
        case KrInput::ButtonState::WentUp: return padUp(button);
        case KrInput::ButtonState::IsDown: return padHeld(button);
    }
    return false;
}

// Fetches the state once and tests it up front because all three branches use it; the key and pad
// helpers make that test themselves.
bool mouseIn(int button, KrInput::ButtonState st) {
    auto* s = in();
    if (!s) return false;
    switch (st) {
        case KrInput::ButtonState::WentDown: return s->getMouseButtonDown(button);
        case KrInput::ButtonState::WentUp: return s->getMouseButtonUp(button);
        case KrInput::ButtonState::IsDown: return s->getMouseButton(button);
    }
    // Reached only for a value outside the three enumerators, which then counts as no match.
    return false;
}

// The sources are joined by "or", not merged into one virtual button. If Space is released while
// Return is still held, WentUp and IsDown are both true in the same frame, so callers must not
// treat them as exclusive.
bool mainButton(const KrInputType_Keyboard& k, KrInput::ButtonState st) {
    if (KrInputType_Keyboard::mouseButtonsAvailable() && mouseIn(k.currentMouseKey(), st)) return true;
    if (padIn(SDL_CONTROLLER_BUTTON_A, st)) return true;
    return KrInput::CheckForStateInKeys(KrInputType_Keyboard::currentMainKeys(), st);
}

}  // namespace

// --- KrInputType_Keyboard ---------------------------------------------------------

bool KrInputType_Keyboard::mouseButtonsAvailable() { return !KrInput::pauseMenuShowing; }

// The scheme passes itself along because its schemeIndex picks the mouse button; the pad button
// and the keys are the same for both schemes.
bool KrInputType_Keyboard::IsDown() const { return mainButton(*this, KrInput::ButtonState::IsDown); }
bool KrInputType_Keyboard::WentDown() const { return mainButton(*this, KrInput::ButtonState::WentDown); }
bool KrInputType_Keyboard::WentUp() const { return mainButton(*this, KrInput::ButtonState::WentUp); }
bool KrInputType_Keyboard::Restart() const { return keyDown(SDLK_r); }
bool KrInputType_Keyboard::Cancel() const { return keyDown(SDLK_ESCAPE) || padDown(SDL_CONTROLLER_BUTTON_START); }
bool KrInputType_Keyboard::Quit() const { return keyDown(SDLK_q); }
// Arrow and d-pad are tested separately in each direction query, so pressing the d-pad while the
// arrow is already held gives a second WentDown, and letting go of one gives WentUp while IsDown
// stays true through the other.
bool KrInputType_Keyboard::LeftDirectionWentDown() const { return keyDown(SDLK_LEFT) || padDown(SDL_CONTROLLER_BUTTON_DPAD_LEFT); }
bool KrInputType_Keyboard::LeftDirectionIsDown() const { return keyHeld(SDLK_LEFT) || padHeld(SDL_CONTROLLER_BUTTON_DPAD_LEFT); }
bool KrInputType_Keyboard::LeftDirectionWentUp() const { return keyUp(SDLK_LEFT) || padUp(SDL_CONTROLLER_BUTTON_DPAD_LEFT); }
bool KrInputType_Keyboard::RightDirectionWentDown() const { return keyDown(SDLK_RIGHT) || padDown(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }
bool KrInputType_Keyboard::RightDirectionIsDown() const { return keyHeld(SDLK_RIGHT) || padHeld(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }
bool KrInputType_Keyboard::RightDirectionWentUp() const { return keyUp(SDLK_RIGHT) || padUp(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }
bool KrInputType_Keyboard::UpDirectionWentDown() const { return keyDown(SDLK_UP) || padDown(SDL_CONTROLLER_BUTTON_DPAD_UP); }
bool KrInputType_Keyboard::UpDirectionIsDown() const { return keyHeld(SDLK_UP) || padHeld(SDL_CONTROLLER_BUTTON_DPAD_UP); }
bool KrInputType_Keyboard::UpDirectionWentUp() const { return keyUp(SDLK_UP) || padUp(SDL_CONTROLLER_BUTTON_DPAD_UP); }
bool KrInputType_Keyboard::DownDirectionWentDown() const { return keyDown(SDLK_DOWN) || padDown(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }
bool KrInputType_Keyboard::DownDirectionIsDown() const { return keyHeld(SDLK_DOWN) || padHeld(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }
bool KrInputType_Keyboard::DownDirectionWentUp() const { return keyUp(SDLK_DOWN) || padUp(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }

// --- KrInput ------------------------------------------------------------------------

const engine::Input* KrInput::state() { return in(); }

// Built on first use and kept until the program ends. Callers receive a reference to this one
// object, so changing its schemeIndex changes the mouse button for all later queries.
KrInputType& KrInput::p1Default() {
    static KrInputType_Keyboard scheme(0);
    return scheme;
}

KrInputType& KrInput::p2Default() {
    static KrInputType_Keyboard scheme(1);
    return scheme;
}

// The second scheme is asked only when the first says no. The two differ only in their mouse
// button, so for the cancel, quit and direction queries the second call reads the same keys again.
template <class F> bool KrInput::either(F&& f) { return f(p1Default()) || f(p2Default()); }

// With the default indexes this accepts a left or right click, Space, Return or the pad's A; the
// clicks drop out while pauseMenuShowing is set.
bool KrInput::anyPlayerPress() { return either([](const KrInputType& s) { return s.WentDown(); }); }
bool KrInput::cancelPressed() { return either([](const KrInputType& s) { return s.Cancel(); }); }
bool KrInput::backPressed() { return cancelPressed() || padDown(SDL_CONTROLLER_BUTTON_B); }
// Reads the keys directly instead of asking the schemes' WentDown(), which would let clicks
// through. Keypad Enter confirms here although it is not among the main keys.
bool KrInput::confirmPressed() {
    return keyDown(SDLK_RETURN) || keyDown(SDLK_KP_ENTER) || keyDown(SDLK_SPACE) || padDown(SDL_CONTROLLER_BUTTON_A);
}
bool KrInput::quitPressed() { return either([](const KrInputType& s) { return s.Quit(); }); }
bool KrInput::leftPress() { return either([](const KrInputType& s) { return s.LeftDirectionWentDown(); }); }
bool KrInput::leftIsPressed() { return either([](const KrInputType& s) { return s.LeftDirectionIsDown(); }); }
bool KrInput::leftRelease() { return either([](const KrInputType& s) { return s.LeftDirectionWentUp(); }); }
bool KrInput::rightPress() { return either([](const KrInputType& s) { return s.RightDirectionWentDown(); }); }
bool KrInput::rightIsPressed() { return either([](const KrInputType& s) { return s.RightDirectionIsDown(); }); }
bool KrInput::rightRelease() { return either([](const KrInputType& s) { return s.RightDirectionWentUp(); }); }
bool KrInput::upPress() { return either([](const KrInputType& s) { return s.UpDirectionWentDown(); }); }
bool KrInput::upIsPressed() { return either([](const KrInputType& s) { return s.UpDirectionIsDown(); }); }
bool KrInput::upRelease() { return either([](const KrInputType& s) { return s.UpDirectionWentUp(); }); }
bool KrInput::downPress() { return either([](const KrInputType& s) { return s.DownDirectionWentDown(); }); }
bool KrInput::downIsPressed() { return either([](const KrInputType& s) { return s.DownDirectionIsDown(); }); }
bool KrInput::downRelease() { return either([](const KrInputType& s) { return s.DownDirectionWentUp(); }); }

bool KrInput::CheckForStateInKeys(std::span<const SDL_Keycode> keys, ButtonState st) {
    for (SDL_Keycode k : keys) {
        // Anything other than the two edge states falls through to the held test.
        bool hit = st == ButtonState::WentDown ? keyDown(k) : st == ButtonState::WentUp ? keyUp(k) : keyHeld(k);
        if (hit) return true;
    }
    return false;
}

bool KrInput::ControlIsPressed() {
    if (scrMisc::platform == Platform::Mac) return keyHeld(SDLK_LGUI) || keyHeld(SDLK_RGUI);
    return keyHeld(SDLK_LCTRL) || keyHeld(SDLK_RCTRL);
}

// The key has to go down in this frame while the modifiers need only be held: holding S and then
// pressing Control gives false. As extra modifiers are ignored, Control+S also satisfies a query
// for plain S, so a caller that handles both should test the longer combination first.
bool KrInput::CheckForKeyCombo(bool control, bool shift, SDL_Keycode key) {
    if (!keyDown(key)) return false;
    if (control && !ControlIsPressed()) return false;
    if (shift && !(keyHeld(SDLK_LSHIFT) || keyHeld(SDLK_RSHIFT))) return false;
    return true;
}

std::string KrInput::KeyComboToString(bool control, bool shift, SDL_Keycode key) {
    std::string out;
    if (control) out += scrMisc::platform == Platform::Mac ? "cmd-" : "ctrl-";
    if (shift) out += "shift-";
    // Lowers only the ASCII letters A to Z and copies other bytes unchanged, which keeps
    // multi-byte UTF-8 key names intact. Control with F5 becomes "ctrl-f5".
    for (const char* c = SDL_GetKeyName(key); c && *c; ++c) out += char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    return out;
}

void KrInput::Setup() { didSetup = true; }

void KrInput::Reinitialize() {
    didSetup = false;
    Setup();
}

void KrInput::Update() {
    p1Default().Update();
    p2Default().Update();
    if (p1) p1->Update();
    if (p2) p2->Update();
}

void KrInput::SwapP1AndP2Controls() {
    // Nothing assigns the active schemes yet; swapping absent ones would read through null.
    if (!p1 || !p2) {
        engine::log::warning("SwapP1AndP2Controls() needs both player schemes; nothing swapped");
        return;
    }
    // Each index is flipped on its own, not exchanged: 0 and 1 become 1 and 0, but two equal
    // indexes stay equal, as 0 and 0 become 1 and 1.
    p1->SwapSchemeIndex();
    p2->SwapSchemeIndex();
    engine::log::infof("SwapP1AndP2Controls() now p1:{} p2: {}", p1->schemeIndex, p2->schemeIndex);
}

// --- Emulated presses ----------------------------------------------------------------

KrInput::Emu KrInput::emu_[2];

// Leaves the current status alone, so a query later in this frame still sees the old state. The
// stored number is the frame in which the new state reads as an edge: set in frame 10, it is 11. A
// second call before the late update replaces the first.
void KrInput::SetEmu(Emu& e, PlayerEmu st) {
    e.preCache = st;
    e.lastFrameUpdated = engine::Time::frameCount + 1;
}

// Ages the edge before comparing, so this query can write to the slot. With a press set in frame
// 10 the stored number is 11: in frame 11 the test 11 < 11 fails and Down matches; in frame 12 it
// holds, the status becomes IsDown, and asking for Down gives false.
bool KrInput::GetEmu(Emu& e, PlayerEmu st) {
    if (e.lastFrameUpdated < engine::Time::frameCount) {
        if (e.status == PlayerEmu::Down) e.status = PlayerEmu::IsDown;
        else if (e.status == PlayerEmu::Up) e.status = PlayerEmu::IsUp;
    }
    return e.status == st;
}

void KrInput::SetP1Emu(PlayerEmu st) { SetEmu(emu_[0], st); }
void KrInput::SetP2Emu(PlayerEmu st) { SetEmu(emu_[1], st); }
bool KrInput::GetP1Emu(PlayerEmu st) { return GetEmu(emu_[0], st); }
bool KrInput::GetP2Emu(PlayerEmu st) { return GetEmu(emu_[1], st); }

void KrInput::SetKeyOnLateUpdate() {
    for (Emu& e : emu_) {
        // Null marks an empty pending slot. Emptying it after the copy means each set is applied
        // once, and a frame without a set leaves the status untouched.
        if (e.preCache != PlayerEmu::Null) {
            e.status = e.preCache;
            e.preCache = PlayerEmu::Null;
        }
    }
}

void KrInput::reset() {
    p1.reset();
    p2.reset();
    didSetup = false;
    pauseMenuShowing = false;
    emu_[0] = Emu{};
    emu_[1] = Emu{};
    // The default schemes are static objects that cannot be built anew, so their indexes are put
    // back by hand.
    p1Default().schemeIndex = 0;
    p2Default().schemeIndex = 1;
}
