/*
 * Checks the arithmetic that turns angles and tempo into time and judges a hit. Angles are in
 * radians and grow clockwise, and half a turn lasts one beat. A hit's signed error in degrees is
 * compared with three windows, each the larger of a fixed angle and a minimum time converted to an
 * angle at the current tempo. The windows come from global switches and the platform setting, so
 * the fixture resets both around each test. Random integers and the debug caption are covered at
 * the end.
 */
#include "base/KrConstants.h"
#include "base/scrMisc.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests overwrite hit margins, the mobile setting and debug mode, which are all global.
// Resetting before as well as after also shields them from tests in other suites.
class TimingMath : public ::testing::Test {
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

constexpr float kDeg = scrMisc::DEG2RAD;

}  // namespace

TEST_F(TimingMath, ConstantsAreTheNearestSinglePrecisionValues) {
    // The expected value is worked out in double and rounded once. Deriving it from an already
    // rounded float could be off in the last place.
    EXPECT_EQ(scrMisc::TWO_PI, float(2 * M_PI));
    EXPECT_EQ(scrMisc::PI, float(M_PI));
    EXPECT_EQ(scrMisc::HALF_PI, float(M_PI / 2));
    EXPECT_EQ(scrMisc::RAD2DEG, float(180 / M_PI));
    EXPECT_EQ(scrMisc::DEG2RAD, float(M_PI / 180));
    EXPECT_EQ(double(scrMisc::PI), 3.1415927410125732);
}

TEST_F(TimingMath, ModuloAndAngleHelpers) {
    // The result takes the sign of the modulus: -0.5 + 6.2831855 = 5.7831855, where `std::fmod`
    // would give -0.5.
    EXPECT_NEAR(scrMisc::mod(-0.5f, scrMisc::TWO_PI), 5.7831855f, 1e-6);
    EXPECT_NEAR(scrMisc::incrementAngle(6.0f, 1.0f), 7.0f - scrMisc::TWO_PI, 1e-6);
    EXPECT_EQ(scrMisc::mod(scrMisc::TWO_PI, scrMisc::TWO_PI), 0.f);
    // Adding 2π to such a tiny negative number rounds to 2π itself in single precision, which
    // would lie outside the range from 0 up to the modulus.
    EXPECT_EQ(scrMisc::mod(-1e-9f, scrMisc::TWO_PI), 0.f) << "never returns the modulus itself";
    EXPECT_EQ(scrMisc::ModInt(-1, 7), 6);
    EXPECT_EQ(scrMisc::ModInt(-14, 7), 0);
    EXPECT_EQ(scrMisc::ModInt(15, 7), 1);
    // The direct difference is 6.1, so the shorter way round is 2π - 6.1 = 0.1832.
    EXPECT_NEAR(scrMisc::getAcuteAngle(0.1f, 6.2f), 0.18318531f, 1e-6) << "wraps across 0";
    EXPECT_TRUE(scrMisc::isAcuteDiffInMargin(0.1f, 6.2f, 0.2f));
    EXPECT_FALSE(scrMisc::isAcuteDiffInMargin(0.f, 0.5f, 0.5f)) << "the margin is strict";
    EXPECT_FALSE(scrMisc::isDiffInMargin(0.1, 0.1 + 2 * M_PI, 0.5)) << "no wrap-around";
    EXPECT_TRUE(scrMisc::IsFirstAngleOnLeft(0.f, 1.f));
    EXPECT_FALSE(scrMisc::IsFirstAngleOnLeft(1.f, 0.f));
    EXPECT_NEAR(scrMisc::Remap(5, 0, 10, 100, 200), 150, 1e-5);
    // Angle 0 points up, so x is the sine and y the cosine, each times the length 2.
    engine::Vec2 v = scrMisc::getVectorFromAngle(scrMisc::HALF_PI, 2);
    EXPECT_NEAR(v.x, 2, 1e-6) << "π/2 points right";
    EXPECT_NEAR(v.y, 0, 1e-6);
}

