// The world map played: the planet walked by presses along the road and down the
// path to world 1's portal, the statistics shown there, and the portal entering the
// world through the wipe; the locks and portals each prepared progress store makes.
#include "core/play_harness.h"

#include "base/DataFolders.h"
#include "core/LevelScene.h"
#include "game/SceneryPorts.h"
#include "level/scrFloor.h"
#include "menus/LevelListPanel.h"
#include "menus/WorldPortal.h"
#include "menus/scrWorldMap.h"
#include "platform/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/scene.h"
#include "progress/PauseButton.h"
#include "progress/PauseMenu.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

#include <cmath>

namespace {

using playtest::PlayHarness;
constexpr double kPi = 3.14159265358979;

class WorldMap : public ::testing::Test {
protected:
    void SetUp() override {
        InstallScenery();
        for (const char* name : {"1-1", "1-X", "2-1", "2-X"}) {
            LevelSceneData d = playtest::Level("RRRRRR", 240, name);
            PlaySource src;
            src.scene = d;
            PlayRunOptions o = h.options;
            h.engine().registerScene(name, [src, o](engine::Scene& s) { BuildPlayScene(s, src, o); });
        }
    }
    void loadMap() {
        LevelSceneData d;
        auto r = ReadLevelSceneFile((DataFolders::content() / "menus" / "scnNewIntro.json").string(), d);
        ASSERT_TRUE(r.ok) << r.summary;
        d.song.clear();  // silent: the audio clock alone
        h.load(d);
        ASSERT_TRUE(h.untilScheduled());
        h.frames(3);
    }
    // A profile whose first `n` worlds are complete, then the map.
    void loadMapWithWorldsComplete(int n) {
        prefs.deleteAll();
        for (int w = 0; w < n; ++w) {
            prefs.setFloat(Persistence::WorldKey(Persistence::keyPercentCompletion, w), 1);
            prefs.setInt(Persistence::WorldKey(Persistence::keyWorldAttempts, w), 1);
        }
        loadMap();
    }
    scrPlanet& chosen() { return *h.ctrl().chosenplanet; }
    engine::Vec2 at() { return chosen().gameObject().position(); }
    // Presses when the orbiting planet points at `target`, and runs until it is there.
    bool stepTo(engine::Vec2 target) {
        scrPlanet& p = chosen();
        const engine::Vec2 d = target - p.gameObject().position();
        const double want = std::atan2(double(d.x), double(d.y));
        const double now = h.songPos() + 0.05;
        double a = p.AngleAtSongTime(now);
        double turn = std::fmod(want - a, 2 * kPi);
        if (turn < 0) turn += 2 * kPi;
        const double beat = h.cond().crotchet / h.ctrl().speed;
        h.pressAtSongTime(now + turn / kPi * beat);
        return h.runUntil([&] { return (at() - target).length() < 0.01f || h.ctrl().currentState == States::Won; }, 400);
    }
    scrFloor* floorAt(engine::Vec2 p) {
        for (scrFloor* f : h.maker().listFloors)
            if ((f->gameObject().position() - p).length() < 0.01f) return f;
        return nullptr;
    }
    scrPortal* portalOf(int world, bool trial = false) {
        for (scrPortal* p : h.engine().activeScene()->findComponents<scrPortal>())
            if (p->portalworld == world && p->speedTrialPortal == trial) return p;
        return nullptr;
    }
    PlayHarness h;
    engine::Preferences prefs;  // a fresh profile, in memory
};

TEST_F(WorldMap, ThePlanetWalksToWorldOnesPortalSeesItsStatisticsAndEntersItsFirstLevel) {
    loadMap();
    ASSERT_NEAR(at().length(), 0, 1e-3) << "the walk starts at the origin";
    for (int x = 1; x <= 13; ++x)
        ASSERT_TRUE(stepTo({float(x), 0})) << "road tile " << x << ": the planet is at " << at().x << ", " << at().y
                                           << " at song time " << h.songPos();
    EXPECT_EQ(h.ctrl().menuPhase, 0);
    ASSERT_TRUE(stepTo({13, -1}));
    ASSERT_TRUE(stepTo({13, -2}));
    EXPECT_EQ(h.ctrl().menuPhase, 1) << "on world 1's path";
    h.frames(40);
    ASSERT_NE(portalOf(0), nullptr);
    EXPECT_TRUE(portalOf(0)->fadetoggle) << "its statistics are shown";
    EXPECT_FLOAT_EQ(portalOf(0)->statsAlpha(), 1);
    EXPECT_FALSE(portalOf(1)->fadetoggle);
    ASSERT_TRUE(stepTo({13, -3}));
    EXPECT_EQ(GCS::sceneToLoad, "1-1") << "never attempted: the first level";
    ASSERT_TRUE(h.runUntil([&] { return h.engine().activeScene() && h.engine().activeScene()->name() == "1-1"; }, 600))
        << "through the wipe and the loading scene";
}

TEST_F(WorldMap, EachProgressStoreOpensItsWorldsAndPortals) {
    struct Case {
        const char* name;
        int completeWorlds;
        int unlocked;
        bool trials;  // speed-trial portals open
    } cases[] = {{"nothing stored", 0, 2, false}, {"worlds 1 to 4 complete", 4, 5, false}, {"all six complete", 6, 6, true}};
    for (const Case& c : cases) {
        loadMapWithWorldsComplete(c.completeWorlds);
        for (int w = 0; w < 7; ++w) {
            const float x = float(13 + 7 * w);
            scrFloor* portal = floorAt({x, -3});
            scrFloor* trial = floorAt({x + 1, -3});
            ASSERT_TRUE(portal && trial) << w;
            const bool open = w < c.unlocked;
            EXPECT_EQ(portal->isLandable, open) << c.name << " world " << w + 1;
            EXPECT_EQ(portal->isportal, open) << c.name << " world " << w + 1;
            EXPECT_EQ(floorAt({x, -1})->isLandable, open) << c.name << " path of world " << w + 1;
            EXPECT_EQ(trial->isLandable, open && c.trials) << c.name << " speed trial of world " << w + 1;
            EXPECT_EQ(portalOf(w)->locked(), !open) << c.name << " padlock of world " << w + 1;
            if (open) {
                EXPECT_EQ(portal->levelnumber, GCNS::worldlevels[size_t(w)]);
            }
        }
        const float lastOpen = float(13 + 7 * (c.unlocked - 1));
        EXPECT_TRUE(floorAt({lastOpen - 2, 0})->isLandable) << c.name << ": the road to the last open world";
        EXPECT_FALSE(floorAt({lastOpen + 3, 0})->isLandable) << c.name << ": the road past it";
    }
}

}  // namespace

