// The pause menu in a headless play session: which buttons it offers, moving and
// confirming with the keys, and what each main button does.
#include "pausemenu_fixture.h"

#include "game/scrPauseButton.h"

#include "platform/device.h"

using Setting = PauseMenu::Setting;
using Names = std::vector<std::string>;

namespace {

// The result keeps the order of the buttons, so index k is the same button in both lists. The
// rectangles are copies taken at the moment of the call and do not follow later focus changes.
std::vector<engine::Rect> screenRects(const std::vector<GeneralPauseButton*>& buttons) {
    std::vector<engine::Rect> rects;
    for (const GeneralPauseButton* b : buttons) rects.push_back(b->rectTransform->screenRect());
    return rects;
}

}  // namespace

// Every case runs in its own play session: prepare the saved progress and the speed trial values,
// open the level, pause, then check the names in the row and after them the geometry on screen.
TEST_F(PauseMenuTest, MainRowOffersTheButtonsThatFitTheLevel) {
    struct Case {
        const char* what;
        std::string level;
        std::function<void()> arrange;
        Names expected;
    } cases[] = {
        {"the first level has no Previous", "1-1", [] {}, {"Continue", "Next", "Settings", "Quit"}},
        {"a level in between", "2-3", [] {}, {"Continue", "Previous", "Next", "Settings", "Quit"}},
        {"the last level has no Next", "B-X", [] {}, {"Continue", "Previous", "Settings", "Quit"}},
        {"5-X before the overall stage 4", "5-X", [] {}, {"Continue", "Previous", "Settings", "Quit"}},
        {"5-X once the stage is past 4", "5-X", [] { Persistence::Complete100(); },
         {"Continue", "Previous", "Next", "Settings", "Quit"}},
        {"6-X before the overall stage 7", "6-X", [] {}, {"Continue", "Previous", "Settings", "Quit"}},
        {"speed trial at 0.5 cannot go slower", "2-3",
         [] {
             // Previous depends on the next speed in a speed trial: at 0.5 it is missing, at 0.6
             // in the following case it is back, while Next stays in both.
             GCS::speedTrialMode = true;
             GCS::nextSpeedRun = 0.5f;
         },
         {"Continue", "Next", "Settings", "Quit"}},
        {"speed trial at 0.6 can", "2-3",
         [] {
             GCS::speedTrialMode = true;
             GCS::nextSpeedRun = 0.6f;
         },
         {"Continue", "Previous", "Next", "Settings", "Quit"}},
        {"speed trial on the last level still goes faster", "B-X", [] { GCS::speedTrialMode = true; },
         {"Continue", "Previous", "Next", "Settings", "Quit"}},
        {"a level that is not a story level", "my level", [] {}, {"Continue", "Settings", "Quit"}},
    };
    float rowSpacing = 0;
    for (const Case& c : cases) {
        // The order matters. The emptied store keeps the progress written by Complete100 in one
        // case from reaching the 6-X case, which expects an early stage. The arrangement comes
        // after the deletion so that it survives, and before play so that the level starts with
        // it.
        harness = std::make_unique<playtest::PlayHarness>();
        openStore();
        store->deleteAll();
        c.arrange();
        play(c.level);
        pause();
        EXPECT_EQ(buttonNames(), c.expected) << c.what;
        EXPECT_EQ(focused(), "Continue") << c.what;
        // On screen: one row, left to right, evenly spaced with a gap between neighbours
        // (the same gap however many buttons there are), centred in the window.
        const std::vector<engine::Rect> row = screenRects(menu().currentButtons);
        // Centres are compared instead of left edges, so a button drawn larger than its neighbours
        // does not disturb the spacing.
        auto centre = [&](size_t k) { return engine::Vec2{row[k].x + row[k].w / 2, row[k].y + row[k].h / 2}; };
        const float spacing = centre(1).x - centre(0).x;
        // Zero means not measured yet. The first case, with four buttons, sets the value, and the
        // rows of three and five buttons are then held to the same spacing.
        if (rowSpacing == 0) rowSpacing = spacing;
        EXPECT_NEAR(spacing, rowSpacing, 0.01f) << c.what;
        for (size_t k = 1; k < row.size(); ++k) {
            EXPECT_NEAR(centre(k).x - centre(k - 1).x, spacing, 0.01f) << c.what << ", button " << k;
            // The comparison is strict: the left edge must lie beyond the right edge of the button
            // before, so two buttons that share an edge already fail.
            EXPECT_GT(row[k].x, row[k - 1].x + row[k - 1].w) << c.what << ": button " << k << " touches the one before";
            EXPECT_NEAR(centre(k).y, centre(0).y, 0.01f) << c.what << ", button " << k;
        }
        const float window = float(harness->host().windowSize().x);
        // The first and last centre of a centred row add up to the window width: 1280 in a window
        // of 1280, which puts the middle at 640. A tolerance of 0.5 on the sum allows the middle
        // to be a quarter of a pixel off.
        EXPECT_NEAR(centre(0).x + centre(row.size() - 1).x, window, 0.5f) << c.what << ": not centred";
    }
}

