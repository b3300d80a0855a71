// World portals placed from scene text on a map-like scene: lanterns and padlocks from
// the saved progress, the statistics shown while the planet stands at the portal, the
// texts beside the portals, and phase-bound visibility.
#include "fx/scenery_fixture.h"

#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "menus/MenuKinds.h"
#include "menus/WorldPortal.h"
#include "platform/prefs.h"
#include "platform/render/sprite.h"
#include "platform/render/text_mesh.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

namespace {

// Scene text is placed on a map-like scene where a controller and a walking planet already stand,
// and the tests then move the planet or the menu phase and read what the portals and texts show.
// The constructor writes two worlds' progress into in-memory preferences, so it is there before a
// test places its portals. Each test turns on the controller's set-up flag itself, because the
// world texts stay empty until then. Time passes only through step and seconds, and a fade has to
// be run to its end before its alpha is checked.
class WorldPortals : public SceneryFixture {
protected:
    WorldPortals() {
        // The static makes the registration happen once for the whole process, although the
        // fixture is built anew for each test.
        static bool registered = (scenery::RegisterMenuKinds(scenery::ComponentRegistry::instance()), true);
        (void)registered;
        GCS::reset();
        // World 1: complete, perfect and its speed trial; world 2: only the speed trial.
        store(0, 1, 1.0523f, 1.6f);
        store(1, 0.5f, 0, 1.6f);
        ctrl = &scene->createObject("Controller").addComponent<scrController>();
        engine::GameObject& planet = scene->createObject("Walker");
        scrPlanet& walker = planet.addComponent<scrPlanet>();
        // This frame runs before the planet and the flag are assigned below, so nothing the
        // controller does in its first frame can overwrite them.
        step(1.0 / 60);
        // The walker is the chosen planet; the set-up is completed by each test.
        ctrl->chosenplanet = &walker;
        ctrl->setupComplete = false;
    }
    ~WorldPortals() override { GCS::reset(); }
    void store(int w, float completion, float accuracy, float multiplier) {
        prefs.setFloat(Persistence::WorldKey(Persistence::keyPercentCompletion, w), completion);
        prefs.setFloat(Persistence::WorldKey(Persistence::keyBestPercentAccuracy, w), accuracy);
        prefs.setFloat(Persistence::WorldKey(Persistence::keyBestSpeedMultiplier, w), multiplier);
    }
    // The object must exist and carry the component: both pointers are dereferenced unchecked, so
    // a misspelt name crashes the test.
    scrPortal& portal(const char* name) { return *scene->find(name)->getComponent<scrPortal>(); }
    void planetAt(float x) { ctrl->chosenplanet->gameObject().setPosition({x, -2}); }
    // Runs on from the present song time, so successive calls add up.
    void seconds(double s) { runTo(songTime + s); }
    // Keeps the order of the portal's slots and skips empty or inactive ones, so an index into the
    // result is not always the slot's index: P2's only entry comes from slot 2.
    std::vector<engine::GameObject*> shownLanterns(scrPortal& p) {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* l : p.lanterns)
            if (l && l->activeSelf()) out.push_back(l);
        return out;
    }

    engine::Preferences prefs;  // in memory
    scrController* ctrl = nullptr;
};

// World indices count from 0, so P6 holds index 5. Portals stand 7 units apart from x = 13, which
// gives 13, 20 and 48 for indices 0, 1 and 5.
constexpr const char* kPortals = R"([
  {"name": "P1", "position": [13, -3], "components": [{"kind": "scrPortal", "portalworld": 0}]},
  {"name": "P2", "position": [20, -3], "components": [{"kind": "scrPortal", "portalworld": 1}]},
  {"name": "P6", "position": [48, -3], "components": [{"kind": "scrPortal", "portalworld": 5}]},
  {"name": "Stats1", "parent": "P1", "position": [-3, 0], "draw": {"text": "", "size": 0.3},
   "components": [{"kind": "scrMenuWorldStatsText"}]},
  {"name": "Flavour", "draw": {"text": "", "size": 0.3}, "components": [{"kind": "scrFlavourText"}]},
  {"name": "Best2", "draw": {"text": "", "size": 0.3}, "components": [{"kind": "scrBestMultiplierText", "world": 1}]},
  {"name": "AtPortal", "draw": {"shape": "circle", "size": 1}, "components": [{"kind": "scrShowOnlyInPhase", "activephase": 1}]}
])";

