// A run started again within its scene, as the editor's playtest starts one: after the
// song clock's rewind the floors' times are those of a fresh start, lead-in and all.
#include "core/play_harness.h"
#include "input/KrInput.h"

#include <vector>

TEST(StartAgain, AfterTheSongClocksRewindTheFloorsKeepTheTimesOfAFreshStart) {
    playtest::PlayHarness h;
    scrController& c = h.load(playtest::Level("RRRRURRR", 120));
    ASSERT_TRUE(h.untilScheduled());
    std::vector<float> fresh;
    for (size_t k = 0; k < h.maker().listFloors.size(); ++k) fresh.push_back(h.floor(int(k)).entryTime);
    ASSERT_GT(fresh.back(), fresh.front());

    // What a playtest does before it starts from floor 0 again.
    h.cond().Rewind();
    c.RewindSetup();
    c.Start_Rewind(0);
    for (size_t k = 0; k < fresh.size(); ++k) EXPECT_FLOAT_EQ(h.floor(int(k)).entryTime, fresh[k]) << "floor " << k;
}

TEST(KeyCombos, ALabelNamesTheModifiersThenTheKeyInLowerCase) {
    EXPECT_EQ(KrInput::KeyComboToString(true, true, SDLK_s), "ctrl-shift-s");
    EXPECT_EQ(KrInput::KeyComboToString(true, false, SDLK_n), "ctrl-n");
    EXPECT_EQ(KrInput::KeyComboToString(false, false, SDLK_DELETE), "delete");
}
