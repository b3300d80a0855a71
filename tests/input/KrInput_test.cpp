/*
 * Checks the static queries of KrInput against keyboard and mouse events fed into the fixture's
 * engine::Input. The tests send events, ask in the same frame, then step the frame to see press
 * and release edges end while held states remain. Two more groups cover the emulated player
 * buttons, which follow the engine's frame counter instead of events, and the exchange of the two
 * players' control schemes. Much of the state is static, so what one case leaves behind matters to
 * the next.
 */
#include "input_fixture.h"

#include "base/scrMisc.h"
#include "platform/log.h"

#include <functional>
#include <string>

namespace {

using KrInputQueries = InputFrame;

TEST_F(KrInputQueries, AnswerFalseWithoutAnyPlatformInput) {
    // Destroys the fixture's input object, after which the queries must return false instead of
    // reaching for an object that is gone.
    input.reset();  // no live engine::Input
    EXPECT_FALSE(KrInput::anyPlayerPress());
    EXPECT_FALSE(KrInput::cancelPressed());
    EXPECT_FALSE(KrInput::leftIsPressed());
    EXPECT_FALSE(KrInput::CheckForKeyCombo(false, false, SDLK_s));
}

TEST_F(KrInputQueries, MainButtonIsSpaceReturnOrEitherSchemesMouseButton) {
    struct Case {
        const char* what;
        std::function<void(InputFrame&)> act;
        bool press;
    };
    // Both helpers return a closure that holds its key or button by value, so it stays valid after
    // the helper has returned and can be stored in the table.
    auto key = [](SDL_Keycode k) { return [k](InputFrame& f) { f.keyDown(k); }; };
    auto click = [](int b) { return [b](InputFrame& f) { f.mouseDown(b); }; };
    const Case cases[] = {
        {"space", key(SDLK_SPACE), true},
        {"return", key(SDLK_RETURN), true},
        {"letter a is not a menu press", key(SDLK_a), false},
        {"left click: player one's button", click(SDL_BUTTON_LEFT), true},
        {"right click: player two's button", click(SDL_BUTTON_RIGHT), true},
        {"middle click belongs to no scheme", click(SDL_BUTTON_MIDDLE), false},
    };
    for (const Case& c : cases) {
        SetUp();
        c.act(*this);
        // Asked twice on purpose: a query must not use up the press, since several callers may ask
        // in one frame.
        EXPECT_EQ(KrInput::anyPlayerPress(), c.press) << c.what;
        // The same question in the same frame gets the same answer.
        EXPECT_EQ(KrInput::anyPlayerPress(), c.press) << c.what;
    }
}

// The click comes first and is ignored; Space then goes down in the same frame and counts, so the
// pause menu blocks the mouse button without blocking the whole query.
TEST_F(KrInputQueries, MouseButtonsDoNotActWhileThePauseMenuShows) {
    KrInput::pauseMenuShowing = true;
    mouseDown(SDL_BUTTON_LEFT);
    EXPECT_FALSE(KrInput::anyPlayerPress());
    keyDown(SDLK_SPACE);
    EXPECT_TRUE(KrInput::anyPlayerPress()) << "keys still act";
}

// Down and release edges each last one frame. In the press frame both the edge and the held state
// are true; in the release frame the held state is already false.
TEST_F(KrInputQueries, EdgeAndLevelStatesFollowTheFrames) {
    keyDown(SDLK_LEFT);
    EXPECT_TRUE(KrInput::leftPress());
    EXPECT_TRUE(KrInput::leftIsPressed());
    EXPECT_FALSE(KrInput::leftRelease());
    nextFrame();
    EXPECT_FALSE(KrInput::leftPress()) << "went-down lasts one frame";
    EXPECT_TRUE(KrInput::leftIsPressed());
    keyUp(SDLK_LEFT);
    EXPECT_TRUE(KrInput::leftRelease());
    EXPECT_FALSE(KrInput::leftIsPressed());
    nextFrame();
    EXPECT_FALSE(KrInput::leftRelease());

    // Each direction reads its own arrow key only.
    keyDown(SDLK_UP);
    EXPECT_TRUE(KrInput::upPress());
    EXPECT_FALSE(KrInput::downPress());
    EXPECT_FALSE(KrInput::rightPress());
    EXPECT_FALSE(KrInput::leftPress());
    keyDown(SDLK_ESCAPE);
    keyDown(SDLK_q);
    EXPECT_TRUE(KrInput::cancelPressed());
    EXPECT_TRUE(KrInput::quitPressed());
    // Restart has its own key: Escape and Q are down at this point and do not trigger it, R does.
    EXPECT_FALSE(KrInput::p1Default().Restart());
    keyDown(SDLK_r);
    EXPECT_TRUE(KrInput::p1Default().Restart());
}

// One matching key is enough: X stays untouched throughout and Y alone makes the answers true.
TEST_F(KrInputQueries, CheckForStateInKeysReadsTheAskedState) {
    const SDL_Keycode keys[] = {SDLK_x, SDLK_y};
    EXPECT_FALSE(KrInput::CheckForStateInKeys({}, KrInput::ButtonState::IsDown)) << "no keys: false";
    keyDown(SDLK_y);
    EXPECT_TRUE(KrInput::CheckForStateInKeys(keys, KrInput::ButtonState::WentDown));
    EXPECT_TRUE(KrInput::CheckForStateInKeys(keys, KrInput::ButtonState::IsDown));
    EXPECT_FALSE(KrInput::CheckForStateInKeys(keys, KrInput::ButtonState::WentUp));
    nextFrame();
    keyUp(SDLK_y);
    EXPECT_FALSE(KrInput::CheckForStateInKeys(keys, KrInput::ButtonState::WentDown));
    EXPECT_TRUE(KrInput::CheckForStateInKeys(keys, KrInput::ButtonState::WentUp));
}

TEST_F(KrInputQueries, KeyCombosNeedTheAskedModifiersAndIgnoreExtraOnes) {
    struct Case {
        // These are the modifiers the combination asks for; the ones really held are in the next
        // field. A modifier that is asked for must be held, and one that is not asked for is
        // ignored.
        bool control, shift;
        std::vector<SDL_Keycode> held;  // modifiers held before S goes down
        Platform platform;
        bool expected;
    };
    const Case cases[] = {
        {false, false, {}, Platform::Windows, true},
        {false, false, {SDLK_LCTRL}, Platform::Windows, true},  // held Control does not prevent it
        {true, false, {}, Platform::Windows, false},
        {true, false, {SDLK_RCTRL}, Platform::Windows, true},
        {true, false, {SDLK_LGUI}, Platform::Windows, false},  // Command is not Control elsewhere
        {true, false, {SDLK_LGUI}, Platform::Mac, true},
        {true, false, {SDLK_LCTRL}, Platform::Mac, false},
        {false, true, {SDLK_RSHIFT}, Platform::Windows, true},
        {false, true, {SDLK_LCTRL}, Platform::Windows, false},
        {true, true, {SDLK_LCTRL}, Platform::Windows, false},
        {true, true, {SDLK_LCTRL, SDLK_LSHIFT}, Platform::Windows, true},
    };
    // The platform is a static shared with other tests, so it is put back after the loop. The
    // checks in the loop are EXPECTs, which do not leave the function, so a failing case still
    // reaches the restore.
    const Platform saved = scrMisc::platform;
    for (const Case& c : cases) {
        SetUp();
        scrMisc::platform = c.platform;
        for (SDL_Keycode k : c.held) keyDown(k);
        // Stepping the frame makes the modifiers held keys, so that S is the one key going down
        // when the combination is asked for.
        nextFrame();
        keyDown(SDLK_s);
        EXPECT_EQ(KrInput::CheckForKeyCombo(c.control, c.shift, SDLK_s), c.expected)
            << "control " << c.control << " shift " << c.shift << " held " << c.held.size() << " mac "
            << (c.platform == Platform::Mac);
        nextFrame();
        EXPECT_FALSE(KrInput::CheckForKeyCombo(c.control, c.shift, SDLK_s)) << "S held is not S went down";
    }
    scrMisc::platform = saved;
}

using KrInputEmulation = InputFrame;

// The frame counter is set by hand because the emulated state depends on it. A Down set in frame
// 10 is taken over by the late update of that frame, reads as Down in frame 11 and as IsDown in
// frame 12.
TEST_F(KrInputEmulation, APressSetInFrameNReadsDownInNPlusOneAndHeldAfter) {
    engine::Time::frameCount = 10;
    EXPECT_TRUE(KrInput::GetP1Emu(KrInput::PlayerEmu::IsUp)) << "starts up";
    KrInput::SetP1Emu(KrInput::PlayerEmu::Down);
    EXPECT_TRUE(KrInput::GetP1Emu(KrInput::PlayerEmu::IsUp)) << "not applied before the late update";
    KrInput::SetKeyOnLateUpdate();
    engine::Time::frameCount = 11;
    EXPECT_TRUE(KrInput::GetP1Emu(KrInput::PlayerEmu::Down));
    EXPECT_TRUE(KrInput::GetP2Emu(KrInput::PlayerEmu::IsUp)) << "player two untouched";
    // A late update with no newly set state must keep the button held and not restart the press.
    KrInput::SetKeyOnLateUpdate();
    engine::Time::frameCount = 12;
    EXPECT_FALSE(KrInput::GetP1Emu(KrInput::PlayerEmu::Down));
    EXPECT_TRUE(KrInput::GetP1Emu(KrInput::PlayerEmu::IsDown));

    KrInput::SetP1Emu(KrInput::PlayerEmu::Up);
    KrInput::SetKeyOnLateUpdate();
    engine::Time::frameCount = 13;
    EXPECT_TRUE(KrInput::GetP1Emu(KrInput::PlayerEmu::Up));
    // No late update runs between frames 13 and 14, so it is the frame counter alone that turns Up
    // into IsUp.
    engine::Time::frameCount = 14;
    EXPECT_TRUE(KrInput::GetP1Emu(KrInput::PlayerEmu::IsUp));
}

using KrInputSchemes = InputFrame;

// The active schemes p1 and p2 have not been assigned here. The defaults must keep their indexes 0
// and 1, so a swap that finds nothing active does not fall back to exchanging them.
TEST_F(KrInputSchemes, SwappingWithoutActiveSchemesWarnsAndChangesNothing) {
    engine::log::Capture cap;
    KrInput::SwapP1AndP2Controls();
    EXPECT_EQ(cap.count(engine::LogLevel::Warning, "SwapP1AndP2Controls"), 1);
    EXPECT_EQ(KrInput::p1Default().schemeIndex, 0);
    EXPECT_EQ(KrInput::p2Default().schemeIndex, 1);
}

TEST_F(KrInputSchemes, SwappingActiveSchemesSwapsTheirButtonsAndLogs) {
    // Scheme 0 answers to the left mouse button and scheme 1 to the right one. After the swap
    // player one has index 1, as the logged line says, and so reacts to the right click below
    // while player two does not.
    KrInput::p1 = std::make_unique<KrInputType_Keyboard>(0);
    KrInput::p2 = std::make_unique<KrInputType_Keyboard>(1);
    // The capture is created before the swap so that the line logged during the call is counted.
    engine::log::Capture cap;
    KrInput::SwapP1AndP2Controls();
    EXPECT_EQ(cap.count(engine::LogLevel::Info, "SwapP1AndP2Controls() now p1:1 p2: 0"), 1);
    mouseDown(SDL_BUTTON_RIGHT);
    EXPECT_TRUE(KrInput::p1->WentDown()) << "player one now answers to the right button";
    EXPECT_FALSE(KrInput::p2->WentDown());
}

}  // namespace
