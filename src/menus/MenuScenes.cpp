/*
 * Fills the splash and the loading scene with objects from code and hands their builders to the
 * engine by name. Register comes first: it stores the game's services, then registers three
 * builders, each of which receives the scene it has to fill. The splash builder lays out
 * decoration, texts, an inactive fade and at times a notice, then gives the last two to scnSplash
 * as pointers. The loading builder does the same with planets and a canvas for scrLoader. Tweens
 * started here run on unscaled time.
 */
#include "menus/MenuScenes.h"

#include "audio/scrSfx.h"
#include "base/GameConstants.h"
#include "menus/MenuArt.h"
#include "base/SceneNames.h"
#include "menus/scnSplash.h"
#include "menus/scrLoader.h"
#include "menus/scrUIController.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/shapes.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_graphics.h"
#include "platform/tween.h"
#include "progress/Persistence.h"
#include "text/KrString.h"

namespace MenuScenes {

namespace {

using Anchor = engine::RectTransform::Anchor;
using engine::Color;
using engine::Vec2;

scrUIController& interfaceController(engine::Scene& scene) {
    return scene.createObject("UIController").addComponent<scrUIController>();
}

// Two planets on a turning arm, turning once every `secondsPerTurn` of real time.
void orbitingPlanets(engine::Scene& scene, Vec2 at, float radius, double secondsPerTurn, float planetRadius = 0.45f) {
    // Red sits at the arm's own origin and blue `radius` above it, so turning the arm leaves red
    // in place and carries blue round it. The ring has the same radius and marks blue's path.
    engine::GameObject& arm = scene.createObject("Planets");
    arm.localPosition = at;
    engine::GameObject& red = MenuArt::planet(scene, "PlanetRed", MenuArt::kRed, {}, planetRadius);
    red.setParent(&arm, false);
    engine::GameObject& blue = MenuArt::planet(scene, "PlanetBlue", MenuArt::kBlue, {0, radius}, planetRadius);
    blue.setParent(&arm, false);
    auto& ring = scene.createObject("Orbit", &arm).addComponent<engine::Sprite>(
        engine::Shape{engine::RingShape{radius, 0.04f}});
    ring.color = Color::white().withAlpha(0.18f);
    // Incremental loops go on from the angle the last one reached, and with Linear easing the turn
    // shows no seam or change of speed between loops.
    engine::tween::rotateLocal(arm, -360, secondsPerTurn, "Linear")
        .setLoops(-1, engine::LoopType::Incremental)
        .setUnscaled();
}

}  // namespace

// The first-start notice about flashing lights: a panel over the splash.
static engine::GameObject& flashNotice(engine::Scene& scene) {
    // The 800 is below the 900 of the fade canvas, so the fade can cover the notice too.
    engine::GameObject& notice = MenuArt::canvas(scene, "FlashNoticeCanvas", 800);
    engine::GameObject& dim = MenuArt::element(notice, "Dim", Anchor::Stretch, {}, {});
    dim.getComponent<engine::RectTransform>()->stretch();
    dim.addComponent<engine::UIImage>().color = Color::black().withAlpha(0.7f);
    engine::UIImage& panel = MenuArt::box(notice, "FlashNotice", Anchor::Center, {0, -40}, {1000, 240}, Color::hex(0x1c1f3a), 16);
    MenuArt::text(panel.gameObject(), KrString::Get("splash.flashNotice"), Anchor::Center, {}, {940, 210}, 30).color =
        Color::white();
    return notice;
}

void BuildSplash(engine::Scene& scene) {
    MenuArt::camera(scene, MenuArt::kBackground);
    interfaceController(scene);
    scrSfx::AddTo(scene);

    // A short path of tiles under the planets that light up one after another.
    for (int i = 0; i < 11; ++i) {
        engine::GameObject& tile = scene.createObject("Tile");
        tile.localPosition = {-5.f + float(i), -3.1f};
        auto& sprite = tile.addComponent<engine::Sprite>(
            engine::Shape{engine::RoundedRectShape{{0.78f, 0.5f}, 0.12f, 0.05f, Color::hex(0x3c4270)}});
        sprite.color = Color::hex(0x262a4d);
        // Each tile starts 0.15 s after its neighbour while one change of colour takes 0.3 s, so
        // tile i + 1 sets off when tile i is half way through its change. The lambdas hold the
        // sprite by reference, so it has to outlive the tween.
        engine::tween::to([&sprite] { return sprite.color; }, [&sprite](Color c) { sprite.color = c; }, MenuArt::kGold,
                          0.3, "OutQuad", &tile)
            .setDelay(0.15 * i)
            .setLoops(-1, engine::LoopType::Yoyo)
            .setUnscaled();
    }
    // At its lowest, blue's centre is at -1.05 - 1.35 = -2.4 and its edge at -2.85, above the tile
    // centres at -3.1.
    orbitingPlanets(scene, {0, -1.05f}, 1.35f, 1.6);

    engine::GameObject& ui = MenuArt::canvas(scene, "SplashCanvas");
    engine::GameObject& titleGroup = MenuArt::element(ui, "Title", Anchor::Center, {0, 190}, {1000, 190});
    auto& group = titleGroup.addComponent<engine::UIGroup>();
    group.alpha = 0;
    engine::UIText& title = MenuArt::text(titleGroup, "VORLO", Anchor::Stretch, {}, {}, 150);
    title.gameObject().getComponent<engine::RectTransform>()->stretch();
    title.bold = true;
    // The logo is the same in every language: Latin font, unscaled.
    title.font = engine::Font::defaultFont();
    title.fontSize = 150;
    titleGroup.localScale = {0.85f, 0.85f};
    engine::tween::to([&group] { return group.alpha; }, [&group](float a) { group.alpha = a; }, 1.f, 0.6, "OutQuad",
                      &titleGroup)
        .setUnscaled();
    engine::tween::scale(titleGroup, 1.f, 0.7, "OutBack").setUnscaled();

    engine::UIText& sub = MenuArt::text(ui, KrString::Get("levelSelect.subtitle"), Anchor::Center, {0, 78}, {1100, 50}, 30);
    sub.color = MenuArt::kDim;
    engine::UIText& press = MenuArt::text(ui, KrString::Get("splash.pressAnyKey"), Anchor::Bottom, {0, 64}, {1100, 44}, 28);
    press.color = MenuArt::kGold;
    // Only the alpha is tweened, so the text keeps its gold; the colour has to be set before this,
    // as the tween starts from the alpha it finds.
    engine::tween::to([&press] { return press.color.a; }, [&press](float a) { press.color.a = a; }, 0.25f, 0.7,
                      "InOutSine", &press.gameObject())
        .setLoops(-1, engine::LoopType::Yoyo)
        .setUnscaled();

    engine::GameObject& fadeCanvas = MenuArt::canvas(scene, "FadeCanvas", 900);
    engine::GameObject& fadeObject = MenuArt::element(fadeCanvas, "Fade", Anchor::Stretch, {}, {});
    fadeObject.getComponent<engine::RectTransform>()->stretch();
    auto& fade = fadeObject.addComponent<engine::UIImage>();
    fade.color = Color::black().withAlpha(0);
    fadeObject.setActive(false);

    auto& splash = scene.createObject("Splash").addComponent<scnSplash>();
    splash.fade = &fade;
    if (!Persistence::GetFlashNoticeAnswered()) splash.flashNotice = &flashNotice(scene);
}

void BuildLoading(engine::Scene& scene) {
    // Drawn below the scene that is being built beside it.
    MenuArt::camera(scene, Color::black(), -100, false);
    engine::GameObject& loaderObject = scene.createObject("Loader");

    engine::GameObject& planets = scene.createObject("LoadingPlanets", &loaderObject);
    // Red at 0.3 and blue at 1.3 are 1 apart, the same as orbit.radius, so the starting layout
    // agrees with the orbit.
    engine::GameObject& red = MenuArt::planet(scene, "PlanetRed", MenuArt::kRed, {0, 0.3f}, 0.3f);
    red.setParent(&planets, false);
    engine::GameObject& blue = MenuArt::planet(scene, "PlanetBlue", MenuArt::kBlue, {0, 1.3f}, 0.3f);
    blue.setParent(&planets, false);
    auto& orbit = blue.addComponent<scrLoadingPlanet>();
    orbit.other = &red;
    orbit.radius = 1;

    engine::GameObject& canvas = MenuArt::canvas(scene, "LoadingCanvas", 0, &loaderObject);
    engine::UIText& text = MenuArt::text(canvas, KrString::Get("loading.text"), Anchor::Bottom, {0, 90}, {800, 50}, 30);
    text.color = MenuArt::kDim;

    // Added last because it takes the addresses of the planets and the canvas; both are children
    // of the object it sits on.
    loaderObject.addComponent<scrLoader>(&planets, &canvas);
}

namespace {
MenuServices& services() {
    // Made on first use, so it exists whenever Register or Services is called.
    static MenuServices s;
    return s;
}
}  // namespace

const MenuServices& Services() { return services(); }

void Register(engine::Engine& engine, MenuServices given) {
    // Stored first, because the lambda below copies installedLevels out of the store after `given`
    // has been moved from. That scene keeps its copy until it is registered anew.
    services() = std::move(given);
    engine.registerScene(std::string(SceneNames::splash), BuildSplash);
    engine.registerScene(std::string(GCNS::sceneLoading), BuildLoading);
    engine.registerScene(scnInstalledLevels::kSceneName, [installed = services().installedLevels](engine::Scene& scene) {
        BuildInstalledLevels(scene, installed);
    });
}

}  // namespace MenuScenes