namespace {

TEST_F(WorldMap, TabOnAWorldsPathOpensItsLevelListWhichEntersALevelInTheChosenMode) {
    loadMap();
    auto* map = h.engine().activeScene()->findComponent<scrWorldMap>();
    ASSERT_NE(map, nullptr);
    auto key = [&](SDL_Keycode k) {
        h.keyAt(h.host().now() + 0.005, k);
        h.frames(3);
    };
    key(SDLK_TAB);
    EXPECT_EQ(map->levelList(), nullptr) << "on the road there is no world to list";
    chosen().gameObject().setPosition({27, -2});  // world 3's path: locked on a fresh profile
    h.frames(2);
    key(SDLK_TAB);
    EXPECT_TRUE(map->levelList() == nullptr || !map->levelList()->open()) << "a locked world lists nothing";
    h.ctrl().JumpToWorldPortal(0, true);
    h.frames(2);
    key(SDLK_TAB);
    ASSERT_NE(map->levelList(), nullptr);
    ASSERT_TRUE(map->levelList()->open());
    EXPECT_TRUE(h.ctrl().paused) << "no press reaches the planets while the list is open";
    EXPECT_EQ(map->levelList()->cells().size(), 7u) << "world 1's seven levels";
    key(SDLK_ESCAPE);
    EXPECT_FALSE(map->levelList()->open());
    EXPECT_FALSE(h.ctrl().paused);
    key(SDLK_TAB);
    ASSERT_TRUE(map->levelList()->open());
    key(SDLK_RIGHT);
    key(SDLK_RETURN);
    EXPECT_TRUE(map->levelList()->open()) << "1-2 is not built here: it cannot be entered";
    for (int i = 0; i < 5; ++i) key(SDLK_RIGHT);
    key(SDLK_DOWN);
    EXPECT_EQ(map->levelList()->mode(), LevelListPanel::Mode::Practice) << "without speed trials: normal and practice";
    key(SDLK_RETURN);
    EXPECT_TRUE(GCS::practiceMode);
    EXPECT_EQ(GCS::sceneToLoad, "1-X");
    ASSERT_TRUE(h.runUntil([&] { return h.engine().activeScene() && h.engine().activeScene()->name() == "1-X"; }, 600));
}

}  // namespace

