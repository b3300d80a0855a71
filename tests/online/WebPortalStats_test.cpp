// The web-portal statistics and medals with recording doubles of the page bridge and
// the medal client: what is sent, when it is dropped, and user information that is
// refused.
#include "base/GameConstants.h"
#include "online/WebPortalStats.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

// Scripts and calls are kept apart so that a test can tell the request for the page's API from
// submitted statistics. Both are copied into strings, since a string_view may not outlive the
// call.
struct RecordingPage : PortalPageBridge {
    std::vector<std::string> scripts;
    std::vector<std::pair<std::string, int>> calls;
    void Evaluate(std::string_view script) override { scripts.emplace_back(script); }
    void Call(std::string_view function, std::string_view statistic, int value) override {
        EXPECT_EQ(function, "kongregate.stats.submit");
        calls.emplace_back(std::string(statistic), value);
    }
};

// One log for the three calls keeps their order, so a test can see that connecting comes before
// asking for medals.
struct RecordingMedals : PortalMedalClient {
    std::vector<std::string> log;
    PortalCredentials given;
    void Connect(const PortalCredentials& c) override {
        given = c;
        log.push_back("connect");
    }
    void GetMedals() override { log.push_back("medals"); }
    void UnlockMedal(std::string_view name) override { log.push_back("unlock " + std::string(name)); }
};

class WebPortals : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        // The game's values, the clock and the manager's output are static and outlive a test;
        // without these resets one test would see what another left behind.
        GCS::reset();
        engine::Time::reset();
        scrNewgroundsAPIManager::m_output.clear();
        engine.createEmptyScene("level");
    }
    void TearDown() override { GCS::reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
    }
    scrKongAPI& kong() {
        auto& k = engine.activeScene()->createObject("kong").addComponent<scrKongAPI>();
        // Set before the first frame runs, because the component already sends its script to the
        // page in that frame.
        k.bridge = &page;
        return k;
    }

    engine::Engine engine;
    RecordingPage page;
};

TEST_F(WebPortals, StatisticsAreDroppedUntilThePageAnswersThenSent) {
    GCS::d_kong = true;
    // The level is submitted as one less than this value, 11 becoming 10, while the calibration
    // rank goes out unchanged.
    GCS::maxlevel = 11;
    GCS::maxcalibrationrank = 4;
    scrKongAPI& k = kong();
    frames(1);
    ASSERT_EQ(page.scripts.size(), 1u);
    EXPECT_NE(page.scripts[0].find("initAPI('KongregateAPI', 'OnKongregateAPILoaded')"), std::string::npos);
    // The script tells the page which object and method to call back, so the object, created as
    // "kong", must by now bear that name.
    EXPECT_EQ(k.gameObject().name, "KongregateAPI");

    scrKongAPI::SubmitProgress();
    EXPECT_TRUE(page.calls.empty()) << "dropped, not queued, before the page answers";
    // The callback carries the user information as "id|name", and accepting it is what makes the
    // component connected.
    k.OnKongregateAPILoaded("77|someone");
    EXPECT_TRUE(scrKongAPI::Connected());
    EXPECT_TRUE(page.calls.empty()) << "nothing sent late";
    scrKongAPI::SubmitProgress();
    EXPECT_EQ(page.calls, (std::vector<std::pair<std::string, int>>{{"Highest Level", 10}, {"Calibration Rank", 4}}));

    GCS::d_kong = false;
    scrKongAPI::SubmitProgress();
    EXPECT_EQ(page.calls.size(), 2u) << "the switch off: nothing";
}

TEST_F(WebPortals, UserInformationWithoutABarOrANumberIsRefusedAndNoUserIsLogged) {
    scrKongAPI& k = kong();
    // Run before the capture starts, so that lines logged at start-up are not counted below.
    frames(1);
    engine::log::Capture log;
    // The id is what stands before the first bar, and it must consist wholly of digits and fit the
    // number type: "7x" and "-3" fail, as does a value of twenty digits or more. Further bars
    // belong to the rest, so "12|name|extra" gives 12.
    struct Case {
        const char* text;
        bool accepted;
        long long id;
    } cases[] = {
        {"77|someone", true, 77}, {"12|name|extra", true, 12}, {"someone", false, 0}, {"|someone", false, 0},
        {"x7|someone", false, 0}, {"7x|someone", false, 0},   {"-3|someone", false, 0}, {"99999999999999999999999|a", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(k.OnKongregateUserInfo(c.text), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(k.userId(), c.id);
        }
    }
    for (auto& m : log.messages()) {
        EXPECT_EQ(m.second.find("someone"), std::string::npos) << m.second;
        EXPECT_EQ(m.second.find("77"), std::string::npos) << m.second;
    }
    // Nine cases less the two accepted: one warning for each refusal.
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "not \"id|name\""), 7);
}