// Walks both lists past their ends and then backs out with Escape one level at a time: the first
// Escape goes from the settings to the main list, the second from the main list to the game.
TEST_F(PauseMenuTest, ArrowsWrapAroundAndEscapeLeavesSettingsWithSettingsFocused) {
    play("1-1");
    pause();
    key(SDLK_LEFT);
    EXPECT_EQ(focused(), "Quit") << "left of the first button wraps to the last";
    key(SDLK_RIGHT);
    EXPECT_EQ(focused(), "Continue");
    openSettings();
    EXPECT_EQ(focused(), "volume") << "the settings list starts on its first entry";
    key(SDLK_UP);
    EXPECT_EQ(focused(), "clearData") << "up from the first entry wraps to the last";
    key(SDLK_ESCAPE);
    EXPECT_FALSE(menu().isOnSettingsMenu);
    EXPECT_TRUE(harness->ctrl().paused) << "Escape in the settings only leaves them";
    EXPECT_EQ(focused(), "Settings");
    // The index counts from zero over the buttons that are offered. 1-1 has no Previous, so the
    // row is Continue, Next, Settings, Quit and Settings has index 2.
    EXPECT_EQ(menu().selectedIndex, 2) << "in 1-1 Settings is the third button";
    key(SDLK_ESCAPE);
    EXPECT_FALSE(harness->ctrl().paused) << "Escape in the main list resumes";
    EXPECT_FALSE(menu().showing());
    // This flag is static and separate from the menu object, so it has to be cleared along with
    // the menu when the game resumes.
    EXPECT_FALSE(KrInput::pauseMenuShowing);
}

TEST_F(PauseMenuTest, SettingsColumnShowsOnlyTheDesktopEntriesInOrder) {
    play("1-1");
    pause();
    openSettings();
    EXPECT_EQ(buttonNames(), (Names{"volume", "fullscreen", "resolution", "vsync", "visualQuality", "reducedFlashing",
                                    "language", "inputOffset", "visualOffset", "perfectsOnlyMode", "worldMenu",
                                    "chatPresence", "pressKeys", "pressKey1", "pressKey2", "pauseKey", "clearData"}));
    // On screen: one column, top to bottom, evenly spaced, no entry over another,
    // every entry in view inside the settings panel (a longer list scrolls). The first
    // entry is focused and grows, so the others give the sizes.
    std::vector<GeneralPauseButton*> inView(menu().currentButtons.begin(),
                                            menu().currentButtons.begin() + menu().settingsInView());
    // The loop below takes its reference sizes from entries 1 and 2, so a shorter list must stop
    // the test here before those are read.
    ASSERT_GE(inView.size(), 10u);
    const std::vector<engine::Rect> column = screenRects(inView);
    const engine::Rect panel = menu().settingsContainer->findChild("Panel")->getComponent<engine::RectTransform>()->screenRect();
    // Entry 0 has the focus and is enlarged, so its top edge is no use as a reference. Entries 1
    // and 2 have equal heights, which makes the distance between their tops equal to the distance
    // between their centres.
    const float spacing = column[2].y - column[1].y;
    for (size_t k = 1; k < column.size(); ++k) {
        SCOPED_TRACE(buttonNames()[k]);
        EXPECT_NEAR(column[k].y + column[k].h / 2 - (column[k - 1].y + column[k - 1].h / 2), spacing, 0.01f);
        EXPECT_GE(column[k].y, column[k - 1].y + column[1].h) << "it overlaps the entry above";
        EXPECT_NEAR(column[k].x, column[1].x, 0.01f);
        EXPECT_NEAR(column[k].h, column[1].h, 0.01f);
        EXPECT_TRUE(column[k].x >= panel.x && column[k].x + column[k].w <= panel.x + panel.w && column[k].y >= panel.y &&
                    column[k].y + column[k].h <= panel.y + panel.h)
            << "outside the panel";
    }
    // The entries for other platforms still exist in the menu and can be looked up, but their
    // objects are inactive and they are absent from the list of names checked above.
    EXPECT_FALSE(menu().entry(Setting::Vibration)->gameObject().activeSelf()) << "nothing to vibrate on a desktop";
    EXPECT_FALSE(menu().entry(Setting::MobileResolution)->gameObject().activeSelf());
}

