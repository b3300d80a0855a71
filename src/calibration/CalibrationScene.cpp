#include "calibration/CalibrationScene.h"

#include "audio/AudioManager.h"
#include "audio/KrAudioSource.h"
#include "audio/SongPreload.h"
#include "audio/scrSfx.h"
#include "calibration/scrCalibrationPlanet.h"
#include "calibration/scrCalibrax.h"
#include "core/scrConductor.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_graphics.h"
#include "platform/scene.h"
#include "progress/Persistence.h"

#include <nlohmann/json.hpp>

#include <memory>

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

constexpr Color kBackground = Color::hex(0x141629);
constexpr Color kRed = Color::hex(0xe4572e);
constexpr Color kBlue = Color::hex(0x4aa8ff);
constexpr Color kGold = Color::hex(0xf2c14e);

engine::ClipPtr loadSong(const std::string& path) {
    if (path.empty()) return nullptr;
    AudioManager* am = AudioManager::Instance();
    if (!am) return nullptr;
    std::string error;
    engine::ClipPtr clip = am->LoadExternalClipNow(path, error);
    if (!clip) engine::log::warningf("The calibration song '{}' could not be loaded ({})", path, error);
    return clip;
}

// Waits for the song decoding on the audio worker, then gives it to the conductor and
// the planet (which holds a press made meanwhile until then).
class CalibrationSongWait : public engine::Component {
public:
    std::shared_ptr<SongPreload> preload;
    std::string path;
    KrAudioSource* source = nullptr;
    scrCalibrationPlanet* planet = nullptr;

    int updateOrder() const override { return scrCalibrationPlanet::kUpdateOrder - 1; }
    void update() override {
        if (!preload->ready(path)) return;
        engine::ClipPtr clip = loadSong(path);
        source->setClip(clip);
        planet->SongLoaded(std::move(clip));
        enabled = false;
    }
};

engine::Sprite& shape(GameObject& o, engine::Shape s, Color c, int order) {
    auto& sp = o.addComponent<engine::Sprite>(engine::SpriteArt{std::move(s)});
    sp.color = c;
    sp.setOrderInLayer(order);
    return sp;
}

GameObject& thing(engine::Scene& scene, const char* name, Vec2 at, GameObject* parent = nullptr) {
    GameObject& o = scene.createObject(name, parent);
    o.localPosition = at;
    return o;
}

engine::UIText& label(GameObject& canvas, const char* name, engine::RectTransform::Anchor anchor, Vec2 pos, Vec2 size,
                      float fontSize, engine::TextAnchor align) {
    GameObject& o = canvas.scene().createObject(name, &canvas);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.setAnchor(anchor);
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    auto& t = o.addComponent<engine::UIText>();
    t.fontSize = fontSize;
    t.alignment = align;
    t.color = Color::white();
    t.wrap = true;
    t.raycastTarget = false;
    return t;
}

}  // namespace

