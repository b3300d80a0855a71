/*
 * Runs the world menu, a strip of portals that the camera slides along. A player who has not
 * passed the tutorial first walks a road of floors, and its end turns the scene into the strip;
 * otherwise start opens the strip at once. mobileMenuPhase rules each frame: the road phases
 * follow the planet, MainMenu takes input, and PortalWasSelected takes none while the scene is
 * being left. Keys, wheel, hover and taps all end in MoveToPortal, EnterPortal or
 * ToggleSpeedTrials. Movement only changes cameraX_, which lateUpdate applies to the camera. awake
 * has to run before start, which needs the rightmost portal and the recorded count of open worlds.
 */
#include "menus/scnMobileMenu.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "base/WorldMenuState.h"
#include "core/LevelFlow.h"
#include "audio/KrAudioSource.h"
#include "core/scrConductor.h"
#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "fx/scrCamera.h"
#include "fx/scrFlash.h"
#include "input/KrInput.h"
#include "level/scrFloor.h"
#include "level/scrLevelMaker.h"
#include "menus/InstalledLevels.h"
#include "menus/MenuArt.h"
#include "menus/MenuDebugPanel.h"
#include "menus/MenuScenes.h"
#include "menus/ReplayList.h"
#include "menus/WorldRules.h"
#include "menus/WorldPortal.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"
#include "platform/time.h"
#include "progress/Persistence.h"
#include "text/KrString.h"
#include "text/Placeholders.h"

#include <algorithm>
#include <cmath>

namespace {

scnMobileMenu* g_menu = nullptr;

using Anchor = engine::RectTransform::Anchor;

const engine::Color kPanel = engine::Color::hex(0x0b0d1e).withAlpha(0.72f);
const engine::Color kTrialsTint = engine::Color::hex(0x3a1630);

// Passes null through, so callers can test the result once instead of testing the component as
// well.
engine::RectTransform* rectOf(engine::Component* c) {
    return c ? c->gameObject().getComponent<engine::RectTransform>() : nullptr;
}

// A text as wide as its parent less `margin` on both sides, its centre `fromTop`
// (1) or `fromBottom` (0) edge at its anchored position.
void widthWithMargins(engine::UIText* t, float top, float margin) {
    // With the anchors at both sides of the parent, sizeDelta.x is the difference from the
    // parent's width: a margin of 60 gives -120, leaving 60 free on each side. The height is left
    // as it was.
    engine::RectTransform* r = rectOf(t);
    r->anchorMin = {0, top};
    r->anchorMax = {1, top};
    r->pivot = {0.5f, 0.5f};
    r->sizeDelta.x = -2 * margin;
}

}  // namespace

scnMobileMenu* scnMobileMenu::instance() { return g_menu; }

scnMobileMenu::scnMobileMenu() = default;
scnMobileMenu::~scnMobileMenu() = default;

bool scnMobileMenu::autoplayed() { return KrC::autoPlay() || scrController::autoplayFromCommandLine; }

double scnMobileMenu::RoadCameraStep(double cameraX, double planetX, double dt) {
    // 5 % of the remaining way per 1/60 s, compounded over the frame's length.
    const double kept = std::pow(1.0 - roadFollowPer60th, std::max(dt, 0.0) * 60.0);
    // With 5 % per step, a camera at 0 and a planet at 10, one frame of 1/60 s leads to 0.5 and
    // one of 1/30 s to 0.975, the same as two short frames. A negative dt leaves the camera where
    // it is.
    return planetX + (cameraX - planetX) * kept;
}

// The credits are tested before the other negative indices, which share the logo's place. A portal
// found in the scene gives its real position; the even spacing at the end serves only an index
// without one, index 0 lying one spacing right of the origin.
float scnMobileMenu::PositionX(int index) const {
    if (index == creditsPortal) return originX + creditsX;
    if (index < 0) return originX;
    for (const scrPortal* p : portals_)
        if (p->portalworld == index) return p->gameObject().position().x;
    return originX + portalSpacing * float(index + 1);
}