namespace {

TEST_F(WorldMap, ThePauseMenuOnTheMapOffersTheLevelListCalibrationAndQuit) {
    loadMap();
    auto* map = h.engine().activeScene()->findComponent<scrWorldMap>();
    auto* menu = h.engine().activeScene()->findComponent<PauseMenu>();
    ASSERT_TRUE(map && menu);
    auto key = [&](SDL_Keycode k, int frames = 3) {
        h.keyAt(h.host().now() + 0.005, k);
        h.frames(frames);
    };
    h.frames(60);  // the map's fade from black is over
    key(SDLK_ESCAPE, 10);
    ASSERT_TRUE(menu->showing());
    std::vector<PauseButton::Action> shown;
    for (GeneralPauseButton* b : menu->currentButtons)
        if (auto* p = dynamic_cast<PauseButton*>(b)) shown.push_back(p->action);
    using A = PauseButton::Action;
    EXPECT_EQ(shown, (std::vector<A>{A::Continue, A::Settings, A::Levels, A::Editor, A::Calibration, A::Quit}));
    // Levels, from the road: the list of the open world nearest the planet.
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    key(SDLK_RETURN, 40);
    EXPECT_FALSE(menu->showing());
    ASSERT_NE(map->levelList(), nullptr);
    EXPECT_TRUE(map->levelList()->open());
    EXPECT_EQ(map->levelList()->world(), 0);
}

}  // namespace

