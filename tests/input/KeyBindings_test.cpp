// The player's key bindings: what a rebinding does or why it is refused, and which
// keys then press or pause in the main-press rule.
#include "input_fixture.h"

#include "input/KeyBindings.h"

#include <vector>

namespace {

using R = KeyBindings::Refusal;

// One KeyBindings value runs through the whole table without being reset, so every row starts from
// the bindings the earlier rows left behind. Moving or dropping a row can change what later rows
// expect.
TEST(KeyBindings, RebindingsAreTakenOrRefusedAndARefusalChangesNothing) {
    struct Step {
        const char* what;
        KeyAction action;
        SDL_Keycode key;
        R expected;
    };
    // D goes to the first press key in row one, so the second press key asking for D is Taken. K
    // then goes to the second press key, which makes K Taken for pause, and P goes to pause, which
    // makes P Taken for a press key. Asking again for the key an action already holds counts as
    // accepted.
    const Step steps[] = {
        {"a free key", KeyAction::Press1, SDLK_d, R::None},
        {"the key the action already holds", KeyAction::Press1, SDLK_d, R::None},
        {"the other press key's", KeyAction::Press2, SDLK_d, R::Taken},
        {"a free key for the second", KeyAction::Press2, SDLK_k, R::None},
        {"pause on a press key", KeyAction::Pause, SDLK_k, R::Taken},
        {"pause on a free key", KeyAction::Pause, SDLK_p, R::None},
        {"a press key on the pause key", KeyAction::Press1, SDLK_p, R::Taken},
        {"Tab", KeyAction::Press1, SDLK_TAB, R::Reserved},
        {"a digit", KeyAction::Pause, SDLK_3, R::Reserved},
        {"a bracket", KeyAction::Press2, SDLK_LEFTBRACKET, R::Reserved},
        {"Escape", KeyAction::Pause, SDLK_ESCAPE, R::Reserved},
        {"F11", KeyAction::Press1, SDLK_F11, R::Reserved},
        {"Alt", KeyAction::Press2, SDLK_LALT, R::Reserved},
        {"no key", KeyAction::Press1, SDLK_UNKNOWN, R::Unknown},
        {"Space, freed by the first rebinding", KeyAction::Press2, SDLK_SPACE, R::None},
    };
    KeyBindings b;
    for (const Step& s : steps) {
        // The copy is compared with the whole object after a refusal, so a bind() that returned
        // the right reason but had already altered some binding would fail here.
        const KeyBindings before = b;
        EXPECT_EQ(b.bind(s.action, s.key), s.expected) << s.what;
        if (s.expected == R::None) EXPECT_EQ(b.of(s.action), s.key) << s.what;
        else EXPECT_EQ(b, before) << s.what << ": refused, nothing changed";
    }
    // Each action ends on the last key it was granted: the second press key held K until the last
    // row gave it Space.
    EXPECT_EQ(b.press[0], SDLK_d);
    EXPECT_EQ(b.press[1], SDLK_SPACE);
    EXPECT_EQ(b.pause, SDLK_p);
}

TEST(KeyBindings, KeyNamesRoundTripAndUnknownNamesAreNoKey) {
    for (SDL_Keycode k : {SDLK_SPACE, SDLK_RETURN, SDLK_d, SDLK_LSHIFT, SDLK_KP_5, SDLK_SEMICOLON})
        EXPECT_EQ(KeyBindings::keyFromName(KeyBindings::keyName(k)), k) << KeyBindings::keyName(k);
    // SDLK_UNKNOWN is the value bind() refuses as Unknown in the test above, so a name that cannot
    // be read does not turn into a binding.
    EXPECT_EQ(KeyBindings::keyFromName("no such key"), SDLK_UNKNOWN);
    EXPECT_EQ(KeyBindings::keyFromName(""), SDLK_UNKNOWN);
}

class BoundPresses : public InputFrame {
protected:
    // Asks the main-press rule about the current frame with everything but the bindings left at
    // the context's defaults, and keeps just the keys in the order they were reported.
    std::vector<SDL_Keycode> pressedKeys(const KeyBindings& b) {
        KrPressContext ctx;
        ctx.bindings = b;
        std::vector<KrMainPress> out;
        KrInput::MainPressesThisFrame(*input, ctx, out);
        std::vector<SDL_Keycode> keys;
        for (const KrMainPress& p : out) keys.push_back(p.key);
        return keys;
    }
    // Starts over with SetUp() because one test calls this several times, and a key left down by
    // an earlier call would not be a new press. The stamps rise by a millisecond per key, 0.501,
    // 0.502 and so on, so the expected order is the order of the list.
    std::vector<SDL_Keycode> afterFrame(std::initializer_list<SDL_Keycode> down, const KeyBindings& b) {
        SetUp();
        double t = 0.5;
        for (SDL_Keycode k : down) keyDown(k, t += 0.001);
        return pressedKeys(b);
    }
};

TEST_F(BoundPresses, AnyKeyOrOnlyTheBoundOnesPressAndTheBoundPauseKeyVoidsTheFrame) {
    using Keys = std::vector<SDL_Keycode>;
    KeyBindings any;
    EXPECT_EQ(afterFrame({SDLK_a, SDLK_SPACE, SDLK_LSHIFT}, any), (Keys{SDLK_a, SDLK_SPACE, SDLK_LSHIFT}))
        << "by default every key that is not reserved presses";

    // With F and J bound and the restriction on, A and Space drop out of the four keys pressed and
    // F, J remain in order.
    KeyBindings only;
    only.onlyBoundKeys = true;
    ASSERT_EQ(only.bind(KeyAction::Press1, SDLK_f), R::None);
    ASSERT_EQ(only.bind(KeyAction::Press2, SDLK_j), R::None);
    EXPECT_EQ(afterFrame({SDLK_a, SDLK_f, SDLK_SPACE, SDLK_j}, only), (Keys{SDLK_f, SDLK_j}))
        << "only the bound keys press; Space, no longer bound, does not";
    EXPECT_EQ(afterFrame({SDLK_f, SDLK_TAB}, only), Keys{}) << "a reserved key still voids the frame";

    // This is a copy, so binding pause to P leaves the other object as it was, and the last check
    // can still use it to see P as an ordinary press.
    KeyBindings paused = any;
    ASSERT_EQ(paused.bind(KeyAction::Pause, SDLK_p), R::None);
    EXPECT_EQ(afterFrame({SDLK_a}, paused), (Keys{SDLK_a}));
    EXPECT_EQ(afterFrame({SDLK_a, SDLK_p}, paused), Keys{}) << "the pause key never presses, nor lets others";
    EXPECT_EQ(afterFrame({SDLK_p}, any), (Keys{SDLK_p})) << "unbound, P is a key like any other";
}

}  // namespace
