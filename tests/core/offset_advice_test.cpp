// The offset a run suggests: the median signed error of its accepted presses once
// there are at least 16, offered on the screen after the run with the key that
// accepts it, and accepted through the offsets' one rule.
#include "play_harness.h"

#include "core/OffsetAdvice.h"
#include "core/OffsetRule.h"
#include "game/PlayHud.h"
#include "platform/prefs.h"
#include "platform/render/ui_graphics.h"
#include "text/KrString.h"

#include <cmath>
#include <optional>

using namespace playtest;

namespace {

std::vector<double> lateBy(double seconds, int n, double noise = 0) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(seconds + noise * std::sin(i * 2.3));
    return out;
}

// A positive error is a late press and raises the offset. The result is the change that remains
// after rounding and limiting: -0.052 on 0.10 gives 0.048, which rounds to 0.05, so the change is
// -0.05. At 0.99 a median of 0.030 would reach 1.02, is held at 1.0 and leaves 0.01. A change of
// zero is reported as no value.
TEST(OffsetAdvice, TheMedianOfEnoughPressesMovedByTheOffsetsRule) {
    struct Case {
        const char* what;
        std::vector<double> errors;
        float offset;
        std::optional<float> expected;
    } cases[] = {
        {"30 ms late everywhere", lateBy(0.030, 16), 0.0f, 0.03f},
        {"30 ms late with noise", lateBy(0.030, 40, 0.025), 0.0f, 0.03f},
        {"early", lateBy(-0.052, 20), 0.10f, -0.05f},
        {"fifteen presses say nothing", lateBy(0.030, 15), 0.0f, std::nullopt},
        {"within the rule's rounding: nothing to change", lateBy(0.004, 30), 0.0f, std::nullopt},
        {"the limit holds", lateBy(0.030, 16), 0.99f, 0.01f},
        {"at the limit nothing is offered", lateBy(0.030, 16), 1.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<float> got = OffsetAdvice::Adjustment(c.errors, c.offset);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            // A tolerance is needed because the change is a difference of floats, and 1.0f - 0.99f
            // is not exactly 0.01f.
            EXPECT_NEAR(*got, *c.expected, 1e-6);
        }
    }
    // The input is deliberately unsorted. In order it is -0.2, 0.01, 0.02, 0.5, and the middle
    // pair averages 0.015.
    EXPECT_DOUBLE_EQ(OffsetAdvice::Median({0.01, 0.5, -0.2, 0.02}), 0.015) << "an even count: the middle pair's mean";
    EXPECT_DOUBLE_EQ(OffsetAdvice::Median({0.3, -0.1, 0.02}), 0.02);
}

// Plays a level of `floors` floors, each press `late(i)` seconds after its floor.
void playLate(PlayHarness& h, int floors, const std::function<double(int)>& late) {
    // The first floor has no letter in the path, so 25 floors take 24 letters and get 24 presses.
    h.load(Level(std::string(size_t(floors - 1), 'R'), 120, "1-1"));
    ASSERT_TRUE(h.untilScheduled());
    for (size_t i = 1; i < h.maker().listFloors.size(); ++i)
        h.pressAtSongTime(h.floor(int(i)).entryTime + late(int(i)));
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::Won; }, 4000));
    h.frames(120);
}

std::string adviceText(PlayHarness& h) {
    scrRunEndHint* w = FindWonHint(*h.engine().activeScene());
    // The question mark stands for a missing hint or line, which keeps it apart from the empty
    // text of a line that offers nothing.
    return w && w->adviceLine ? w->adviceLine->text : "?";
}

TEST(OffsetAdvice, AfterARunTheScreenOffersItAndTabAcceptsItAsTheSettingsEntryWould) {
    struct Case {
        const char* what;
        std::function<double(int)> late;
    } cases[] = {
        {"30 ms late everywhere", [](int) { return 0.030; }},
        {"30 ms late with noise", [](int i) { return 0.030 + 0.02 * std::sin(i * 1.7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayHarness h;
        engine::Preferences& prefs = engine::Preferences::instance();
        playLate(h, 25, c.late);
        ASSERT_EQ(h.ctrl().pressErrors().size(), 24u) << "every accepted press logged";
        // The noise may shift the median by a few milliseconds. The offer is rounded to hundredths
        // of a second, so it can still read +30 ms.
        EXPECT_NEAR(OffsetAdvice::Median(h.ctrl().pressErrors()), 0.030, 0.006);
        const std::string offer = adviceText(h);
        EXPECT_NE(offer.find("+30 ms"), std::string::npos) << offer;
        EXPECT_NE(offer.find("Tab"), std::string::npos) << "it names the key: " << offer;

        const float before = h.cond().calibration_i;
        h.keyAt(h.host().now() + 1e-6, SDLK_TAB);
        h.frames(2);
        // Exact equality holds because both sides come from the same rounding, starting from the
        // offset read before the key.
        EXPECT_EQ(h.cond().calibration_i, OffsetRule::Moved(before, 0.03f)) << "the rule of the settings entry";
        EXPECT_FLOAT_EQ(prefs.getFloat("offset"), h.cond().calibration_i) << "saved";
        EXPECT_EQ(h.ctrl().currentState, States::Won) << "Tab is no press: the run does not go on";
        EXPECT_EQ(adviceText(h).find("+30"), std::string::npos) << "accepted once";
        h.keyAt(h.host().now() + 1e-6, SDLK_TAB);
        h.frames(2);
        // A second acceptance would have moved the offset by another 0.03.
        EXPECT_EQ(h.cond().calibration_i, OffsetRule::Moved(before, 0.03f)) << "and only once";
    }
}

TEST(OffsetAdvice, FifteenPressesOrPressesOnTimeOfferNothing) {
    // Sixteen floors give fifteen presses, one short of the minimum. The second case has enough
    // presses, 24, but no error to correct.
    for (auto [floors, late] : {std::pair{16, 0.030}, std::pair{25, 0.0}}) {
        PlayHarness h;
        // The init capture copies the value because C++17 does not let a lambda capture a
        // structured binding by name.
        playLate(h, floors, [l = late](int) { return l; });
        EXPECT_EQ(adviceText(h), "") << floors << " floors, " << late << " s late";
    }
}

}  // namespace
