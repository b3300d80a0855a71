// What the end of a run tells the player. After a failed run, once the planets are
// gone, a hint fades in that a press tries again and Escape opens the menu, and both do
// what it says. After a won level that is not a world's end a hint fades in that a
// press goes on, worded after where the press leads. A run still going shows neither.
#include "play_harness.h"

#include "core/LevelFlow.h"
#include "core/PlayEffects.h"
#include "game/PlayHud.h"
#include "menus/scrUIController.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_graphics.h"
#include "progress/PauseMenu.h"
#include "text/KrString.h"

#include <algorithm>
#include <filesystem>

using namespace playtest;

namespace {

// Looks the hint up afresh on each call, so no test holds on to one from an earlier scene. A test
// that loads several levels in turn therefore reads the hint of the scene now active.
scrRunEndHint& hint(PlayHarness& h) {
    scrRunEndHint* f = FindFailHint(*h.engine().activeScene());
    EXPECT_NE(f, nullptr);
    return *f;
}

// The texts of the hint, top line first.
std::vector<std::string> hintTexts(scrRunEndHint& f) {
    // Only direct children that carry a text component count, in child order. The offset
    // suggestion is skipped by its object name, so the tests can check an exact number of lines
    // whether or not a run suggests an offset.
    std::vector<std::string> out;
    // (The offset a run suggests is a line of its own: offset_advice_test.cpp.)
    for (engine::GameObject* child : f.gameObject().children())
        if (auto* t = child->getComponent<engine::UIText>(); t && child->name != "OffsetAdvice") out.push_back(t->text);
    return out;
}

// Runs a level nobody presses until the run has failed and the planets are gone.
void failRun(PlayHarness& h) {
    // The scene name matters beyond loading: the retry test expects this same "1-1" as the scene
    // to load after a press.
    h.load(Level("RRRRRRRR", 120, "1-1"));
    ASSERT_TRUE(h.untilScheduled());
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::Fail2; }, 2000));
}

// Near-white pixels in the band where the hint's main line stands (stars are a few).
int brightPixelsInHintBand(const engine::Image& img) {
    int n = 0;
    // The band and its columns scale with the image: at 1280 by 720 they cover rows 518 to 589 and
    // columns 320 to 959. The count returned does not scale, so the callers' limits of 60 and 600
    // depend on the size of the captured frame.
    for (int y = img.height() * 72 / 100; y < img.height() * 82 / 100; ++y)
        for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x) {
            const auto& p = img.at(x, y);
            // All three channels must pass 200, so a strongly coloured pixel is not counted
            // however bright one channel is. The comparison adds 0 or 1.
            n += p.r > 200 && p.g > 200 && p.b > 200;
        }
    return n;
}

}  // namespace

TEST(FailHint, FadesInOnlyAfterAFailedRunOnceThePlanetsAreGone) {
    struct Case {
        const char* what;
        bool fail;
    };
    for (Case c : {Case{"failed", true}, Case{"won", false}}) {
        SCOPED_TRACE(c.what);
        PlayHarness h;
        h.load(Level("RRRRRRRR", 120, "1-1"));
        ASSERT_TRUE(h.untilScheduled());
        // Floor 0 is where the run starts and needs no press, so the loop begins at 1. All presses
        // are queued here at once, each stamped with its own time; the conversion to host time
        // needs the song to be scheduled already.
        if (!c.fail)
            for (size_t i = 1; i < h.maker().listFloors.size(); ++i) h.pressAtSongTime(h.floor(int(i)).entryTime);
        float shownWhilePlaying = 0;
        ASSERT_TRUE(h.runUntil([&] {
            // Keeps the largest alpha of all frames before Fail2, so even a flash of a single
            // frame would be caught.
            if (h.ctrl().currentState != States::Fail2) shownWhilePlaying = std::max(shownWhilePlaying, hint(h).alpha());
            // A failed run must also have reached Fail2, because the frame counts below take that
            // moment as their zero.
            return h.ctrl().runEnded() && (c.fail ? h.ctrl().currentState == States::Fail2 : true);
        }, 3000));
        EXPECT_EQ(shownWhilePlaying, 0.f) << "nothing shows during the run or while the planets spiral in";
        std::vector<float> alphas;
        // At the harness's default of 60 frames a second, 90 frames are the second and a half
        // named below.
        for (int i = 0; i < 90; ++i) {
            h.frame();
            alphas.push_back(hint(h).alpha());
        }
        if (!c.fail) {
            EXPECT_EQ(alphas.back(), 0.f) << "a won run waits for its press without the hint";
            continue;
        }
        // The delay is in seconds and is turned into frames at 60 a second. If it were 0.5 s, this
        // would be 30: alphas[28], read 29 frames after Fail2, must still be 0, and alphas[40]
        // must lie strictly between 0 and 1. A changed delay moves these checks along, but delay
        // plus fade must still fit into the 90 samples.
        const int delayFrames = int(scrRunEndHint::kDelay * 60);
        EXPECT_EQ(alphas[size_t(delayFrames - 2)], 0.f) << "the planets' death shows first";
        EXPECT_GT(alphas[size_t(delayFrames + 10)], 0.f);
        EXPECT_LT(alphas[size_t(delayFrames + 10)], 1.f) << "a fade, not a cut";
        // Equal neighbours are allowed, since alpha rests at 0 before the fade and at 1 after it;
        // only a step back fails.
        for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]) << "frame " << i;
        EXPECT_FLOAT_EQ(alphas.back(), 1.f) << "fully shown within a second and a half";
        const std::vector<std::string> texts = hintTexts(hint(h));
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], KrString::Get("status.failHint.restart"));
        EXPECT_EQ(texts[1], KrString::Get("status.failHint.menu"));
    }
}