namespace {

// The number keys put the planet on a world's path (0 and ` at the origin), but only
// where walking could take it: a locked world, or the bonus world before its stage,
// leaves the planet where it is; from a world's path a press walks on as usual.
TEST_F(WorldMap, NumberKeysJumpOnlyToWorldsThePlanetCouldWalkTo) {
    struct Case {
        const char* name;
        int completeWorlds;
        int openWorlds;
    } cases[] = {{"nothing stored", 0, 2}, {"all six complete", 6, 6}};
    for (const Case& c : cases) {
        loadMapWithWorldsComplete(c.completeWorlds);
        auto key = [&](SDL_Keycode k) {
            h.keyAt(h.host().now() + 0.005, k);
            h.frames(3);
        };
        engine::Vec2 expected{0, 0};
        for (int w = 0; w < 7; ++w) {
            key(SDLK_1 + w);
            if (w < c.openWorlds) expected = {float(13 + 7 * w), -2};
            EXPECT_NEAR((at() - expected).length(), 0, 1e-3)
                << c.name << ", key " << w + 1 << ": the planet is at " << at().x << ", " << at().y;
            EXPECT_EQ(h.ctrl().menuPhase, 1 - int(expected.x == 0)) << c.name << ", key " << w + 1;
        }
        key(SDLK_0);
        EXPECT_NEAR(at().length(), 0, 1e-3) << c.name << ": 0 goes back to the origin";
        key(SDLK_2);
        ASSERT_NEAR((at() - engine::Vec2{20, -2}).length(), 0, 1e-3);
        EXPECT_TRUE(stepTo({20, -1})) << c.name << ": from world 2's path a press walks back up";
    }
}

// The map's song loops; the beats the map's decorations pulse on go on after each
// restart, counted from the song's new start.
TEST_F(WorldMap, BeatsGoOnAfterTheMapsSongLoops) {
    loadMap();
    std::vector<double> beatsAt;  // the song position of each beat announced
    engine::GameObject& listener = h.engine().activeScene()->createObject("Beat listener");
    listener.addTag("Beat");
    auto& ear = listener.addComponent<engine::Component>();
    ear.handle("OnBeat", [&](const engine::Message&) { beatsAt.push_back(h.songPos()); });
    const double beat = h.cond().crotchet;
    int restarts = 0;
    double last = h.songPos();
    for (int frame = 0; frame < 60 * 14 && restarts < 2; ++frame) {
        h.frame();
        if (h.songPos() < last - 1) {
            ++restarts;
            beatsAt.push_back(-100);  // marks the restart
        }
        last = h.songPos();
    }
    ASSERT_EQ(restarts, 2) << "the silent map song restarts every few seconds";
    h.runUntil([&] { return h.songPos() > 3 * beat; }, 600);
    // After each restart the first beat comes as the new playthrough passes 0.
    for (size_t i = 0; i < beatsAt.size(); ++i) {
        if (beatsAt[i] != -100) continue;
        ASSERT_LT(i + 1, beatsAt.size()) << "no beat after a restart";
        EXPECT_GE(beatsAt[i + 1], 0);
        EXPECT_LT(beatsAt[i + 1], 0.1) << "the first beat after a restart is late by " << beatsAt[i + 1] << " s";
        ASSERT_LT(i + 3, beatsAt.size());
        EXPECT_NEAR(beatsAt[i + 3] - beatsAt[i + 1], 2 * beat, 0.05) << "then one a beat";
    }
}

}  // namespace

namespace {

// The hints under the title are whole on screen from the first frame, in every
// language (the longest run past the right edge when the camera centred the planet),
// and the camera still follows the planet along the road.
TEST_F(WorldMap, TheHintsAreWholeOnScreenAtTheStartInEveryLanguage) {
    for (SystemLanguage language : KrString::AvailableLanguages) {
        KrString::ChangeLanguage(language);
        loadMap();
        {
            engine::Renderer renderer(h.engine(), h.host());  // texts are measured as they are drawn
            h.frames(2);
        }
        engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const engine::Rect screen = cam->pixelRect();
        for (const char* name : {"Walk hint", "Menu hint"}) {
            engine::GameObject* o = h.engine().activeScene()->find(name);
            ASSERT_NE(o, nullptr) << name;
            auto* text = o->getComponent<engine::TextMesh>();
            ASSERT_TRUE(text && text->layout().size.x > 0) << name << " is drawn";
            const engine::Rect b = text->localBounds();
            const engine::Vec2 at = o->position();
            for (float x : {b.x, b.x + b.w})
                for (float y : {b.y, b.y + b.h}) {
                    const engine::Vec2 p = cam->worldToScreen(at + engine::Vec2{x, y});
                    EXPECT_TRUE(p.x >= screen.x && p.x <= screen.x + screen.w && p.y >= screen.y &&
                                p.y <= screen.y + screen.h)
                        << "language " << int(language) << ": " << name << "'s corner (" << x
                        << ", " << y << ") is at " << p.x << ", " << p.y;
                }
        }
    }
    KrString::ChangeLanguage(SystemLanguage::English);
    chosen().gameObject().setPosition({10, 0});
    h.frames(120);
    EXPECT_NEAR(engine::Camera::main()->gameObject().position().x, 10, 0.2) << "past the title the camera follows";
}

}  // namespace
