// The failure bar: damage, the drain by the song's advance, arming after a second of
// real time, and failing once when it overflows.
#include "fx_fixture.h"

#include "fx/scrFailBar.h"
#include "platform/scene.h"

#include <vector>

namespace {

// Keeps two clocks apart: run() lets real time pass with the song still, while play() also moves
// the song, so arming and draining can be tested separately.
class FailBarTest : public FxFixture {
protected:
    FailBarTest() {
        // The song clock is driven by hand: it stands still unless a test advances it.
        cond = &addConductor(120);
        cond->enabled = false;
        bar = &scrFailBar::Create(*scene);
        frame();
    }
    /// Frames of 1/60 s in which the song advances by the same time (pitch 1).
    void play(double seconds) {
        // Rounds to whole frames with a minimum of one, so play(0) still runs a frame and moves
        // the song by 1/30 beat at 120 bpm.
        int frames = std::max(1, int(std::lround(seconds / kFrame)));
        for (int i = 0; i < frames; ++i) {
            cond->deltaSongPos = kFrame;
            frame();
        }
        // Left at kFrame, the step would go on draining the bar in later frame() and run() calls.
        cond->deltaSongPos = 0;
    }
    void arm() { run(scrFailBar::ArmDelay + 0.05); }

    scrConductor* cond = nullptr;
    scrFailBar* bar = nullptr;
};

}  // namespace

// Each press adds 0.5 and the bar fails above 1. Presses at 0, 0.6 and 1.2 beats leave 1.5 - 1.2 *
// 0.4 = 1.02, which fails; spread over 1.4 beats they leave 0.94, which does not.
TEST_F(FailBarTest, RejectedPressesWithinABeatAndAQuarterOverflowOnlyWhenThreeComeTogether) {
    // Press times in beats (crotchet 0.5 s); the bar drains 0.4 per beat.
    struct Case {
        const char* name;
        std::vector<double> beats;
        bool fails;
    } cases[] = {
        {"two at once", {0, 0}, false},
        {"two, then a third two beats later", {0, 0.01, 2}, false},
        {"three within one beat", {0, 0.5, 1}, true},
        {"three within 1.2 beats", {0, 0.6, 1.2}, true},
        {"three spread over 1.4 beats", {0, 0.7, 1.4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewind() also disarms the bar, so each case has to arm it again before it can fail.
        bar->Rewind();
        arm();
        double t = 0;
        for (double b : c.beats) {
            play(b * 0.5 - t);
            t = b * 0.5;
            bar->Damage();
        }
        frame();
        EXPECT_EQ(bar->failCalled, c.fails) << "value " << bar->value;
    }
}

TEST_F(FailBarTest, TheBarDrainsWithTheSongNotWithTheClock) {
    arm();
    bar->Damage();
    run(2);
    EXPECT_FLOAT_EQ(bar->value, 0.5f) << "a song that stands still drains nothing";
    play(0.5);
    EXPECT_NEAR(bar->value, 0.1f, 1e-3f) << "0.4 per beat of song";
    // Two beats would take 0.8 from the remaining 0.1, so the value must stop at 0.
    play(1);
    EXPECT_FLOAT_EQ(bar->value, 0) << "never below empty";
}

TEST_F(FailBarTest, DamageCountsBeforeArmingButTheRunFailsOnlyOnceArmed) {
    bar->Damage();
    bar->Damage();
    bar->Damage();
    EXPECT_FLOAT_EQ(bar->value, 1.5f);
    run(0.5);
    EXPECT_FALSE(bar->failCalled) << "not armed during the first second";
    run(0.6);
    EXPECT_TRUE(bar->activateBar);
    EXPECT_TRUE(bar->failCalled) << "fails in the first armed frame";
}

TEST_F(FailBarTest, ArmingCountsRealTimeWhateverTheTimeScale) {
    engine::Time::timeScale = 0;
    run(scrFailBar::ArmDelay + 0.1);
    EXPECT_TRUE(bar->activateBar);
    engine::Time::timeScale = 1;
}

TEST_F(FailBarTest, OneMorePressOverNinetyPercentFailsOnceAndRewindRearms) {
    arm();
    bar->value = 0.9f;
    bar->Damage();
    frame();
    EXPECT_TRUE(bar->failCalled);
    bar->Damage();
    frame();
    EXPECT_TRUE(bar->failCalled) << "the failure is triggered once";
    bar->Rewind();
    EXPECT_FLOAT_EQ(bar->value, 0);
    EXPECT_FALSE(bar->failCalled);
    EXPECT_FALSE(bar->activateBar) << "armed again a second later";
}

TEST_F(FailBarTest, TheDrumControllerDamagesLess) {
    // Damage is divided by 1.7, about 0.294 a press, so three presses together reach only 0.88 and
    // do not overflow.
    GCS::d_drumcontroller = true;
    bar->Damage();
    EXPECT_NEAR(bar->value, 0.5f / 1.7f, 1e-6f);
}

TEST_F(FailBarTest, AnInactiveBarNeitherDrainsNorFails) {
    // Armed first, so that only isactive can hold the failure back: 1.5 is over the limit, and
    // half a second of song would otherwise drain 0.4.
    arm();
    bar->isactive = false;
    bar->Damage();
    bar->Damage();
    bar->Damage();
    play(0.5);
    EXPECT_FLOAT_EQ(bar->value, 1.5f);
    EXPECT_FALSE(bar->failCalled);
}