void scnMobileMenu::awake() {
    g_menu = this;
    // Which worlds are open, and whether one opened since the last level select.
    const WorldRules::WorldsProgress progress = WorldRules::WorldsProgress::Read();
    const int unlocked = WorldRules::UnlockedWorlds(progress);
    // The strip reaches at least to world5Portal, so locked worlds up to there can be seen and
    // selected. With 7 worlds open the second term is 6, the bonus world's index.
    rightmostPortal = std::max(world5Portal, unlocked - 1);
    // This also stores the count that showFlavour reads later, and may switch speed-trial mode
    // off, so it has to come before start draws the speed-trial look.
    newPortal = WorldRules::RecordUnlocked(unlocked).newPortal;
}

void scnMobileMenu::onDestroy() {
    // Cleared only while it still points here, so a menu that has taken over in the meantime keeps
    // its registration.
    if (g_menu == this) g_menu = nullptr;
    // The saved aspect exists only if start found a renderer; without it there is nothing to put
    // back.
    if (engine::Renderer* r = engine::Renderer::current(); r && worldAspectBefore_) r->setWorldAspect(*worldAspectBefore_);
    // The strip made the controller ignore presses, and that must not outlast the menu.
    if (scrController* c = controller()) c->ignorePresses = false;
}

void scnMobileMenu::start() {
    if (engine::GameObject* cam = scene().find("Camera")) {
        camera_ = cam;
        gameCamera_ = cam->getComponent<scrCamera>();
    }
    if (scrLevelMaker* maker = lm()) road_ = maker->listFloors;
    portals_ = scene().findComponents<scrPortal>();
    // Portals past the rightmost are switched off but stay in portals_, so code that picks a
    // portal from the list has to check that it is active.
    for (scrPortal* p : portals_) p->gameObject().setActive(p->portalworld <= rightmostPortal);
    logo_ = scene().find("Logo");
    credits_ = scene().find("Credits");
    if (credits_) credits_->setPosition({PositionX(creditsPortal), credits_->position().y});
    if (logo_) logo_->setPosition({originX, logo_->position().y});

    // The strip fills any window, a tall one too (where the view widens to keep a
    // portal and its neighbours' edges in sight).
    if (engine::Renderer* r = engine::Renderer::current()) {
        worldAspectBefore_ = r->worldAspect();
        r->setWorldAspect(0);
    }
    // Has to come before the speed-trial look, the arrows and the description below, which write
    // to the elements made here.
    buildInterface();
    if (controller()) controller()->menuPhase = 0;
    // The road's starting view; goStraightToMainMenu replaces it with the logo's position when the
    // road is skipped.
    cameraX_ = originX + roadStartX;
    placeCamera(cameraX_);
    refreshSpeedTrialLook(false);

    // An autoplayed run has nobody to walk the road: it opens on the strip.
    const bool passed = Persistence::GetPassedTutorial() || autoplayed();
    if (tutorialInstructions_) tutorialInstructions_->gameObject().setActive(!passed);
    if (credits_) credits_->setActive(passed);
    if (passed) goStraightToMainMenu();
    else showArrows(false, false);
    selectedPortal = logoPortal;
    showFlavour(logoPortal);
    // Back from a world, the strip opens on its portal (clamped first, so a run in a
    // world that is locked now never lands on an inactive portal); on the first frame,
    // once the portals have set themselves up.
    if (passed && GCS::worldEntrance >= 0) openOn_ = GCS::worldEntrance;
    // From here on MoveToPortal ignores a move to the portal already selected, unless it is
    // instant.
    started_ = true;
}

