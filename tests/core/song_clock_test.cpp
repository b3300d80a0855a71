// The song clock: the one conversion between audio-clock time and song time, and the
// conductor and the controller reading the same song time through it at any pitch.
#include "core/SongClock.h"
#include "play_harness.h"

#include "audio/KrAudioSource.h"

using namespace playtest;

TEST(SongClock, SongTimeAndAudioTimeAreEachOthersInverseAtAnyPitch) {
    struct Case {
        double pitch, levelOffset, inputOffset, sinceStart, songTime;
    };
    const Case cases[] = {
        {1.0, 0.5, 0.1, 2.0, 1.4},   // 1 × (2 − 0.1) − 0.5
        {1.2, 0.5, 0.1, 2.0, 1.78},  // 1.2 × (2 − 0.1) − 0.5
        {0.75, -0.25, 0.05, 3.0, 0.75 * 2.95 + 0.25},
        {1.1, 0.0, 0.0, 600.0, 660.0},
    };
    for (const Case& c : cases) {
        const SongClock clock{100.0, c.pitch, c.levelOffset, c.inputOffset};
        EXPECT_NEAR(clock.songTimeAt(100.0 + c.sinceStart), c.songTime, 1e-9) << "pitch " << c.pitch;
        // The audio time of a song time leaves the input offset out: it is when the
        // song plays it, not when a press for it registers.
        const SongClock noInput{100.0, c.pitch, c.levelOffset, 0.0};
        EXPECT_NEAR(noInput.songTimeAt(clock.audioTimeOf(c.songTime)), c.songTime, 1e-9);
    }
}

TEST(SongClock, ThePressClockAndTheConductorAgreeAtAPitchNoFloatHolds) {
    // At pitch 1.1 (practice at a speed trial's 1.1, or an editor level's 110 %) the
    // controller used to turn audio time into song time through a float pitch, so a
    // press at the audio clock of this frame read a different song time from the
    // conductor's position of the same frame.
    PlayHarness h;
    h.options.inputOffset = 0.03f;
    h.load(Level("RRRRRRRRRRRR", 100));
    engine::GameObject& holder = h.cond().gameObject();
    h.cond().song = &holder.addComponent<KrAudioSource>();
    h.cond().song->setPitch(1.1);
    ASSERT_NE(double(float(1.1)), 1.1);
    ASSERT_TRUE(h.untilScheduled());
    h.frames(120);
    for (int i = 0; i < 5; ++i) {
        h.frame();
        EXPECT_EQ(h.ctrl().SongTimeAtAudioTime(h.cond().dspTime), h.cond().songposition_minusi())
            << "frame " << i << " at song time " << h.songPos();
    }
}
