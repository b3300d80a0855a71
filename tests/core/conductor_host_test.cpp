// A run through the headless host as the app sets it up: the mix rendered offline in
// step with the host clock, recorded to a file, with floor kicks asked for the run.
// The recording holds every kick on its sample.
#include "audio/ConductorFixture.h"

#include "platform/host.h"
#include "platform/input.h"

#include <gtest/gtest.h>

namespace {

// Twelve letters give thirteen floors and so twelve kicks, since the starting floor gets none.
TEST(ConductorThroughTheHost, ARecordedRunWithHitSoundsHasEveryKickOnItsSample) {
    engine::log::setQuiet(true);
    audiotest::resetSwitches();
    engine::HostConfig cfg;
    cfg.headless = true;
    cfg.fps = 50;
    std::string error;
    auto host = engine::Host::create(cfg, error);
    ASSERT_TRUE(host) << error;
    audiotest::TempFolder tmp;
    const std::string wav = tmp.file("run.wav");
    {
        engine::Preferences prefs;
        engine::AudioEngine audio;
        engine::Engine eng;
        engine::Input input;
        audio.openOffline(48000, 2);
        // The callback holds a reference to `audio`, which ends with this block, so the host must
        // not run another frame after it.
        host->beforeFrame = [&audio](double now) { audio.renderOffline(now); };
        ASSERT_TRUE(audio.startRecording(wav));

        engine::Scene& scene = eng.createEmptyScene("1-1");
        audiotest::FakePause controller;  // a play scene
        scene.createObject("PlayContext").addComponent<PlayContext>().pause = &controller;
        auto& maker = scene.createObject("LevelMaker").addComponent<scrLevelMaker>();
        maker.leveldata = "RRRRRRRRRRRR";
        maker.MakeLevel();
        maker.CalculateFloorEntryTimes(132, 1);
        engine::GameObject& o = scene.createObject("Conductor");
        o.addComponent<KrAudioSource>();
        scrConductor& conductor = o.addComponent<scrConductor>();
        conductor.bpm = 132;
        conductor.addoffset = 0.25f;
        AudioManager::Instance()->audioLib["sndKick"] = audiotest::impulse(1.f, "sndKick");
        // With the count-in off, the kicks are the only scheduled sounds that could be found in
        // the recording.
        GCS::playCountdownHatsAndCymbal = false;
        // A scene with a pause controller gets no floor kicks unless they are asked for. The
        // switch is static and outlives this conductor.
        scrConductor::forceHitSoundsForRun = true;  // --hitsounds

        host->runFrame(eng, input);
        conductor.StartMusic();
        // The song starts about 1.1 s after StartMusic and the offset delays each kick by 0.25 s,
        // so the last one falls about 1.35 s plus its entry time after `dspTime`. The 1.7 s
        // allowed here covers that.
        const double end = conductor.dspTime + 1.2 + maker.listFloors.back()->entryTime + 0.5;
        while (host->now() < end) host->runFrame(eng, input);
        ASSERT_TRUE(audio.stopRecording());

        engine::ClipResult recorded = engine::decodeAudioFile(wav);
        ASSERT_TRUE(recorded.ok()) << recorded.message;
        std::vector<int64_t> kicks;
        // The exact comparison is intended: a kick that was scaled, resampled or mixed with
        // another sound would no longer be 1 and would be missing from the count.
        for (int64_t f = 0; f < recorded.clip->frames(); ++f)
            if (recorded.clip->sample(f, 0) == 1.f) kicks.push_back(f);
        ASSERT_EQ(kicks.size(), maker.listFloors.size() - 1);
        // Floor 0 has no kick, so floor i belongs to entry i - 1. The equal sizes asserted above
        // keep that index in range.
        for (size_t i = 1; i < maker.listFloors.size(); ++i)
            EXPECT_EQ(kicks[i - 1], std::llround(conductor.AudioTimeOfSongTime(maker.listFloors[i]->entryTime) * 48000))
                << "floor " << i;
    }
    audiotest::resetSwitches();
}

}  // namespace
