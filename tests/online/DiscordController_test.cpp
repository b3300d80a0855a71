// The presence object of the game against the fake chat client: the texts it sends
// for each kind of scene, when it sends them again, and what switches it off.
#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "fake_chat_server.h"
#include "online/DiscordController.h"
#include "online/DiscordPresence.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "text/KrString.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Kind = PresenceScene::Kind;

// A real controller runs in an engine without a game around it and talks over a Unix socket to a
// fake chat server, which keeps each activity it receives. The controller asks the fixture's
// callbacks what scene to describe and whether presence is allowed, so a test steers it by
// changing scene or allowed and then running frames. Messages arrive some frames later, so tests
// wait for the nth activity before reading it. Connection and activity counts run on through a
// whole test, and later checks build on earlier ones.
class PresenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        GCS::reset();
        // The expected texts are English, and the language is shared by the whole process, so it
        // is set before each test.
        KrString::ChangeLanguage(SystemLanguage::English);
        controller = &DiscordController::Install(engine);
        controller->applicationId = "1234";
        // These callbacks read the fixture's members when called, so a later change to scene or
        // allowed reaches the controller without installing it again.
        controller->describeScene = [this] { return scene; };
        controller->presenceAllowed = [this] { return allowed; };
        // Sends the client to the fake server's environment instead of that of a chat client
        // running on the machine.
        controller->makeTransport = [this] { return std::make_unique<UnixIpcTransport>(server.environment()); };
    }
    void TearDown() override { GCS::reset(); }

    void frame() { engine.step(1.0 / 60); }
    bool pumpUntil(const std::function<bool()>& done) { return PumpUntil([&] { frame(); }, done); }
    /// Waits for activity number `n` (1-based) and returns it.
    nlohmann::json activity(size_t n) {
        // A non-fatal check, because the ASSERT macros cannot be used in a function that returns a
        // value; the size is tested again before indexing.
        EXPECT_TRUE(pumpUntil([&] { return server.activities().size() >= n; })) << "activity " << n << " never came";
        auto all = server.activities();
        // A missing activity gives a null JSON value, which text reads as "(none)", so the test
        // fails with a message instead of crashing.
        return all.size() >= n ? nlohmann::json::parse(all[n - 1]) : nlohmann::json();
    }
    void loadScene(const std::string& name) {
        // The scene is empty: only the fact of loading and the name matter to these tests.
        engine.registerScene(name, [](engine::Scene&) {});
        engine.loadScene(name);
    }

    TempFolder folder;
    // Built from the folder's path, so the folder must be declared first. Members are destroyed in
    // reverse order, so the engine goes before the server it talks to.
    FakeChatServer server{folder.path};
    engine::Engine engine;
    DiscordController* controller = nullptr;
    // An empty optional means there is nothing to describe, and the presence already sent stays as
    // it is.
    std::optional<PresenceScene> scene = PresenceScene{};
    bool allowed = true;
};

// Makes a field that was left out differ from one sent as an empty string: the tables below expect
// "(none)", so the key must be absent.
std::string text(const nlohmann::json& j, const char* key) { return j.contains(key) ? j[key].get<std::string>() : "(none)"; }

TEST_F(PresenceTest, TheTextsOfEachScene) {
    // A level without a title falls back to its id, 9-9, but a custom level without one leaves the
    // state out, since its id is a file path.
    struct Case {
        const char* name;
        PresenceScene scene;
        const char* details;
        const char* state;
        const char* largeText;
    } cases[] = {
        {"a level", {Kind::Level, "1-1", "", false, 1, 0}, "Orbiting", "First Light", "First Light"},
        {"a speed trial at 1.3", {Kind::Level, "1-1", "", true, 1.3f, 0}, "Orbiting", "First Light (Speed 1.3x)",
         "First Light (Speed 1.3x)"},
        {"a level without a title", {Kind::Level, "9-9", "", false, 1, 0}, "Orbiting", "9-9", "9-9"},
        {"level select, stage 0", {Kind::Menu, "", "", false, 1, 0}, "Level Select", "(none)", "(none)"},
        {"level select, stage 5", {Kind::Menu, "", "", false, 1, 5}, "Level Select", "You finished the main game!", "(none)"},
        {"level select, stage 9", {Kind::Menu, "", "", false, 1, 9}, "Level Select", "Everything complete: 100%!", "(none)"},
        {"a custom level", {Kind::CustomLevel, "/home/someone/levels/mine.vorlo", "Night Drive", false, 1, 0}, "Orbiting",
         "Night Drive", "Night Drive"},
        {"a custom level without a song title", {Kind::CustomLevel, "/home/someone/mine.vorlo", "", false, 1, 0}, "Orbiting",
         "(none)", "(none)"},
        {"the editor", {Kind::Editor, "", "", false, 1, 0}, "Editing a level", "(none)", "(none)"},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the load, because the load is what makes the controller describe it. No frame
        // has run before the first case, so activity 1 already carries that case.
        scene = c.scene;
        loadScene(std::string("scene ") + std::to_string(n));  // a scene load sends the presence again
        nlohmann::json a = activity(++n);
        EXPECT_EQ(text(a, "details"), c.details);
        EXPECT_EQ(text(a, "state"), c.state);
        EXPECT_EQ(text(a["assets"], "large_text"), c.largeText);
        EXPECT_EQ(text(a["assets"], "large_image"), "planets_icon_stars");
    }
    // Both custom level paths contain this folder name, and searching the raw text covers every
    // field of the activity.
    for (const std::string& a : server.activities()) EXPECT_EQ(a.find("someone"), std::string::npos) << "no path is shown";
}

