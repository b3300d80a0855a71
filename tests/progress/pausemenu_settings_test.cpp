// The settings list: each entry's change, its label, what is stored and when it
// reaches the disk; resolution on a fake display; erasing progress; language.
#include "pausemenu_fixture.h"

#include "platform/audio/audio_engine.h"

#include <cstdlib>
#include <optional>

using Setting = PauseMenu::Setting;
using engine::LogLevel;

// Proves both halves of one rule: a change is live and in the store at once, but the disk is
// written on closing only if the volume then differs from what it was on opening. The first visit
// goes 10, 9, 10 and writes nothing; the second goes 10, 9, 8 and writes 8.
TEST_F(PauseMenuTest, VolumeStaysWithinItsRangeAndIsFlushedOnlyWhenItChanged) {
    play("1-1");
    pause();
    openSettings();
    ASSERT_EQ(focused(), "volume");
    ASSERT_EQ(value(Setting::Volume), "10");
    key(SDLK_RIGHT);
    EXPECT_EQ(value(Setting::Volume), "10") << "10 is the loudest";
    EXPECT_EQ(scrController::volume, 10);
    key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::Volume), "9");
    EXPECT_EQ(Persistence::GetGlobalVolume(), 9) << "stored at once";
    EXPECT_FLOAT_EQ(engine::AudioEngine::current()->masterVolume(), 0.9f) << "and heard at once";
    // Puts the volume back to 10 before the menu closes. Without this press the value would differ
    // at closing and the check that nothing is on disk would fail.
    key(SDLK_RIGHT);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    ASSERT_FALSE(menu().showing());
    EXPECT_FALSE(onDisk("globalVolume")) << "a change undone before closing is not flushed";

    pause();
    openSettings();
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    EXPECT_EQ(onDisk("globalVolume"), "8") << "closing the menu flushed the change";
}

// Offsets are compared as exact floats and as std::to_string text, so the shown value, the value
// in play and the stored one must all come from the same rounded number.
TEST_F(PauseMenuTest, InputOffsetStepsByHundredthsAndTheSnapToOneIsSavedAsShown) {
    play("1-1");
    harness->cond().calibration_i = 0.99f;
    pause();
    openSettings();
    focusEntry("inputOffset");
    EXPECT_EQ(value(Setting::InputOffset), "0.99");
    key(SDLK_RIGHT);
    EXPECT_EQ(value(Setting::InputOffset), "1.00");
    EXPECT_EQ(harness->cond().calibration_i, 1.0f);
    EXPECT_EQ(onDisk("offset"), std::to_string(1.0f)) << "what is shown is what is stored, at once";
    key(SDLK_RIGHT);
    EXPECT_EQ(harness->cond().calibration_i, 1.0f) << "1 is the end of the range";
    // Five steps from 1.00 must land on exactly 0.95f. Taking 0.01f away again and again gathers
    // rounding error, so each step has to end on a clean hundredth for the equality below to hold.
    for (int i = 0; i < 5; ++i) key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::InputOffset), "0.95");
    EXPECT_EQ(harness->cond().calibration_i, 0.95f) << "hundredths do not drift";
    EXPECT_EQ(onDisk("offset"), std::to_string(0.95f));

    focusEntry("visualOffset");
    key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::VisualOffset), "-0.01");
    EXPECT_EQ(onDisk("offset_v"), std::to_string(-0.01f));
}

TEST_F(PauseMenuTest, AStoredOffsetOutsideTheRangeIsBroughtIntoItWithAWarning) {
    play("1-1");
    harness->cond().calibration_i = 7.5f;  // a store edited by hand
    pause();
    // The capture has to exist before the settings open: no key is pressed in this test, so
    // opening the list is what pulls 7.5 down to 1, stores it and logs the warning.
    engine::log::Capture log;
    openSettings();
    EXPECT_EQ(value(Setting::InputOffset), "1.00");
    EXPECT_EQ(harness->cond().calibration_i, 1.0f) << "the game plays with what the entry shows";
    EXPECT_EQ(onDisk("offset"), std::to_string(1.0f));
    EXPECT_EQ(log.count(LogLevel::Warning, "outside"), 1);
}

