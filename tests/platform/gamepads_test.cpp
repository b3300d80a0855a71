// Game controllers through the headless host, with SDL's virtual joysticks: a pad is
// opened when plugged in and closed when unplugged, and its buttons become presses
// stamped when the pump saw them, like keys.
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct VirtualPad {
    int device = -1;
    VirtualPad() {
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    }
    ~VirtualPad() { unplug(); }
    void unplug() {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        device = -1;
    }
    /// The joystick behind the pad the host opened (null before it did).
    SDL_Joystick* joystick() const {
        return device >= 0 ? SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device)) : nullptr;
    }
    void set(SDL_GameControllerButton b, bool down) const { SDL_JoystickSetVirtualButton(joystick(), b, down ? 1 : 0); }
};

TEST(Gamepads, APadPluggedInIsOpenedItsButtonsArePressesAndUnpluggingLetsGo) {
    engine::log::setQuiet(true);
    engine::HostConfig cfg;
    cfg.headless = true;
    cfg.fps = 50;
    std::string error;
    auto host = engine::Host::create(cfg, error);
    ASSERT_TRUE(host) << error;
    engine::Engine eng;
    engine::Input input;
    eng.createEmptyScene("pads");
    std::vector<engine::Press> seen;
    eng.addFrameCallback(engine::FramePhase::AfterUpdate, [&] {
        for (const engine::Press& p : input.presses()) seen.push_back(p);
    });

    host->runFrame(eng, input);
    EXPECT_EQ(host->gamepadCount(), 0);
    VirtualPad pad;
    ASSERT_GE(pad.device, 0) << SDL_GetError();
    host->runFrame(eng, input);
    ASSERT_EQ(host->gamepadCount(), 1) << "opened when plugged in";
    ASSERT_TRUE(pad.joystick());

    pad.set(SDL_CONTROLLER_BUTTON_X, true);
    host->runFrame(eng, input);  // the third frame, starting at 0.04
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].padButton, SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(seen[0].key, SDLK_UNKNOWN);
    EXPECT_DOUBLE_EQ(seen[0].stamp, 0.04);
    host->runFrame(eng, input);
    EXPECT_TRUE(input.getPadButton(SDL_CONTROLLER_BUTTON_X)) << "held, and not pressed again";
    EXPECT_EQ(seen.size(), 1u);

    pad.unplug();
    bool letGo = false;
    eng.addFrameCallback(engine::FramePhase::AfterUpdate,
                         [&] { letGo = letGo || input.getPadButtonUp(SDL_CONTROLLER_BUTTON_X); });
    host->runFrame(eng, input);
    host->runFrame(eng, input);
    EXPECT_EQ(host->gamepadCount(), 0) << "closed when unplugged";
    EXPECT_FALSE(input.anyKey());
    EXPECT_TRUE(letGo);

    // Plugged in again: a new pad, working as the first.
    VirtualPad again;
    host->runFrame(eng, input);
    ASSERT_EQ(host->gamepadCount(), 1);
    again.set(SDL_CONTROLLER_BUTTON_A, true);
    host->runFrame(eng, input);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back().padButton, SDL_CONTROLLER_BUTTON_A);
}

}  // namespace