void scnMobileMenu::buildInterface() {
    canvas_ = &MenuArt::canvas(scene(), "MenuCanvas", 5, &gameObject());
    tutorialOverlay_ = &MenuArt::box(*canvas_, "TutorialOverlay", Anchor::Stretch, {}, {}, engine::Color::black().withAlpha(0.55f), 0);
    rectOf(tutorialOverlay_)->stretch();
    tutorialOverlay_->raycastTarget = false;
    tutorialInstructions_ = &MenuArt::text(*canvas_, KrString::Get("levelSelect.tutorial"), Anchor::StretchHorizontal, {0, -150}, {0, 90}, 34);
    widthWithMargins(tutorialInstructions_, 1, 60);

    // The arrows at the screen's edges, their glows and the texts beside them.
    const char* glyphs[2] = {"\u25C0", "\u25B6"};
    const char* besides[2] = {"levelSelect.arrowCredits", "levelSelect.arrowWorlds"};
    // Side 0 is left and 1 is right, the same index for the glyphs, the arrows and their texts.
    // The x offsets mirror each other, as each counts from its own edge.
    for (int side = 0; side < 2; ++side) {
        const Anchor a = side == 0 ? Anchor::Left : Anchor::Right;
        const float x = side == 0 ? 70.f : -70.f;
        if (side == 1) {
            rightGlow_ = &MenuArt::text(*canvas_, glyphs[side], a, {x, 0}, {120, 120}, 92);
            rightGlow_->color = MenuArt::kGold.withAlpha(0.55f);
            rectOf(rightGlow_)->pivot = {0.5f, 0.5f};
            // The glow points to a world that has just opened and goes out once MoveToPortal
            // reaches it.
            rightGlow_->gameObject().setActive(newPortal >= 0);
        }
        arrows_[size_t(side)] = &MenuArt::text(*canvas_, glyphs[side], a, {x, 0}, {100, 100}, 60);
        rectOf(arrows_[size_t(side)])->pivot = {0.5f, 0.5f};
        arrowTexts_[size_t(side)] = &MenuArt::text(*canvas_, KrString::Get(besides[side]), a, {x, -64}, {220, 40}, 22);
        rectOf(arrowTexts_[size_t(side)])->pivot = {0.5f, 0.5f};
        arrowTexts_[size_t(side)]->color = MenuArt::kDim;
    }

    // The lower panel: the world's description, the speed-trial switch and the keys.
    lowerPanel_ = &MenuArt::element(*canvas_, "LowerPanel", Anchor::StretchHorizontal, {0, 0}, {0, 128});
    auto* panelRect = lowerPanel_->getComponent<engine::RectTransform>();
    panelRect->anchorMin = {0, 0};
    panelRect->anchorMax = {1, 0};
    // The panel is anchored to the screen's lower edge at height 0, so a pivot of 1 hangs it below
    // the edge and 0 stands it on the edge. Sliding it in is therefore a change of pivot from 1 to
    // 0.
    panelRect->pivot = {0.5f, 1};  // hidden below the edge until the road is walked
    auto& back = MenuArt::box(*lowerPanel_, "Back", Anchor::Stretch, {}, {}, kPanel, 0);
    rectOf(&back)->stretch();
    flavourText_ = &MenuArt::text(*lowerPanel_, "", Anchor::StretchHorizontal, {0, -30}, {0, 40}, 26);
    widthWithMargins(flavourText_, 1, 40);
    speedTrialsButton_ = &MenuArt::text(*lowerPanel_, "", Anchor::Top, {0, -68}, {600, 34}, 22);
    rectOf(speedTrialsButton_)->pivot = {0.5f, 0.5f};
    // Hidden until speed trials are shown at all; ToggleSpeedTrials checks this same state, so the
    // key does nothing either while the switch is hidden.
    speedTrialsButton_->gameObject().setActive(WorldRules::WorldsProgress::Read().showSpeedTrials());
    engine::UIText& hint = MenuArt::text(*lowerPanel_, KrString::Get("levelSelect.menuHint"), Anchor::StretchHorizontal, {0, 22}, {0, 44}, 17);  // two lines on a narrow window
    widthWithMargins(&hint, 0, 40);
    hint.color = MenuArt::kDim;

    replays_ = std::make_unique<ReplayList>(*canvas_, MenuScenes::Services().watchReplay);
    debugPanel_ = &MenuDebugPanel::Build(*canvas_, *this, resolutionLabel_);
    debugPanel_->setActive(KrC::debug());
}

// Shown and enabled are separate because collapseRoad shows the arrows while the panel is still
// sliding in; update takes input only once they are enabled as well.
void scnMobileMenu::showArrows(bool shown, bool enabled) {
    arrowsShown_ = shown;
    arrowsEnabled_ = enabled;
    for (engine::UIText* a : arrows_)
        if (a) a->gameObject().setActive(shown);
    for (engine::UIText* t : arrowTexts_)
        if (t) t->gameObject().setActive(shown);
}

// Key, wheel and tap steps all ask this first, so a step from the selected portal cannot pass
// either end of the strip.
bool scnMobileMenu::arrowShown(int direction) const {
    if (!arrowsShown_ || mobileMenuPhase != MobileMenuPhase::MainMenu) return false;
    return direction < 0 ? selectedPortal != leftmostPortal : selectedPortal != rightmostPortal;
}

