// The pause menu as drawn over a level: the blurred still behind it, the focus pulse
// and the arrow swell running on real time while the game stands still, and pictures
// of the main row and the settings list (written to the build's generated folder).
#include "pausemenu_fixture.h"

#include "fx/scrFlash.h"
#include "platform/render/image.h"

#include <cmath>

namespace {

/// Mean absolute difference between horizontal neighbours: high for sharp pictures.
double sharpness(const engine::Image& img) {
    double sum = 0;
    long n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 1; x < img.width(); ++x) {
            const auto& a = img.at(x - 1, y);
            const auto& b = img.at(x, y);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            ++n;
        }
    return n ? sum / double(n) : 0;
}

/// `img` averaged down to w × h (a fair, unblurred comparison for a small picture).
engine::Image shrink(const engine::Image& img, int w, int h) {
    engine::Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int x0 = x * img.width() / w, x1 = std::max(x0 + 1, (x + 1) * img.width() / w);
            int y0 = y * img.height() / h, y1 = std::max(y0 + 1, (y + 1) * img.height() / h);
            int r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const auto& p = img.at(xx, yy);
                    r += p.r, g += p.g, b += p.b, ++n;
                }
            out.at(x, y) = {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 255};
        }
    return out;
}

}  // namespace

class PauseMenuPicture : public PauseMenuTest {
protected:
    void SetUp() override {
        PauseMenuTest::SetUp();
        withRenderer();
    }
    void onRenderer() override {
        harness->engine().addFrameCallback(engine::FramePhase::Render, [this] { last = renderer->captureFrame(); }, 1000);
    }

    /// The first level as authored (its floors and camera), played silent.
    void playFirstLevel() {
        LevelSceneData d;
        auto r = ReadLevelSceneFile(VORLO_CONTENT_DIR "/levels/1-1.json", d);
        ASSERT_TRUE(r.ok) << r.summary;
        harness->load(d);
        ASSERT_TRUE(harness->untilScheduled());
        ASSERT_TRUE(harness->runUntil([] { return !PlayEffects::TransitionShowing(); }, 600));
        // Into the level a little, with autoplay keeping the run alive.
        KrC::setAutoPlay(true);
        harness->frames(150);
    }

    std::string save(const std::string& name) {
        std::filesystem::create_directories(VORLO_GENERATED_DIR);
        std::string path = std::string(VORLO_GENERATED_DIR) + "/pausemenu_" + name + ".png";
        std::string error;
        EXPECT_TRUE(last.savePng(path, error)) << error;
        return path;
    }

    engine::Image last;
};

TEST_F(PauseMenuPicture, TheBackdropIsABlurredStillTakenFromTheFirstFrameAfterThePause) {
    playFirstLevel();
    save("game");  // the game as it plays, its pause button at the top right
    const double sharpGame = sharpness(shrink(last, TakeScreenshot::bufferWidth, TakeScreenshot::bufferHeight));
    harness->keyAt(harness->host().now() + 1e-6, SDLK_ESCAPE);
    harness->frame();
    ASSERT_TRUE(harness->ctrl().paused);
    auto* shot = harness->engine().activeScene()->findComponent<TakeScreenshot>();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(menu().showing()) << "the menu shows on the first frame rendered after the pause";
    EXPECT_TRUE(shot->capturing()) << "the capture is on for one more frame";
    harness->frame();
    EXPECT_FALSE(shot->capturing()) << "then switches itself off";

    ASSERT_TRUE(shot->picture().valid());
    EXPECT_EQ(shot->picture().width(), 352);
    EXPECT_EQ(shot->picture().height(), 198);
    EXPECT_EQ(menu().background->texture, shot->picture().texture());
    engine::Image still = shot->picture().read(renderer->sdl());
    ASSERT_FALSE(still.empty());
    // The still is the game, softened: far fewer hard edges than the game shrunk to the
    // same size without a blur.
    EXPECT_LT(sharpness(still), sharpGame * 0.6) << "blurred";
    EXPECT_GT(sharpness(still), 0.0) << "but not blank";
    harness->frames(30);
    save("main");
}

TEST_F(PauseMenuPicture, FocusPulseAndArrowSwellRunWhileTheGameStandsStill) {
    playFirstLevel();
    harness->keyAt(harness->host().now() + 1e-6, SDLK_ESCAPE);
    harness->frames(2);
    ASSERT_EQ(engine::Time::timeScale, 0);
    PauseButton* cont = menu().continueButton;
    ASSERT_TRUE(cont->focused);
    const engine::Color a = cont->labelColor();
    const float yA = cont->rectangleRT->anchoredPosition.y;
    harness->frames(20);
    EXPECT_NE(cont->labelColor(), a) << "the focused button pulses on real time";
    EXPECT_GT(cont->rectangleRT->anchoredPosition.y, yA) << "and rises";
    const double before = harness->songPos();

    openSettings();
    menu().look.animationTime = 0.5f;  // each way of the swell; the default is 2 s
    auto* volume = menu().entry(PauseMenu::Setting::Volume);
    key(SDLK_LEFT);
    engine::GameObject* arrowImage = volume->leftArrow->children().front();
    harness->frames(15);
    EXPECT_GT(arrowImage->localScale.x, 1.05f) << "the arrow on the pressed side swells";
    EXPECT_FLOAT_EQ(volume->rightArrow->children().front()->localScale.x, 1.f) << "the other does not";
    EXPECT_GT(volume->gameObject().localScale.x, 1.f) << "the focused entry grows";
    EXPECT_EQ(harness->songPos(), before) << "while the song stands still";
    wait(1.2);
    EXPECT_FLOAT_EQ(arrowImage->localScale.x, 1.f) << "and shrinks back after its two ways";
}

