// The pause menu's backdrop: a blurred still of the game taken from the first frame
// rendered after the pause, and the component that hides objects by platform.
//
// TakeScreenshot hooks into the renderer only while it captures (a hook makes the
// renderer draw the world off screen first). The still is the world picture
// downsampled to 88 × 49 with four taps, blurred twice with a growing four-tap cone,
// and stretched back to 352 × 198, with the flash of that frame laid over it (the
// menu is drawn above every flash, so one in progress shows in the still, never over
// the menu); the frame on screen is never changed. Without a renderer (a test, a
// tool) the menu is shown at once, over no still.
#pragma once

#include "core/VorloBase.h"
#include "platform/render/texture.h"

#include <string>

namespace engine {
struct PostRenderContext;
class UIText;
}  // namespace engine
class PauseMenu;

class TakeScreenshot : public VorloBase {
public:
    int iterations = 2;
    float blurSpread = 0.6f;
    bool goToSettings = true;
    /// Rendered frames left until the capture switches itself off.
    int getScreenshot = 0;
    static constexpr int bufferWidth = 352;
    static constexpr int bufferHeight = 198;

    /// The menu to show (found in the scene when not set).
    PauseMenu* menu = nullptr;

    /// Captures the next rendered frame as the backdrop, then shows the menu (and its
    /// settings list when `goToSettings`).
    void ShowPauseMenu(bool goToSettings);
    /// The still (empty until the first capture).
    const engine::RenderTarget& picture() const { return picture_; }
    /// Whether the capture is switched on.
    bool capturing() const { return hook_ != 0; }

    void onDestroy() override;

private:
    void onRendered(engine::PostRenderContext& frame);
    void stopCapture();
    void showMenu();
    PauseMenu* targetMenu();

    engine::RenderTarget picture_;
    int hook_ = 0;
};

/// The screen modes in a box at the top left, in debug mode only: the current
/// resolution, every mode the display offers, and the full-screen state.
class PauseScreenModesOverlay : public engine::Component {
public:
    engine::UIText* text = nullptr;
    void update() override;
    /// The overlay's text for the screen service in use.
    static std::string Describe();
};

/// Platform families for KrDisableOnPlatform.
enum class KrPlatform { Mobile = 0, Desktop = 1 };

/// Deactivates its object, before its first frame, on the platform family it names.
class KrDisableOnPlatform : public engine::Component {
public:
    KrPlatform disableIfPlatformIs = KrPlatform::Mobile;

    /// At start rather than when added, so the field set after adding counts.
    void start() override;

    /// Android or iOS (on the desktop only when forced mobile).
    static bool isMobile();
    /// Windows or macOS (this build plays as one of them whenever it is not mobile).
    static bool isDesktop();
    static bool isMac();
};