// Sets at once the state that collapseRoad reaches through its animations: planets and floors
// gone, presses ignored, panel up, arrows enabled. A change to what the strip needs has to be made
// in both.
void scnMobileMenu::goStraightToMainMenu() {
    if (controller()) {
        for (scrPlanet* p : {controller()->redPlanet, controller()->bluePlanet})
            if (p) p->gameObject().setActive(false);
        controller()->ignorePresses = true;
    }
    for (scrFloor* f : road_)
        if (f) f->gameObject().setActive(false);
    showArrows(true, true);
    cameraX_ = originX;
    placeCamera(cameraX_);
    if (auto* r = lowerPanel_ ? lowerPanel_->getComponent<engine::RectTransform>() : nullptr) r->pivot = {0.5f, 0};
    if (tutorialOverlay_) tutorialOverlay_->color.a = 0;
    if (logo_) logo_->setPosition({originX, logo_->position().y});
    mobileMenuPhase = MobileMenuPhase::MainMenu;
    hideRoadHud();
}

void scnMobileMenu::hideRoadHud() {
    // The strip takes no presses: the bar of the road's missed presses goes with it.
    if (engine::GameObject* bar = scene().find("FailBar")) bar->setActive(false);
}

// Plays the change from road to strip in three steps: the floors shrink one after another, then
// the planets shrink while the panel slides in, and only when the panel has arrived does the menu
// take input.
void scnMobileMenu::collapseRoad() {
    const size_t n = road_.size();
    // Floor i waits i delays, so the road folds up from its start to its end.
    for (size_t i = 0; i < n; ++i)
        if (road_[i])
            engine::tween::scale(road_[i]->gameObject(), 0.f, floorFadeOutDuration, floorFadeOutEase)
                .setDelay(floorFadeOutDelay * double(i))
                .setOwner(road_[i]->gameObject());
    scrFlash::Flash(engine::Color::white());
    if (engine::GameObject* particles = scene().find("PortalParticles")) particles->setActive(false);
    scrController* c = controller();
    // Set at once, not at the end, so that presses no longer reach the planets while the floors
    // vanish.
    if (c) c->ignorePresses = true;
    if (c && c->chosenplanet) engine::tween::value(c->chosenplanet->cosmeticRadius, 0, 0.5).setOwner(gameObject());

    // Runs n delays from now, one delay after the last floor has begun to shrink.
    engine::tween::delayedCall(floorFadeOutDelay * double(n), [this] {
        scrController* c = controller();
        if (c) {
            for (scrPlanet* p : {c->redPlanet, c->bluePlanet})
                if (p) engine::tween::scale(p->gameObject(), 0.f, 0.5).setOwner(p->gameObject());
        }
        showArrows(true, false);
        // Dimmed until the panel has arrived, to show that they do not react yet.
        for (engine::UIText* a : arrows_)
            if (a) a->color.a = 0.4f;
        auto* panel = lowerPanel_->getComponent<engine::RectTransform>();
        engine::tween::to([panel] { return panel->pivot.y; }, [panel](float v) { panel->pivot.y = v; }, 0.f, 0.5,
                          "OutQuad", lowerPanel_)
            .onComplete([this] {
                for (engine::UIText* a : arrows_)
                    if (a) a->color.a = 1;
                // update wants both this flag and the MainMenu phase before it reads input, so the
                // two are set together.
                arrowsEnabled_ = true;
                mobileMenuPhase = MobileMenuPhase::MainMenu;
                hideRoadHud();
                if (credits_) credits_->setActive(true);
                if (tutorialInstructions_) tutorialInstructions_->gameObject().setActive(false);
                // The planets' shrinking takes the same 0.5 s as the panel's slide, so they are
                // switched off at about the moment they reach zero size.
                if (controller())
                    for (scrPlanet* p : {controller()->redPlanet, controller()->bluePlanet})
                        if (p) p->gameObject().setActive(false);
            });
    }, &gameObject());
}

