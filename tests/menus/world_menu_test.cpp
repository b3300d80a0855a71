// The world menu's own rules: the road camera's glide at any frame rate, the hidden
// debug gesture, the credits text, the debug resolution, and which scene the level
// select is.
#include "menus_fixture.h"

#include "menus/MenuDebugPanel.h"
#include "menus/scnMobileMenu.h"
#include "menus/scrCreditsText.h"
#include "progress/LevelSelectChoice.h"
#include "progress/PauseMenuScreen.h"

#include <cmath>

namespace {

// The camera on the road after `seconds` at `fps`, following a planet that runs right
// at 10 units a second for a second and then stands.
double roadCameraAfter(double seconds, int fps) {
    double camera = -22, planet = -24;
    const double dt = 1.0 / fps;
    for (int i = 0; i < int(std::lround(seconds * fps)); ++i) {
        const double t = (i + 1) * dt;
        planet = -24 + 10 * std::min(t, 1.0);
        camera = scnMobileMenu::RoadCameraStep(camera, planet, dt);
    }
    return camera;
}

TEST(WorldMenuRoad, TheCameraGlidesTheSameAtAnyFrameRate) {
    // At 60 frames a second it moves 5 % of the way each frame, as the menu always did.
    EXPECT_NEAR(scnMobileMenu::RoadCameraStep(0, 10, 1.0 / 60), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(scnMobileMenu::RoadCameraStep(3, 10, 0), 3) << "a frame of no time moves nothing";
    for (double seconds : {0.5, 1.0, 2.0}) {
        const double at60 = roadCameraAfter(seconds, 60);
        for (int fps : {30, 144, 240})
            // (5 % of every frame would lag 1.6 units further behind at 30 fps and 2.1 less at 240.)
            EXPECT_NEAR(roadCameraAfter(seconds, fps), at60, 0.1) << fps << " fps after " << seconds << " s";
    }
}

class WorldMenuGesture : public MenusTest {
protected:
    scnMobileMenu& menu() {
        engine->registerScene("gesture", [](engine::Scene& s) { s.createObject("Menu").addComponent<scnMobileMenu>(); });
        engine->loadSceneNow("gesture");
        return *scnMobileMenu::instance();
    }
};

TEST_F(WorldMenuGesture, TenQuickTapsToggleDebugAndSlowOnesOnlyReset) {
    struct Case {
        const char* name;
        int taps;
        double spacing;  // seconds between taps
        bool toggled;
    };
    const Case cases[] = {
        {"ten taps within a second", 10, 0.1, true},
        {"ten taps over a second and a half", 10, 1.5 / 9, false},
        {"nine taps", 9, 0.1, false},
    };
    for (const Case& c : cases) {
        KrC::setDebug(false);
        scnMobileMenu& m = menu();
        for (int i = 0; i < c.taps; ++i) {
            engine::Time::unscaledTime = 10 + i * c.spacing;
            m.TappedOnPig();
        }
        EXPECT_EQ(KrC::debug(), c.toggled) << c.name;
        EXPECT_EQ(m.pigCounter, c.taps == scnMobileMenu::tapsOnPig ? 0 : c.taps) << c.name;
    }
    // Nine quick taps, then more than a second without one: the count starts again.
    KrC::setDebug(false);
    scnMobileMenu& m = menu();
    for (int i = 0; i < 9; ++i) {
        engine::Time::unscaledTime = 20 + i * 0.05;
        m.TappedOnPig();
    }
    engine::Time::unscaledTime = 21.6;
    m.update();
    EXPECT_EQ(m.pigCounter, 0);
    m.TappedOnPig();
    EXPECT_FALSE(KrC::debug()) << "one more tap after the pause is the first of a new series";
}

TEST_F(MenusTest, CreditsAlternateRolesAndTheProjectsNames) {
    const std::string text = scrCreditsText::Build({"music", "project", "levelSelect.subtitle", "", "", "levelSelect.subtitle"});
    EXPECT_EQ(text, "<color=#ffffffaa><size=40>Music</size></color>\nThe Vorlo project\n\n"
                    "<color=#ffffffaa><size=40>A rhythm game for one button</size></color>\n\n\n"
                    "<color=#ffffffaa><size=40></size></color>\nA rhythm game for one button\n\n")
        << "a plain entry is a credits key, one with a dot a key as it stands, an empty one stays empty";
    for (const auto* column : {&scrCreditsText::column1(), &scrCreditsText::column2MobileMenu()}) {
        ASSERT_EQ(column->size() % 2, 0u);
        for (size_t i = 1; i < column->size(); i += 2) {
            const std::string& name = (*column)[i];
            EXPECT_TRUE(name == "project" || name == "levelSelect.subtitle") << "only the project's own names: " << name;
        }
    }
    EXPECT_EQ(scrCreditsText::column2MobileMenu().back(), "levelSelect.subtitle");
}

TEST_F(MenusTest, TheDebugResolutionIsOneOfTheDisplaysModesOrNothing) {
    std::vector<PauseScreenMode> set;
    PauseMenuScreen screen;
    screen.modes = [] { return std::vector<PauseScreenMode>{{1920, 1080, 60}, {1280, 720, 60}}; };
    screen.current = [] { return PauseScreenMode{1920, 1080, 60}; };
    screen.setResolution = [&set](const PauseScreenMode& m, bool fullscreen) {
        EXPECT_TRUE(fullscreen);
        set.push_back(m);
        return true;
    };
    PauseMenuScreen::set(screen);
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {{"1280x720", true}, {"1920x1080@60", true}, {"1280x720@144", false},
                          {"1000x700", false}, {"99999x99999", false}, {"-5x720", false}, {"wide", false}, {"", false}};
    for (const Case& c : cases) {
        set.clear();
        engine::log::Capture log;
        EXPECT_EQ(MenuDebugPanel::SetResolution(c.text), c.accepted) << c.text;
        EXPECT_EQ(set.size(), c.accepted ? 1u : 0u) << c.text << ": only a mode of the display is asked for";
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "not one of the display's modes"), c.accepted ? 0 : 1) << c.text;
    }
    PauseMenuScreen::reset();
}

TEST_F(MenusTest, TheLevelSelectIsTheMapUnlessTheSettingOrTheSwitchAsksForTheMenu) {
    struct Case {
        bool setting, menuSwitch, mapExists;
        const char* scene;
    };
    const Case cases[] = {
        {false, false, true, "scnNewIntro"},   {true, false, true, "scnMobileMenu"},
        {false, true, true, "scnMobileMenu"},  {true, true, true, "scnMobileMenu"},
        {false, false, false, "scnMobileMenu"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelSelectChoice::For(c.setting, c.menuSwitch, c.mapExists), c.scene)
            << c.setting << c.menuSwitch << c.mapExists;
    // Applied from the stored setting; a visit to the menu leaves it as it is.
    LevelSelectChoice::run() = {};
    Persistence::SetWorldMenu(true);
    LevelSelectChoice::Apply();
    EXPECT_EQ(GCNS::sceneLevelSelect, "scnMobileMenu");
    Persistence::SetWorldMenu(false);
    LevelSelectChoice::Apply();
    EXPECT_EQ(GCNS::sceneLevelSelect, "scnNewIntro");
}

}  // namespace
