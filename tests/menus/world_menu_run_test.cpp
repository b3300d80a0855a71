// The world menu in whole headless runs driven by input scripts: the first visit walks
// the tutorial road and then opens the strip; a later visit opens the strip at once,
// and the arrows and Return enter the chosen world.
#include "game/GameMain.h"
#include "run_fixture.h"

#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <vector>

namespace {

class WorldMenuRun : public GameRunTest {
protected:
    /// Runs the game headless with the world menu (`--menu` or the setting), an input
    /// offset of 0 and `script`; returns the summary lines.
    std::vector<nlohmann::json> play(const std::string& script, int frames, bool bySetting) {
        engine::InputScript s = engine::parseInputScript(script, "script.txt");
        EXPECT_TRUE(s.ok) << s.error;
        engine::Time::reset();
        GameOptions o;
        o.frames = frames;
        o.offsetMs = 0;
        o.worldMenu = !bySetting;
        return runHeadless(o, s);
    }
    static std::string pressesEvery(int from, int to, int step) {
        std::string s;
        for (int f = from; f <= to; f += step) s += std::to_string(f) + " key Space\n";
        return s;
    }
};

TEST_F(WorldMenuRun, TheFirstVisitWalksTheRoadThenTheStripOpensAndEntersWorldOne) {
    engine::log::setQuiet(true);
    engine::log::Capture log;
    // The splash, then a press every 12 frames: one in each half turn lands on the
    // next floor of the road (the floors behind close), the others only miss.
    const std::string road = "30 key Space\n" + pressesEvery(80, 1080, 12);
    // On the strip: Return on the logo does nothing; Right selects world 1; Return enters it.
    auto lines = play(road + "1300 key Return\n1340 key Right\n1380 key Return\n", 1700, false);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "The tutorial road is walked"), 1);
    ASSERT_GE(lines.size(), 1u) << "world 1 was entered";
    EXPECT_EQ(lines[0]["level"], "1-1") << "a world never attempted opens at its first level";
    EXPECT_EQ(lines.size(), 1u) << "nothing was entered before Right";
    {
        // The next start (with the setting instead of --menu) opens on the strip at once.
        engine::Preferences saved(engine::Preferences::defaultFile());
        EXPECT_EQ(saved.getInt(Persistence::keyPassedTutorial, 0), 1) << "the road is walked once";
        saved.setInt(Persistence::keyWorldMenu, 1);
        saved.flush();
    }
    GCS::reset();  // a new start of the game
    engine::log::Capture again;
    lines = play("30 key Space\n100 key Right\n140 key Return\n", 500, true);
    EXPECT_EQ(again.count(engine::LogLevel::Info, "The tutorial road is walked"), 0);
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0]["level"], "1-1");
}

}  // namespace
