// A headless play session with the pause menu: the play harness, a preference store
// on disk in a fresh folder, a fake display, and helpers that press keys and read the
// menu as the player sees it.
#pragma once

#include "core/play_harness.h"

#include "core/PlayEffects.h"
#include "menus/MenuScenes.h"

#include "platform/files.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_graphics.h"
#include "progress/PauseArrowButton.h"
#include "progress/PauseButton.h"
#include "progress/PauseMenu.h"
#include "progress/PauseMenuBackdrop.h"
#include "progress/PauseMenuScreen.h"
#include "text/KrString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

/// A display that offers `modes` and obeys (or refuses) resolution changes.
struct FakeDisplay {
    std::vector<PauseScreenMode> modes{{1920, 1080, 60}, {1600, 900, 60}, {1280, 720, 60}, {1024, 768, 60}};
    PauseScreenMode native{1920, 1080, 60};
    PauseScreenMode current{1280, 720, 60};
    bool fullscreen = false;
    /// Sizes the display refuses.
    std::vector<PauseScreenMode> refused;
    std::vector<PauseScreenMode> applied;

    PauseMenuScreen service() {
        PauseMenuScreen s;
        s.modes = [this] { return modes; };
        s.current = [this] { return current; };
        s.native = [this] { return native; };
        s.fullscreen = [this] { return fullscreen; };
        s.setFullscreen = [this](bool on) { fullscreen = on; };
        s.setResolution = [this](const PauseScreenMode& m, bool) {
            for (const auto& r : refused)
                if (r.width == m.width && r.height == m.height) return false;
            applied.push_back(m);
            current = m;
            return true;
        };
        return s;
    }
};

class PauseMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<playtest::PlayHarness>();
        folder = std::filesystem::temp_directory_path() /
                 ("vorlo_pause_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        storeFile = folder / "prefs.txt";
        openStore();
        KrString::reset();
        PauseMenuScreen::set(display.service());
    }
    void TearDown() override {
        renderer.reset();
        harness.reset();
        store.reset();
        KrString::reset();
        PauseMenuScreen::reset();
        std::filesystem::remove_all(folder);
    }

    /// The store on disk, opened (again) as the process's store.
    void openStore() {
        store.reset();
        store = std::make_unique<engine::Preferences>(storeFile);
    }
    /// What a fresh start of the game would read for `key` (nothing: absent).
    std::optional<std::string> onDisk(const std::string& key) const {
        auto text = engine::files::readText(storeFile);
        if (!text) return std::nullopt;
        std::map<std::string, std::variant<int, float, std::string>, std::less<>> values;
        std::string reason;
        if (!engine::Preferences::parse(*text, values, reason)) return std::nullopt;
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return std::visit([](auto&& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) return v;
            else return std::to_string(v);
        }, it->second);
    }

    /// The loading scene and a stand-in level select that records its loading, so
    /// travels through the wipe arrive somewhere.
    void withMenuScenes() {
        MenuScenes::Register(harness->engine());
        for (auto name : {GCNS::sceneLevelSelectDesktop, GCNS::sceneLevelSelectMobile})
            harness->engine().registerScene(std::string(name), [this](engine::Scene&) { levelSelectLoaded = true; });
    }
    bool levelSelectLoaded = false;

    /// Draws every frame from now on (the backdrop needs it).
    void withRenderer() {
        renderer = std::make_unique<engine::Renderer>(harness->engine(), harness->host());
        onRenderer();
    }
    /// Called each time a renderer is made (a picture test hooks its capture here).
    virtual void onRenderer() {}

    /// Starts afresh on a window of `width` × `height` points (`pixelScale` pixels
    /// each) on a display of `modes` (pixels; empty: the video driver's), keeping the
    /// store and the renderer if there was one.
    void useWindow(int width, int height, float pixelScale = 1, std::vector<SDL_DisplayMode> modes = {}) {
        const bool drawing = renderer != nullptr;
        renderer.reset();
        harness.reset();
        engine::HostConfig hc;
        hc.width = width;
        hc.height = height;
        hc.pixelScale = pixelScale;
        hc.displayModes = std::move(modes);
        harness = std::make_unique<playtest::PlayHarness>(60, hc);
        openStore();
        if (drawing) withRenderer();
    }

    /// Loads a level (built from 1-1's path) under `name` and runs until its song plays.
    scrController& play(const std::string& name = "1-1") {
        LevelSceneData d = playtest::Level("RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR", 120, name);
        harness->load(d);
        EXPECT_TRUE(harness->untilScheduled());
        // The level opens behind a wipe, during which nothing pauses.
        EXPECT_TRUE(harness->runUntil([] { return !PlayEffects::TransitionShowing(); }, 600));
        return harness->ctrl();
    }

    /// A key going down (and up) in the next frame, then that frame.
    void key(SDL_Keycode k, int framesAfter = 1) {
        harness->keyAt(harness->host().now() + 1e-6, k);
        harness->frames(framesAfter);
    }
    /// A pad button going down (and up 5 ms later) in the next frame, then that frame.
    void pad(SDL_GameControllerButton b, int framesAfter = 1) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.which = 3;
        e.cbutton.button = uint8_t(b);
        const double at = harness->host().now() + 1e-6;
        harness->host().pushScriptedEvent(e, at);
        e.type = SDL_CONTROLLERBUTTONUP;
        harness->host().pushScriptedEvent(e, at + 0.005);
        harness->frames(framesAfter);
    }
    void pause() {
        key(SDLK_ESCAPE, 2);
        ASSERT_TRUE(harness->ctrl().paused) << "state " << int(harness->ctrl().currentState) << " transition "
                                            << PlayEffects::TransitionShowing() << " menu " << menu().showing();
        ASSERT_TRUE(menu().showing());
    }
    /// Runs frames for `seconds` of real (unscaled) time.
    void wait(double seconds) { harness->frames(int(seconds * 60 + 0.5)); }

    PauseMenu& menu() {
        PauseMenu* m = PauseMenu::Find(*harness->engine().activeScene());
        EXPECT_NE(m, nullptr);
        return *m;
    }
    std::vector<std::string> buttonNames() {
        std::vector<std::string> out;
        for (auto* b : menu().currentButtons) out.push_back(b->gameObject().name);
        return out;
    }
    std::string focused() {
        PauseMenu& m = menu();
        if (m.selectedIndex < 0 || m.selectedIndex >= int(m.currentButtons.size())) return "";
        return m.currentButtons[size_t(m.selectedIndex)]->gameObject().name;
    }
    /// Opens the settings list from the main list (Settings focused, confirmed).
    void openSettings() {
        ASSERT_TRUE(menu().showing());
        for (int i = 0; i < 8 && focused() != "Settings"; ++i) key(SDLK_RIGHT);
        key(SDLK_RETURN);
        wait(0.2);
        ASSERT_TRUE(menu().isOnSettingsMenu);
    }
    /// Moves the focus down the settings column to `entryName`.
    void focusEntry(const std::string& entryName) {
        for (int i = 0; i < 20 && focused() != entryName; ++i) key(SDLK_DOWN);
        ASSERT_EQ(focused(), entryName);
    }
    std::string value(PauseMenu::Setting s) { return menu().entry(s)->valueLabel->text; }

    FakeDisplay display;
    std::unique_ptr<playtest::PlayHarness> harness;
    std::unique_ptr<engine::Renderer> renderer;
    std::filesystem::path folder, storeFile;
    std::unique_ptr<engine::Preferences> store;
};
