// The world menu ("scnMobileMenu"): a play scene whose controller runs the planets
// on a short tutorial road at the first visit; when the planet reaches the road's end
// the road collapses and the main menu shows a strip of world portals, the credits on
// the far left and the logo beside them. The strip is browsed with the arrows (keys,
// the buttons at the screen's edges, the wheel, a click on a neighbouring portal) and
// the selected portal is entered with Space, Enter or a click or tap on it. S or the
// switch at the bottom turns every portal into its speed trial. Ten quick taps on the
// logo toggle the debug switch, which shows the debug panel. R lists the replays of the
// level the selected portal enters; L opens the levels installed from packs, E the
// level editor. An autoplayed run skips the road and enters the selected world (the
// first one on the logo) after a second.
//
// World positions are relative to `originX`, the logo's x: the road ends just before
// it, the credits sit 15 units to its left, the portals to its right.
#pragma once

#include "core/VorloBase.h"
#include "platform/math.h"
#include "platform/tween.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class GameObject;
class TextMesh;
class UIImage;
class UIText;
}  // namespace engine

class ReplayList;
class scrCamera;
class scrFloor;
class scrPortal;

enum class MobileMenuPhase { Road = 0, RoadToMainMenu = 1, MainMenu = 2, PortalWasSelected = 3 };

class scnMobileMenu : public VorloBase {
public:
    static constexpr int creditsPortal = -2;
    static constexpr int logoPortal = -1;
    static constexpr int world5Portal = 4;
    static constexpr int numberOfWorlds = 6;
    static constexpr int tapsOnPig = 10;
    static constexpr double maxTimeToTap = 1.0;
    /// The camera's share of the way to the planet per 1/60 s on the road.
    static constexpr double roadFollowPer60th = 0.05;
    /// Seconds the strip shows before an autoplayed run enters the selected world.
    static constexpr double kAutoplayEnterAfter = 1.0;
    /// The view's half height on a wide window; a tall one sees at least as far sideways.
    static constexpr float kViewHalfHeight = 5;

    /// The scene's menu, or null.
    static scnMobileMenu* instance();

    // --- Scene content (set by the scene file)
    float originX = 24;
    float fadeInX0 = -17, fadeInX1 = -12;  ///< relative to originX
    float roadStartX = -22;                ///< the camera's x at creation, relative
    float roadEndX = -0.5f;                ///< the camera passing it ends the road, relative
    float creditsX = -15;                  ///< relative
    float portalSpacing = 9;               ///< a portal the scene lacks stands at originX + spacing * (i + 1)
    float finalLogoPosY = 0.35f;           ///< fraction of the view's height from its bottom
    float floorFadeOutDuration = 0.35f, floorFadeOutDelay = 0.04f;
    std::string floorFadeOutEase = "InBack";

    // --- State
    MobileMenuPhase mobileMenuPhase = MobileMenuPhase::Road;
    int leftmostPortal = creditsPortal, rightmostPortal = world5Portal;
    int newPortal = -1;
    int selectedPortal = -1;
    int pigCounter = 0;
    double timePigCounter = 0;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    /// Selects a position (-2 credits, -1 logo, 0… portals), clamped to the limits.
    void MoveToPortal(int index, bool instant);
    /// Enters the world of `index` when it is the selected, unlocked portal.
    bool EnterPortal(int worldIndex, bool isBenchmark = false);
    void ToggleSpeedTrials();
    /// One tap of the hidden debug gesture.
    void TappedOnPig();
    /// The debug panel's resolution field: "WIDTHxHEIGHT" of one of the display's modes.
    bool SetResolution(const std::string& text);

    /// The camera's x on the road one frame of `dt` seconds later: the same path at
    /// any frame rate (5 % of the way per 1/60 s).
    static double RoadCameraStep(double cameraX, double planetX, double dt);

    /// The x of a position of the strip.
    float PositionX(int index) const;
    bool arrowShown(int direction) const;
    const std::vector<scrPortal*>& portals() const { return portals_; }
    engine::GameObject* debugPanel() const { return debugPanel_; }

    scnMobileMenu();
    ~scnMobileMenu() override;

private:
    void buildInterface();
    void goStraightToMainMenu();
    void collapseRoad();
    void hideRoadHud();
    void refreshSpeedTrialLook(bool flash);
    void showFlavour(int index);
    void pointer();
    void keys();
    scrPortal* portalAt(engine::Vec2 windowPoint) const;
    void placeCamera(float x);
    static bool autoplayed();
    void showArrows(bool shown, bool enabled);

    engine::GameObject* camera_ = nullptr;
    scrCamera* gameCamera_ = nullptr;
    float cameraX_ = 0;
    engine::Tween cameraTween_;
    std::vector<scrFloor*> road_;
    std::vector<scrPortal*> portals_;
    engine::GameObject* logo_ = nullptr;
    engine::GameObject* credits_ = nullptr;
    engine::GameObject* canvas_ = nullptr;
    engine::GameObject* lowerPanel_ = nullptr;
    engine::GameObject* debugPanel_ = nullptr;
    engine::UIImage* tutorialOverlay_ = nullptr;
    engine::UIText* tutorialInstructions_ = nullptr;
    std::array<engine::UIText*, 2> arrows_{};        ///< left, right
    std::array<engine::UIText*, 2> arrowTexts_{};    ///< beside them, on the logo only
    engine::UIText* rightGlow_ = nullptr;
    engine::UIText* flavourText_ = nullptr;
    engine::UIText* speedTrialsButton_ = nullptr;
    engine::UIText* resolutionLabel_ = nullptr;
    bool arrowsEnabled_ = false;
    bool arrowsShown_ = false;
    std::unique_ptr<ReplayList> replays_;
    bool started_ = false;
    double shownSince_ = -1;
    float musicVolume_ = -1;  ///< the music's own volume, once known
    std::optional<float> worldAspectBefore_;
    std::optional<int> openOn_;  ///< the portal the first frame selects
    bool firstFrameDone_ = false;
};