// Return is pressed five times in all, but only the last three are unbroken. The first two are
// cancelled by moving the focus away, so the count belongs to one stay on the entry, not to the
// whole visit.
TEST_F(PauseMenuTest, ErasingProgressNeedsExactlyThreeConfirmationsInARow) {
    withMenuScenes();
    // A reference, not a copy: the flag changes later, when the level select loads, and the checks
    // below must see that change.
    bool& selectLoaded = levelSelectLoaded;
    play("2-3");
    // Gives the erase something to remove; with no progress stored, the final check for 0 would
    // pass even if nothing had been erased.
    Persistence::SetPercentCompletion(0, 1);
    ASSERT_EQ(Persistence::GetPercentCompletion(0), 1);
    pause();
    openSettings();
    focusEntry("clearData");
    auto* info = menu().entry(Setting::ClearData)->infoText;
    EXPECT_EQ(info->text, KrString::Get("pauseMenu.settings.clearDataInfo"));
    key(SDLK_RETURN);
    key(SDLK_RETURN);
    EXPECT_EQ(info->text, KrString::Get("pauseMenu.settings.clearData1Left"));
    key(SDLK_UP);  // moving away starts the count again
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    key(SDLK_RETURN);
    EXPECT_EQ(Persistence::GetPercentCompletion(0), 1) << "two after moving are not three";
    EXPECT_FALSE(selectLoaded);
    key(SDLK_RETURN, 0);
    // The message is read one frame after the press and the progress two frames later, so the test
    // does not ask for both in the same frame.
    harness->frame();
    EXPECT_EQ(info->text, KrString::Get("pauseMenu.settings.dataErased"));
    harness->frames(2);
    EXPECT_EQ(Persistence::GetPercentCompletion(0), 0) << "the third erased progress";
    // The result of the wait is not checked here; if it runs out, the expectation on selectLoaded
    // below is what fails.
    harness->runUntil([&] { return selectLoaded; }, 300);
    // Not-equal also holds when the key is absent from the file, so erasing may either remove the
    // entry or write another value.
    EXPECT_NE(onDisk("percentCompletion00"), std::to_string(1.f)) << "and the disk knows";
    EXPECT_TRUE(selectLoaded) << "then the level select loads";
    EXPECT_EQ(engine::Time::timeScale, 1);
}

// Stepping only changes the value shown; Return applies it. From 1280x720 three presses of Right
// give 1600x900, 1920x1080 and 1920x1080 again, yet the display is set just once, straight to the
// last.
TEST_F(PauseMenuTest, ResolutionStepsThroughTheDisplaysModesAndAppliesOnConfirmation) {
    play("1-1");
    pause();
    openSettings();
    focusEntry("resolution");
    EXPECT_EQ(value(Setting::Resolution), "1280x720 60hz");
    key(SDLK_RIGHT);
    EXPECT_EQ(value(Setting::Resolution), "1600x900 60hz") << "right is the next larger mode";
    EXPECT_TRUE(display.applied.empty()) << "nothing changes before confirming";
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    EXPECT_EQ(value(Setting::Resolution), "1920x1080 60hz") << "not past the first";
    key(SDLK_RETURN);
    ASSERT_EQ(display.applied.size(), 1u);
    EXPECT_EQ(display.applied[0], (PauseScreenMode{1920, 1080, 60}));
    // The choice is in the store right after confirming, as width x height @ rate; it is looked
    // for on disk only once the menu has closed.
    EXPECT_EQ(store->getString(Persistence::keyWindowResolution), "1920x1080@60");
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    EXPECT_EQ(onDisk("windowResolution"), "1920x1080@60") << "kept for the next start";
}

