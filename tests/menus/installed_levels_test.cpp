// The installed-levels list as the player drives it: L in the map's level list (or on
// the world menu) opens it, Up and Down choose, Enter plays, P practises, E edits, Delete asks first and a
// second Delete removes the level, any other key keeps it, Escape goes back.
#include "menus_fixture.h"

#include "menus/InstalledLevels.h"
#include "menus/LevelListPanel.h"
#include "menus/scnMobileMenu.h"
#include "platform/render/ui_graphics.h"

#include <utility>
#include <vector>

namespace {

using Open = InstalledLevelsServices::Open;

// The map's level list, open on world 1, read every frame as the map reads it.
struct LevelListOnTheMap : engine::Component {
    // Must be set before the first update, which uses it without a null check; the scene builder
    // does so right after adding the component.
    std::unique_ptr<LevelListPanel> panel;
    // The owned panel can't be copied, so there is no clone; a scene holding this component must
    // not depend on duplicating it.
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void update() override { panel->Update(); }
};

// Stands in for the installed levels with a vector in memory: the list scene reads levels through
// its services, and opened and removed record what it asked for. The service lambdas capture this,
// which holds because the base TearDown destroys the engine before these members go.
class InstalledLevelsTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // The last two values are the length in seconds and the difficulty; the empty artist and
        // author in the second row exercise the shorter row text.
        levels = {{"a", "/l/a", "/l/a/a.vorlo", "Aurora", "Us", "Me", 65, 3.25},
                  {"b", "/l/b", "/l/b/b.vorlo", "Breeze", "", "", 30, 1.5},
                  {"c", "/l/c", "/l/c/c.vorlo", "Cinder", "Them", "You", 130, 7}};
        engine->registerScene(scnInstalledLevels::kSceneName, [this](engine::Scene& scene) {
            InstalledLevelsServices s;
            s.list = [this] { return levels; };
            // Refusing each request keeps the list scene active, so one test can try play,
            // practise and edit in turn and also see the error text.
            s.open = [this](const InstalledLevel& l, Open how, std::string& error) {
                opened.emplace_back(l.name, how);
                error = "no such file";
                return false;  // stays on the list, saying why
            };
            // Matches by name, so the fixture's names must stay unique. Erasing from levels is
            // what makes the next read of the list come back shorter.
            s.remove = [this](const InstalledLevel& l, std::string&) {
                std::erase_if(levels, [&](const InstalledLevel& x) { return x.name == l.name; });
                removed.push_back(l.name);
                return true;
            };
            BuildInstalledLevels(scene, s);
        });
        // Registered under the level select's own name, so the test can start here and Escape has
        // a scene to return to.
        engine->registerScene(std::string(GCNS::sceneLevelSelect), [](engine::Scene& scene) {
            engine::GameObject& map = scene.createObject("Map");
            auto& list = map.addComponent<LevelListOnTheMap>();
            list.panel = std::make_unique<LevelListPanel>(map, LevelListPanel::Watch{});
            list.panel->Open(0, false);
        });
    }
    // Looks the component up afresh on each call and dereferences it unchecked, so the
    // installed-levels scene must be active; don't keep the reference across a scene change.
    scnInstalledLevels& list() { return *engine->activeScene()->findComponent<scnInstalledLevels>(); }
    std::string rowText(size_t i) { return list().rowTexts[i]->text; }

    std::vector<InstalledLevel> levels;
    std::vector<std::pair<std::string, Open>> opened;
    std::vector<std::string> removed;
};

