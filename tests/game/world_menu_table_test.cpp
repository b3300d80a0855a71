// The world menu of the game's content over prepared progress stores: which portals
// stand on the strip, which are locked, the lanterns lit, the statistics shown, and
// the level each portal enters, with the speed-trial switch off and on.
#include "../core/play_harness.h"

#include "base/DataFolders.h"
#include "base/WorldMenuState.h"
#include "fx/scrCamera.h"
#include "game/SceneryPorts.h"
#include "menus/WorldPortal.h"
#include "menus/scnMobileMenu.h"
#include "platform/render/text_mesh.h"

#include <array>
#include <functional>

namespace {

struct StoredWorld {
    float completion = 0, accuracy = 0, multiplier = 0;
    int attempts = 0;
};

class WorldMenuTable : public ::testing::Test {
public:
    void SetUp() override {
        InstallScenery();
        const std::string file = (DataFolders::content() / "menus" / "scnMobileMenu.json").string();
        ASSERT_TRUE(ReadLevelSceneFile(file, menuScene).ok) << file;
    }
    void set(int w, StoredWorld v) {
        engine::Preferences& p = h.prefs();
        p.setFloat(Persistence::WorldKey(Persistence::keyPercentCompletion, w), v.completion);
        p.setFloat(Persistence::WorldKey(Persistence::keyBestPercentAccuracy, w), v.accuracy);
        p.setFloat(Persistence::WorldKey(Persistence::keyBestSpeedMultiplier, w), v.multiplier);
        p.setInt(Persistence::WorldKey(Persistence::keyWorldAttempts, w), v.attempts);
    }
    scnMobileMenu& open() {
        WorldMenuState::reset();  // each store is a new start of the game
        h.prefs().setInt(Persistence::keyPassedTutorial, 1);
        h.load(menuScene);
        h.frames(3);
        return *scnMobileMenu::instance();
    }
    static int lit(const scrPortal& p) {
        int n = 0;
        for (engine::GameObject* l : p.lanterns) n += l && l->activeSelf() ? 1 : 0;
        return n;
    }
    // What world `w`'s portal enters ("" when refused); the menu is made usable again.
    static std::string enters(scnMobileMenu& m, int w) {
        m.MoveToPortal(w, true);
        scrController& c = *scrController::instance();
        c.portalArguments.clear();
        const bool accepted = m.EnterPortal(w);
        m.mobileMenuPhase = MobileMenuPhase::MainMenu;
        return accepted ? c.portalArguments : std::string();
    }

    playtest::PlayHarness h;
    LevelSceneData menuScene;
};

TEST_F(WorldMenuTable, PreparedStoresShowTheirLocksLanternsStatisticsAndEntries) {
    const StoredWorld complete{1, 0.95f, 0, 2};
    struct Case {
        const char* name;
        std::function<void(WorldMenuTable&)> store;
        int onStrip;  // portals shown
        int unlocked;
        std::array<int, 7> lanterns;
        std::array<const char*, 7> levels;       // switch off
        std::array<const char*, 7> trialLevels;  // switch on (speed trials shown only past stage 4)
    };
    const Case cases[] = {
        {"nothing stored", [](auto&) {}, 5, 2, {},
         {"1-1", "2-1", "", "", "", "", ""}, {}},
        {"world 1 attempted", [](auto& t) { t.set(0, {0.42f, 0, 0, 3}); }, 5, 2, {},
         {"1-X", "2-1", "", "", "", "", ""}, {}},
        {"worlds 1 to 4 complete", [&](auto& t) { for (int w = 0; w < 4; ++w) t.set(w, {1, 1.02f, 0, 2}); }, 5, 5,
         {2, 2, 2, 2, 0, 0, 0}, {"1-X", "2-X", "3-X", "4-X", "5-1", "", ""}, {}},
        {"all six complete", [&](auto& t) { for (int w = 0; w < 6; ++w) t.set(w, complete); }, 6, 6,
         {1, 1, 1, 1, 1, 1, 0}, {"1-X", "2-X", "3-X", "4-X", "5-X", "6-X", ""},
         {"1-X", "2-X", "3-X", "4-X", "5-X", "6-X", ""}},
        {"overall stage 7", [&](auto& t) {
             for (int w = 0; w < 5; ++w) t.set(w, {1, 0.95f, 1.5f, 1});
             t.set(5, {1, 0.95f, 1.1f, 1});
         }, 7, 7, {2, 2, 2, 2, 2, 2, 0}, {"1-X", "2-X", "3-X", "4-X", "5-X", "6-X", "B-1"},
         {"1-X", "2-X", "3-X", "4-X", "5-X", "6-X", ""}},
    };
    for (const Case& c : cases) {
        h.prefs().deleteAll();
        c.store(*this);
        scnMobileMenu& m = open();
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m.portals().size(), 7u) << "the scene places a portal for every world";
        EXPECT_EQ(WorldMenuState::worldsUnlockedCount, c.unlocked);
        EXPECT_EQ(m.rightmostPortal, c.onStrip - 1);
        for (scrPortal* p : m.portals()) {
            const int w = p->portalworld;
            SCOPED_TRACE("world " + std::to_string(w + 1));
            EXPECT_EQ(p->gameObject().activeSelf(), w < c.onStrip);
            if (w >= c.onStrip) continue;
            EXPECT_EQ(p->locked(), w >= c.unlocked);
            EXPECT_EQ(lit(*p), c.lanterns[size_t(w)]);
            auto* stats = p->statsText ? p->statsText->gameObject().getComponent<scrMenuWorldStatsText>() : nullptr;
            ASSERT_TRUE(stats);
            EXPECT_EQ(stats->shown().text.empty(), w >= c.unlocked) << "a locked world's statistics are empty";
            EXPECT_EQ(enters(m, w), c.levels[size_t(w)]);
        }
        // The speed-trial switch (S) exists only where speed trials are shown.
        WorldMenuState::speedTrialsMode = false;
        m.MoveToPortal(0, true);
        h.keyAt(h.host().now(), SDLK_s);
        h.frames(2);
        const bool shown = c.trialLevels[0] != nullptr;
        EXPECT_EQ(WorldMenuState::speedTrialsMode, shown);
        if (!shown) continue;
        for (scrPortal* p : m.portals()) {
            if (!p->gameObject().activeSelf()) continue;
            EXPECT_EQ(enters(m, p->portalworld), c.trialLevels[size_t(p->portalworld)]);
        }
    }
}

}  // namespace

namespace {

TEST_F(WorldMenuTable, BackFromAWorldBeyondTheStripTheCameraStopsAtItsLastPortal) {
    // A run in the sixth world (entered from the map, say) while five portals stand on
    // the menu: the selection is clamped before any portal is shown.
    GCS::worldEntrance = 5;
    scnMobileMenu& m = open();
    EXPECT_EQ(m.rightmostPortal, 4);
    EXPECT_EQ(m.selectedPortal, 4);
    for (scrPortal* p : m.portals()) EXPECT_EQ(p->fadetoggle, p->portalworld == 4) << "world " << p->portalworld + 1;
    EXPECT_FLOAT_EQ(scrCamera::instance()->gameObject().position().x, m.PositionX(4));
}

}  // namespace