TEST_F(WebPortals, ASecondKongregateObjectDestroysItself) {
    scrKongAPI& first = kong();
    frames(1);
    kong();
    // The copy needs frames to run before it finds the first instance and goes away.
    frames(2);
    EXPECT_EQ(scrKongAPI::instance(), &first);
    EXPECT_EQ(page.scripts.size(), 1u) << "the page is asked once";
    // The first object does not answer to this name either, as it was renamed in its first frame;
    // a hit could only be the copy.
    EXPECT_EQ(engine.activeScene()->find("kong"), nullptr) << "the copy is gone";
    EXPECT_EQ(&first.gameObject().scene(), &engine.persistentScene()) << "the first outlives scene loads";
}

TEST_F(WebPortals, MedalsOfTheWorldsReachedAreUnlockedOnEveryPortalLanding) {
    GCS::d_newgrounds = true;
    engine::GameObject& clientObject = engine.activeScene()->createObject("client");
    // The manager finds its client by this tag, not by a reference handed to it.
    clientObject.addTag(scrNewgroundsAPIManager::kClientTag);
    auto& client = clientObject.addComponent<RecordingMedals>();
    auto& manager = engine.activeScene()->createObject("manager").addComponent<scrNewgroundsAPIManager>();
    manager.credentials = {"app-id-from-settings", "key-from-settings"};

    scrNewgroundsAPIManager::StaticCheckMedals();
    EXPECT_EQ(scrNewgroundsAPIManager::m_output, "\nINSTANCE NOT FOUND") << "before the client is found";
    // 59 frames are 0.983 s, just under the second; the three further frames bring it to 1.033 s,
    // which leaves room for rounding in the summed frame times.
    frames(59);
    EXPECT_TRUE(client.log.empty()) << "a second of frame time first";
    frames(3);
    ASSERT_EQ(client.log, (std::vector<std::string>{"connect", "medals"}));
    EXPECT_EQ(client.given.encryptionKey, "key-from-settings");
    EXPECT_EQ(manager.m_API, &client);

    GCS::maxlevel = 11;
    scrNewgroundsAPIManager::m_output.clear();
    scrNewgroundsAPIManager::StaticCheckMedals();
    // Called twice on purpose: the manager keeps no memory of medals already requested, so both
    // are requested again. The output gains one line per check, not one per medal.
    scrNewgroundsAPIManager::StaticCheckMedals();
    EXPECT_EQ(client.log, (std::vector<std::string>{"connect", "medals", "unlock Duriv Ozire", "unlock Dizo dez Udozozaz",
                                                    "unlock Duriv Ozire", "unlock Dizo dez Udozozaz"}))
        << "a repeated landing asks again";
    EXPECT_EQ(scrNewgroundsAPIManager::m_output, "\nWE ARE CHECKINNNNN\nWE ARE CHECKINNNNN");

    GCS::maxlevel = 18;
    client.log.clear();
    scrNewgroundsAPIManager::StaticCheckMedals();
    // Just the last entry is compared, since the medals of the earlier worlds are requested again
    // before it.
    EXPECT_EQ(client.log.back(), "unlock Ra Ve Ruderudav");
    GCS::d_newgrounds = false;
    client.log.clear();
    scrNewgroundsAPIManager::StaticCheckMedals();
    EXPECT_TRUE(client.log.empty()) << "switched off";
}

TEST_F(WebPortals, WithoutAClientNothingConnects) {
    GCS::d_newgrounds = true;
    auto& manager = engine.activeScene()->createObject("manager").addComponent<scrNewgroundsAPIManager>();
    // 70 frames are about 1.17 s, so the search for a client has taken place and found none.
    frames(70);
    EXPECT_EQ(manager.m_API, nullptr);
    // The instance stays null although a manager exists, so a check made now reports the same as
    // one made with no manager at all.
    EXPECT_EQ(scrNewgroundsAPIManager::instance(), nullptr);
    EXPECT_EQ(scrNewgroundsAPIManager::m_output, "\nlooking for API..");
    scrNewgroundsAPIManager::StaticCheckMedals();
    EXPECT_EQ(scrNewgroundsAPIManager::m_output, "\nlooking for API..\nINSTANCE NOT FOUND");
}

}  // namespace