// Confirming has two stages: the label turns white in the frame of the key, and the action follows
// after a short delay during which other keys have no effect.
TEST_F(PauseMenuTest, AConfirmedButtonFlashesAtOnceAndActsAFifthOfASecondLaterWhilePaused) {
    play("1-1");
    pause();
    auto* cont = menu().continueButton;
    key(SDLK_RETURN);
    EXPECT_EQ(cont->labelColor(), engine::Color::white()) << "the flash shows in the frame of the press";
    EXPECT_TRUE(harness->ctrl().paused) << "the action waits its 0.15 s";
    EXPECT_EQ(engine::Time::timeScale, 0);
    key(SDLK_ESCAPE);  // ignored while the action is pending
    EXPECT_TRUE(harness->ctrl().paused);
    // The time scale is 0 here, so a delay counted in game time would never end. Resuming after
    // this wait shows that the delay counts real time.
    wait(0.15);
    EXPECT_FALSE(harness->ctrl().paused) << "real time runs while the game's time stands still";
    EXPECT_FALSE(menu().showing());
}

// Starts in the middle one of three levels so that both neighbours exist, then confirms one main
// button per session and checks which scene comes up.
TEST_F(PauseMenuTest, MainButtonsLeadWhereTheySay) {
    struct Case {
        const char* button;
        std::string expectScene;
    } cases[] = {{"Next", "1-3"}, {"Previous", "1-1"}, {"Quit", "level select"}};
    for (const Case& c : cases) {
        harness = std::make_unique<playtest::PlayHarness>();
        openStore();
        for (const char* name : {"1-1", "1-2", "1-3"}) {
            LevelSceneData d = playtest::Level("RRRRRRRRRRRRRRRRRRRR", 120, name);
            PlaySource src;
            src.scene = d;
            PlayRunOptions o = harness->options;
            // The level and the options are captured by value because the function runs when the
            // scene is loaded, after the variables of this loop body are gone.
            harness->engine().registerScene(name, [src, o](engine::Scene& s) { BuildPlayScene(s, src, o); });
        }
        withMenuScenes();
        // A reference and not a copy, so that the wait below sees the flag change while the frames
        // run.
        const bool& selectLoaded = levelSelectLoaded;
        harness->engine().loadScene("1-2");
        harness->frame();
        ASSERT_TRUE(harness->untilScheduled());
        // The opening transition has to be over before the pause, so that the wipe seen afterwards
        // belongs to the button. The limit of 600 frames turns a transition that hangs into a
        // failure.
        ASSERT_TRUE(harness->runUntil([] { return !PlayEffects::TransitionShowing(); }, 600));
        pause();
        // From Continue it takes one step to Previous, two to Next and four to Quit. Eight steps
        // are more than a full turn of five buttons, so a missing button ends the loop instead of
        // hanging the test.
        for (int i = 0; i < 8 && focused() != c.button; ++i) key(SDLK_RIGHT);
        key(SDLK_RETURN);
        // Through the wipe and the loading scene.
        harness->runUntil([&] {
            // There may be no controller between two scenes, hence the null check before its level
            // name is read. The result of the wait is not tested, because the expectations below
            // fail if nothing was loaded.
            return selectLoaded || (scrController::instance() && scrController::instance()->levelName != "1-2");
        }, 600);
        if (c.expectScene == "level select") {
            EXPECT_TRUE(selectLoaded) << c.button;
        } else {
            ASSERT_NE(scrController::instance(), nullptr) << c.button;
            EXPECT_EQ(scrController::instance()->levelName, c.expectScene) << c.button;
            EXPECT_FALSE(scrController::instance()->paused) << c.button;
        }
        // Pausing set the global time scale to 0 and a scene change alone does not restore it, so
        // the way out of the menu has to.
        EXPECT_EQ(engine::Time::timeScale, 1) << c.button << ": the next scene runs";
    }
}

