// Rebinding keys in the settings list: an entry waits for the next key and binds it,
// refuses a reserved or taken key with a message beside it, and the level plays by
// the new bindings at once.
#include "pausemenu_fixture.h"

namespace {

using Setting = PauseMenu::Setting;

// The message beside the entry of `s`, empty when there is none. The entry must exist in `m`.
std::string warningOf(PauseMenu& m, Setting s) { return m.entry(s)->infoWarningText->text; }

// Goes down the key entries in one session, so later steps lean on earlier ones: C, bound to press
// key 1, is the taken key that press key 2 refuses.
TEST_F(PauseMenuTest, KeysAreRebound_RefusalsSaySo_AndTheLevelPlaysByTheNewBindings) {
    play("1-1");
    pause();
    openSettings();
    focusEntry("pressKeys");
    EXPECT_EQ(value(Setting::PressKeys), KrString::Get("pauseMenu.settings.pressKeysAny"));
    key(SDLK_RIGHT);
    EXPECT_EQ(value(Setting::PressKeys), KrString::Get("pauseMenu.settings.pressKeysOnly"));
    EXPECT_TRUE(harness->ctrl().keyBindings.onlyBoundKeys) << "the level plays by it at once";
    // Read with the menu still open: key settings reach the file without waiting for it to close.
    EXPECT_EQ(onDisk("pressKeysOnly"), "1");

    focusEntry("pressKey1");
    EXPECT_EQ(value(Setting::PressKey1), "Space");
    // Return on a focused key entry starts the wait; the next key press goes to the entry, not to
    // the menu.
    key(SDLK_RETURN);
    EXPECT_EQ(value(Setting::PressKey1), KrString::Get("pauseMenu.settings.waitingForKey"));
    key(SDLK_ESCAPE);
    EXPECT_EQ(value(Setting::PressKey1), "Space") << "Escape keeps the old key";
    EXPECT_TRUE(menu().isOnSettingsMenu) << "and does not leave the list";
    key(SDLK_RETURN);
    key(SDLK_c);
    EXPECT_EQ(value(Setting::PressKey1), "C") << "C is bound, not a way to calibration";
    EXPECT_EQ(onDisk("pressKey1"), "C");
    // Waits again with C bound, so a refusal can be seen to keep the current key.
    key(SDLK_RETURN);
    key(SDLK_TAB);
    EXPECT_EQ(value(Setting::PressKey1), "C");
    EXPECT_EQ(warningOf(menu(), Setting::PressKey1), KrString::Get("pauseMenu.settings.keyReserved"));

    focusEntry("pressKey2");
    EXPECT_TRUE(warningOf(menu(), Setting::PressKey1).empty()) << "the message goes with the focus";
    // Return starts the wait here although it is also this entry's own bound key.
    key(SDLK_RETURN);
    key(SDLK_c);
    EXPECT_EQ(value(Setting::PressKey2), "Return") << "C is press key 1's";
    EXPECT_EQ(warningOf(menu(), Setting::PressKey2), KrString::Get("pauseMenu.settings.keyTaken"));

    focusEntry("pauseKey");
    EXPECT_EQ(value(Setting::PauseKey), KrString::Get("pauseMenu.settings.pauseKeyNone"));
    key(SDLK_RETURN);
    key(SDLK_p);
    EXPECT_EQ(value(Setting::PauseKey), "P");
    EXPECT_EQ(onDisk("pauseKey"), "P");

    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    // The game must be running again, or the P below would prove nothing about pausing.
    ASSERT_FALSE(harness->ctrl().paused);
    harness->frames(2);
    key(SDLK_p, 2);
    EXPECT_TRUE(harness->ctrl().paused) << "the bound pause key pauses";
    EXPECT_TRUE(menu().showing());
}

TEST_F(PauseMenuTest, TheBoundPauseKeyIsClearedWithBackspace) {
    KeyBindings b;
    ASSERT_EQ(b.bind(KeyAction::Pause, SDLK_p), KeyBindings::Refusal::None);
    // Stored before play(), because the level takes its bindings from the store as it starts.
    Persistence::SetKeyBindings(b);
    play("1-1");
    EXPECT_EQ(harness->ctrl().keyBindings.pause, SDLK_p) << "the stored bindings as the level starts";
    // The fixture pauses with Escape, which still works while P is bound.
    pause();
    openSettings();
    focusEntry("pauseKey");
    EXPECT_EQ(value(Setting::PauseKey), "P");
    key(SDLK_RETURN);
    // Backspace during the wait unbinds the key instead of being bound itself.
    key(SDLK_BACKSPACE);
    EXPECT_EQ(value(Setting::PauseKey), KrString::Get("pauseMenu.settings.pauseKeyNone"));
    EXPECT_EQ(harness->ctrl().keyBindings.pause, SDLK_UNKNOWN);
    // The entry has to remain in the file: onDisk gives nullopt for a missing one, which equals no
    // string.
    EXPECT_EQ(onDisk("pauseKey"), "");
}

}  // namespace