// Selects a portal, or the logo or credits, and sends the camera there. The index is clamped
// first, so a world past the rightmost portal leads to the rightmost one. Nothing happens once a
// portal has been entered.
void scnMobileMenu::MoveToPortal(int index, bool instant) {
    if (mobileMenuPhase == MobileMenuPhase::PortalWasSelected) return;
    index = std::clamp(index, leftmostPortal, rightmostPortal);
    const int previous = selectedPortal;
    if (previous == index && started_ && !instant) return;
    scrPortal* shown = nullptr;
    for (scrPortal* p : portals_) {
        if (p->portalworld == index) shown = p;
        else if (p->portalworld == previous && p->fadetoggle) p->ShowStats(false);
    }
    if (shown && !shown->fadetoggle) shown->ShowStats(true);
    // The texts beside the arrows belong to the logo's view and are made transparent everywhere
    // else.
    for (engine::UIText* t : arrowTexts_)
        if (t) t->color.a = index == logoPortal ? 1.f : 0.f;
    const float target = PositionX(index);
    // A slide still running would keep writing cameraX_ against the new one or against the instant
    // jump.
    cameraTween_.kill();
    if (instant) {
        cameraX_ = target;
    } else {
        // Starts from where the camera is now, so changing the target in mid-slide causes no jump.
        cameraTween_ = engine::tween::value(cameraX_, target, 0.5, "InOutCubic", &gameObject()).setUnscaled();
    }
    showFlavour(index);
    selectedPortal = index;
    if (selectedPortal == newPortal && rightGlow_) rightGlow_->gameObject().setActive(false);
}

void scnMobileMenu::showFlavour(int index) {
    if (!flavourText_) return;
    const WorldRules::WorldsProgress progress = WorldRules::WorldsProgress::Read();
    // At stage 7 the bonus world counts as open but has no speed trial, so it reads as locked
    // while the mode is on. This matches the padlock set in refreshSpeedTrialLook.
    const bool bonusClosed = index == WorldEntry::BonusWorld && WorldMenuState::speedTrialsMode && progress.overallStage == 7;
    if (index >= 0 && (WorldRules::IsWorldLocked(index, WorldMenuState::worldsUnlockedCount) || bonusClosed))
        flavourText_->text = KrString::Get("levelSelect.locked");
    else if (index >= 0)
        flavourText_->text = KrString::Get(WorldRules::DescriptionKey(index));
    else
        flavourText_->text = index == logoPortal ? KrString::Get("levelSelect.subtitle") : std::string();
}

// Returns true only when the level is really being entered. The logo and the credits have negative
// indices and are refused here, so callers may pass the selection as it is.
bool scnMobileMenu::EnterPortal(int worldIndex, bool isBenchmark) {
    if (worldIndex < 0 || mobileMenuPhase == MobileMenuPhase::PortalWasSelected) return false;
    const WorldRules::WorldsProgress progress = WorldRules::WorldsProgress::Read();
    const WorldEntry::Entry entry = WorldRules::EnterPortal(worldIndex, WorldMenuState::speedTrialsMode, progress, isBenchmark);
    if (!entry.accepted) return false;
    // Set before the travel starts, so a second press or tap cannot enter again or move the strip.
    // A refused entry returns above and leaves the menu usable.
    mobileMenuPhase = MobileMenuPhase::PortalWasSelected;
    GCS::practiceMode = false;
    scrController* c = controller();
    if (c) {
        // Destination and level have to be stored on the controller before the call, which is told
        // to use the recorded destination.
        c->portalDestination = entry.destination;
        c->portalArguments = entry.level;
        c->PortalTravelAction(LevelFlow::kRecordedDestination);
    }
    return true;
}

void scnMobileMenu::ToggleSpeedTrials() {
    if (!speedTrialsButton_ || !speedTrialsButton_->gameObject().activeSelf()) return;
    WorldMenuState::speedTrialsMode = !WorldMenuState::speedTrialsMode;
    refreshSpeedTrialLook(true);
}