TEST_F(PauseMenuTest, TheCalibrationKeyLeavesWithTimeAndSoundRunning) {
    play("1-1");
    bool calibrationLoaded = false;
    harness->engine().registerScene("scnCalibration", [&](engine::Scene&) { calibrationLoaded = true; });
    pause();
    // The second argument is the number of frames to run, here two, to leave room for the scene
    // change after the key.
    key(SDLK_c, 2);
    EXPECT_TRUE(calibrationLoaded) << "C goes to calibration";
    EXPECT_EQ(engine::Time::timeScale, 1) << "with time running";
    // The time scale and the pause of the audio engine are two separate states, so both are
    // checked: restoring one says nothing about the other.
    EXPECT_FALSE(engine::AudioEngine::current()->paused()) << "and sound on";
}

TEST_F(PauseMenuTest, ChangedVisualQualityRestartsTheLevelOnContinue) {
    withMenuScenes();
    play("2-3");
    // The song position before the pause is the yardstick at the end: a resumed level would go on
    // from it, a restarted one lies before it.
    const double before = harness->songPos();
    pause();
    openSettings();
    focusEntry("visualQuality");
    const std::string was = value(Setting::VisualQuality);
    key(SDLK_RIGHT);
    EXPECT_NE(value(Setting::VisualQuality), was);
    key(SDLK_ESCAPE);  // back to the main row
    // Leaving the settings puts the focus on Settings, so in the full row of 2-3 three steps to
    // the left reach Continue.
    for (int i = 0; i < 8 && focused() != "Continue"; ++i) key(SDLK_LEFT);
    // The count has to be taken before Return. A higher value afterwards proves that a scene was
    // loaded, which the level name could not show because the same level comes back.
    const uint64_t loads = harness->engine().sceneGeneration();
    key(SDLK_RETURN);
    ASSERT_TRUE(harness->runUntil(
        [&] { return harness->engine().sceneGeneration() > loads && scrController::instance(); }, 600))
        << "the level is loaded again";
    harness->frames(2);
    EXPECT_FALSE(scrController::instance()->paused);
    EXPECT_LT(harness->songPos(), before) << "the level starts again instead of resuming";
    EXPECT_EQ(onDisk("visualQuality").has_value(), true) << "the new quality was flushed when the menu closed";
}

TEST_F(PauseMenuTest, ChatGroupButtonsShowOnlyForAConfiguredAddressOutsideStoryLevels) {
    std::vector<std::string> opened;
    // The replacement records the address and reports success, so no browser opens. It holds a
    // reference to a local list and is therefore removed again once the click has been checked.
    engine::device::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // As shipped: no group has an address yet, so neither button shows.
    play("my level");
    pause();
    EXPECT_FALSE(menu().discordButton->gameObject().activeSelf()) << "no address configured";
    EXPECT_FALSE(menu().qqButton->gameObject().activeSelf());
    // The place is read while the button is still inactive, and the click further down uses it
    // once the button is shown.
    const engine::Rect cornerButton = menu().discordButton->rectTransform->screenRect();
    key(SDLK_ESCAPE);

    // A real address (and one that is not an address) configured.
    KrC::data().discordInviteUrl = "https://chat.vorlo.test/invite";
    KrC::data().qqGroupUrl = "not an address";
    // The addresses changed while the menu was closed, so this second opening shows that the
    // buttons are decided anew each time the menu opens.
    pause();
    ASSERT_TRUE(menu().discordButton->gameObject().activeSelf());
    EXPECT_FALSE(menu().qqButton->gameObject().activeSelf()) << "the other group is for Chinese players";
    // The click is stamped a microsecond after the present time, so it falls into the next frame
    // that is run.
    harness->clickAt(harness->host().now() + 1e-6, cornerButton.x + cornerButton.w / 2, cornerButton.y + cornerButton.h / 2);
    harness->frame();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://chat.vorlo.test/invite");
    engine::device::setUrlOpener(nullptr);

    // The same valid address in a fresh session: the story level is now what has to keep the
    // button hidden.
    harness = std::make_unique<playtest::PlayHarness>();
    openStore();
    KrC::data().discordInviteUrl = "https://chat.vorlo.test/invite";
    play("2-3");
    pause();
    EXPECT_FALSE(menu().discordButton->gameObject().activeSelf()) << "never in a story level";
}

TEST_F(PauseMenuTest, QuitKeyLeavesForTheLevelSelect) {
    withMenuScenes();
    play("2-3");
    pause();
    key(SDLK_q);
    // White is the same flash that Return gives a confirmed button, so the key takes the path of a
    // confirmation and the scene change follows later.
    EXPECT_EQ(menu().quitButton->labelColor(), engine::Color::white()) << "Q confirms Quit at once";
    ASSERT_TRUE(harness->runUntil([&] { return levelSelectLoaded; }, 600));
}

