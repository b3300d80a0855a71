// Reduced flashing: a scene that flashes eight times a second, on the overlay and
// on the background, counted as the eye would: a flash is a pair of opposing
// changes of at least 10 % relative luminance over the screen (both cover all of
// it). With the limit on no second holds more than three; with it off many do.
#include "scenery_fixture.h"

#include "fx/FlashLimiter.h"
#include "fx/ffxEffects.h"

#include <deque>

namespace {

class FlashLimit : public SceneryFixture {
protected:
    ~FlashLimit() override {
        FlashLimiter::SetEnabled(false);
        FlashLimiter::Reset();
    }

    // The luminance of the whole screen: the overlay over the background colour.
    float screenLuminance() const {
        const engine::Color bg = cam->camobj->backgroundColor, o = scrFlash::CurrentColor();
        return FlashLimiter::Luminance(engine::Color::lerp(bg, engine::Color{o.r, o.g, o.b, 1}, o.a));
    }

    /// The most flashes counted in any one second of four seconds of flashing.
    int worstSecond() {
        EXPECT_TRUE(place(R"([{"floor": 1, "components": [{"kind": "ffxFlash", "color": "#ffffff"}]},
                              {"floor": 2, "components": [{"kind": "ffxFlash", "color": "#ff2020"}]}])")
                        .empty());
        std::deque<double> flashes;  // times of the second change of each pair
        int worst = 0, direction = 0, changes = 0;
        float extreme = screenLuminance();
        for (int f = 0; f < 4 * 60; ++f) {
            if (f % 8 == 0) ffxBase::FireAll(*floors[1 + (f / 8) % 2], true);  // 7.5 per second
            if (f % 20 == 10) cam->FlashBg(engine::Color::white());
            step(1.0 / 60);
            const float l = screenLuminance();
            const int d = l > extreme ? 1 : -1;
            if (d == direction) extreme = d > 0 ? std::max(extreme, l) : std::min(extreme, l);
            else if (std::abs(l - extreme) >= FlashLimiter::LuminanceStep) {
                // Each change of direction ends one change; two make a flash.
                if (++changes % 2 == 0) flashes.push_back(songTime);
                direction = d;
                extreme = l;
            }
            while (!flashes.empty() && songTime - flashes.front() >= 1.0) flashes.pop_front();
            worst = std::max(worst, int(flashes.size()));
        }
        return worst;
    }
};

}  // namespace

TEST_F(FlashLimit, WithReducedFlashingNoSecondHoldsMoreThanThreeFlashes) {
    FlashLimiter::SetEnabled(true);
    FlashLimiter::Reset();
    EXPECT_LE(worstSecond(), FlashLimiter::MaxPerSecond);
}

TEST_F(FlashLimit, WithoutItTheSameSceneFlashesMoreOften) {
    FlashLimiter::SetEnabled(false);
    EXPECT_GT(worstSecond(), FlashLimiter::MaxPerSecond) << "the scene is flash-heavy enough for the test to fail";
}