TEST_F(PauseMenuPicture, PicturesOfTheSettingsListInEnglishAndKorean) {
    playFirstLevel();
    harness->keyAt(harness->host().now() + 1e-6, SDLK_ESCAPE);
    harness->frames(2);
    openSettings();
    focusEntry("inputOffset");
    harness->frames(30);
    save("settings_en");
    EXPECT_TRUE(menu().entry(PauseMenu::Setting::InputOffset)->info->activeSelf()) << "the focused entry's info shows beside it";

    // Korean, confirmed: the game goes back to the level select (a stand-in here); the
    // level played again has a menu that speaks Korean.
    focusEntry("language");
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    key(SDLK_RETURN, 3);
    ASSERT_EQ(KrString::language(), SystemLanguage::Korean);
    ASSERT_TRUE(harness->runUntil([this] { return harness->engine().activeScene()->name() == GCNS::sceneLevelSelect; }, 600));
    playFirstLevel();
    harness->keyAt(harness->host().now() + 1e-6, SDLK_ESCAPE);
    harness->frames(2);
    openSettings();
    focusEntry("clearData");
    harness->frames(30);
    EXPECT_EQ(menu().entry(PauseMenu::Setting::Volume)->label->text, KrString::Get("pauseMenu.settings.volume"));
    EXPECT_EQ(menu().entry(PauseMenu::Setting::Volume)->label->layout().missingGlyphs, 0) << "drawn in a Korean font";
    save("settings_ko");
}

namespace {
engine::Color pixelAt(const engine::Image& img, engine::Vec2 p) {
    const auto& c = img.at(int(p.x), int(p.y));
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1};
}
void expectNear(engine::Color got, engine::Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 0.02f) << what;
    EXPECT_NEAR(got.g, want.g, 0.02f) << what;
    EXPECT_NEAR(got.b, want.b, 0.02f) << what;
}
/// Mean of the picture's channels.
engine::Color meanOf(const engine::Image& img) {
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const auto& p = img.at(x, y);
            r += p.r, g += p.g, b += p.b;
        }
    const double n = double(img.width()) * img.height() * 255.0;
    return {float(r / n), float(g / n), float(b / n), 1};
}
}  // namespace

TEST_F(PauseMenuPicture, AFlashInProgressIsCapturedIntoTheBackdropAndNeverTintsTheMenu) {
    playFirstLevel();
    // A long red flash (as a damage or a failure gives), and the pause in the middle of it.
    scrFlash::Flash(engine::Color{1, 0.1f, 0.1f, 0.9f}, 4);
    harness->frames(5);
    harness->keyAt(harness->host().now() + 1e-6, SDLK_ESCAPE);
    harness->frames(3);
    ASSERT_TRUE(harness->ctrl().paused);
    ASSERT_GT(scrFlash::CurrentColor().a, 0.5f) << "the flash is still strong, frozen with the game";

    // The focused button's fill is drawn in its own colour: nothing lies over the menu.
    PauseButton* cont = menu().continueButton;
    const engine::Rect fill = cont->fill->gameObject().getComponent<engine::RectTransform>()->screenRect();
    const engine::Vec2 inFill{fill.x + fill.w * 0.2f, fill.y + fill.h * 0.5f};
    expectNear(pixelAt(last, inFill), menu().look.selectedFillColor, "the Continue button's fill");
    // The title is white, not pink.
    const engine::Color titleMax = [&] {
        engine::Color best{0, 0, 0, 1};
        engine::GameObject* title = menu().mainContainer->findChild("Title");
        const engine::Rect r = title->getComponent<engine::RectTransform>()->screenRect();
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) {
                engine::Color c = pixelAt(last, {float(x), float(y)});
                if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
            }
        return best;
    }();
    expectNear(titleMax, engine::Color::white(), "the brightest pixel of the title");

    // The still shows the game as it was: under the red flash.
    auto* shot = harness->engine().activeScene()->findComponent<TakeScreenshot>();
    engine::Image still = shot->picture().read(renderer->sdl());
    ASSERT_FALSE(still.empty());
    const engine::Color mean = meanOf(still);
    EXPECT_GT(mean.r, mean.g + 0.4f) << "the flash is in the backdrop";

    // Seconds later the menu is as clean as ever.
    wait(1);
    expectNear(pixelAt(last, inFill), menu().look.selectedFillColor, "the fill after a second");
    save("over_flash");
}

TEST_F(PauseMenuPicture, PicturesOfTheMenuOnNarrowWindows) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 1024}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        useWindow(w, h);
        playFirstLevel();
        harness->keyAt(harness->host().now() + 1e-6, SDLK_ESCAPE);
        harness->frames(30);
        ASSERT_EQ(last.width(), w);
        save("narrow_main_" + size);
        openSettings();
        focusEntry("inputOffset");
        harness->frames(30);
        save("narrow_settings_" + size);
        // Every text of the settings list ends inside the window.
        for (GeneralPauseButton* e : menu().currentButtons)
            for (engine::UIText* t : {dynamic_cast<PauseArrowButton*>(e)->label, dynamic_cast<PauseArrowButton*>(e)->valueLabel}) {
                const engine::Rect r = t->gameObject().getComponent<engine::RectTransform>()->screenRect();
                EXPECT_GE(r.x, 0) << e->gameObject().name;
                EXPECT_LE(r.x + std::max(r.w, t->layout().size.x), float(w)) << e->gameObject().name;
            }
    }
}
