// Small components that dress a scene, each doing one visual job: texts that follow
// the platform, the language, the menu phase or the HUD switch; floating, moving and
// scrolling scenery; sprite animation and fades; the planet ring; set-up helpers.
// Each is a registered component kind (MenuKinds.cpp) a level scene may place.
// The texts work on the world text (TextMesh) of their object; scrTextChanger also
// on a UI text.
#pragma once

#include "core/VorloBase.h"
#include "platform/math.h"
#include "platform/render/sprite.h"
#include "platform/time.h"

#include <string>
#include <vector>

namespace engine {
class TextMesh;
}
class scrPlanet;

class scrTextChanger : public VorloBase {
public:
    std::string desktopText, mobileText, boothText, drumText, drumboothText;
    bool customOverallStage = false;
    int minStage = 0, maxStage = 0;
    bool specialFormatting = false;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    /// The text chosen for the present platform and switches (before lookup).
    std::string Candidate(const std::string& present) const;
};

class scrTextFader : public VorloBase {
public:
    int activephase = 0;
    bool typing = true, fadeToggle = true;
    engine::Color oricolor = engine::Color::white();
    std::string oritext;
    /// Seconds the typing and the colour fades take.
    static constexpr float TypeSeconds = 1, FadeSeconds = 0.4f;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;

private:
    void enter(engine::TextMesh& t);
    void leave(engine::TextMesh& t);
    bool emptiedAtStart_ = false;
};

class scrHUDText : public VorloBase {
public:
    bool isTitle = false;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void update() override;
};

class scrOffsetText : public VorloBase {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
};

class scrTextBonusColor : public VorloBase {
public:
    /// The bonus world's index among the worlds.
    static constexpr int BonusWorld = 6;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void update() override;
};

class scrVersionText : public VorloBase {
public:
    /// The application's version text; the game sets it at start.
    static inline std::string applicationVersion = "0.1";
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override;
};

class scrGfxFloat : public VorloBase {
public:
    float amplitude = 1, period = 1, swingoffsetpct = 0, starty = 0;
    double c = 0;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
};

class scrMove : public VorloBase {
public:
    engine::Vec2 velocity{};
    float delay = 0;
    bool waitTillSongStarts = false, moving = false;
    double timeStart = 0;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override { loadedAt_ = engine::Time::time; }
    void update() override;

private:
    double loadedAt_ = 0;
};

class scrScroller : public VorloBase {
public:
    float scrollspeed = -1, jumpOffset = 0, jumpamount = 0, curroffset = 0;
    engine::Vec2 startpos{};
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;
};

class scrSpriteAnimator : public VorloBase {
public:
    std::vector<engine::SpriteArt> sprites;
    float fps = 8;
    double frame = 0;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;

private:
    bool usable_ = true;
};

class scrSpriteFade : public VorloBase {
public:
    float fadeTime = 0.5f, oriFade = 1;
    bool overrideOriFade = false, isTweening = false, isFadedOut = false;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void FadeOut(bool children);
    void FadeIn(bool children);

private:
    void fadeTo(float alpha, bool out, bool children);
};

class scrRing : public VorloBase {
public:
    scrPlanet* planet = nullptr;
    float scaleduration = 0.1f, scaletimer = 0;
    bool modeflag = true;
    engine::Vec2 scaleStart{}, scaleEnd{};
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
    void update() override;

private:
    bool started_ = false;
};

/// Stretches a background painting to cover a wider screen; redone when the window's
/// shape changes.
class PaintingStretch : public VorloBase {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void awake() override;
    void update() override;

private:
    void stretch();
    float aspect_ = 0;
    engine::Vec2 original_{1, 1};
};

class SetActiveAtAwake : public VorloBase {
public:
    std::vector<engine::GameObject*> objectsToSetActive;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
};

class SetSortingLayer : public VorloBase {
public:
    std::string sortingLayer = "Default";
    int orderInLayer = 0;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void start() override;
};