// Brings everything that depends on the mode into line with it: switch text, background, portal
// names and the bonus world. It is safe to repeat, and start and the first update both call it
// without the flash.
void scnMobileMenu::refreshSpeedTrialLook(bool flash) {
    const bool on = WorldMenuState::speedTrialsMode;
    if (flash) scrFlash::Flash(engine::Color::white().withAlpha(0.7f));
    if (speedTrialsButton_) {
        speedTrialsButton_->text = Filled(KrString::Get("levelSelect.speedTrialSwitch"), "[state]",
                                            KrString::Get(on ? "pauseMenu.settings.on" : "pauseMenu.settings.off"));
        speedTrialsButton_->color = on ? MenuArt::kGold : MenuArt::kText;
    }
    if (gameCamera_ && gameCamera_->camobj)
        gameCamera_->camobj->backgroundColor = on ? kTrialsTint : MenuArt::kBackground;
    for (scrPortal* p : portals_) p->UpdateWorldName();
    // At stage 7 (every main speed trial done, the bonus world not yet beaten) the bonus
    // world has no speed trial: its portal shuts while the switch is on.
    if (WorldRules::WorldsProgress::Read().overallStage == 7)
        for (scrPortal* p : portals_)
            if (p->portalworld == WorldEntry::BonusWorld) {
                // Works both ways: switching the mode off removes the padlock again and brings the
                // statistics back.
                p->SetLocked(on);
                if (p->statsText) p->statsText->gameObject().setActive(!on);
            }
    // The description of the bonus world changes with the mode, so it is written again if that
    // portal is selected.
    if (selectedPortal == WorldEntry::BonusWorld) showFlavour(selectedPortal);
}

// Counts taps from the first one, whose time is kept. The tap that completes the count switches
// debug mode only if it falls within maxTimeToTap of the first, and the count starts over either
// way.
void scnMobileMenu::TappedOnPig() {
    const double now = engine::Time::unscaledTime;
    if (pigCounter == 0) timePigCounter = now;
    if (++pigCounter < tapsOnPig) return;
    if (now - timePigCounter < maxTimeToTap) {
        KrC::setDebug(!KrC::debug());
        engine::log::infof("Debug mode {}", KrC::debug() ? "on" : "off");
    }
    pigCounter = 0;
}

bool scnMobileMenu::SetResolution(const std::string& text) {
    const bool ok = MenuDebugPanel::SetResolution(text);
    if (resolutionLabel_) resolutionLabel_->color = ok ? MenuArt::kText : MenuArt::kRed;
    return ok;
}

void scnMobileMenu::placeCamera(float x) {
    if (!camera_) return;
    if (gameCamera_) gameCamera_->isMoveTweening = false;
    camera_->setPosition({x, 0});
}

void scnMobileMenu::keys() {
    const engine::Input* in = engine::Input::current();
    if (!in) return;
    // An open replay list takes all the keys. When its Update returns true, the phase change stops
    // the strip from taking input.
    if (replays_->open()) {
        if (replays_->Update()) mobileMenuPhase = MobileMenuPhase::PortalWasSelected;
        return;
    }
    // Uses the same entry rule as entering, speed-trial mode included, but only to learn the
    // level's name. A locked world opens no list.
    if (in->getKeyDown(SDLK_r) && selectedPortal >= 0) {
        // The replays of the level this portal enters.
        const WorldEntry::Entry entry = WorldRules::EnterPortal(selectedPortal, WorldMenuState::speedTrialsMode,
                                                                WorldRules::WorldsProgress::Read());
        if (entry.accepted) {
            bool titled = false;
            // The title is added only where a text for it exists; otherwise the level's name
            // stands alone.
            const std::string title = KrString::GetWithCheck(entry.level + ".title", titled);
            replays_->Open(entry.level, titled ? entry.level + "   " + title : entry.level);
        }
        return;
    }
    if (in->getKeyDown(SDLK_e)) {
        // The level editor, through the wipe as every scene change.
        mobileMenuPhase = MobileMenuPhase::PortalWasSelected;
        GCS::practiceMode = false;
        LevelFlow::Go(LevelFlow::Choose(PortalDestination::EditorScene, LevelFlowState{}));
        return;
    }
    if (in->getKeyDown(SDLK_l)) {
        // The levels installed from packs, in a list of their own.
        mobileMenuPhase = MobileMenuPhase::PortalWasSelected;
        LevelFlow::Go(Travel{TravelHow::Wipe, scnInstalledLevels::kSceneName});
        return;
    }
    if (KrInput::leftPress() && arrowShown(-1)) MoveToPortal(selectedPortal - 1, false);
    else if (KrInput::rightPress() && arrowShown(1)) MoveToPortal(selectedPortal + 1, false);
    else if (in->getKeyDown(SDLK_SPACE) || in->getKeyDown(SDLK_RETURN) || in->getKeyDown(SDLK_KP_ENTER))
        EnterPortal(selectedPortal);
    if (in->getKeyDown(SDLK_s)) ToggleSpeedTrials();
}

