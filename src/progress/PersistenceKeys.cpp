// The key bindings in the preference store, one key name a line.
#include "progress/Persistence.h"

#include "platform/log.h"
#include "platform/prefs.h"

namespace {

engine::Preferences& store() { return engine::Preferences::instance(); }

struct Slot {
    KeyAction action;
    std::string_view key;
};
constexpr Slot kSlots[] = {{KeyAction::Press1, Persistence::keyPressKey1},
                           {KeyAction::Press2, Persistence::keyPressKey2},
                           {KeyAction::Pause, Persistence::keyPauseKey}};

}  // namespace

KeyBindings Persistence::GetKeyBindings() {
    const KeyBindings defaults;
    KeyBindings b;
    b.onlyBoundKeys = store().getInt(keyPressKeysOnly, falseValue) == trueValue;
    // Bound from empty, so stored keys that swap the defaults are not refused as taken.
    b.press.fill(SDLK_UNKNOWN);
    b.pause = SDLK_UNKNOWN;
    for (const Slot& s : kSlots) {
        if (!store().hasKey(s.key)) continue;
        const std::string name = store().getString(s.key);
        if (name.empty() && s.action == KeyAction::Pause) continue;
        if (b.bind(s.action, KeyBindings::keyFromName(name)) != KeyBindings::Refusal::None)
            engine::log::warningf("the stored key \"{}\" for {} cannot be bound; the default is kept", name, s.key);
    }
    for (const Slot& s : kSlots)
        if (s.action != KeyAction::Pause && b.of(s.action) == SDLK_UNKNOWN) b.bind(s.action, defaults.of(s.action));
    // Both defaults taken by the other slot's stored key: the first free default of the two.
    for (size_t i = 0; i < KeyBindings::kPressKeys; ++i)
        if (b.press[i] == SDLK_UNKNOWN)
            for (SDL_Keycode k : {SDLK_SPACE, SDLK_RETURN, SDLK_d, SDLK_k})
                if (b.bind(KeyAction(i), k) == KeyBindings::Refusal::None) break;
    return b;
}

void Persistence::SetKeyBindings(const KeyBindings& b) {
    store().setInt(keyPressKeysOnly, b.onlyBoundKeys ? trueValue : falseValue);
    for (const Slot& s : kSlots) store().setString(s.key, KeyBindings::keyName(b.of(s.action)));
    store().flush();
}