TEST(FailHint, EscapeOpensTheMenuAndAPressTriesAgainAsTheHintSays) {
    PlayHarness h;
    failRun(h);
    h.frames(90);
    ASSERT_FALSE(PlayEffects::TransitionShowing());
    // The tiny step puts the key just after the current host time, so the coming frames deliver
    // it. Its release follows 5 ms later, well inside the two frames run next.
    h.keyAt(h.host().now() + 1e-6, SDLK_ESCAPE);
    h.frames(2);
    ASSERT_TRUE(h.ctrl().paused);
    PauseMenu* menu = PauseMenu::Find(*h.engine().activeScene());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->showing()) << "Escape after a failed run opens the menu";
    h.keyAt(h.host().now() + 1e-6, SDLK_ESCAPE);
    // Leaves half a second for the menu to close before the state is checked.
    h.frames(30);
    ASSERT_FALSE(h.ctrl().paused);
    EXPECT_EQ(h.ctrl().currentState, States::Fail2) << "closing the menu leaves the failed run as it was";
    EXPECT_FLOAT_EQ(hint(h).alpha(), 1.f);

    h.keyAt(h.host().now() + 1e-6, SDLK_SPACE);
    h.frames(2);
    // Two frames are enough for the wipe to start but not to finish the journey, so the target is
    // read from the scene name that was set, not from a loaded scene.
    EXPECT_TRUE(scrUIController::instance()->triggeredWipeToBlack) << "a press tries again";
    EXPECT_EQ(GCS::sceneToLoad, "1-1");
}

TEST(FailHint, PicturesInEnglishAndJapanese) {
    struct Case {
        SystemLanguage language;
        const char* file;
    };
    for (Case c : {Case{SystemLanguage::English, "failhint_en"}, Case{SystemLanguage::Japanese, "failhint_ja"}}) {
        SCOPED_TRACE(c.file);
        PlayHarness h;
        // The harness's own reset does not touch the texts, so the language is cleared here before
        // it is chosen and again at the end of each case. Without the last reset, Japanese would
        // carry over into later tests in the same process.
        KrString::reset();
        KrString::ChangeLanguage(c.language);
        // Declared after the harness, so it is destroyed first, while the engine and host it was
        // built from still exist.
        engine::Renderer renderer(h.engine(), h.host());
        failRun(h);
        h.frame();
        // The limit is above zero because stars can put a few bright pixels into the band.
        EXPECT_LT(brightPixelsInHintBand(renderer.captureFrame()), 60) << "not yet while the planets die";
        h.frames(90);
        EXPECT_GT(brightPixelsInHintBand(renderer.captureFrame()), 600) << "the hint is drawn low on the screen";
        std::filesystem::create_directories(VORLO_GENERATED_DIR);
        EXPECT_TRUE(renderer.screenshot(std::string(VORLO_GENERATED_DIR) + "/" + c.file + ".png"));
        KrString::reset();
    }
}

namespace {

// Plays every floor of a level of `name` on time until it is won.
void winRun(PlayHarness& h, const std::string& name, bool boss = false, bool custom = false) {
    LevelSceneData d = Level("RRRRRRRR", 120, name);
    // The boss flag is part of the scene data and must be set before loading. The custom level
    // flag sits on the live controller, which can only be reached once the level is loaded.
    d.controller.isbosslevel = boss;
    h.load(d);
    h.ctrl().customLevel = custom;
    ASSERT_TRUE(h.untilScheduled());
    for (size_t i = 1; i < h.maker().listFloors.size(); ++i) h.pressAtSongTime(h.floor(int(i)).entryTime);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::Won; }, 3000));
}