TEST_F(PauseMenuTest, AWindowSizeNotInTheListLandsOnTheNearestModeFirst) {
    // 1300x740 matches no listed mode, so there is no place in the list to step from. The first
    // Left lands on 1280x720 instead of going past it to 1024x768; the second makes the real step
    // and the third stays put.
    display.current = {1300, 740, 60};
    play("1-1");
    pause();
    openSettings();
    focusEntry("resolution");
    key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::Resolution), "1280x720 60hz") << "the first press only finds the nearest";
    key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::Resolution), "1024x768 60hz") << "left is the next smaller mode";
    key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::Resolution), "1024x768 60hz") << "not past the smallest";
}

TEST_F(PauseMenuTest, AResolutionTheDisplayRefusesFallsBackAndSaysSo) {
    display.refused = {{1600, 900, 60}};
    play("1-1");
    pause();
    openSettings();
    focusEntry("resolution");
    key(SDLK_RIGHT);
    engine::log::Capture log;
    key(SDLK_RETURN);
    EXPECT_EQ(display.current, (PauseScreenMode{1280, 720, 60})) << "back at the size that worked";
    EXPECT_EQ(value(Setting::Resolution), "1280x720 60hz");
    EXPECT_EQ(log.count(LogLevel::Warning, "refused"), 1);
    EXPECT_FALSE(menu().entry(Setting::Resolution)->infoWarningText->text.empty()) << "the player is told beside the entry";
    EXPECT_FALSE(store->hasKey(Persistence::keyWindowResolution)) << "a refused size is not kept";
    // The refusal also dropped the pending choice, so this press has nothing to apply. The same
    // capture is still running, which is why the count must stay at 1 rather than reach 2.
    key(SDLK_RETURN);
    EXPECT_EQ(log.count(LogLevel::Warning, "refused"), 1) << "confirming with nothing chosen does nothing";
}

TEST_F(PauseMenuTest, FullScreenTogglesAndTheWindowModeIsRestoredAtTheNextStart) {
    play("1-1");
    pause();
    openSettings();
    focusEntry("fullscreen");
    EXPECT_EQ(value(Setting::Fullscreen), KrString::Get("pauseMenu.settings.off"));
    // Full screen takes effect on the arrow itself, with no Return, unlike the resolution further
    // down.
    key(SDLK_RIGHT);
    EXPECT_TRUE(display.fullscreen);
    EXPECT_EQ(value(Setting::Fullscreen), KrString::Get("pauseMenu.settings.on"));
    focusEntry("resolution");
    key(SDLK_RIGHT);
    key(SDLK_RETURN);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    EXPECT_EQ(onDisk("windowFullscreen"), "1");

    // The next start, on a display that starts windowed at its default size.
    openStore();
    // A new display that shares nothing with the first one, so the full screen and the size it
    // ends up with can only have come from the saved store.
    FakeDisplay next;
    PauseMenuScreen screen = next.service();
    EXPECT_TRUE(RestoreSavedWindowMode(screen));
    EXPECT_TRUE(next.fullscreen);
    ASSERT_EQ(next.applied.size(), 1u);
    EXPECT_EQ(next.applied[0], (PauseScreenMode{1600, 900, 60}));
}

TEST(PauseMenuWindowMode, DamagedOrRefusedSavedSizesAreDroppedWithAWarning) {
    // RestoreSavedWindowMode is handed only the screen and finds the store by itself, so this one
    // has to be alive before the calls below.
    engine::Preferences store;  // in memory
    struct Case {
        const char* what;
        std::string stored;
        bool refuse;
    } cases[] = {{"not a size", "big", false}, {"too small", "10x10@60", false}, {"refused", "1600x900@60", true}};
    for (const Case& c : cases) {
        // Set anew in each round, because the round before ends with the key removed.
        store.setString(Persistence::keyWindowResolution, c.stored);
        FakeDisplay d;
        // Only the last case needs the display to say no: 1600x900@60 is a well-formed size, so it
        // fails when applied, while the other two are turned down for their stored text.
        if (c.refuse) d.refused = {{1600, 900, 60}};
        PauseMenuScreen screen = d.service();
        engine::log::Capture log;
        EXPECT_FALSE(RestoreSavedWindowMode(screen)) << c.what;
        EXPECT_EQ(log.count(LogLevel::Warning, "saved window size"), 1) << c.what;
        EXPECT_FALSE(store.hasKey(Persistence::keyWindowResolution)) << c.what;
        EXPECT_EQ(d.current, (PauseScreenMode{1280, 720, 60})) << c.what;
    }
    EXPECT_EQ(ParseWindowResolution("1920x1080"), (PauseScreenMode{1920, 1080, 0})) << "the rate may be left out";
}