// Notes the song, the audio clock, a planet and the floor in the frame of the pause, spends three
// seconds in the menu, and compares them during the pause, in the frame that resumes and one frame
// later.
TEST_F(PauseMenuTest, TheSongAndThePlanetsContinueExactlyWhereThePauseLeftThem) {
    LevelSceneData d;
    // This test needs a real level with a song file, because it compares the play position of an
    // audio source with the clock of the game.
    ASSERT_TRUE(ReadLevelSceneFile(VORLO_CONTENT_DIR "/levels/1-1.json", d).ok);
    PlaySource src;
    src.scene = d;
    src.songPath = VORLO_GENERATED_DIR "/songs/1-1.ogg";
    PlayRunOptions o = harness->options;
    harness->engine().registerScene("1-1", [src, o](engine::Scene& s) { BuildPlayScene(s, src, o); });
    harness->engine().loadScene("1-1");
    harness->frame();
    ASSERT_TRUE(harness->untilScheduled());
    // Autoplay keeps the run alive without scripted presses, both up to the pause and for the
    // floors after it.
    KrC::setAutoPlay(true);
    ASSERT_TRUE(harness->runUntil([&] { return harness->songPos() > 6; }, 2000));
    ASSERT_EQ(harness->ctrl().currentState, States::PlayerControl);
    KrAudioSource* song = harness->cond().song;
    ASSERT_TRUE(song && song->isPlaying()) << "the level plays its song";
    auto* audio = engine::AudioEngine::current();

    harness->keyAt(harness->host().now() + 1e-6, SDLK_ESCAPE);
    harness->frame();
    ASSERT_TRUE(harness->ctrl().paused);
    // All values are read right after the frame that paused, before another frame runs, so they
    // are exactly what the pause has to preserve.
    const double pos = harness->songPos(), clock = audio->audioTime(), songAt = song->time();
    const engine::Vec2 planet = harness->chosen().other->gameObject().position();
    const int floorAt = harness->ctrl().currentSeqID;

    // A while in the menu, turning the volume down.
    harness->frames(90);
    openSettings();
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    harness->frames(90);
    // These comparisons are exact on purpose. A clock that crept on by even a fraction during the
    // pause would fail, where a tolerance might hide it.
    EXPECT_EQ(audio->audioTime(), clock) << "the audio clock halts with the listener";
    EXPECT_EQ(song->time(), songAt) << "the song does not move";
    EXPECT_EQ(harness->songPos(), pos);
    EXPECT_EQ(harness->ctrl().currentSeqID, floorAt) << "autoplay does not press while paused";
    // The volume goes in steps from 10, so two presses to the left give 8. After the menu closes
    // this appears as a master volume of 8 / 10 = 0.8.
    EXPECT_EQ(Persistence::GetGlobalVolume(), 8);

    key(SDLK_ESCAPE);  // out of the settings
    key(SDLK_ESCAPE);  // resume
    ASSERT_FALSE(harness->ctrl().paused);
    // The tolerance of a millisecond is far below the 16.7 milliseconds of a frame, so a song that
    // ran on by a whole frame while resuming would be noticed.
    EXPECT_NEAR(harness->songPos(), pos, 0.001) << "the frame that resumes starts where the pause left off";
    EXPECT_LT((harness->chosen().other->gameObject().position() - planet).length(), 0.01f);
    harness->frame();
    // One frame of real time moves the song by its pitch times 1/60 of a second, which is about
    // 0.0167 at pitch 1. A jump that made up for the time in the menu would be far larger.
    const double step = 1.0 / 60 * song->pitch();
    EXPECT_NEAR(harness->songPos() - pos, step, 0.001) << "then the song runs on from there";
    EXPECT_NEAR(song->time() - songAt, step, 0.001);
    EXPECT_FLOAT_EQ(audio->masterVolume(), 0.8f);
    EXPECT_EQ(onDisk("globalVolume"), "8") << "closing the menu flushed the volume";
    // Reaching three floors further shows that the planets and the song are still in step, since
    // autoplay has to go on hitting.
    ASSERT_TRUE(harness->runUntil([&] { return harness->ctrl().currentSeqID > floorAt + 2; }, 600))
        << "the run goes on";
    EXPECT_NE(harness->ctrl().currentState, States::Fail);
}