TEST_F(InstalledLevelsTest, TheMapsLevelListOpensItWithLAndShowsEachLevelsDetails) {
    engine->loadSceneNow(std::string(GCNS::sceneLevelSelect));
    frames(2);
    pressKey(SDLK_l);
    ASSERT_TRUE(runUntilActive(scnInstalledLevels::kSceneName));
    frames(2);
    ASSERT_EQ(list().levels().size(), 3u);
    // 65 seconds is 1 minute and 5 seconds, padded to 1:05. 3.25 is an exact tie in binary, and
    // rounding to even at one decimal gives 3.2, not 3.3.
    EXPECT_EQ(rowText(0), "Aurora  —  Us    by Me    1:05    difficulty 3.2");
    EXPECT_EQ(rowText(1), "Breeze    0:30    difficulty 1.5") << "no artist or author: nothing said of them";
    // Row objects exist beyond the three levels, and unused ones are switched off, so index 2 is
    // the last visible row and index 3 is hidden.
    EXPECT_TRUE(list().rowBoxes[2]->gameObject().activeSelf());
    EXPECT_FALSE(list().rowBoxes[3]->gameObject().activeSelf());
    pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(runUntilActive(std::string(GCNS::sceneLevelSelect))) << "Escape goes back";
}

TEST_F(InstalledLevelsTest, TheWorldMenuOpensItWithLToo) {
    prefs->setInt(std::string(Persistence::keyPassedTutorial), 1);  // the menu opens on the strip
    engine->registerScene("world menu", [](engine::Scene& s) { s.createObject("Menu").addComponent<scnMobileMenu>(); });
    engine->loadSceneNow("world menu");
    frames(90);  // the strip has slid in
    pressKey(SDLK_l);
    ASSERT_TRUE(runUntilActive(scnInstalledLevels::kSceneName));
    frames(2);
    EXPECT_EQ(list().levels().size(), 3u);
}

TEST_F(InstalledLevelsTest, KeysPlayPractiseEditAndDeleteOnlyAfterASecondPress) {
    engine->loadSceneNow(scnInstalledLevels::kSceneName);
    frames(2);
    pressKey(SDLK_DOWN);
    pressKey(SDLK_RETURN);
    pressKey(SDLK_p);
    // The choice is on index 1 here; the first Up moves to 0 and the second wraps to 2, which is
    // why the edit request names c.
    pressKey(SDLK_UP);
    pressKey(SDLK_UP);
    pressKey(SDLK_e);
    const std::vector<std::pair<std::string, Open>> want{{"b", Open::Play}, {"b", Open::Practise}, {"c", Open::Edit}};
    EXPECT_EQ(opened, want) << "Up from the first wraps to the last";
    EXPECT_NE(list().message->text.find("no such file"), std::string::npos) << "a level that does not open says why";

    pressKey(SDLK_DELETE);
    EXPECT_TRUE(list().askingToDelete());
    EXPECT_NE(list().message->text.find("Cinder"), std::string::npos) << list().message->text;
    // This Down only cancels the question. If it also moved, the choice would wrap from 2 to 0 and
    // the next Delete would ask about a.
    pressKey(SDLK_DOWN);
    EXPECT_FALSE(list().askingToDelete()) << "any other key keeps it";
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(list().selected(), 2u) << "and does nothing else";
    // The cancelled question doesn't count, so it takes two more presses: one to ask again and one
    // to remove.
    pressKey(SDLK_DELETE);
    pressKey(SDLK_DELETE);
    EXPECT_EQ(removed, std::vector<std::string>{"c"});
    ASSERT_EQ(list().levels().size(), 2u) << "the list is read again";
    // Index 2 went with the removed level, so the choice falls back to the new last index, 1.
    EXPECT_EQ(list().selected(), 1u) << "the choice stays on the list";
    EXPECT_FALSE(list().rowBoxes[2]->gameObject().activeSelf());
}

TEST(InstalledLevelsLength, MinutesAndSeconds) {
    EXPECT_EQ(scnInstalledLevels::LengthText(0), "0:00");
    // Rounding comes before the split into minutes, so 59.6 becomes 60 seconds and carries to 1:00
    // instead of showing 0:60.
    EXPECT_EQ(scnInstalledLevels::LengthText(59.6), "1:00");
    EXPECT_EQ(scnInstalledLevels::LengthText(754), "12:34");
}

}  // namespace