void scnMobileMenu::pointer() {
    const engine::Input* in = engine::Input::current();
    if (!in) return;
    const engine::Vec2 wheel = in->mouseWheel();
    if (wheel.y != 0 || wheel.x != 0) {
        // Wheel down or to the right leads to the next portal, anything else to the one before,
        // one step per frame however far it turned.
        const int step = (wheel.y < 0 || wheel.x > 0) ? 1 : -1;
        if (arrowShown(step)) MoveToPortal(selectedPortal + step, false);
    }
    // Hovering selects only once the pointer moves: one resting where the strip
    // happens to bring a portal does not take the selection.
    if (in->mouseMoved() && !in->getMouseButtonDown(SDL_BUTTON_LEFT))
        if (scrPortal* p = portalAt(in->mousePosition()); p && p->portalworld != selectedPortal)
            MoveToPortal(p->portalworld, false);
    // Clicks and new touches go into one list, so both pass through the same tests below.
    std::vector<engine::Vec2> taps;
    if (in->getMouseButtonDown(SDL_BUTTON_LEFT)) taps.push_back(in->mousePosition());
    for (const engine::Touch& t : in->touches())
        if (t.phase == engine::TouchPhase::Began) taps.push_back(t.position);
    for (const engine::Vec2 at : taps) {
        // Arrows come first, then the switch, then the portals. Each hit returns, so a tap on an
        // arrow lying over a portal does not select that portal too.
        for (int side = 0; side < 2; ++side)
            if (auto* r = rectOf(arrows_[size_t(side)]); r && r->containsWindowPoint(at) && arrowShown(side ? 1 : -1)) {
                MoveToPortal(selectedPortal + (side ? 1 : -1), false);
                return;
            }
        if (auto* r = rectOf(speedTrialsButton_); r && speedTrialsButton_->gameObject().activeInHierarchy() && r->containsWindowPoint(at)) {
            ToggleSpeedTrials();
            return;
        }
        if (!gameCamera_ || !gameCamera_->camobj) continue;
        // The interface is tested in window coordinates, but portals stand in the world, so the
        // point is converted first.
        const engine::Vec2 world = gameCamera_->camobj->windowToWorld(at);
        // A tap on the logo counts for the debug gesture; on a portal it selects it, and
        // on the selected one it enters.
        if (logo_ && std::fabs(world.x - originX) < 3 && std::fabs(world.y - logo_->position().y) < 1.5f) TappedOnPig();
        if (scrPortal* p = portalAt(at)) {
            if (p->portalworld == selectedPortal) EnterPortal(selectedPortal);
            else MoveToPortal(p->portalworld, false);
            return;
        }
    }
}

// Gives the first active portal whose area holds the point, or null. The area reaches 2.6 to each
// side, 2 up and 4.3 down: for a portal at (10, 0), (12, -4) is inside and (13, 0) is not.
scrPortal* scnMobileMenu::portalAt(engine::Vec2 windowPoint) const {
    if (!gameCamera_ || !gameCamera_->camobj) return nullptr;
    const engine::Vec2 world = gameCamera_->camobj->windowToWorld(windowPoint);
    for (scrPortal* p : portals_) {
        if (!p->gameObject().activeInHierarchy()) continue;
        const engine::Vec2 c = p->gameObject().position();
        // The portal, its name, lanterns and statistics.
        if (std::fabs(world.x - c.x) < 2.6f && world.y < c.y + 2 && world.y > c.y - 4.3f) return p;
    }
    return nullptr;
}