TEST_F(WorldPortals, LanternsAndPadlocksFollowTheSavedProgress) {
    ctrl->setupComplete = true;
    ASSERT_TRUE(place(kPortals).empty());
    step(1.0 / 60);
    const auto three = shownLanterns(portal("P1"));
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[0]->localPosition.x, -2.090776f);
    EXPECT_FLOAT_EQ(three[2]->localPosition.x, 2.078689f);
    const auto one = shownLanterns(portal("P2"));
    ASSERT_EQ(one.size(), 1u);
    // The slot tells what was achieved and the count tells where it hangs: slot 2 alone moves to
    // the centre instead of staying at x = 2.08.
    EXPECT_EQ(one[0], portal("P2").lanterns[2]) << "only the speed trial's lantern";
    EXPECT_FLOAT_EQ(one[0]->localPosition.x, -0.06042726f) << "at the single lantern's place";
    EXPECT_FALSE(portal("P1").locked());
    // Three open worlds are indices 0 to 2, so index 5 is still shut.
    EXPECT_TRUE(portal("P6").locked()) << "one world complete opens three";
    EXPECT_TRUE(portal("P6").padlockContainer->activeSelf());
    EXPECT_TRUE(portal("P6").sprPortal->grayscale);
    EXPECT_FALSE(portal("P1").padlockContainer->activeSelf());
}

TEST_F(WorldPortals, StatisticsShowWhileThePlanetStandsAtThePortal) {
    ASSERT_TRUE(place(kPortals).empty());
    auto& stats = *scene->find("Stats1")->getComponent<engine::TextMesh>();
    step(1.0 / 60);
    EXPECT_EQ(stats.text, "") << "built only once the controller's set-up is complete";
    ctrl->setupComplete = true;
    planetAt(13.2f);
    // 0.6 seconds outlasts the fade, so the alphas below are final values.
    seconds(0.6);
    // The stored accuracy 1.0523 is split at one: 100% and the 5.23% above it.
    EXPECT_NE(stats.text.find("100% + 5.23%"), std::string::npos) << stats.text;
    EXPECT_EQ(stats.text.find("<size=250>"), std::string::npos) << "sizes are shares of the world text's size";
    EXPECT_TRUE(portal("P1").fadetoggle);
    EXPECT_FLOAT_EQ(portal("P1").statsAlpha(), 1);
    EXPECT_NEAR(portal("P1").sprPortal->color.a, 0.3f, 1e-3);
    EXPECT_FLOAT_EQ(portal("P2").statsAlpha(), 0);
    EXPECT_EQ(scene->find("Flavour")->getComponent<engine::TextMesh>()->text, KrString::Get("world1.description"));

    // Moving straight to the next portal has to fade the first one out and the second one in
    // during the same 0.6 seconds.
    planetAt(20);
    seconds(0.6);
    EXPECT_FLOAT_EQ(portal("P1").statsAlpha(), 0);
    EXPECT_NEAR(portal("P1").sprPortal->color.a, 1, 1e-3);
    EXPECT_FLOAT_EQ(portal("P2").statsAlpha(), 1);
    EXPECT_EQ(scene->find("Flavour")->getComponent<engine::TextMesh>()->text, KrString::Get("world2.description"));

    auto& best = *scene->find("Best2")->getComponent<engine::TextMesh>();
    EXPECT_TRUE(best.color.r == ctrl->goldTextColor.r && best.color.b == ctrl->goldTextColor.b)
        << "a finished speed trial is gold";
    // One unit off the portal at 20; the best multiplier has to be readable here too, after a
    // single frame.
    planetAt(21);
    step(1.0 / 60);
    EXPECT_NE(best.text.find("1.6"), std::string::npos) << best.text;
    // The nearest portal is ten units away, so no world's description applies.
    planetAt(3);
    seconds(0.6);
    EXPECT_EQ(scene->find("Flavour")->getComponent<engine::TextMesh>()->text, "") << "between the worlds";
}

TEST_F(WorldPortals, PhaseBoundObjectsFadeWithTheMenuPhase) {
    ctrl->setupComplete = true;
    ASSERT_TRUE(place(kPortals).empty());
    auto& sprite = *scene->find("AtPortal")->getComponent<engine::Sprite>();
    seconds(0.5);
    EXPECT_NEAR(sprite.color.a, 0, 1e-3) << "phase 0 at the origin";
    // The phase is set by hand and the planet stays put, so the phase alone drives the fade.
    ctrl->menuPhase = 1;
    seconds(0.5);
    EXPECT_NEAR(sprite.color.a, 1, 1e-3);
    ctrl->menuPhase = 0;
    seconds(0.5);
    EXPECT_NEAR(sprite.color.a, 0, 1e-3);
}

}  // namespace
