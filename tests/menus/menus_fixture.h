// A headless host drawing the menu scenes, with the string table of the game, an
// in-memory preference store and the process-wide switches reset.
#pragma once

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "core/scrController.h"
#include "menus/MenuScenes.h"
#include "menus/scrUIController.h"
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/time.h"
#include "progress/Persistence.h"
#include "text/KrString.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// Gives each test its own preferences, host, engine, input and renderer, and resets the static
// state that would otherwise leak between tests in one process. Derived fixtures call this SetUp
// first, then register their scenes on the engine it made. Tests queue key events on the host and
// advance by whole frames; pictures are taken by a render callback that copies the frame into
// last_ while capture_ is set.
class MenusTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 180;

    void SetUp() override {
        engine::log::setQuiet(true);
        engine::Time::reset();
        GCS::reset();
        GCNS::reset();
        KrC::reset();
        KrString::reset();
        StringTable::resetShared();
        scrUIController::wipeDirection = WipeDirection::StartsFromRight;
        scrController::autoplayFromCommandLine = false;
        scrController::previousRunAutoplayed = false;
        Persistence::ResetProgressLock();
        // Game code such as Persistence reads this store without being handed it, so it has to
        // exist before scenes run.
        prefs = std::make_unique<engine::Preferences>();
        // Fixed because tests compare displayed English text.
        prefs->setString("language", "English");
        prefs->setInt("flashNoticeAnswered", 1);  // started before: no first-start notice
        engine::HostConfig c;
        c.headless = true;
        c.width = kWidth;
        c.height = kHeight;
        std::string error;
        host = engine::Host::create(c, error);
        // A fatal failure here leaves the later pointers null; GoogleTest then skips the test body
        // but still runs TearDown, where resetting a null pointer does nothing.
        ASSERT_TRUE(host) << error;
        engine = std::make_unique<::engine::Engine>();
        input = std::make_unique<::engine::Input>();
        // Takes the engine and host by reference, so it is built after both and released before
        // them in TearDown.
        renderer = std::make_unique<::engine::Renderer>(*engine, *host);
        engine->addFrameCallback(::engine::FramePhase::Render, [this] { if (capture_) last_ = renderer->captureFrame(); }, 1000);
        MenuScenes::Register(*engine);
    }
    // Releases the renderer before the engine and host it was given, and the preferences last, so
    // a store is still there while scenes are destroyed. The statics are reset again for tests
    // that don't use this fixture.
    void TearDown() override {
        renderer.reset();
        engine.reset();
        input.reset();
        host.reset();
        prefs.reset();
        scrController::autoplayFromCommandLine = false;
        GCS::reset();
        GCNS::reset();
        KrC::reset();
        KrString::reset();
        engine::Time::reset();
    }

    /// A plain scene of one colour with an interface controller, standing in for a level.
    void registerPlain(const std::string& name, engine::Color colour, bool wipeIn = true) {
        // Captures by value because the builder runs when the scene loads, after this call's
        // parameters are gone.
        engine->registerScene(name, [colour, wipeIn](::engine::Scene& s) {
            auto& cam = s.createObject("Main Camera").addComponent<::engine::Camera>();
            cam.backgroundColor = colour;
            auto& ui = s.createObject("UI").addComponent<scrUIController>();
            if (wipeIn) {
                ui.PrepareWipeFromBlack();
                ui.WipeFromBlack();
            }
        });
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) host->runFrame(*engine, *input);
    }
    /// Runs one frame and returns its picture.
    const engine::Image& shot() {
        // The returned reference is to last_, which the next captured frame overwrites; copy the
        // image to compare two shots.
        capture_ = true;
        frames(1);
        capture_ = false;
        return last_;
    }
    std::string activeName() const { return engine->activeScene() ? engine->activeScene()->name() : ""; }

    /// Runs frames until the active scene is `name` (at most `limit`); returns whether it came.
    bool runUntilActive(const std::string& name, int limit = 600) {
        // Checks before each frame, so a scene that is already active costs none; the check after
        // the loop covers a scene that arrives on the last frame.
        for (int i = 0; i < limit; ++i) {
            if (activeName() == name) return true;
            frames();
        }
        return activeName() == name;
    }

    void pressKey(SDL_Keycode key) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = key;
        down.key.state = SDL_PRESSED;
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        host->pushScriptedEvent(down, host->now());
        // The release comes half of a sixtieth of a second after the press, about 8 ms, and two
        // frames are run so that both events are handled before the caller checks anything.
        host->pushScriptedEvent(up, host->now() + 0.5 / 60);
        frames(2);
    }

    /// Writes the last picture into the build's generated folder.
    void save(const std::string& name) {
        // An existing folder is no error. The picture must have been captured beforehand, since
        // this runs no frame itself.
        std::filesystem::create_directories(VORLO_GENERATED_DIR);
        std::string error;
        EXPECT_TRUE(last_.savePng(std::string(VORLO_GENERATED_DIR) + "/menus_" + name + ".png", error)) << error;
    }

    std::unique_ptr<engine::Preferences> prefs;
    std::unique_ptr<engine::Host> host;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Input> input;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Image last_;
    bool capture_ = false;
};

/// Whether a pixel is (close to) black.
inline bool isBlack(const engine::Image& img, int x, int y) {
    // Each channel must be below 16, so (15, 15, 15) counts as black and (16, 0, 0) doesn't; alpha
    // is ignored.
    const auto& p = img.at(x, y);
    return p.r < 16 && p.g < 16 && p.b < 16;
}
