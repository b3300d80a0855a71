/*
 * Sets up the visible side of a play scene and passes events of the run on to it. Build resolves
 * the level's colour scheme, writes its colours into the effects state and the existing floors,
 * then creates the views, the camera, the planet looks and the overlays. The functions after it
 * keep no pointers of their own: the camera, bar and text calls look up the current instance each
 * time, so they need no handle from Build.
 */
#include "fx/PlayLook.h"

#include "core/LevelScene.h"
#include "core/scrController.h"
#include "core/scrPlanet.h"
#include "fx/BackgroundView.h"
#include "fx/PlanetLook.h"
#include "fx/scrCamera.h"
#include "fx/scrFailBar.h"
#include "fx/scrFlash.h"
#include "fx/scrFloorView.h"
#include "fx/scrHitText.h"
#include "level/scrLevelMaker.h"
#include "level/scrVfx.h"
#include "platform/render/camera.h"
#include "platform/scene.h"

namespace PlayLook {

namespace {

// A negative index or one past the end gives the default scheme. The sign is tested before the
// cast, since a negative int would turn into a huge size_t.
ColourScheme schemeOf(int index) {
    const std::vector<ColourScheme>& all = KrConstants::data().worldColourScheme;
    if (index >= 0 && size_t(index) < all.size()) return all[size_t(index)];
    return scrVfx::DefaultColourScheme();
}

// Falls back to the origin when no planet is chosen, so the camera calls below still get a usable
// point.
engine::Vec2 chosenPosition(const scrController& c) {
    return c.chosenplanet ? c.chosenplanet->gameObject().position() : engine::Vec2{};
}

}  // namespace

TileColours TileColoursFor(int colourScheme) {
    // The tile keeps 85 percent of the near-white base: with a black text colour, its red channel
    // 0xee (238) drops to about 202.
    ColourScheme s = schemeOf(colourScheme);
    // Tiles a touch of the scheme's text colour over white; the lit path in its accent.
    engine::Color tile = engine::Color::lerp(engine::Color::hex(0xeef0f7), s.colourText, 0.15f);
    return {tile, s.colourBarsHit, s.colourBarsHit.withAlpha(0.22f)};
}

void Build(engine::Scene& scene, const LevelSceneData& level) {
    const ColourScheme scheme = schemeOf(level.colourScheme);
    const TileColours tiles = TileColoursFor(level.colourScheme);

    // The level's style: a lit floor shows a line of the accent colour and a halo.
    scrVfx* vfx = scrVfx::instance(scene);
    // An instance already in the scene is reused and restyled; a second one is not added beside
    // it.
    if (!vfx) vfx = &scene.createObject("Vfx").addComponent<scrVfx>();
    vfx->currentColourScheme = scheme;
    vfx->tileFlashStyle = TileFlashStyle::Rando;
    vfx->arrTileFlashColours.clear();
    vfx->overrideGlowColours = true;
    vfx->topGlowColour = tiles.litLine;
    vfx->bottomGlowColour = tiles.litHalo;

    if (scrLevelMaker* lm = scrLevelMaker::instance(scene)) {
        // The maker's own tile colour is set together with the floors' so that the two agree.
        if (lm->lm2) lm->lm2->tilecolor = tiles.tile;
        for (scrFloor* f : lm->listFloors) {
            f->SetTileColor(tiles.tile);
            // The first floor starts lit: it glows like every floor behind the planets.
            if (f->hasLit) {
                f->topglow.color = tiles.litLine;
                f->bottomglow.color = tiles.litHalo;
            }
        }
        FloorPathView::BindFloors(lm->listFloors);
    }
    scene.createObject("FloorView").addComponent<FloorPathView>();

    engine::GameObject& camObj = scene.createObject("Camera");
    camObj.addTag("MainCamera");
    auto& cam = camObj.addComponent<engine::Camera>();
    cam.backgroundColor = scheme.colourBg;
    auto& sc = camObj.addComponent<scrCamera>();
    sc.fromcol = engine::Color::black();  // the level fades in from black

    // "BG" is the name the controller finds the level's background by (its debug key
    // hides and shows it).
    scene.createObject("BG").addComponent<BackgroundView>();

    // The planets are found by name, so they must be in the scene before Build runs; one that is
    // missing is passed over and gets no look.
    if (engine::GameObject* red = scene.find("PlanetRed")) red->addComponent<PlanetLook>(PlanetPalette::Red());
    if (engine::GameObject* blue = scene.find("PlanetBlue")) blue->addComponent<PlanetLook>(PlanetPalette::Blue());

    scene.createObject("HitTexts").addComponent<scrHitTextPool>();
    scrFailBar::Create(scene);
    scrFlash::Create(scene);
}

// --- Camera

void FollowChosenPlanet(scrController& c) {
    if (scrCamera* cam = scrCamera::instance()) cam->FollowAfterHit(chosenPosition(c));
}

void RotateCamera(float degrees) {
    if (scrCamera* cam = scrCamera::instance()) cam->RotateSmooth(degrees);
}

void FlashSpecialFloor() {
    if (scrCamera* cam = scrCamera::instance()) cam->FlashSpecialFloor();
}

void ViewChosenPlanetInstant(scrController& c) {
    if (scrCamera* cam = scrCamera::instance()) cam->ViewObjectInstant(chosenPosition(c), false);
}

void ZoomOut() {
    if (scrCamera* cam = scrCamera::instance()) cam->ZoomOut();
}

void CameraToWorldOrigin() {
    scrCamera* cam = scrCamera::instance();
    if (!cam) return;
    // Takes back the lift of 3 that CameraToWorldPortal sets. Nothing moves here; the flag leaves
    // the move to the camera.
    cam->offset = {0, 0, 0};
    cam->moveToOrigin = true;
}

void CameraToWorldPortal(scrController& c, bool instant) {
    scrCamera* cam = scrCamera::instance();
    if (!cam) return;
    cam->offset = {0, 3, 0};
    if (instant) cam->ViewObjectInstant(chosenPosition(c), true);
    else cam->Refocus(chosenPosition(c));
    // Set after either branch, so both the instant and the gradual path end in the same state, and
    // an earlier CameraToWorldOrigin request is cancelled.
    cam->isMoveTweening = true;
    cam->moveToOrigin = false;
}

void SetGrayscale(bool on) {
    scrCamera* cam = scrCamera::instance();
    if (!cam) return;
    // The two cameras are tested separately, so one can be absent while the other still changes.
    if (cam->camobj) cam->camobj->grayscale = on;
    if (cam->BGcam) cam->BGcam->grayscale = on;
}

// --- Flash, bar, texts

void Flash(engine::Color colour, float alpha) { scrFlash::Flash(colour.withAlpha(alpha)); }

// Unlike Flash, this leaves colour and opacity to the overlay.
void DamageFlash() { scrFlash::OnDamage(); }

void FailBarDamage() {
    if (scrFailBar* bar = scrFailBar::instance()) bar->Damage();
}

void FailBarRewind() {
    if (scrFailBar* bar = scrFailBar::instance()) bar->Rewind();
}

// The arguments reach the pool unchanged; with no pool the text is dropped, not kept for later.
void ShowHitText(HitMargin hitMargin, engine::Vec2 position, float angle) {
    if (scrHitTextPool* pool = scrHitTextPool::instance()) pool->Show(hitMargin, position, angle);
}

}  // namespace PlayLook
