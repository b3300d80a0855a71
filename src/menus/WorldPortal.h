// A world portal on a level select: the world's name, its portal picture (padlocked
// when the world is locked), up to three lanterns for what the player achieved there,
// and a statistics panel that fades in while the portal is selected. The same classes
// serve the world map (a play scene: a portal is selected while the chosen planet
// stands at its position) and the world menu (which selects portals itself).
//
// Also the texts beside the portals on the world map: the world's description under
// the planet, the best speed-trial multipliers, and objects shown in one menu phase.
//
// A portal without art of its own (no sprPortal given in the scene) draws the map's
// portal: a turning ring in the world's colours, the name, the lanterns, the padlock
// and the statistics panel, laid out for tiles one unit apart.
#pragma once

#include "core/VorloBase.h"
#include "menus/WorldRules.h"
#include "platform/math.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class TextMesh;
class ParticleSystem;
}  // namespace engine

/// The world menu is open (its instance exists); elsewhere the world map rules hold.
bool OnWorldMenu();
/// A world's colour on the level selects (its portal's ring, its paths on the map).
engine::Color WorldColour(int world);

class scrPortal : public VorloBase {
public:
    int portalworld = 0;
    /// This portal enters the world's speed trial (the world map's second portal).
    bool speedTrialPortal = false;
    engine::TextMesh* worldName = nullptr;
    /// The statistics panel, faded as a whole.
    engine::GameObject* stats = nullptr;
    engine::Sprite* sprPortal = nullptr;
    std::array<engine::GameObject*, 3> lanterns{};
    engine::GameObject* padlockContainer = nullptr;
    engine::Sprite* padlock1 = nullptr;
    engine::Sprite* padlock2 = nullptr;
    engine::TextMesh* statsText = nullptr;
    engine::Sprite* sign = nullptr;
    float originalPortalScale = 1;
    bool fadetoggle = false;
    static constexpr std::array<float, 3> lanternLightAlphas{0.8f, 0.588f, 0.71f};

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override;
    void start() override;
    void update() override;

    void ShowStats(bool on);
    void UpdateLanterns();
    void UpdateWorldName();
    /// Shows or hides the padlock, with the locked look of the portal picture.
    void SetLocked(bool locked);
    bool locked() const { return locked_; }
    /// The panel's opacity now (0 … 1).
    float statsAlpha() const { return statsAlpha_; }

private:
    void buildArt();
    void applyStatsAlpha();
    float statsAlpha_ = 0;
    /// The panel's parts and their own opacity, which the panel's fade multiplies.
    std::vector<std::pair<engine::Component*, float>> statsParts_;
    bool locked_ = false;
    bool started_ = false;
    engine::TextMesh* levelListHint_ = nullptr;
};

/// The statistics text of the portal above it (its `world` is the portal's).
class scrMenuWorldStatsText : public VorloBase {
public:
    int world = 0;
    /// Points of the text's base size: the texts' <size=N> tags are sized against it.
    static constexpr float BasePoints = 180;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
    /// Builds the text again on the next frame.
    void MarkDirty() { dirty_ = true; }
    const WorldRules::StyledText& shown() const { return shown_; }

private:
    bool dirty_ = true;
    bool lastSpeedTrialsMode_ = false;
    WorldRules::StyledText shown_;
};

/// No particles are seen on a portal faded below full opacity.
class scrPortalParticles : public VorloBase {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void update() override;
};

/// The description of the world under the planet (world map); ShowText on the menu.
class scrFlavourText : public VorloBase {
public:
    static constexpr int startX = WorldRules::StartX, spacing = WorldRules::Spacing;
    static constexpr int bonusSpeedTrialX = 52;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
    void ShowText(int worldZeroIndexed);

private:
    long lastX_ = -9999;
};

/// A world's best speed-trial multiplier (world map), in full while the planet stands
/// at the world's speed-trial position.
class scrBestMultiplierText : public VorloBase {
public:
    static constexpr int startX = WorldRules::StartX, spacing = WorldRules::Spacing;
    int world = 0;
    int lastWorldIndex = -999;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void update() override;
};

/// Shown (faded in) only while the controller's menu phase is `activephase`.
class scrShowOnlyInPhase : public VorloBase {
public:
    int activephase = 0;
    bool fadetoggle = true;
    bool alsoActivateObjWhenFadeIn = false;
    std::vector<engine::Sprite*> spriteList;
    std::vector<engine::TextMesh*> textList;
    std::vector<engine::GameObject*> goList;
    static constexpr float FadeSeconds = 0.3f;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;

private:
    void fadeOwn(float alpha);
};