namespace {

// The object must have a RectTransform. The result is in window pixels, the unit of the scripted
// mouse events; a finger event needs it divided by the window size.
engine::Vec2 centreOf(engine::GameObject& o) {
    engine::Rect r = o.getComponent<engine::RectTransform>()->screenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

TEST_F(PauseMenuTest, APointerRestingWhereTheMenuOpensFocusesNothingUntilItMoves) {
    play("1-1");
    // Where Settings will be drawn: pause once to learn the place, then resume.
    pause();
    const engine::Vec2 over = centreOf(menu().settingsButton->gameObject());
    key(SDLK_ESCAPE, 2);
    ASSERT_FALSE(menu().showing());
    // Queues one mouse motion and runs the frame that handles it. SDL takes whole pixels here, so
    // the fraction is cut off.
    auto moveTo = [&](engine::Vec2 p) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = int(p.x);
        e.motion.y = int(p.y);
        harness->host().pushScriptedEvent(e, harness->host().now() + 1e-6);
        harness->frame();
    };
    // The pointer comes from three pixels away while the menu is closed, so it has really moved
    // onto the spot and lies still there before the menu opens.
    moveTo({over.x - 3, over.y});
    moveTo(over);
    pause();
    harness->frames(3);
    EXPECT_EQ(focused(), "Continue") << "the pointer was already there when the menu opened";
    // Two pixels are enough to count as a move and small enough to stay on the button.
    moveTo({over.x + 2, over.y});
    EXPECT_EQ(focused(), "Settings") << "a move over a button focuses it";
}

TEST_F(PauseMenuTest, MouseHoverFocusesAClickConfirmsTheWheelMovesAndATapChangesAValue) {
    play("1-1");
    pause();
    // Only queues the motion. The caller runs the frame, which lets a click put its motion and
    // both button events into the same one.
    auto at = [&](engine::Vec2 p, double dt = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = int(p.x);
        e.motion.y = int(p.y);
        harness->host().pushScriptedEvent(e, harness->host().now() + 1e-6 + dt);
    };
    auto click = [&](engine::Vec2 p) {
        at(p);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(p.x);
        e.button.y = int(p.y);
        // Motion, press and release are stamped one, two and three microseconds ahead. They arrive
        // in this order within one frame, with the pointer already on the target when the button
        // goes down.
        harness->host().pushScriptedEvent(e, harness->host().now() + 2e-6);
        e.type = SDL_MOUSEBUTTONUP;
        harness->host().pushScriptedEvent(e, harness->host().now() + 3e-6);
        harness->frame();
    };

    at(centreOf(menu().settingsButton->gameObject()));
    harness->frame();
    EXPECT_EQ(focused(), "Settings") << "hovering focuses";
    harness->frames(3);
    EXPECT_EQ(focused(), "Settings");
    // The pointer still lies on Settings. If hovering were applied every frame instead of on
    // movement, the focus would jump back from Next and the keys would be useless.
    key(SDLK_LEFT);
    EXPECT_EQ(focused(), "Next") << "a mouse that does not move leaves the keys alone";
    click(centreOf(menu().settingsButton->gameObject()));
    EXPECT_FALSE(harness->ctrl().currentState == States::Fail);
    // Longer than the 0.15 seconds between a confirmation and its action, so the settings are open
    // by now.
    wait(0.2);
    ASSERT_TRUE(menu().isOnSettingsMenu) << "a click confirms";
    EXPECT_TRUE(harness->ctrl().paused) << "and is no press of the game";

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // In SDL a negative value means the wheel turns towards the user. The whole and the precise
    // amount are both set so that they agree.
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1;
    harness->host().pushScriptedEvent(wheel, harness->host().now() + 1e-6);
    harness->frame();
    EXPECT_EQ(focused(), "fullscreen") << "the wheel towards the player moves down";
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1;
    harness->host().pushScriptedEvent(wheel, harness->host().now() + 1e-6);
    harness->frame();
    EXPECT_EQ(focused(), "volume");

    // A finger on the left arrow of the focused entry.
    const engine::Vec2 arrow = centreOf(*menu().entry(PauseMenu::Setting::Volume)->leftArrow);
    SDL_Event touch{};
    touch.type = SDL_FINGERDOWN;
    touch.tfinger.fingerId = 3;
    // SDL gives finger positions as fractions of the window, so pixels are divided by its size: x
    // = 320 of 1280 becomes 0.25.
    touch.tfinger.x = arrow.x / 1280.f;
    touch.tfinger.y = arrow.y / 720.f;
    harness->host().pushScriptedEvent(touch, harness->host().now() + 1e-6);
    touch.type = SDL_FINGERUP;
    // At 60 frames a second a release after 0.06 seconds falls into the fourth frame, so the five
    // frames run below include both ends of the tap.
    harness->host().pushScriptedEvent(touch, harness->host().now() + 0.06);  // a short tap
    harness->frames(5);
    EXPECT_EQ(value(PauseMenu::Setting::Volume), "9") << "tapping an arrow changes the value";

    click(centreOf(menu().backButton->gameObject()));
    EXPECT_FALSE(menu().isOnSettingsMenu) << "the on-screen back button leaves the settings";
    EXPECT_EQ(focused(), "Settings");
}

TEST_F(PauseMenuTest, DebugModeListsTheScreenModesAndPlatformComponentsHideThemselves) {
    play("1-1");
    auto* overlay = harness->engine().activeScene()->findComponent<PauseScreenModesOverlay>();
    ASSERT_NE(overlay, nullptr);
    harness->frame();
    EXPECT_FALSE(overlay->text->enabled) << "only in debug mode";
    // The overlay is there all the time and its text is switched on and off by the debug setting,
    // with effect from the next frame.
    KrC::setDebug(true);
    harness->frame();
    EXPECT_TRUE(overlay->text->enabled);
    EXPECT_EQ(overlay->text->text,
              "currentResolution Width: 1280 height: 720 @ 60hz\n1920 x 1080 @ 60hz\n1600 x 900 @ 60hz\n"
              "1280 x 720 @ 60hz\n1024 x 768 @ 60hz\nfullscreen: false\nfullscreenMode: Windowed\n");
    KrC::setDebug(false);

    struct Case {
        KrPlatform disableOn;
        bool forceMobile;
        bool stays;
    } cases[] = {{KrPlatform::Desktop, false, false}, {KrPlatform::Mobile, false, true},
                 {KrPlatform::Mobile, true, false}, {KrPlatform::Desktop, true, true}};
    for (const Case& c : cases) {
        KrC::setForceMobile(c.forceMobile);
        // A new object for each case, because the component may switch off the object it sits on.
        // It stays active when the platform to disable on differs from the current one, which the
        // forced setting turns from desktop into mobile.
        engine::GameObject& o = harness->engine().activeScene()->createObject("platform only");
        o.addComponent<KrDisableOnPlatform>().disableIfPlatformIs = c.disableOn;
        harness->frame();
        EXPECT_EQ(o.activeSelf(), c.stays) << int(c.disableOn) << " mobile " << c.forceMobile;
    }
    KrC::setForceMobile(false);
}

TEST_F(PauseMenuTest, OnEveryWindowShapeTheMenuItsSettingsAndTheirInfoPanelsStayInsideTheWindow) {
    struct Shape {
        int width, height;
        float match;
    };
    // The shapes fall into three groups by width over height: 1.78 and 1.6 are wide, 2.37 is ultra
    // wide, and 1.33 and 1.25 are narrow. Each group has its own match value for scaling the
    // canvas.
    for (Shape shape : {Shape{1280, 720, PauseMenu::kWideMatch}, Shape{1280, 800, PauseMenu::kWideMatch},
                        Shape{2560, 1080, PauseMenu::kUltraWideMatch}, Shape{1024, 768, PauseMenu::kNarrowMatch},
                        Shape{1280, 1024, PauseMenu::kNarrowMatch}, Shape{800, 600, PauseMenu::kNarrowMatch}}) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        useWindow(shape.width, shape.height);
        play("2-3");
        pause();
        const float w = float(shape.width), h = float(shape.height);
        // Touching the edge of the window counts as inside; a single side beyond it fails and
        // prints the rectangle.
        auto inside = [&](engine::GameObject& o, const std::string& what) {
            const engine::Rect r = o.getComponent<engine::RectTransform>()->screenRect();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h)
                << what << " at " << r.x << "," << r.y << " size " << r.w << "x" << r.h;
        };
        for (GeneralPauseButton* b : menu().currentButtons) {
            inside(b->gameObject(), b->gameObject().name);
            if (auto* pb = dynamic_cast<PauseButton*>(b)) inside(pb->label->gameObject(), b->gameObject().name + " label");
        }
        auto* canvas = menu().gameObject().parent()->getComponent<engine::Canvas>();
        EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, shape.match);

        openSettings();
        engine::GameObject& settings = *menu().settingsContainer;
        inside(*settings.findChild("Panel"), "the settings panel");
        inside(*settings.findChild("Title"), "the settings title");
        inside(menu().backButton->gameObject(), "the back button");
        // A copy of the list, so the loop does not depend on the menu leaving its own list alone
        // while the focus moves through it.
        const std::vector<GeneralPauseButton*> entries = menu().currentButtons;
        for (GeneralPauseButton* e : entries) {
            // Entries further down the list may lie outside the view, so each one is focused
            // before its place is checked.
            focusEntry(e->gameObject().name);
            inside(e->gameObject(), e->gameObject().name);
            // Looks through all the settings and not just the focused one, so an info panel left
            // open by another entry is measured too.
            for (PauseArrowButton* other : menu().settingsButtons)
                if (other->info && other->info->activeSelf()) inside(*other->info, "the info panel of " + e->gameObject().name);
        }
        // The still covers the world's area and nothing else.
        const engine::Rect still = menu().background->gameObject().getComponent<engine::RectTransform>()->screenRect();
        EXPECT_NEAR(still.w / still.h, 16.f / 9.f, 0.01f);
        // With its ratio fixed at 16 to 9 the still can match a window of another shape in one
        // direction only: in 1024x768 a width of 1024 gives a height of 576. So one matching side
        // is enough.
        EXPECT_TRUE(std::abs(still.w - w) < 1 || std::abs(still.h - h) < 1) << "it touches two sides of the window";
    }
}

