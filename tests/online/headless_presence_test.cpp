// A whole headless run of "1-1" as `vorlo --headless --autoplay --level 1-1` makes
// it, with the fake chat client listening and with none: the game plays the same,
// and the chat client hears what is played.
#include "../core/play_harness.h"
#include "game/GameMain.h"
#include "fake_chat_server.h"
#include "online/DiscordController.h"
#include "platform/json_lenient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>

namespace {

class HeadlessPresence : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        ::setenv("XDG_DATA_HOME", (data.path).c_str(), 1);
        ::setenv(DiscordController::kClientIdVariable, "1234", 1);
    }
    void TearDown() override {
        ::unsetenv(DiscordController::kClientIdVariable);
        playtest::resetProcessState();
    }

    /// The summary of one run, without its wall-clock time.
    nlohmann::ordered_json run() {
        playtest::resetProcessState();
        std::ostringstream out;
        GameOptions o;
        o.headless = true;
        o.autoplay = true;
        o.level = "1-1";
        o.summaryOut = &out;
        EXPECT_EQ(runGame(o), 0);
        auto parsed = engine::parseLenientJson(out.str());
        EXPECT_TRUE(parsed) << "no summary: '" << out.str() << "'";
        if (!parsed) return {};
        nlohmann::ordered_json j = *parsed.value;
        j.erase("wallSeconds");
        return j;
    }

    TempFolder data, runtime;
};

TEST_F(HeadlessPresence, TheSameRunWithAChatClientAndWithout) {
    ::setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    const nlohmann::ordered_json alone = run();
    ASSERT_EQ(alone.value("result", ""), "won");

    FakeChatServer server(runtime.path);
    const nlohmann::ordered_json heard = run();
    EXPECT_EQ(heard, alone);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.handshakes(), std::vector<std::string>{"\"1234\""});
    // The run lasts seconds of real time; READY comes within milliseconds.
    ASSERT_FALSE(server.activities().empty()) << "the level was announced";
    for (const std::string& a : server.activities()) {
        auto j = nlohmann::json::parse(a);
        EXPECT_EQ(j["details"], "Orbiting");
        EXPECT_EQ(j["state"], "First Light");
    }
}

}  // namespace