scrRunEndHint& wonHint(PlayHarness& h) {
    scrRunEndHint* w = FindWonHint(*h.engine().activeScene());
    EXPECT_NE(w, nullptr);
    return *w;
}

}  // namespace

TEST(WonHint, FadesInAfterTheWinAndSaysWhereAPressLeads) {
    struct Case {
        const char* what;
        std::string level;
        bool boss, custom;
        const char* key;  ///< null: no hint
    };
    const Case cases[] = {
        {"a level with one after it", "1-1", false, false, "status.wonHint.next"},
        {"a level from a file plays again", "mine", false, true, "status.wonHint.again"},
        {"a world's end congratulates instead", "1-X", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayHarness h;
        winRun(h, c.level, c.boss, c.custom);
        EXPECT_EQ(hint(h).alpha(), 0.f) << "the fail hint stays hidden";
        std::vector<float> alphas;
        // Two seconds of samples, more than the fail test takes; the win delay plus ten frames
        // must stay inside them.
        for (int i = 0; i < 120; ++i) {
            h.frame();
            alphas.push_back(wonHint(h).alpha());
            EXPECT_EQ(hint(h).alpha(), 0.f);
        }
        if (!c.key) {
            // Checks the peak of all samples, not just the last, so a hint that came and went
            // would fail too.
            EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), 0.f);
            continue;
        }
        const int delayFrames = int(scrRunEndHint::kWinDelay * 60);
        EXPECT_EQ(alphas[size_t(delayFrames - 2)], 0.f) << "the portal's flash shows first";
        EXPECT_GT(alphas[size_t(delayFrames + 10)], 0.f);
        EXPECT_LT(alphas[size_t(delayFrames + 10)], 1.f) << "a fade, not a cut";
        for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]) << "frame " << i;
        EXPECT_FLOAT_EQ(alphas.back(), 1.f);
        const std::vector<std::string> texts = hintTexts(wonHint(h));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], KrString::Get(c.key));
        // Without this, the check above would also pass if the lookup merely handed back the key.
        EXPECT_NE(texts[0], c.key) << "the key has a text";
    }
}

TEST(WonHint, APressGoesOnAsTheHintSays) {
    PlayHarness h;
    // The harness registers only the menu scenes and the levels a test loads, so the level after
    // "1-1" gets an empty scene here to travel to.
    h.engine().registerScene("1-2", [](engine::Scene&) {});
    winRun(h, "1-1");
    h.frames(120);
    ASSERT_FLOAT_EQ(wonHint(h).alpha(), 1.f);
    ASSERT_EQ(hintTexts(wonHint(h))[0], KrString::Get("status.wonHint.next"));
    h.keyAt(h.host().now() + 1e-6, SDLK_SPACE);
    h.frames(2);
    EXPECT_TRUE(scrUIController::instance()->triggeredWipeToBlack);
    EXPECT_EQ(GCS::sceneToLoad, "1-2") << "the next level";
}

TEST(WonHint, AnAutoplayedRunGoesOnWithoutFlashingIt) {
    PlayHarness h;
    // Must come after the harness is built, because its constructor sets this switch back to
    // false. Its destructor does so again, which keeps autoplay out of the next test.
    scrController::autoplayFromCommandLine = true;
    winRun(h, "1-1");
    float most = 0;
    // Stops as soon as the wipe has begun, so the hint is not looked up after the level's scene
    // has given way to another.
    for (int i = 0; i < 120 && !scrUIController::instance()->triggeredWipeToBlack; ++i) {
        h.frame();
        most = std::max(most, wonHint(h).alpha());
    }
    EXPECT_TRUE(scrUIController::instance()->triggeredWipeToBlack) << "the run went on by itself";
    EXPECT_EQ(most, 0.f);
}

TEST(WonHint, Picture) {
    PlayHarness h;
    engine::Renderer renderer(h.engine(), h.host());
    winRun(h, "1-1");
    h.frames(120);
    // The same limit as for the fail hint, though only one line of text stands here.
    EXPECT_GT(brightPixelsInHintBand(renderer.captureFrame()), 600) << "the hint is drawn low on the screen";
    std::filesystem::create_directories(VORLO_GENERATED_DIR);
    EXPECT_TRUE(renderer.screenshot(std::string(VORLO_GENERATED_DIR) + "/wonhint_en.png"));
}
