// The settings entry "Show what I play in chat": on by default, toggled by either
// arrow, stored under "chatPresence" and flushed when the menu closes; the erase
// entry stays last.
#include "pausemenu_fixture.h"

#include "platform/render/renderer.h"

#include <algorithm>

using Setting = PauseMenu::Setting;

// Takes the setting from on to off with Left, closes the menu, reads the file, then reopens the
// menu to see that the stored value comes back.
TEST_F(PauseMenuTest, ShowWhatIPlayInChatIsOnByDefaultAndStoredWhenToggled) {
    play("1-1");
    pause();
    openSettings();
    std::vector<std::string> column;
    for (auto* b : menu().currentButtons) column.push_back(b->gameObject().name);
    // An assert, because back() on an empty column would be undefined.
    ASSERT_GE(column.size(), 2u);
    EXPECT_NE(std::find(column.begin(), column.end(), "chatPresence"), column.end());
    EXPECT_EQ(column.back(), "clearData") << "erasing stays the last entry";
    // The longer column, scrolled to its end, still ends inside its panel, on the window.
    focusEntry("clearData");
    // Read only after the focus has moved, since scrolling shifts the entry. y grows downwards, so
    // y + h is the bottom edge.
    const engine::Rect last = menu().entry(Setting::ClearData)->rectTransform->screenRect();
    const engine::Rect panel = menu().settingsContainer->findChild("Panel")->getComponent<engine::RectTransform>()->screenRect();
    EXPECT_LE(last.y + last.h, panel.y + panel.h);
    EXPECT_LE(last.y + last.h, float(harness->host().windowSize().y));

    focusEntry("chatPresence");
    EXPECT_EQ(menu().entry(Setting::ChatPresence)->label->text, "Show what I play in chat");
    EXPECT_EQ(value(Setting::ChatPresence), KrString::Get("pauseMenu.settings.on"));
    EXPECT_TRUE(menu().entry(PauseMenu::Setting::ChatPresence)->info->activeSelf()) << "what is shared is said beside it";
    EXPECT_TRUE(Persistence::GetChatPresence());

    // The store holds 0 at once; the file is read only after the menu has closed.
    key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::ChatPresence), KrString::Get("pauseMenu.settings.off"));
    EXPECT_EQ(store->getInt(Persistence::keyChatPresence), 0);
    EXPECT_FALSE(Persistence::GetChatPresence());
    // The first Escape leaves the settings list, the second closes the menu.
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    EXPECT_EQ(onDisk("chatPresence"), "0") << "flushed when the menu closed";

    pause();
    openSettings();
    focusEntry("chatPresence");
    EXPECT_EQ(value(Setting::ChatPresence), KrString::Get("pauseMenu.settings.off")) << "the menu shows what is stored";
    // Right flips the value too, whichever way it stands: off to on here, on to off with the next
    // press.
    key(SDLK_RIGHT);
    EXPECT_TRUE(Persistence::GetChatPresence());
    key(SDLK_RIGHT);
    EXPECT_FALSE(Persistence::GetChatPresence());
    // Toggled twice back to where it was: nothing to flush for it.
    EXPECT_EQ(menu().settingsChangedValue[size_t(PauseMenu::ChatPresenceSlot)], 0);
}

TEST_F(PauseMenuTest, PictureOfTheChatEntryInEnglishAndPortuguese) {
    withRenderer();
    engine::Image last;
    // Keeps the newest drawn frame. The callback refers to the local `last`, so no frame may run
    // once this test body has returned.
    harness->engine().addFrameCallback(engine::FramePhase::Render, [&] { last = renderer->captureFrame(); }, 1000);
    for (SystemLanguage lang : {SystemLanguage::English, SystemLanguage::Portuguese}) {
        // Set before the level loads, so that the menu opened below speaks this language.
        KrString::ChangeLanguage(lang);
        play("1-1");
        pause();
        openSettings();
        focusEntry("chatPresence");
        // Runs int(0.5 * 60 + 0.5) = 30 frames, so `last` shows the entry with its focus settled.
        wait(0.5);
        std::filesystem::create_directories(VORLO_GENERATED_DIR);
        std::string error;
        const std::string path =
            std::string(VORLO_GENERATED_DIR) + "/pausemenu_chat_" + std::string(SystemLanguageName(lang)) + ".png";
        EXPECT_TRUE(last.savePng(path, error)) << error;
        // The picture is compared with nothing; this checks that the font has every character of
        // the label.
        EXPECT_EQ(menu().entry(Setting::ChatPresence)->label->layout().missingGlyphs, 0);
        key(SDLK_ESCAPE);
        key(SDLK_ESCAPE);
    }
}
