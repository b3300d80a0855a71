// A game controller in play, through SDL's virtual joysticks and the headless host:
// its presses are judged exactly as key presses at the same moments, and Start
// pauses.
#include "play_harness.h"

#include <cmath>

using namespace playtest;

namespace {

// A virtual pad plugged in for the life of the object.
struct VirtualPad {
    // SDL returns a device index, or a negative number on failure, which is why the destructor
    // checks it before detaching.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ~VirtualPad() {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
    }
    void set(SDL_GameControllerButton b, bool down) const {
        // The button call wants an open joystick, so the index is turned into an instance ID and
        // then into the joystick. That lookup finds only joysticks already opened, so the host
        // must have run a frame with the pad attached.
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device)), b,
                                     down ? 1 : 0);
    }
};

// A frame lasts 20 ms, and the press errors used below are all multiples of that.
constexpr int kFps = 50;

// Runs frames until the next one starts at host time `t` (a frame start).
void runUpTo(PlayHarness& h, double t) {
    while (double(h.host().framesRun()) / kFps < t - 1e-9) h.frame();
}

TEST(PadPress, AVirtualControllerPressIsJudgedExactlyLikeAKeyPressAtTheSameTime) {
    std::vector<HitMargin> results[2];
    for (bool pad : {false, true}) {
        PlayHarness h(kFps);
        h.load(Level("RRRRRRRRRR", 100));
        // Attached after loading, so the frames run until the song is scheduled let the host pick
        // it up, as the count below confirms.
        VirtualPad vp;
        ASSERT_GE(vp.device, 0) << SDL_GetError();
        ASSERT_TRUE(h.untilScheduled());
        ASSERT_EQ(h.host().gamepadCount(), 1);
        const double errors[] = {0.04, -0.06, 0.1, 0.0, -0.14, 0.02, -0.02};
        const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                    SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
        int n = 0;
        for (double e : errors) {
            const int before = h.ctrl().currentSeqID;
            const double audio = h.cond().AudioTimeOfSongTime(h.chosen().IdealHitTime() + e);
            // A pad button is only seen when a frame polls it, so both kinds of press are moved to
            // the nearest frame start. For example, 2.013 s becomes frame 101, or 2.02 s.
            const double onFrame = std::round(audio * kFps) / kFps;
            if (pad) {
                runUpTo(h, onFrame);
                const SDL_GameControllerButton b = buttons[n++ % 4];
                vp.set(b, true);
                h.frame();
                vp.set(b, false);
            } else {
                h.keyAt(onFrame);
            }
            // The next error is measured from the chosen planet's ideal time, so the run must
            // first have moved on to the next floor.
            ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID > before; }, 300)) << e;
        }
        results[pad] = h.ctrl().mistakesManager.hitMargins;
    }
    EXPECT_EQ(results[0], results[1]);
    // Keeps the comparison from passing on two empty lists.
    EXPECT_EQ(results[0].size(), 7u);
}

TEST(PadPress, StartPausesAndResumesAndAFaceButtonWithItDoesNotCount) {
    PlayHarness h(kFps);
    h.load(Level("RRRRRRRR", 100));
    VirtualPad vp;
    ASSERT_TRUE(h.untilScheduled());
    h.frames(30);
    vp.set(SDL_CONTROLLER_BUTTON_START, true);
    // Both buttons go down before the same frame, so the press and the pause arrive together.
    vp.set(SDL_CONTROLLER_BUTTON_A, true);
    h.frame();
    EXPECT_TRUE(h.ctrl().paused);
    EXPECT_EQ(h.ctrl().currentSeqID, 0);
    EXPECT_TRUE(h.ctrl().mistakesManager.hitMargins.empty());
    vp.set(SDL_CONTROLLER_BUTTON_START, false);
    vp.set(SDL_CONTROLLER_BUTTON_A, false);
    // These frames let the release be seen; otherwise Start would still count as held and its
    // second press would be no new one.
    h.frames(3);
    vp.set(SDL_CONTROLLER_BUTTON_START, true);
    ASSERT_TRUE(h.runUntil([&] { return !h.ctrl().paused; }, 10));
}

}  // namespace
