// Calls the audio engine cannot honour (a voice slot or generator id that is not its
// own) stop a debug or test build with a message; a release build ignores them.
#include "platform/assert.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {
namespace {

struct Silence : AudioGenerator {
    void generate(float*, int, const GeneratorContext&) override {}
};

MixCommand voiceCommand(int slot) {
    MixCommand c;
    c.type = MixCommand::Type::Play;
    c.slot = slot;
    return c;
}

#if VORLO_ASSERTS

class ProgrammerErrors : public ::testing::Test {
protected:
    // The engine's threads are not forked with the test: run the statement in a fresh process.
    ProgrammerErrors() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProgrammerErrors, AMixerCommandForAVoiceSlotItDoesNotHaveStops) {
    Mixer::Config config;
    config.maxSources = 8;
    config.maxGenerators = 2;
    Mixer mixer(config);
    EXPECT_TRUE(mixer.push(voiceCommand(7))) << "the last slot is its own";
    for (int slot : {8, -1, 1 << 20}) {
        SCOPED_TRACE(slot);
        EXPECT_DEATH(mixer.push(voiceCommand(slot)), "voice slot");
        EXPECT_DEATH(mixer.freeSlot(slot), "voice slot");
    }
    MixCommand generator;
    generator.type = MixCommand::Type::RemoveGenerator;
    generator.slot = 2;
    EXPECT_DEATH(mixer.push(generator), "generator slot");
}

TEST_F(ProgrammerErrors, RemovingAGeneratorTheEngineDoesNotHoldStops) {
    AudioEngine audio;
    audio.openOffline(48000);
    const int id = audio.addGenerator(std::make_shared<Silence>());
    ASSERT_GE(id, 0);
    EXPECT_DEATH(audio.removeGenerator(id + 1), "generator");
    EXPECT_DEATH(audio.removeGenerator(1000), "generator");
    audio.removeGenerator(id);
    EXPECT_DEATH(audio.removeGenerator(id), "generator") << "removed twice";
    audio.close();
    audio.removeGenerator(id);  // a closed engine has let go of every generator already
}

#else

TEST(ProgrammerErrors, ReleaseBuildsIgnoreCallsForSlotsAndIdsThatAreNotTheirs) {
    Mixer::Config config;
    config.maxSources = 2;
    Mixer mixer(config);
    EXPECT_TRUE(mixer.push(voiceCommand(2)));
    mixer.applyPending();  // dropped: no voice is touched
    mixer.freeSlot(-1);
    mixer.freeSlot(2);
    // Only the mixer's own slots are handed out.
    std::vector<int> slots;
    for (int s; (s = mixer.allocSlot()) >= 0;) slots.push_back(s);
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{0, 1}));
    AudioEngine audio;
    audio.openOffline(48000);
    audio.removeGenerator(5);
    audio.removeGenerator(-1);
}

#endif

}  // namespace
}  // namespace engine
