/*
 * Checks the two queries that turn the keys of one frame into a controller action: the debug keys
 * and the number keys of the world map. Both look at keys that went down in the current frame, and
 * when several did, a fixed precedence decides rather than the order of pressing. The tests
 * therefore press several keys at once and step frames to tell a new press from a held key.
 */
#include "input_fixture.h"

#include "input/KrControllerKeys.h"

#include <vector>

namespace {

using ControllerKeys = InputFrame;

// The rows with two keys fix the precedence. Z goes down before M, yet M wins, and R wins over M.
// In the reduced build R still uses up the frame, so M gives nothing either, while N outside a
// game world is passed over and Z is found.
TEST_F(ControllerKeys, DebugKeysActOnlyInDebugModeWithShiftHeldFirstInOrder) {
    struct Case {
        const char* what;
        std::vector<SDL_Keycode> down;
        bool shift, debug, gameWorld, lofi;
        KrDebugKey expected;
    };
    const Case cases[] = {
        {"shift+A flips autoplay", {SDLK_a}, true, true, true, false, KrDebugKey::AutoPlay},
        {"debug off: nothing", {SDLK_a}, true, false, true, false, KrDebugKey::None},
        {"shift not held: nothing", {SDLK_a}, false, true, true, false, KrDebugKey::None},
        {"M and Z together: only M", {SDLK_z, SDLK_m}, true, true, true, false, KrDebugKey::HitSounds},
        {"R restarts", {SDLK_r, SDLK_m}, true, true, true, false, KrDebugKey::Restart},
        {"R in the reduced build is taken and does nothing", {SDLK_r, SDLK_m}, true, true, true, true,
         KrDebugKey::None},
        {"N outside a game world is no debug key", {SDLK_n, SDLK_z}, true, true, false, false,
         KrDebugKey::Stationary},
        {"N in a game world", {SDLK_n, SDLK_z}, true, true, true, false, KrDebugKey::PortalTravel},
        {"P in a game world", {SDLK_p}, true, true, true, false, KrDebugKey::PreviousLevel},
        {"comma scrubs back", {SDLK_COMMA, SDLK_PERIOD}, true, true, true, false, KrDebugKey::ScrubBack},
        {"period scrubs forward", {SDLK_PERIOD, SDLK_SLASH}, true, true, true, false, KrDebugKey::ScrubForward},
        {"slash to the checkpoint", {SDLK_SLASH}, true, true, true, false, KrDebugKey::ScrubToCheckpoint},
        {"backslash toggles the background", {SDLK_BACKSLASH}, true, true, true, false, KrDebugKey::Background},
    };
    for (const Case& c : cases) {
        SetUp();
        // Shift goes down a frame earlier, so it counts as held but not as newly pressed when the
        // debug key arrives.
        if (c.shift) {
            keyDown(SDLK_RSHIFT);
            nextFrame();
        }
        for (SDL_Keycode k : c.down) keyDown(k);
        EXPECT_EQ(KrControllerKeys::DebugKeyThisFrame(*input, c.debug, c.gameWorld, c.lofi), c.expected) << c.what;
    }
}

TEST_F(ControllerKeys, WorldMapNumberKeysPickTheLowestWorldAndTheOrigin) {
    keyDown(SDLK_5);
    keyDown(SDLK_3);
    keyDown(SDLK_8);
    KrWorldMapKey k = KrControllerKeys::WorldMapKeyThisFrame(*input);
    // Worlds are numbered from 0, so key 3 gives world 2. Key 5 would give 4, and 8 lies outside
    // the range.
    EXPECT_EQ(k.world, 2) << "3 is the lowest of 1…7 that went down";
    EXPECT_FALSE(k.origin);
    nextFrame();
    keyDown(SDLK_BACKQUOTE);
    k = KrControllerKeys::WorldMapKeyThisFrame(*input);
    EXPECT_TRUE(k.origin);
    // A world of -1 means no number key went down in this frame; 5, 3 and 8 have not been released
    // since the first frame.
    EXPECT_EQ(k.world, -1) << "keys held from the last frame are not new";
    nextFrame();
    keyDown(SDLK_0);
    keyDown(SDLK_7);
    k = KrControllerKeys::WorldMapKeyThisFrame(*input);
    // The origin and a world are reported independently: 0 sets the origin while 7 gives world 6
    // in the same call.
    EXPECT_TRUE(k.origin);
    EXPECT_EQ(k.world, 6);
}

}  // namespace