// The labels follow the player's language, as every text the game shows.
TEST_F(PresenceTest, TheLabelsAreInThePlayersLanguage) {
    struct Case {
        SystemLanguage language;
        const char* orbiting;
        const char* levelSelect;
        const char* editing;
    } cases[] = {
        {SystemLanguage::Korean, "공전 중", "레벨 선택", "레벨 편집 중"},
        {SystemLanguage::Spanish, "En órbita", "Selección de nivel", "Editando un nivel"},
        {SystemLanguage::Japanese, "公転中", "レベル選択", "レベルを編集中"},
    };
    for (const Case& c : cases) {
        KrString::ChangeLanguage(c.language);
        // The text is built directly here, without the controller or the server, so no frames are
        // needed.
        EXPECT_EQ(BuildPresence({Kind::Level, "1-1", "", false, 1, 0}).details, c.orbiting);
        EXPECT_EQ(BuildPresence({Kind::CustomLevel, "", "Night Drive", false, 1, 0}).details, c.orbiting);
        EXPECT_EQ(BuildPresence({Kind::Menu, "", "", false, 1, 0}).details, c.levelSelect);
        EXPECT_EQ(BuildPresence({Kind::Editor, "", "", false, 1, 0}).details, c.editing);
    }
    // Put back for tests that do not go through this fixture's SetUp.
    KrString::ChangeLanguage(SystemLanguage::English);
}

TEST_F(PresenceTest, SentAtStartOnEachSceneLoadAndOnEachChangeOfSpeed) {
    scene = PresenceScene{Kind::Level, "1-1", "", false, 1, 0};
    EXPECT_EQ(text(activity(1), "state"), "First Light") << "at start";
    // Thirty frames are half a second of engine time, enough for an unwanted repeat to show up.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(server.activities().size(), 1u) << "nothing changed, nothing sent";

    // The global speed values and the described scene are changed together so that they agree
    // whichever of them the controller looks at.
    GCS::speedTrialMode = true;
    GCS::currentSpeedRun = 1.3f;
    scene->speedTrial = true;
    scene->speedMultiplier = 1.3f;
    EXPECT_EQ(text(activity(2), "state"), "First Light (Speed 1.3x)");

    // The loading scene keeps what was there; the scene it loads replaces it.
    scene = std::nullopt;
    loadScene(std::string(GCNS::sceneLoading));
    for (int i = 0; i < 30; ++i) frame();
    // Still two: a scene load alone sends nothing while there is no scene to describe.
    EXPECT_EQ(server.activities().size(), 2u);
    scene = PresenceScene{Kind::Menu, "", "", false, 1, 0};
    loadScene("menu");
    EXPECT_EQ(text(activity(3), "details"), "Level Select");
}

TEST_F(PresenceTest, TheSettingSwitchesItOffAndOn) {
    // Waits for a finished connection first, so that switching off has something to close.
    EXPECT_TRUE(pumpUntil([&] { return controller->client() && controller->client()->state() == DiscordIpcClient::State::Ready; }));
    allowed = false;
    frame();
    // One frame is enough for the setting to take effect.
    EXPECT_EQ(controller->client()->state(), DiscordIpcClient::State::Off);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(server.connections(), 1);

    allowed = true;
    // One activity from before the switch-off and one after; nothing else changed, so the new
    // connection alone causes the second.
    EXPECT_TRUE(pumpUntil([&] { return server.activities().size() == 2; })) << "back on: connected and sent again";
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(PresenceTest, AnEmptyIdentifierNeverConnects) {
    // Cleared before the first frame, so the controller never sees the identifier from SetUp.
    controller->applicationId.clear();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(controller->client()->state(), DiscordIpcClient::State::Off);
}

TEST_F(PresenceTest, ASecondControllerStaysInactive) {
    // Created in the persistent scene after the installed controller, so it finds the instance
    // already taken.
    engine::GameObject& other = engine.persistentScene().createObject("another");
    auto& second = other.addComponent<DiscordController>();
    EXPECT_EQ(DiscordController::instance(), controller);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(second.client(), nullptr) << "only the first speaks to the chat client";
    EXPECT_TRUE(pumpUntil([&] { return server.activities().size() == 1; }));
    EXPECT_EQ(server.connections(), 1);
}

TEST(PresenceIdentifier, TheEnvironmentOverridesTheRecord) {
    engine::log::Capture log;
    struct Case {
        // A null env means the variable is not set and the record counts. A variable that is set
        // wins even when empty, so "1234" with "" gives no identifier.
        const char* record;
        const char* env;
        const char* expected;
    } cases[] = {
        {"", nullptr, ""},
        {"1234", nullptr, "1234"},
        {"1234", "5678", "5678"},
        {"1234", "", ""},  // set to nothing: off
        {"", "12ab", ""},
        {"../x", nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DiscordController::ResolveApplicationId(c.record, c.env), c.expected);
    // The two warnings come from "12ab" and "../x"; an empty value means off and is not reported.
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "not a number"), 2);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "12ab"), 0) << "the refused value is not repeated";
}

TEST(PresenceIdentifier, TheShippedRecordHasNone) {
    // Restores the built-in constants first, so the check does not see values another test put
    // there.
    KrConstants::reset();
    EXPECT_EQ(KrConstants::data().discordApplicationId, "");
}

}  // namespace