TEST_F(PauseMenuTest, PhoneResolutionMovesInStepsOfFivePercentOfTheNativeWidth) {
    // This switch is static and outlives the test, so it is turned off again at the end; otherwise
    // later tests in the same process would run as on a phone.
    KrC::setForceMobile(true);
    display.current = {1280, 720, 60};
    play("1-1");
    pause();
    openSettings();
    // 1280 of a native width of 1920 is 66.7%, rounded to 67.
    EXPECT_EQ(menu().GetCurrentResolutionPercent(), 67);
    focusEntry("mobileResolution");
    EXPECT_EQ(value(Setting::MobileResolution), "67%");
    key(SDLK_RIGHT);
    EXPECT_EQ(value(Setting::MobileResolution), "70%");
    EXPECT_EQ(display.current, (PauseScreenMode{1344, 756, 60}));
    // Puts the window back to 67% so that Left starts from the same place as Right did. The
    // results, 70 and 60, fit 67 being rounded to 65 and then moved by five; from the 70% just
    // applied, five less would be 65.
    display.current = {1280, 720, 60};
    key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::MobileResolution), "60%");
    KrC::setForceMobile(false);
}

TEST_F(PauseMenuTest, TogglesStoreTheirKeysAndPerfectsOnlyStaysForTheRun) {
    play("1-1");
    pause();
    openSettings();
    focusEntry("vsync");
    const bool vsyncBefore = engine::Time::vsync;
    key(SDLK_RIGHT);
    EXPECT_NE(engine::Time::vsync, vsyncBefore);
    EXPECT_EQ(store->getInt(Persistence::vSyncKey), engine::Time::vsync ? 1 : 0);
    focusEntry("perfectsOnlyMode");
    key(SDLK_LEFT);
    EXPECT_TRUE(GCS::perfectOnlyMode);
    EXPECT_EQ(value(Setting::PerfectsOnlyMode), KrString::Get("pauseMenu.settings.on"));
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    EXPECT_EQ(onDisk("vSyncKey"), engine::Time::vsync ? "1" : "0");
    // The search leaves out the first letter so that it finds the word with a capital or a small
    // p.
    for (const std::string& k : store->keys()) EXPECT_EQ(k.find("erfect"), std::string::npos) << k;
}

TEST_F(PauseMenuTest, AStoreThatCannotBeWrittenKeepsTheSettingsForTheRunAndSaysSo) {
    // A plain file stands where the path below needs a folder, so the preferences file cannot be
    // created there whatever rights the user running the test has.
    ASSERT_TRUE(engine::files::writeText(folder / "blocker", "a file where a folder should be"));
    store.reset();
    engine::log::Capture log;
    store = std::make_unique<engine::Preferences>(folder / "blocker" / "vorlo" / "prefs.txt");
    play("1-1");
    pause();
    openSettings();
    key(SDLK_LEFT);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(menu().showing()) << "the game goes on";
    EXPECT_GE(log.count(LogLevel::Warning, "will not be saved"), 1);
    EXPECT_EQ(Persistence::GetGlobalVolume(), 9) << "the setting is kept for this run";
    EXPECT_EQ(scrController::volume, 9);
}