TEST_F(TimingMath, AngleMovedAndTimeBetweenAngles) {
    struct Case {
        bool cw;
        float speed, angle, seconds;
    };
    // At 120 bpm a beat, or half a turn, lasts 0.5 s. Clockwise from 0 to π/2 is a quarter turn,
    // 0.25 s; counter-clockwise it is three quarters, 0.75 s. Speed 2 halves both.
    const Case cases[] = {
        {true, 1, scrMisc::HALF_PI, 0.25f},
        {false, 1, 3 * scrMisc::HALF_PI, 0.75f},
        {true, 2, scrMisc::HALF_PI, 0.125f},
        {false, 2, 3 * scrMisc::HALF_PI, 0.375f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(scrMisc::GetAngleMoved(0, scrMisc::HALF_PI, c.cw), c.angle, 1e-6);
        EXPECT_NEAR(scrMisc::GetTimeBetweenAngles(0, scrMisc::HALF_PI, c.speed, 120, c.cw), c.seconds, 1e-6)
            << "cw " << c.cw << " speed " << c.speed;
    }
    // 3π is one turn and a half, which leaves π, one beat of 0.5 s at 120 bpm.
    EXPECT_NEAR(scrMisc::AngleToTime(3 * scrMisc::PI, 120), 0.5f, 1e-6) << "reduced to one turn first";
    EXPECT_NEAR(scrMisc::TimeToAngle(0.5f, 120, 1), scrMisc::PI, 1e-6);
    EXPECT_NEAR(scrMisc::TimeToAngle(0.5f, 120, 2), scrMisc::TWO_PI, 1e-5) << "pitch speeds the song up";
    // Seconds per beat: 60 / 100.
    EXPECT_FLOAT_EQ(scrMisc::bpm2crotchet(100), 0.6f);
}

TEST_F(TimingMath, HitMarginJudgesBySignedErrorAndWindows) {
    const float ref = 1.0f;
    struct Case {
        const char* what;
        float errorDegrees;  // positive: late in the direction of travel
        bool cw;
        float bpmTimesSpeed;
        bool mobile;
        HitMargin expected;
    };
    // A minimum time becomes an angle as seconds × tempo / 60 × 180. At 400 the mobile 0.09 s
    // gives 0.09 × 400 × 3 = 108°, so 100° late still counts; the desktop 0.04 s gives 48°, the
    // fixed 60° governs and 70° is too late. At 1000 the pure window is 75°, so 70° early is
    // perfect.
    const Case cases[] = {
        {"exact", 0, true, 100, false, HitMargin::Perfect},
        {"50 early, slow tempo, fixed angles govern", -50, true, 100, false, HitMargin::VeryEarly},
        {"50 early counter-clockwise", -50, false, 100, false, HitMargin::VeryEarly},
        {"35 late", 35, true, 100, false, HitMargin::LatePerfect},
        {"40 early", -40, true, 100, false, HitMargin::EarlyPerfect},
        {"59 late", 59, true, 100, false, HitMargin::VeryLate},
        {"61 late", 61, true, 100, false, HitMargin::TooLate},
        {"61 early", -61, true, 100, false, HitMargin::TooEarly},
        // bpm × speed 400: the mobile minimum times give 108°, 84°, 60°.
        {"70 late, fast, mobile", 70, true, 400, true, HitMargin::LatePerfect},
        {"100 late, fast, mobile", 100, true, 400, true, HitMargin::VeryLate},
        // The desktop minimum times give only 48°, 36°, 24° there: the fixed angles govern.
        {"70 late, fast, desktop", 70, true, 400, false, HitMargin::TooLate},
        // At 1000 the desktop set governs: 120°, 90°, 75° (pure raised to 0.025 s).
        {"100 late, very fast, desktop", 100, true, 1000, false, HitMargin::VeryLate},
        {"70 early, very fast, desktop", -70, true, 1000, false, HitMargin::Perfect},
    };
    for (const Case& c : cases) {
        KrC::setForceMobile(c.mobile);
        // Late means the planet passed the reference angle in its direction of travel.
        float hit = ref + (c.cw ? 1 : -1) * c.errorDegrees * kDeg;
        // The sign in `hit` follows the direction of travel, so one signed error in the table
        // means early or late alike for both directions.
        EXPECT_EQ(scrMisc::GetHitMargin(hit, ref, c.cw, c.bpmTimesSpeed, 1), c.expected) << c.what;
    }
}

TEST_F(TimingMath, HitMarginSameAnglesOppositeDirectionsSwapEarlyAndLate) {
    // The hit angle is 50° below the reference. Moving clockwise the planet has yet to reach it;
    // moving counter-clockwise it has already passed it.
    float ref = 2.0f, hit = ref - 50 * kDeg;
    EXPECT_EQ(scrMisc::GetHitMargin(hit, ref, true, 100, 1), HitMargin::VeryEarly);
    EXPECT_EQ(scrMisc::GetHitMargin(hit, ref, false, 100, 1), HitMargin::VeryLate);
}

TEST_F(TimingMath, HitMarginThresholdsAreStrict) {
    // hit 0, ref 0.5: the error is exactly 0.5 rad in degrees, early when clockwise.
    const float edge = 0.5f * scrMisc::RAD2DEG;
    // At a tempo of 1 the minimum times shrink to a fraction of a degree, 0.04 s being 0.12°, so
    // the margins set here are what decides. The edge is about 28.6°.
    GCS::HITMARGIN_PURE = edge;
    EXPECT_EQ(scrMisc::GetHitMargin(0, 0.5f, true, 1, 1), HitMargin::EarlyPerfect) << "-pure is the worse";
    EXPECT_EQ(scrMisc::GetHitMargin(0, 0.5f, false, 1, 1), HitMargin::Perfect) << "+pure is the better";
    GCS::reset();
    // The inner margins are lowered below the edge so that the outermost one is the limit being
    // met.
    GCS::HITMARGIN_PURE = 10;
    GCS::HITMARGIN_PERFECT = 20;
    GCS::HITMARGIN_COUNTED = edge;
    EXPECT_EQ(scrMisc::GetHitMargin(0, 0.5f, true, 1, 1), HitMargin::TooEarly);
    EXPECT_EQ(scrMisc::GetHitMargin(0, 0.5f, false, 1, 1), HitMargin::VeryLate);
    // A counted margin below the perfect one: the order of tests decides.
    GCS::reset();
    // An error of 42° is beyond the counted margin but within the perfect one. The counted margin
    // is tested first, so the hit is too late.
    GCS::HITMARGIN_COUNTED = 40;
    EXPECT_EQ(scrMisc::GetHitMargin(1 + 42 * kDeg, 1, true, 1, 1), HitMargin::TooLate);
}

TEST_F(TimingMath, MinimumSecondsFollowThePlatformAndTheAbsoluteFloor) {
    EXPECT_FLOAT_EQ(scrMisc::MinimumSeconds(scrMisc::Window::Counted), 0.04f);
    EXPECT_FLOAT_EQ(scrMisc::MinimumSeconds(scrMisc::Window::Perfect), 0.03f);
    EXPECT_FLOAT_EQ(scrMisc::MinimumSeconds(scrMisc::Window::Pure), 0.025f) << "0.02 raised to the floor";
    // Capturing starts after the desktop questions, so just those with the mobile setting on are
    // counted.
    engine::log::Capture capture;
    KrC::setForceMobile(true);
    EXPECT_TRUE(scrMisc::IsMobile());
    EXPECT_FLOAT_EQ(scrMisc::MinimumSeconds(scrMisc::Window::Counted), 0.09f);
    EXPECT_EQ(double(scrMisc::MinimumSeconds(scrMisc::Window::Counted)), 0.09000000357627869);
    // The floor now exceeds the mobile minimum of the pure window as well, so the floor is
    // returned.
    GCS::HITMARGIN_ABSOLUTE_MINIMUM_SECONDS = 0.1f;
    EXPECT_FLOAT_EQ(scrMisc::MinimumSeconds(scrMisc::Window::Pure), 0.1f);
    // The four are the direct call and the three `MinimumSeconds` calls since the capture began;
    // each asks for the platform anew.
    EXPECT_EQ(capture.count(engine::LogLevel::Info, "isMobile: true"), 4) << "one line per question";
}

TEST_F(TimingMath, RandomIntegers) {
    engine::log::Capture capture;
    // The first argument is the largest value allowed. With 0 there is nothing else to pick, so 0
    // is returned and logged.
    EXPECT_EQ(scrMisc::GetNewRandInt(0, 5), 0);
    EXPECT_EQ(capture.count(engine::LogLevel::Info, "tried to get a different int when max was zero :/"), 1);
    // From 0 and 1 without the previous 0, just 1 is left. Repeating it catches a draw that would
    // now and then return the old value.
    for (int k = 0; k < 50; ++k) EXPECT_EQ(scrMisc::GetNewRandInt(1, 0), 1);
    bool seen[4] = {};
    // Over 400 draws from four values, missing one by chance is practically impossible.
    for (int k = 0; k < 400; ++k) {
        int r = scrMisc::GetRandInt(3);
        // These bounds must stop the test on failure, since `r` is the index into `seen`.
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 3) << "max is inclusive";
        seen[r] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(TimingMath, StatusCaptionOnlyInDebugMode) {
    std::vector<std::string> written;
    // The hook writes into a local list, so it has to be cleared again before the test returns.
    scrMisc::services().writeStatus = [&](std::string_view t) { written.emplace_back(t); };
    EXPECT_EQ(scrMisc::incrementFloat(1.5f, 1), 2.5f);
    EXPECT_TRUE(written.empty());
    KrC::setDebug(true);
    // The caption shows the new x, 1 + 0.5. The earlier `incrementFloat` call is missing from the
    // list because debug mode was still off.
    scrMisc::incrementX({1, 2}, 0.5f);
    scrMisc::WriteStringToStatus("hello");
    EXPECT_EQ(written, (std::vector<std::string>{"1.5", "hello"}));
    scrMisc::services() = {};
}