TEST_F(PauseMenuTest, TheOnScreenPauseButtonPausesOnAClickOrATapAndIsNeverAPress) {
    play("1-1");
    // The last part of this test expects a tap to be judged, so play must have reached the state
    // in which the player is in control.
    ASSERT_TRUE(harness->runUntil([&] { return harness->ctrl().currentState == States::PlayerControl; }, 2000));
    auto* button = harness->engine().activeScene()->findComponent<scrPauseButton>();
    ASSERT_NE(button, nullptr);
    harness->frame();
    ASSERT_TRUE(button->shown());
    const engine::Rect r = button->gameObject().getComponent<engine::RectTransform>()->screenRect();
    // The pause square is 40/200 of the window height: 720 * 40 / 200 = 144 pixels. It lies in the
    // top right corner, so its left edge is at 1280 - 144 = 1136.
    const float side = 720 * 40.f / 200.f;
    EXPECT_GT(r.x, 1280 - side) << "drawn inside the pause square";
    EXPECT_LT(r.y + r.h, side);
    EXPECT_LT(r.w, side / 2) << "and small beside it";
    const engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};

    // Hovering brightens it.
    const float rest = button->frame->outlineColor.a;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = int(centre.x);
    move.motion.y = int(centre.y);
    harness->host().pushScriptedEvent(move, harness->host().now() + 1e-6);
    harness->frame();
    EXPECT_GT(button->frame->outlineColor.a, rest);

    // The number of judged hits and the current floor are the two traces a press would leave. Both
    // have to stay the same through the tap and the click.
    const size_t presses = harness->ctrl().mistakesManager.hitMargins.size();
    const int floor = harness->ctrl().currentSeqID;
    // Brings the game back between the two ways of pausing, so the second starts from the same
    // state as the first. A failed assertion inside it leaves this function, not the whole test.
    auto resume = [&] {
        key(SDLK_ESCAPE, 2);
        ASSERT_FALSE(harness->ctrl().paused);
        ASSERT_TRUE(button->shown()) << "back after the pause";
    };
    for (const char* how : {"tap", "click"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "tap") harness->tapAt(harness->host().now() + 1e-6, centre.x, centre.y);
        else harness->clickAt(harness->host().now() + 1e-6, centre.x, centre.y);
        harness->frames(2);
        ASSERT_TRUE(harness->ctrl().paused);
        EXPECT_TRUE(menu().showing());
        EXPECT_FALSE(button->shown()) << "hidden under the menu";
        EXPECT_EQ(harness->ctrl().mistakesManager.hitMargins.size(), presses) << "no press was judged";
        EXPECT_EQ(harness->ctrl().currentSeqID, floor);
        resume();
    }
    // A tap just left of the square is a press as any other.
    harness->tapAt(harness->host().now() + 1e-6, 1280 - side - 3, 20);
    // The tap was at x = 1280 - 144 - 3 = 1133 and y = 20, level with the square but three pixels
    // outside it. It adds exactly one judged hit, which also shows that the unchanged count above
    // was no accident of the setup.
    harness->frames(2);
    EXPECT_FALSE(harness->ctrl().paused);
    EXPECT_EQ(harness->ctrl().mistakesManager.hitMargins.size(), presses + 1) << "judged";
}