TEST_F(PauseMenuTest, ALanguageAppliesOnConfirmationAndTheReloadedSceneShowsIt) {
    play("1-1");
    ASSERT_EQ(KrString::language(), SystemLanguage::English);
    // Kept as a copy, because the menu it is read from does not outlive the scene change below.
    const std::string englishContinue = menu().continueButton->label->text;
    pause();
    openSettings();
    focusEntry("language");
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);  // English → Spanish → Korean
    EXPECT_EQ(value(Setting::Language), KrString::GetIn("pauseMenu.settings.myLanguage", SystemLanguage::Korean));
    EXPECT_EQ(menu().entry(Setting::Language)->valueLabel->font,
              KrString::GetFontDataForLanguage(SystemLanguage::Korean).font) << "the name is set in its own font";
    EXPECT_EQ(KrString::language(), SystemLanguage::English) << "not applied before confirming";
    // Read before Return, so that the wait below accepts only a scene loaded after the
    // confirmation and not the level still on screen.
    const uint64_t loads = harness->engine().sceneGeneration();
    key(SDLK_RETURN);
    EXPECT_EQ(KrString::language(), SystemLanguage::Korean);
    EXPECT_EQ(onDisk("language"), "Korean") << "flushed with the change";
    // The game leaves for the level select (or, in a build without one, the level again).
    ASSERT_TRUE(harness->runUntil([&] {
        engine::Scene* s = harness->engine().activeScene();
        return harness->engine().sceneGeneration() > loads && s && s->name() != GCNS::sceneLoading;
    }, 600));
    harness->engine().loadScene("1-1");
    // The menu is fetched again only once the new scene has its controller; references taken
    // before the reload belong to the old scene.
    ASSERT_TRUE(harness->runUntil([] { return scrController::instance() != nullptr; }, 600));
    PauseMenu& reloaded = menu();
    EXPECT_EQ(reloaded.continueButton->label->text, KrString::Get("pauseMenu.continue"));
    EXPECT_NE(reloaded.continueButton->label->text, englishContinue) << "the next scene speaks Korean";
    EXPECT_EQ(reloaded.continueButton->label->font, KrString::GetFontDataForLanguage(SystemLanguage::Korean).font);
}

TEST_F(PauseMenuTest, ALanguageBrowsedToButNotConfirmedIsNotKept) {
    play("1-1");
    pause();
    openSettings();
    focusEntry("language");
    key(SDLK_LEFT);
    // Browsing already changes what Persistence returns as the language while the game goes on in
    // English, so leaving the settings has to put the old value back.
    EXPECT_NE(Persistence::GetLanguage(), "English");
    key(SDLK_ESCAPE);
    EXPECT_EQ(Persistence::GetLanguage(), "English") << "the next start keeps the language in use";
    key(SDLK_ESCAPE);
    EXPECT_EQ(KrString::language(), SystemLanguage::English);
}

namespace {
/// Sets an environment variable for one scope and puts the old value back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string because the pointer from getenv may stop being valid once setenv
        // changes the variable. An empty optional records that the variable was not set, which the
        // destructor needs to tell apart from an empty value.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};
}  // namespace

