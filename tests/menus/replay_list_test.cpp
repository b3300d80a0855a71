// The level select's replay list, driven through the real input path: R on a world
// portal of the world menu opens the replays of the level it enters, newest first, Down and Return watch one, and a replay of
// a level that changed since is not played.
#include "game/GameMain.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/time.h"
#include "progress/ReplayStore.h"
#include "run_fixture.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <vector>

namespace {

class ReplayListRun : public GameRunTest {
protected:
    std::vector<nlohmann::json> play(GameOptions o, const std::string& script = "") {
        engine::InputScript s = engine::parseInputScript(script, "script.txt");
        EXPECT_TRUE(s.ok) << s.error;
        engine::Time::reset();
        GCS::reset();
        KrC::reset();
        Persistence::ResetProgressLock();
        scrController::previousRunAutoplayed = false;
        return runHeadless(o, s);
    }
};

}  // namespace

TEST_F(ReplayListRun, TheListWatchesTheChosenReplayNewestFirst) {
    engine::log::setQuiet(true);
    passTutorial();
    // An older failed run (kept by itself), then a won one (an autoplayed run's file
    // put in the folder by hand: autoplay keeps none).
    GameOptions failed;
    failed.level = "1-1";
    ASSERT_EQ(play(failed).at(0)["result"], "failed");
    GameOptions won;
    won.level = "1-1";
    won.autoplay = true;
    won.saveReplayFile = (dir / "won.vorloreplay").string();
    ASSERT_EQ(play(won).at(0)["result"], "won");
    ReplayReadResult r = ReadReplayFile(won.saveReplayFile);
    ASSERT_TRUE(r.replay) << r.error;
    ASSERT_TRUE(ReplayStore::Save(*r.replay, ReplayStore::folder()));
    ASSERT_EQ(ReplayStore::List("1-1", ReplayStore::folder()).size(), 2u);

    struct Case {
        const char* keys;
        const char* result;
    } cases[] = {
        // On world 1's portal (never attempted: it enters 1-1), R lists 1-1's replays.
        {"200 key Right\n202 key R\n210 key Return\n", "won"},
        {"200 key Right\n202 key R\n205 key Down\n210 key Return\n", "failed"},
    };
    for (const Case& c : cases) {
        GameOptions o;
        o.frames = 900;
        auto lines = play(o, std::string("30 key Space\n") + c.keys);
        ASSERT_GE(lines.size(), 1u) << c.keys;
        EXPECT_EQ(lines[0]["level"], "1-1") << c.keys;
        EXPECT_EQ(lines[0]["result"], c.result) << c.keys;
    }
    // Watching kept no replay of its own.
    EXPECT_EQ(ReplayStore::List("1-1", ReplayStore::folder()).size(), 2u);

    // The level changes: its replays are listed but not played.
    writeLevel(dir / "levels", "1-1");
    std::ofstream(dir / "levels" / "1-1.json", std::ios::app) << "\n";
    GameOptions o;
    o.frames = 400;
    EXPECT_TRUE(play(o, "30 key Space\n200 key Right\n202 key R\n210 key Return\n").empty());
}
