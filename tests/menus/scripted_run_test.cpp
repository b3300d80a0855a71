// Runs driven through the game's real input path by an input script: the level
// select chosen with arrows and Return, and a level paused and resumed with Escape.
#include "game/GameMain.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "run_fixture.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <vector>

namespace {

class ScriptedRun : public GameRunTest {
protected:
    /// Runs the game headless with `script`; returns the summary lines.
    std::vector<nlohmann::json> play(GameOptions o, const std::string& script) {
        engine::InputScript s = engine::parseInputScript(script, "script.txt");
        EXPECT_TRUE(s.ok) << s.error;
        // Each run starts afresh: no saves but the world menu's road, walked once.
        fs::remove_all(dir / "data");
        passTutorial();
        GCS::reset();  // a new start: the menu does not open on the world played last
        engine::Time::reset();
        return runHeadless(o, s);
    }
};

TEST_F(ScriptedRun, ArrowsAndReturnInTheLevelSelectEnterTheChosenLevel) {
    engine::log::setQuiet(true);
    writeLevel(dir / "levels", "2-1");
    // The world menu opens on the logo; Return there and on the credits does nothing.
    struct Case {
        const char* keys;
        const char* level;
    } cases[] = {
        {"200 key Right\n202 key Return\n", "1-1"},
        {"200 key Right\n201 key Right\n202 key Left\n204 key Right\n206 key Return\n", "2-1"},
        {"200 key Return\n202 key Left\n204 key Return\n206 key Right\n207 key Right\n208 key Return\n", "1-1"},
    };
    for (const Case& c : cases) {
        GameOptions o;
        o.frames = 800;
        // Any key leaves the splash; nobody presses in the level, so it fails.
        auto lines = play(o, std::string("30 key Space\n") + c.keys);
        ASSERT_GE(lines.size(), 1u) << c.keys;
        EXPECT_EQ(lines[0]["level"], c.level) << c.keys;
        EXPECT_EQ(lines[0]["result"], "failed") << c.keys;
    }
}

TEST_F(ScriptedRun, EscapePausesTheLevelAndEscapeAgainResumesIt) {
    engine::log::setQuiet(true);
    GameOptions o;
    o.level = "1-1";
    o.autoplay = true;
    auto straight = play(o, "");
    const uint64_t straightFrames = engine::Time::frameCount;
    ASSERT_EQ(straight.size(), 1u);
    ASSERT_EQ(straight[0]["result"], "won");

    auto paused = play(o, "120 key Escape\n210 key Escape\n");
    const uint64_t pausedFrames = engine::Time::frameCount;
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused[0]["result"], "won");
    EXPECT_EQ(paused[0]["judgments"], straight[0]["judgments"]) << "the pause cost no press";
    EXPECT_GE(pausedFrames, straightFrames + 90) << "the song stood still for the 90 paused frames";
    EXPECT_LE(pausedFrames, straightFrames + 92) << "and went on as Escape was pressed again";

    GameOptions stays = o;
    stays.frames = int64_t(straightFrames) + 200;
    EXPECT_TRUE(play(stays, "120 key Escape\n").empty()) << "paused, the level is never won";
}

TEST_F(ScriptedRun, FullScreenKeysKeepTheWindowModeForTheNextStart) {
    engine::log::setQuiet(true);
    const fs::path saved = dir / "data" / "vorlo" / "prefs.txt";
    auto windowMode = [&] {
        engine::Preferences prefs(saved);
        return prefs.hasKey("windowFullscreen") ? prefs.getInt("windowFullscreen") : -1;
    };
    struct Case {
        const char* keys;
        int stored;
    } cases[] = {
        {"10 key F11\n", 1},
        {"10 key F11\n20 key Alt+Return\n", 0},
        {"10 key Alt+\"Keypad Enter\"\n", 1},
    };
    for (const Case& c : cases) {
        GameOptions o;
        o.frames = 30;
        play(o, c.keys);
        EXPECT_EQ(windowMode(), c.stored) << c.keys;
    }
}

}  // namespace