void scnMobileMenu::update() {
    scrController* c = controller();
    if (c && c->paused) return;
    // Too few taps in the allowed time are forgotten here, so a later tap starts a new count.
    if (pigCounter > 0 && engine::Time::unscaledTime - timePigCounter > maxTimeToTap) pigCounter = 0;
    if (!firstFrameDone_) {
        // The portals have set themselves up: the speed-trial look and the selection
        // are laid over them.
        firstFrameDone_ = true;
        refreshSpeedTrialLook(false);
        // Instant, so the menu opens on the portal without a slide, and the move is carried out
        // even if that portal is selected already.
        if (openOn_) MoveToPortal(*openOn_, true);
    }

    if (mobileMenuPhase == MobileMenuPhase::Road || mobileMenuPhase == MobileMenuPhase::RoadToMainMenu) {
        // The road only leads on: the floors behind the planet close.
        if (c && c->chosenplanet && c->chosenplanet->currfloor)
            for (scrFloor* f : road_)
                if (f && f->seqID < c->chosenplanet->currfloor->seqID) f->isLandable = false;
        if (c && c->chosenplanet)
            cameraX_ = float(RoadCameraStep(cameraX_, c->chosenplanet->gameObject().position().x, engine::Time::deltaTime));
        // Runs from 0 to 1 as the camera passes from fadeInX0 to fadeInX1; the darkening fades out
        // with it while the music comes in.
        const float t = std::clamp((cameraX_ - (originX + fadeInX0)) / (fadeInX1 - fadeInX0), 0.f, 1.f);
        if (tutorialOverlay_) tutorialOverlay_->color.a = 0.55f * (1 - t);
        // The menu's music comes in as the road is walked (its second source, else its song).
        if (scrConductor* cond = conductor()) {
            KrAudioSource* music = cond->song2 ? cond->song2 : cond->song;
            // A negative value means the volume has not been read yet. It is taken once, before
            // the first setVolume, so the fade scales the original volume and not its own result.
            if (music && musicVolume_ < 0) musicVolume_ = music->volume();
            if (music) music->setVolume(t * std::max(musicVolume_, 0.f));
        }
        if (mobileMenuPhase == MobileMenuPhase::Road && cameraX_ > originX + roadEndX) {
            // Saved before the animation starts, so leaving during it does not bring the road
            // back.
            Persistence::SetPassedTutorial(true);
            engine::log::info("The tutorial road is walked: the world menu opens");
            collapseRoad();
            // With the phase changed the test above fails on the next frame, so the road collapses
            // only once.
            mobileMenuPhase = MobileMenuPhase::RoadToMainMenu;
        }
    }
    if (mobileMenuPhase == MobileMenuPhase::MainMenu && arrowsEnabled_) {
        // Asked anew each frame, so an arrow disappears as soon as the selection reaches its end
        // of the strip.
        arrows_[0]->gameObject().setActive(arrowShown(-1));
        arrows_[1]->gameObject().setActive(arrowShown(1));
        // The opacity swings between 0.05 and 0.65.
        if (rightGlow_ && rightGlow_->gameObject().activeSelf()) rightGlow_->color.a = 0.35f + 0.3f * float(std::sin(engine::Time::unscaledTime * 4));
    }
    if (mobileMenuPhase == MobileMenuPhase::MainMenu && arrowsEnabled_) {
        keys();
        // keys may just have left the menu or opened the replay list, and the same frame's click
        // must not reach the strip then.
        if (mobileMenuPhase == MobileMenuPhase::MainMenu && !replays_->open()) pointer();
        if (shownSince_ < 0) shownSince_ = engine::Time::unscaledTime;
        // The delay counts from the first frame that takes input. On the logo or the credits the
        // index is negative, so the first world is entered instead.
        if (autoplayed() && engine::Time::unscaledTime - shownSince_ >= kAutoplayEnterAfter)
            EnterPortal(std::max(selectedPortal, 0));
    }
    if (debugPanel_) debugPanel_->setActive(KrC::debug());
}

void scnMobileMenu::lateUpdate() {
    // Placed after the update step, so the camera shows this frame's cameraX_ and not the last
    // one's.
    placeCamera(cameraX_);
    if (engine::Renderer* r = engine::Renderer::current(); r && gameCamera_ && gameCamera_->camobj) {
        const engine::Vec2 out = r->outputSize();
        const float aspect = out.y > 0 ? out.x / out.y : 1.f;
        // A window at least as wide as it is high keeps the half height. A narrower one raises it
        // by 1 / aspect, so at 0.5 it doubles and the visible width stays as in a square window.
        // The floor of 0.1 limits the growth to tenfold.
        gameCamera_->camobj->orthographicSize = kViewHalfHeight * std::max(1.f, 1.f / std::max(aspect, 0.1f));
    }
}
