// Menu and navigation queries over the platform's per-frame input state.
//
//   KrInputType            an input scheme: main button, restart/cancel/quit, four directions
//   KrInputType_Keyboard   the keyboard-and-mouse scheme (the only one), which also
//                          reads game controllers: the d-pad as the arrows, A as the
//                          main button, Start as Escape
//   KrInput                the static queries the game asks once per frame, modifier
//                          combinations and emulated presses
//
// Every query reads engine::Input::current() and answers false when there is none, so
// a scene without input (a tool, a benchmark) never crashes. Queries are pure functions
// of this frame's state and give the same answer however often they are asked.
// The play controller's main-press rule is in KrMainPress.h.
#pragma once

#include "input/KrMainPress.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <vector>

namespace engine {
class Input;
}

/// An input scheme. Every query answers for the current frame.
class KrInputType {
public:
    explicit KrInputType(int schemeIndex) : schemeIndex(schemeIndex) {}
    virtual ~KrInputType() = default;

    /// 0 for the first player's scheme, 1 for the second.
    int schemeIndex = 0;

    /// The main button is held / went down / went up.
    virtual bool IsDown() const = 0;
    virtual bool WentDown() const = 0;
    virtual bool WentUp() const = 0;
    virtual bool Restart() const = 0;
    virtual bool Cancel() const = 0;
    virtual bool Quit() const = 0;
    virtual bool LeftDirectionWentDown() const = 0;
    virtual bool LeftDirectionIsDown() const = 0;
    virtual bool LeftDirectionWentUp() const = 0;
    virtual bool RightDirectionWentDown() const = 0;
    virtual bool RightDirectionIsDown() const = 0;
    virtual bool RightDirectionWentUp() const = 0;
    virtual bool UpDirectionWentDown() const = 0;
    virtual bool UpDirectionIsDown() const = 0;
    virtual bool UpDirectionWentUp() const = 0;
    virtual bool DownDirectionWentDown() const = 0;
    virtual bool DownDirectionIsDown() const = 0;
    virtual bool DownDirectionWentUp() const = 0;
    /// Per-frame refresh; nothing to do for a scheme that reads the platform state.
    virtual void Update() {}

    /// schemeIndex becomes 1 − schemeIndex.
    void SwapSchemeIndex() { schemeIndex = 1 - schemeIndex; }
};

/// Keyboard and mouse: Space or Return (or the scheme's mouse button) is the main button.
/// A game controller's A is a main key too, Start cancels, and the d-pad gives the directions.
class KrInputType_Keyboard final : public KrInputType {
public:
    explicit KrInputType_Keyboard(int schemeIndex) : KrInputType(schemeIndex) {}

    /// The main keys, in order; both schemes use the same list.
    static constexpr std::array<SDL_Keycode, 2> MainScheme1{SDLK_SPACE, SDLK_RETURN};
    static std::span<const SDL_Keycode> currentMainKeys() { return MainScheme1; }
    /// Left button for scheme 0, right button for any other.
    int currentMouseKey() const { return schemeIndex == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT; }
    /// Mouse buttons count only while the pause menu is not showing.
    static bool mouseButtonsAvailable();

    bool IsDown() const override;
    bool WentDown() const override;
    bool WentUp() const override;
    bool Restart() const override;
    bool Cancel() const override;
    bool Quit() const override;
    bool LeftDirectionWentDown() const override;
    bool LeftDirectionIsDown() const override;
    bool LeftDirectionWentUp() const override;
    bool RightDirectionWentDown() const override;
    bool RightDirectionIsDown() const override;
    bool RightDirectionWentUp() const override;
    bool UpDirectionWentDown() const override;
    bool UpDirectionIsDown() const override;
    bool UpDirectionWentUp() const override;
    bool DownDirectionWentDown() const override;
    bool DownDirectionIsDown() const override;
    bool DownDirectionWentUp() const override;
};

class KrInput {
public:
    enum class ButtonState { WentDown = 0, WentUp = 1, IsDown = 2 };
    /// State of an emulated press.
    enum class PlayerEmu { Down = 0, IsDown = 1, Up = 2, IsUp = 3, Null = 4 };
    /// Names of the actions a player can take (for display and bindings).
    enum class KrInputAction {
        MainPress = 0, MainPressed = 1, MainRelease = 2, Skip = 3, Cancel = 4, Quit = 5,
        Restart = 6, Left = 7, Right = 8, Up = 9, Down = 10,
    };

    /// The platform state every query reads (engine::Input::current()), or null.
    static const engine::Input* state();

