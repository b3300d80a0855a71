// Acceptance and judgment of a press come from one signed error, so they agree.
#include "core/HitWindow.h"
#include "base/KrConstants.h"
#include "base/scrMisc.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class HitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        GCS::reset();
        KrC::reset();
        engine::log::setQuiet(true);
    }
    void TearDown() override {
        GCS::reset();
        KrC::reset();
    }
};

bool isOutside(HitMargin m) { return m == HitMargin::TooEarly || m == HitMargin::TooLate; }

}  // namespace

TEST_F(HitWindowTest, ErrorsAroundEveryThresholdAtAGentleTempo) {
    // At 100 bpm the fixed margins (60°, 45°, 30°) are wider than the minimum times.
    struct Case {
        double error;
        HitMargin expected;
    };
    const Case cases[] = {
        {-360, HitMargin::TooEarly},  // two beats early: half a turn wrap must not make it Perfect
        {-270, HitMargin::TooEarly},  // 1.5 beats early: not TooLate
        {-60, HitMargin::TooEarly},   {-59.9, HitMargin::VeryEarly}, {-45, HitMargin::VeryEarly},
        {-44.9, HitMargin::EarlyPerfect}, {-30, HitMargin::EarlyPerfect}, {-29.9, HitMargin::Perfect},
        {0, HitMargin::Perfect},      {30, HitMargin::Perfect},      {30.1, HitMargin::LatePerfect},
        {45, HitMargin::LatePerfect}, {45.1, HitMargin::VeryLate},   {59.9, HitMargin::VeryLate},
        {60, HitMargin::TooLate},     {179, HitMargin::TooLate},
    };
    HitWindow w = HitWindow::For(100, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(w.Judge(c.error), c.expected);
        EXPECT_EQ(w.Accepts(c.error), !isOutside(c.expected));
    }
}

TEST_F(HitWindowTest, AcceptanceAndJudgmentAgreeWithGetHitMarginInsideHalfATurn) {
    // Sweeping errors across tempos and pitches: a press is accepted exactly when it is
    // not judged TooEarly/TooLate, and inside the window the judgment is GetHitMargin's.
    const float tempos[] = {60, 100, 180, 400, 900, 1400};
    const float pitches[] = {0.5f, 1, 1.5f};
    for (float bpm : tempos)
        for (float pitch : pitches)
            for (bool cw : {true, false}) {
                HitWindow w = HitWindow::For(bpm, pitch);
                const float ref = 2.0f;
                for (double e = -179.5; e < 179.5; e += 0.731) {
                    double angle = ref + e * scrMisc::DEG2RAD * (cw ? 1 : -1);
                    double err = HitWindow::SignedErrorDegrees(angle, ref, cw);
                    HitMargin j = w.Judge(err);
                    ASSERT_EQ(w.Accepts(err), !isOutside(j)) << bpm << " bpm, error " << e;
                    // Exactly on a threshold the two roundings (float degrees there, double
                    // here) may fall either way; the boundary table above covers those.
                    bool nearThreshold = false;
                    for (double t : {double(w.pure), double(w.perfect), w.accept})
                        nearThreshold = nearThreshold || std::fabs(std::fabs(err) - t) < 1e-3;
                    if (w.Accepts(err) && !nearThreshold) {
                        ASSERT_EQ(j, scrMisc::GetHitMargin(float(angle), ref, cw, bpm, pitch))
                            << bpm << " bpm, pitch " << pitch << ", error " << e;
                    }
                }
            }
}

TEST_F(HitWindowTest, SignedErrorFollowsTheDirectionOfTravel) {
    EXPECT_LT(HitWindow::SignedErrorDegrees(1.0, 1.1, true), 0);   // clockwise, before the target
    EXPECT_GT(HitWindow::SignedErrorDegrees(1.0, 1.1, false), 0);  // counter-clockwise, past it
    EXPECT_NEAR(HitWindow::SignedErrorDegrees(1.0 - 4 * M_PI, 1.0, true), -720, 1e-3);
}

TEST_F(HitWindowTest, TheOuterThresholdIsOneNumberForBothDecisions) {
    // Exactly 60° early at 400 bpm: the window and the judgment see the same value, so
    // the press is refused and tallied TooEarly (never accepted yet judged TooEarly).
    HitWindow w = HitWindow::For(400, 1);
    ASSERT_EQ(w.counted, 60.f);
    double angle = 1.0, target = angle + 60.0 * scrMisc::DEG2RAD;
    double e = HitWindow::SignedErrorDegrees(angle, target, true);
    EXPECT_EQ(w.Accepts(e), !isOutside(w.Judge(e)));
    EXPECT_EQ(w.Judge(e), w.Accepts(e) ? HitMargin::VeryEarly : HitMargin::TooEarly);
}

TEST_F(HitWindowTest, PerfectOnlyWindowIsTheJudgmentsOwnPerfectThreshold) {
    // Slow: the perfect threshold is the fixed 45°; 50° late is refused as TooLate.
    HitWindow slow = HitWindow::For(100, 1, true);
    EXPECT_EQ(slow.accept, 45.0);
    EXPECT_EQ(slow.Judge(50), HitMargin::TooLate);
    EXPECT_EQ(slow.Judge(44), HitMargin::LatePerfect);
    // Fast: 0.03 s covers more than 45°, and the window grows with it, so a press the
    // judgment calls LatePerfect is never refused.
    HitWindow fast = HitWindow::For(1200, 1, true);
    EXPECT_GT(fast.perfect, 45.f);
    EXPECT_EQ(fast.accept, double(fast.perfect));
    double e = (fast.pure + fast.perfect) / 2;
    EXPECT_TRUE(fast.Accepts(e));
    EXPECT_EQ(fast.Judge(e), HitMargin::LatePerfect);
    EXPECT_EQ(fast.Judge(fast.perfect + 1), HitMargin::TooLate);
}

TEST_F(HitWindowTest, WindowClosesBeforeTheLateMissAtAnyTempo) {
    // Above about 1500 bpm × speed × pitch, 0.04 s is more than half a turn; the window
    // stays short of the late miss (180°) so the miss can never come first.
    for (float tempo : {1000.f, 1500.f, 2000.f, 6000.f}) {
        HitWindow w = HitWindow::For(tempo, 1);
        EXPECT_LT(w.accept, 180.0) << tempo;
        EXPECT_LE(w.accept, HitWindow::kMaxAcceptDegrees) << tempo;
        EXPECT_EQ(w.Judge(179), HitMargin::TooLate) << tempo;
    }
    EXPECT_GT(HitWindow::For(2000, 1).counted, 180.f);
}