TEST_F(PauseMenuTest, ClosingTheSettingsWritesNoLanguageThePlayerDidNotChoose) {
    // A system whose language the game does not offer: it plays in English.
    ScopedEnv lang("LANG", "uk_UA.UTF-8"), language("LANGUAGE", nullptr), all("LC_ALL", nullptr);
    // LANG alone decides here: LANGUAGE and LC_ALL are unset because by convention either can
    // outrank it. All three are in place before play() so that the game starts under them.
    ASSERT_EQ(Persistence::SystemLanguageName(), "Ukrainian");
    play("1-1");
    ASSERT_EQ(KrString::language(), SystemLanguage::English);

    // Open the settings, change the volume (so closing flushes), close.
    pause();
    openSettings();
    focusEntry("volume");
    key(SDLK_LEFT);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE, 2);
    ASSERT_FALSE(harness->ctrl().paused);
    EXPECT_EQ(onDisk("globalVolume"), "9") << "the change the player made is flushed";
    EXPECT_EQ(onDisk("language"), std::nullopt) << "the language the player never touched is not written";

    // Browsing to another language and back, then leaving: still nothing chosen.
    pause();
    openSettings();
    focusEntry("language");
    key(SDLK_RIGHT);
    key(SDLK_LEFT);
    // Changing the offset writes the store while the settings are still open, so a language left
    // there by browsing would reach the disk at this point, before closing could tidy it up.
    focusEntry("inputOffset");
    key(SDLK_RIGHT);  // flushes at once
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE, 2);
    EXPECT_EQ(onDisk("language"), std::nullopt);
    EXPECT_EQ(Persistence::GetLanguage(), "Ukrainian") << "the game still follows the system";

    // A language the player chose, kept as such when a later browse is left unconfirmed.
    store->setString(Persistence::LanguageKey, "English");
    pause();
    openSettings();
    focusEntry("language");
    key(SDLK_RIGHT);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE, 2);
    // Written out explicitly so that the check reads the store's present content, even if closing
    // found no change worth flushing. With a real choice stored, leaving must put back English,
    // not remove the key.
    store->flush();
    EXPECT_EQ(onDisk("language"), "English");
}

TEST_F(PauseMenuTest, OnATwiceDenseScreenTheResolutionsAndTheWindowAreAllInPixels) {
    auto mode = [](int w, int h) { return SDL_DisplayMode{SDL_PIXELFORMAT_UNKNOWN, w, h, 60, nullptr}; };
    // A 4K screen at two pixels per point, and a window of 1280 × 720 points on it.
    useWindow(1280, 720, 2, {mode(3840, 2160), mode(2560, 1440), mode(1920, 1080), mode(1280, 720)});
    PauseMenuScreen::set(PauseMenuScreen::forHost());  // the host's own display, not the fake
    play("1-1");
    pause();
    openSettings();
    focusEntry("resolution");
    // 1280 x 720 points at two pixels per point are 2560 x 1440 pixels, the unit the display's
    // modes are listed in.
    EXPECT_EQ(value(Setting::Resolution), "2560x1440 60hz") << "the window as the display's modes count it";
    EXPECT_EQ(menu().GetCurrentResolutionPercent(), 67) << "2560 of the display's 3840 pixels";

    key(SDLK_LEFT);
    EXPECT_EQ(value(Setting::Resolution), "1920x1080 60hz") << "the next smaller mode from the window's own";
    key(SDLK_RETURN);
    // The same window measured both ways: 1920 x 1080 pixels are 960 x 540 points at this density.
    const SDL_Point pixels = harness->host().drawableSize(), points = harness->host().windowSize();
    EXPECT_EQ(pixels.x, 1920);
    EXPECT_EQ(pixels.y, 1080) << "the chosen mode is the window's size on the screen";
    EXPECT_EQ(points.x, 960);
    EXPECT_EQ(points.y, 540);
    EXPECT_EQ(store->getString(Persistence::keyWindowResolution), "1920x1080@60");

    // The next step starts from there, and a restart restores the same pixels.
    key(SDLK_RIGHT);
    EXPECT_EQ(value(Setting::Resolution), "2560x1440 60hz");
    PauseMenuScreen screen = PauseMenuScreen::forHost();
    // setWindowSize counts in points, so this makes the window 2560 x 1440 pixels and gives the
    // restore something to change. The step to 2560x1440 above was never confirmed, so the saved
    // size is still 1920x1080.
    ASSERT_TRUE(harness->host().setWindowSize(1280, 720));
    ASSERT_TRUE(RestoreSavedWindowMode(screen));
    EXPECT_EQ(harness->host().drawableSize().x, 1920);
    EXPECT_EQ(harness->host().windowSize().x, 960);
}
