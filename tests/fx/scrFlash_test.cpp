// The flash overlay: the shared fade, the flash switch, the reverse fade over beats,
// the damage jump, and the overlay image following the fade.
#include "fx_fixture.h"

#include "platform/render/ui_graphics.h"
#include "platform/scene.h"

using engine::Color;

namespace {

void expectColour(Color got, Color want, float tol, const char* what) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
    EXPECT_NEAR(got.a, want.a, tol) << what;
}

// The fade lives in static members of scrFlash and the image takes it over when a frame runs, so
// the tests call frame(0) to see the current state without letting the fade advance.
class FlashTest : public FxFixture {
protected:
    FlashTest() {
        root = &scrFlash::Create(*scene);
        image = root->getComponentInChildren<engine::UIImage>();
        frame();  // the overlay resets and shows nothing
    }
    engine::GameObject* root = nullptr;
    engine::UIImage* image = nullptr;
};

}  // namespace

TEST_F(FlashTest, NothingShowsUntilSomeoneFlashes) {
    run(0.5);
    EXPECT_LE(image->color.a, 0.f);
}

TEST_F(FlashTest, AFlashFadesToTransparentOverItsDurationAndTheOverlayFollows) {
    scrFlash::Flash(Color{1, 1, 1, 0.3f});
    frame(0);
    expectColour(image->color, Color{1, 1, 1, 0.3f}, 1e-5f, "starts at the colour");
    run(0.2);
    // The fade ends at transparent black, so red, green and blue halve along with alpha, which
    // goes from 0.3 to 0.15.
    expectColour(image->color, Color{0.5f, 0.5f, 0.5f, 0.15f}, 0.01f, "half way after half the default 0.4 s");
    // Makes 0.45 s in all, just past the default duration.
    run(0.25);
    EXPECT_LE(image->color.a, 0.f) << "gone after the duration";
    scrFlash::Flash(Color::white(), 2);
    run(1);
    EXPECT_NEAR(image->color.a, 0.5f, 0.01f) << "a given duration is used";
}

TEST_F(FlashTest, TheSwitchStopsOnlyThePlainFlash) {
    GCS::d_flash = false;
    scrFlash::Flash(Color::white());
    frame(0);
    EXPECT_LE(image->color.a, 0.f) << "Flash does nothing with the switch off";
    scrFlash::FlashBlackStay();
    frame(0);
    expectColour(image->color, Color::black(), 1e-6f, "FlashBlackStay still acts");
    scrFlash::FlashKill();
    frame(0);
    expectColour(image->color, Color::clear(), 1e-6f, "FlashKill still acts");
    scrFlash::FlashReverse(Color{0, 0, 1, 1}, 2);
    run(5);
    expectColour(image->color, Color{0, 0, 1, 1}, 1e-4f, "FlashReverse still acts");

    // Damage still moves the fade in progress, without its red.
    scrFlash::FlashReverse(Color::black(), 2);
    frame(0);
    scrFlash::OnDamage();
    frame(0);
    // The reverse fade starts from the blue still showing, so half way to black is (0, 0, 0.5, 1).
    // The switch is still off, so red does not replace that start colour.
    expectColour(image->color, Color::lerp(Color{0, 0, 1, 1}, Color::black(), 0.5f), 1e-3f,
                 "OnDamage jumps the fade half way");
    EXPECT_LT(image->color.r, 1e-6f) << "and shows no red";
}

TEST_F(FlashTest, FlashReverseFadesTowardsTheColourOverBeatsAndAFlashStartsAgain) {
    // The beat length comes from the conductor, 0.5 s at 120 bpm, so it has to exist before
    // FlashReverse works out its duration.
    addConductor(120);
    scrFlash::FlashReverse(Color::black(), 4);
    EXPECT_FLOAT_EQ(scrFlash::colorduration, 2) << "four beats at 120 bpm";
    run(1);
    EXPECT_NEAR(image->color.a, 0.5f, 0.01f) << "half way to black after one second";
    run(1.1);
    expectColour(image->color, Color::black(), 1e-4f, "black after two seconds");
    scrFlash::Flash(Color{1, 0, 0, 1});
    frame(0);
    expectColour(image->color, Color{1, 0, 0, 1}, 1e-5f, "a later flash starts from its own colour");
}

// OnDamage replaces the white start with red at alpha 0.5 and puts the timer at half of the 0.4 s,
// although only 0.05 s had passed. Half way to transparent then gives (0.5, 0, 0, 0.25).
TEST_F(FlashTest, DamageDuringAFlashJumpsHalfWayFromHalfOpaqueRed) {
    scrFlash::Flash(Color::white());
    run(0.05);
    scrFlash::OnDamage();
    // Checked before the next frame because the jump happens inside the call; the frame(0) below
    // only carries it to the image.
    EXPECT_FLOAT_EQ(scrFlash::colortimer, scrFlash::colorduration / 2);
    frame(0);
    expectColour(image->color, Color{0.5f, 0, 0, 0.25f}, 1e-4f, "half way from red at 0.5 to transparent");
    scrFlash::OffDamage();
    frame(0);
    expectColour(image->color, Color{0, 1, 0, 1}, 1e-5f, "the green flash");
}
