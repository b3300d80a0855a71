// The offsets' one rule: every change lands on the hundredths and within ±1 s,
// whether it comes from [ and ], a settings entry or an adjustment.
#include "audio/ConductorFixture.h"

#include "core/OffsetRule.h"
#include "platform/input.h"
#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(OffsetRule, AChangeLandsOnTheHundredthsWithinOneSecond) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value, delta, expected;
    } cases[] = {
        {0.12f, 0.01f, 0.13f},   {0.12f, -0.01f, 0.11f},  {0.123f, -0.01f, 0.11f},  // back onto the hundredths
        {0.99f, 0.01f, 1.0f},    {0.995f, 0.01f, 1.0f},   {1.0f, 0.01f, 1.0f},      // the top stays
        {-1.0f, -0.01f, -1.0f},  {-0.99f, -0.01f, -1.0f}, {0.0f, 0.03f, 0.03f},
        {0.1f, -0.032f, 0.07f},  {0.0f, 2.5f, 1.0f},      {0.5f, -7.0f, -1.0f},     // an adjustment, limited
        {7.5f, -0.01f, 0.99f},   {inf, 0.0f, 1.0f},       {std::nanf(""), 0.01f, 0.01f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffsetRule::Moved(c.value, c.delta), c.expected) << c.value << " moved by " << c.delta;
    // A hundred steps up from -1 never drift off the hundredths.
    float v = -1.0f;
    for (int i = 0; i < 100; ++i) v = OffsetRule::Moved(v, OffsetRule::kStep);
    EXPECT_EQ(v, 0.0f);
}

class OffsetKeys : public audiotest::ConductorRun {
protected:
    void press(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        input.handleEvent(e, now());
        frame();
        input.endFrame();
        e.type = SDL_KEYUP;
        input.handleEvent(e, now());
    }
    engine::Input input;
};

// The brackets once went on without limit and off the hundredths (1.0 + 0.01 = 1.01,
// and 0.123 stepped to 0.113); they follow the settings entry's rule now.
TEST_F(OffsetKeys, TheBracketsStopAtTheLimitsAndStepOnTheHundredths) {
    audiotest::TempFolder tmp;
    engine::Preferences prefs(tmp.path() / "prefs.txt");
    const bool keys = GCS::d_calibration;
    GCS::d_calibration = true;
    runFrames(1);

    conductor->calibration_i = 1.0f;
    press(SDLK_RIGHTBRACKET);
    EXPECT_EQ(conductor->calibration_i, 1.0f) << "1 s is the top";
    conductor->calibration_i = -1.0f;
    press(SDLK_LEFTBRACKET);
    EXPECT_EQ(conductor->calibration_i, -1.0f) << "-1 s is the bottom";
    conductor->calibration_i = 0.123f;  // a value stored by another routine
    press(SDLK_LEFTBRACKET);
    EXPECT_EQ(conductor->calibration_i, 0.11f);
    EXPECT_EQ(prefs.getFloat("offset"), 0.11f) << "saved as held";
    conductor->calibration_i = 0.995f;
    press(SDLK_RIGHTBRACKET);
    EXPECT_EQ(conductor->calibration_i, 1.0f);

    conductor->calibration_v = 1.0f;
    EXPECT_FALSE(conductor->MoveVisualOffset(OffsetRule::kStep)) << "the visual offset keeps the same limits";
    EXPECT_EQ(conductor->calibration_v, 1.0f);
    GCS::d_calibration = keys;
}

}  // namespace
