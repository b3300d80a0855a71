/*
 * Types key sequences into a KrCheatCode, one key per simulated frame, and checks in which frame
 * the code reports completion. The code is asked once per frame and keeps its progress in
 * currentIndex between calls, so several checks on one object build on each other. The last test
 * runs the game's own sequences through the same typing helper.
 */
#include "input_fixture.h"

#include "input/KrCheatCode.h"

#include <string>

namespace {

// The order inside the typing loop matters: the key goes down, the code is asked, the frame ends,
// and the key is released in the following frame. Without that release a sequence such as a, a
// would see one long hold instead of two presses.
class CheatCodes : public InputFrame {
protected:
    /// Types `keys` one per frame; returns the frames (0-based) in which the code answered true.
    std::string typeKeys(KrCheatCode& code, const std::vector<SDL_Keycode>& keys) {
        std::string hits;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != SDLK_UNKNOWN) keyDown(keys[i]);
            if (code.CheckCheatCode()) hits += std::to_string(i) + " ";
            nextFrame();
            if (keys[i] != SDLK_UNKNOWN) keyUp(keys[i]);
        }
        return hits;
    }
};

TEST_F(CheatCodes, CompletesOnTheLastKeyOnceThenStartsOver) {
    KrCheatCode code{SDLK_a, SDLK_b, SDLK_c};
    // SDLK_UNKNOWN: a frame with no key, which neither advances nor resets.
    EXPECT_EQ(typeKeys(code, {SDLK_a, SDLK_UNKNOWN, SDLK_b, SDLK_c, SDLK_UNKNOWN}), "3 ");
    // The code completed in frame 3, and it was the call in the empty frame 4 that brought the
    // index back to 0.
    EXPECT_EQ(code.currentIndex, 0u) << "the call after completion starts over";
    EXPECT_EQ(typeKeys(code, {SDLK_a, SDLK_b, SDLK_c, SDLK_a, SDLK_b, SDLK_c}), "2 5 ") << "typed twice in a row";
}

TEST_F(CheatCodes, AWrongKeyResetsWithoutCountingItself) {
    KrCheatCode code{SDLK_a, SDLK_a, SDLK_b};
    // The first a moves the index to 1, x puts it back to 0, the next a moves it to 1 again, and b
    // fails because a second a is expected.
    EXPECT_EQ(typeKeys(code, {SDLK_a, SDLK_x, SDLK_a, SDLK_b}), "") << "a wrong key in the middle";
    // The index reaches 2, the third a resets it to 0, and b then fails against the first a. That
    // leaves the index at 0, which the next check relies on.
    EXPECT_EQ(typeKeys(code, {SDLK_a, SDLK_a, SDLK_a, SDLK_b}), "")
        << "the third a is wrong (b expected) and does not begin a new attempt";
    EXPECT_EQ(typeKeys(code, {SDLK_a, SDLK_a, SDLK_b}), "2 ");
    // A mouse click is a wrong key too.
    keyDown(SDLK_a);
    code.CheckCheatCode();
    nextFrame();
    mouseDown(SDL_BUTTON_LEFT);
    code.CheckCheatCode();
    EXPECT_EQ(code.currentIndex, 0u);
}

TEST_F(CheatCodes, TheControllersCodesHaveTheirLengthsAndAreTypable) {
    const std::vector<SDL_Keycode> codes[] = {KrCheatCode::BonusLevelSequence(), KrCheatCode::DebugModeSequence(),
                                              KrCheatCode::TypingModeSequence(),
                                              KrCheatCode::PracticeModeSequence()};
    const size_t lengths[] = {6, 9, 6, 8};
    for (size_t i = 0; i < 4; ++i) {
        // A code of n keys must answer in frame n - 1, counting from 0, so the six-key sequence
        // gives "5 " and nothing else.
        EXPECT_EQ(codes[i].size(), lengths[i]);
        for (SDL_Keycode k : codes[i]) {
            EXPECT_TRUE((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) << "letters and digits only";
        }
        KrCheatCode code(codes[i]);
        EXPECT_EQ(typeKeys(code, codes[i]), std::to_string(lengths[i] - 1) + " ");
    }
}

}  // namespace