    // --- Queries: true when player 1's default scheme or, failing that, player 2's is.
    static bool anyPlayerPress();
    static bool cancelPressed();
    /// A menu goes back: the cancel action or a game controller's B.
    static bool backPressed();
    /// A menu takes its choice: Return, keypad Enter, Space or a game controller's A
    /// (mouse buttons are the menu's pointer, not a confirmation).
    static bool confirmPressed();
    static bool quitPressed();
    static bool leftPress();
    static bool leftIsPressed();
    static bool leftRelease();
    static bool rightPress();
    static bool rightIsPressed();
    static bool rightRelease();
    static bool upPress();
    static bool upIsPressed();
    static bool upRelease();
    static bool downPress();
    static bool downIsPressed();
    static bool downRelease();

    /// Any key of `keys` is in `state` this frame; false for no keys.
    static bool CheckForStateInKeys(std::span<const SDL_Keycode> keys, ButtonState state);
    /// Command (on macOS) or Control (elsewhere) is held.
    static bool ControlIsPressed();
    /// `key` went down with the asked-for modifiers held; extra held modifiers do not prevent it.
    static bool CheckForKeyCombo(bool control, bool shift, SDL_Keycode key);
    /// A shortcut's label: "ctrl-" ("cmd-" on macOS) with `control`, "shift-" with
    /// `shift`, then the key's name in lower case ("ctrl-shift-s").
    static std::string KeyComboToString(bool control, bool shift, SDL_Keycode key);

    // --- The play controller's main press (rules in KrMainPress.h)
    /// Fills `out` (cleared first, capacity kept) with this frame's presses in stamp order.
    static void MainPressesThisFrame(const engine::Input& input, const KrPressContext& ctx,
                                     std::vector<KrMainPress>& out);
    /// This frame's presses from engine::Input::current() (none without input).
    static std::vector<KrMainPress> MainPressesThisFrame(const KrPressContext& ctx);
    /// The frame holds at least one press.
    static bool ValidInputWasTriggered(const engine::Input& input, const KrPressContext& ctx);
    /// This frame's input must not count as a press: paused, cancel, or a reserved key went down.
    static bool CheckForSpecialInputKeysOrPause(const engine::Input& input, bool paused);
    /// A point in screen pixels with the origin at the lower-left corner (y up) lies in the
    /// top-right pause square, whose side is 40/200 of the screen height (strict bounds).
    static bool IsScreenPointInsidePauseButton(engine::Vec2 screenPoint, int screenWidth, int screenHeight);
    /// One of the keys that never count as a press and void the frame's presses.
    static bool IsReservedKey(SDL_Keycode key);
    /// A game controller button that counts as a press: a face button (A, B, X, Y) or a
    /// shoulder button. Start pauses; Back, Guide, the sticks and the d-pad never press.
    static bool IsPadPressButton(int button);
    /// The key (with its modifiers) toggles full screen.
    static bool IsFullScreenToggle(SDL_Keycode key, uint16_t modifiers);

    // --- Schemes
    static KrInputType& p1Default();
    static KrInputType& p2Default();
    /// Active player schemes; nothing assigns them yet, so they stay empty.
    static inline std::unique_ptr<KrInputType> p1, p2;
    static inline bool didSetup = false;
    static void Setup();
    static void Reinitialize();
    /// Refreshes every scheme that is present.
    static void Update();
    /// Swaps the scheme indexes of p1 and p2; logs a warning and does nothing unless both are set.
    static void SwapP1AndP2Controls();

    /// Set by the pause menu while it is shown: mouse buttons then do not act as the main button.
    static inline bool pauseMenuShowing = false;

    // --- Emulated presses: a state set in frame n reads as that edge in frame n + 1
    // and as the matching level state (Down → IsDown, Up → IsUp) from frame n + 2.
    static void SetP1Emu(PlayerEmu state);
    static void SetP2Emu(PlayerEmu state);
    static bool GetP1Emu(PlayerEmu state);
    static bool GetP2Emu(PlayerEmu state);
    /// Applies the pending emulated states; run after all per-frame updates.
    static void SetKeyOnLateUpdate();

    /// Restores the start state (tests).
    static void reset();

private:
    struct Emu {
        PlayerEmu status = PlayerEmu::IsUp;
        PlayerEmu preCache = PlayerEmu::IsUp;
        uint64_t lastFrameUpdated = 0;
    };
    static Emu emu_[2];
    static void SetEmu(Emu& e, PlayerEmu state);
    static bool GetEmu(Emu& e, PlayerEmu state);
    template <class F> static bool either(F&& f);
};