namespace CalibrationScene {

CalibrationSong ReadSong(const std::string& songsFolder) {
    CalibrationSong song;
    const engine::files::Path folder(songsFolder);
    song.path = (folder / "calibration.ogg").string();
    const engine::files::Path manifest = folder / "songs.json";
    auto text = engine::files::readText(manifest);
    if (!text) {
        engine::log::warningf("No song manifest at '{}'; the calibration song is taken as {} bpm from its start",
                              manifest.string(), song.bpm);
        return song;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    const nlohmann::json* entry = nullptr;
    if (j.is_object() && j.contains("songs") && j["songs"].is_object() && j["songs"].contains("calibration"))
        entry = &j["songs"]["calibration"];
    if (!entry || !entry->is_object()) {
        engine::log::warningf("The song manifest '{}' has no calibration song; taking {} bpm", manifest.string(), song.bpm);
        return song;
    }
    auto number = [&](const char* key, auto& out) {
        auto it = entry->find(key);
        if (it != entry->end() && it->is_number()) out = static_cast<std::decay_t<decltype(out)>>(it->template get<double>());
    };
    number("bpm", song.bpm);
    number("levelOffsetSeconds", song.addoffset);
    number("lengthSeconds", song.lengthSeconds);
    if (!(song.bpm >= 40 && song.bpm <= 300)) {
        engine::log::warningf("The calibration song's tempo {} is not usable; taking 130 bpm", song.bpm);
        song.bpm = 130;
    }
    return song;
}

void Build(engine::Scene& scene, const CalibrationSceneOptions& options) {
    const CalibrationSong song = ReadSong(options.songsFolder);
    // The song decodes on the audio worker while the instructions show (the headless
    // host waits for it here, so its runs take the same frames every time).
    auto preload = std::make_shared<SongPreload>();
    const bool songReady = preload->ready(song.path);
    engine::ClipPtr clip = songReady ? loadSong(song.path) : nullptr;

    GameObject& camObj = scene.createObject("Camera");
    camObj.addTag("MainCamera");
    auto& cam = camObj.addComponent<engine::Camera>();
    cam.orthographicSize = 2.1f;
    cam.backgroundColor = kBackground;

    // The song clock.
    GameObject& condObj = scene.createObject("Conductor");
    auto& source = condObj.addComponent<KrAudioSource>();
    source.setClip(clip);
    auto& cond = condObj.addComponent<scrConductor>();
    cond.bpm = song.bpm;
    cond.addoffset = song.addoffset;
    scrSfx::AddTo(scene);

    // The orbit: ring, beat marks on either side, and a dashed ring turning slowly,
    // in the middle of the screen under the centred instructions.
    const Vec2 centre{0, -0.1f};
    GameObject& fixed = thing(scene, "PlanetRed", centre);
    shape(fixed, engine::GlowShape{0.55f, 0.1f, 2}, kRed.withAlpha(0.35f), 4);
    shape(thing(scene, "Body", {}, &fixed), engine::CircleShape{0.2f}, kRed, 5);
    GameObject& ring = thing(scene, "Ring", centre);
    std::vector<engine::Sprite*> decor;
    decor.push_back(&shape(ring, engine::RingShape{1, 0.022f}, Color::white().withAlpha(0.28f), 1));
    for (float side : {-1.f, 1.f})
        decor.push_back(&shape(thing(scene, "BeatMark", {centre.x + side, centre.y}),
                               engine::RoundedRectShape{{0.26f, 0.05f}, 0.02f}, Color::white().withAlpha(0.7f), 2));
    GameObject& dashes = thing(scene, "Dashes", centre);
    dashes.addComponent<scrCalibrationRing>();
    for (int i = 0; i < 24; ++i)
        decor.push_back(&shape(thing(scene, "Dash", {}, &dashes), engine::ArcShape{1.16f, 0.012f, float(i) * 15.f, 6.f},
                               Color::white().withAlpha(0.14f), 0));

    // Through the centre from beat mark to beat mark, turned to the average press.
    GameObject& line = thing(scene, "AverageLine", centre);
    auto& lineSprite = shape(line, engine::LineShape{{{-1.3f, 0}, {1.3f, 0}}, 0.03f, false, true}, Color::hex(0xd9a21b), 3);
    lineSprite.enabled = false;
    line.addComponent<scrCalibrationLine>();

    // The marker template, cloned at every press.
    GameObject& mark = scene.createObject("Calibrax");
    shape(mark, engine::CircleShape{0.055f}, kGold, 6);
    mark.addComponent<scrCalibrax>();
    mark.setActive(false);

    // Texts. The canvas covers the world's letterboxed area, so that canvas and world
    // keep their places to each other at every window size: the result stands right
    // of the ring and its average line.
    GameObject& canvasObj = scene.createObject("Canvas");
    canvasObj.addComponent<engine::Canvas>().fitWorldArea = true;
    using A = engine::RectTransform::Anchor;
    const float unitsToCanvas = 720.f / (2 * cam.orthographicSize);
    const float resultLeft = (centre.x + 1.3f) * unitsToCanvas + 30;
    const float belowCentre = -centre.y * unitsToCanvas;
    auto& message = label(canvasObj, "Message", A::Top, {0, -64}, {1100, 110}, 32, engine::TextAnchor::UpperCenter);
    auto& last = label(canvasObj, "Last", A::Bottom, {centre.x * unitsToCanvas, 70}, {400, 40}, 26,
                       engine::TextAnchor::MiddleCenter);
    auto& result = label(canvasObj, "Result", A::Center, {resultLeft, -belowCentre}, {640 - 30 - resultLeft, 260}, 30,
                         engine::TextAnchor::MiddleLeft);
    result.lineSpacing = 1.25f;
    result.gameObject().getComponent<engine::RectTransform>()->pivot = {0, 0.5f};

    // The orbiting planet last, so it finds everything above.
    GameObject& planetObj = thing(scene, "PlanetBlue", {centre.x + 1, centre.y});
    shape(planetObj, engine::CircleShape{0.17f}, kBlue, 7);
    auto& planet = planetObj.addComponent<scrCalibrationPlanet>();
    planet.otherplanet = &fixed;
    planet.calibrax = &mark;
    planet.txtMessage = &message;
    planet.txtlast = &last;
    planet.txtAvgOffset = &result;
    planet.desktopCalibrationMusic = clip;
    planet.decor = decor;
    planet.desktopBpm = song.bpm;
    planet.hostToAudioTime = options.hostToAudioTime;
    if (AudioManager* am = AudioManager::Instance()) planet.applause = am->FindOrLoadAudioClip("sndApplause");
    if (!songReady) {
        planet.songLoading = true;
        auto& wait = condObj.addComponent<CalibrationSongWait>();
        wait.preload = preload;
        wait.path = song.path;
        wait.source = &source;
        wait.planet = &planet;
    }
    if (options.onPlanet) options.onPlanet(planet);
}

void Register(engine::Engine& engine, const CalibrationSceneOptions& options) {
    engine.registerScene(kName, [options](engine::Scene& s) { Build(s, options); });
}

void FeedPressTimes(CalibrationSceneOptions& options, engine::Host& host, std::vector<double> times,
                    std::function<void(bool saved)> done) {
    auto keyAt = [&host](double stamp) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_SPACE;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        e.key.state = SDL_PRESSED;
        host.pushScriptedEvent(e, stamp);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        host.pushScriptedEvent(e, stamp + 0.005);
    };
    auto previous = options.onPlanet;
    options.onPlanet = [=, &host](scrCalibrationPlanet& planet) {
        if (previous) previous(planet);
        scrCalibrationPlanet* p = &planet;
        // One press starts the song, a moment after the scene opens.
        keyAt(host.now() + 0.5);
        planet.onSongScheduled = [p, keyAt, times] {
            const scrConductor* cond = p->conductor();
            if (!cond) return;
            // Song time t plays at this audio time; headless, audio time is host time.
            for (double t : times) keyAt(cond->dspTimeSong + (t + double(cond->addoffset)) / cond->pitch());
        };
        // Once the result shows and the pause after the song is over, accept it (or, on
        // a failed run, go on as a player would: try again, or take the defaults).
        planet.onSongEnd = [p, keyAt, &host](const CalibrationSongEnd&) { keyAt(host.now() + 1.5); (void)p; };
        planet.onLeave = done;
    };
}

std::string SummaryLine(bool saved) {
    nlohmann::ordered_json j;
    j["scene"] = kName;
    j["saved"] = saved;
    j["offset"] = Persistence::GetOffset();
    j["rank"] = Persistence::GetMaxCalibrationRank();
    return j.dump();
}

}  // namespace CalibrationScene
