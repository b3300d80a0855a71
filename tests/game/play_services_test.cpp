// What a play scene plugs into the shared helpers: scrMisc's arrow-key and floor
// queries and its debug status texts, the conductor's offset text, and typing mode's
// letters on the floors, and the debug message line.
#include "core/play_harness.h"

#include "base/KrConstants.h"
#include "core/scrDebugHUDMessage.h"
#include "base/scrMisc.h"
#include "fx/scrTypedLetter.h"
#include "menus/scrUIController.h"
#include "platform/render/renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_graphics.h"

#include <filesystem>

using namespace playtest;

namespace {

// The letters come in the order of the scene's object list. The typing test relies on that order
// being the order of typing, because it compares them with its expected texts by index.
std::vector<scrTypedLetter*> letters(PlayHarness& h) {
    std::vector<scrTypedLetter*> out;
    for (auto& o : h.engine().activeScene()->objects())
        if (auto* l = o->getComponent<scrTypedLetter>()) out.push_back(l);
    return out;
}

// Draws one frame and saves it in the build's generated folder (drawn only for it:
// drawing every frame of a run on the CPU is slow).
void savePicture(PlayHarness& h, const std::string& name) {
    // The renderer, the image and the callback's captures all live in this function, so the
    // callback has to be removed before it returns; a later frame would otherwise write through
    // dangling references.
    engine::Renderer renderer(h.engine(), h.host());
    engine::Image last;
    const int id = h.engine().addFrameCallback(engine::FramePhase::Render, [&] { last = renderer.captureFrame(); }, 1000);
    h.frame();
    h.engine().removeFrameCallback(id);
    // Succeeds quietly when the folder is already there, so the tests can save their pictures in
    // any order.
    std::filesystem::create_directories(VORLO_GENERATED_DIR);
    std::string error;
    EXPECT_TRUE(last.savePng(std::string(VORLO_GENERATED_DIR) + "/" + name, error)) << error;
}

}  // namespace

TEST(PlayServices, ArrowKeysAndFloorsAreSeenAndStatusTextsGoIntoTheCaption) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRR", 100, "1-1"));
    // Asked once per frame while the frame's input is still there.
    std::vector<bool> noArrows;
    // The query is recorded inside the frame because the key-down state lasts for that frame only;
    // asking after h.frames() returned would miss it.
    h.engine().addFrameCallback(engine::FramePhase::Render, [&] { noArrows.push_back(scrMisc::InputNoArrows()); });
    h.frames(2);
    // One millisecond ahead puts the key into the next frame, the third of the five recorded: two
    // frames run before it and two after it, which gives true, true, false, true, true.
    h.keyAt(h.host().now() + 0.001, SDLK_LEFT);
    h.frames(3);
    EXPECT_EQ(noArrows, (std::vector<bool>{true, true, false, true, true})) << "false in the frame the arrow went down";

    // The path runs straight to the right, so a point three units above a floor cannot lie on
    // another one.
    const engine::Vec2 third = h.floor(3).gameObject().position();
    EXPECT_TRUE(scrMisc::IsFloorHere(third.x, third.y));
    EXPECT_TRUE(scrMisc::IsFloorHere(third.x + 0.2f, third.y)) << "within the tile";
    EXPECT_FALSE(scrMisc::IsFloorHere(third.x, third.y + 3)) << "off the path";

    engine::UIText* caption = scrUIController::instance()->txtLevelName;
    ASSERT_NE(caption, nullptr);
    const std::string title = caption->text;
    // Both writers are tried with debug mode off first, so the unchanged title shows that each of
    // them checks the mode. The same incrementFloat call then writes the sum, 1 + 0.5, once debug
    // mode is on.
    scrMisc::WriteStringToStatus("ignored");
    scrMisc::incrementFloat(1, 0.5f);
    EXPECT_EQ(caption->text, title) << "status texts only in debug mode";
    KrC::setDebug(true);
    scrMisc::incrementFloat(1, 0.5f);
    EXPECT_EQ(caption->text, "1.5");
    scrMisc::WriteStringToStatus("scale 0.4");
    EXPECT_EQ(caption->text, "scale 0.4");
}

TEST(PlayServices, BracketsShowTheNewOffsetUnderTheCaptionForAMoment) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRRRRRRRRRRRR", 100, "1-1"));
    scrUIController* ui = scrUIController::instance();
    ASSERT_NE(ui->txtOffset, nullptr) << "the play screen has an offset text";
    EXPECT_EQ(h.cond().txtOffset, ui->txtOffset) << "the conductor takes the interface's";
    EXPECT_EQ(ui->txtOffset->text, "");
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentState == States::PlayerControl; }));

    // Each bracket press moves the offset by 0.01 s. One right bracket gives 0.01, then two left
    // brackets lead through 0 to -0.01.
    h.keyAt(h.host().now() + 0.001, SDLK_RIGHTBRACKET);
    h.frames(2);
    EXPECT_FLOAT_EQ(h.cond().calibration_i, 0.01f);
    EXPECT_EQ(ui->txtOffset->text, "Input offset: 0.01");
    // The second press comes 0.1 s later, well within the 12 frames run next (0.2 s at 60 frames a
    // second), so both have been handled before the text is read.
    h.keyAt(h.host().now() + 0.001, SDLK_LEFTBRACKET);
    h.keyAt(h.host().now() + 0.1, SDLK_LEFTBRACKET);
    h.frames(12);
    EXPECT_EQ(ui->txtOffset->text, "Input offset: -0.01");
    savePicture(h, "offset_text.png");
    // The last change came about 6 frames before the end of the previous 12, and the picture took
    // one more. Two seconds are 120 frames: 110 more make about 117, so the text still shows, and
    // the 12 after that pass the limit.
    h.frames(int(60 * scrConductor::OffsetShownFor) - 10);
    EXPECT_NE(ui->txtOffset->text, "") << "still shown just before its time";
    h.frames(12);
    EXPECT_EQ(ui->txtOffset->text, "") << "gone two seconds after the last change";
    EXPECT_EQ(h.ctrl().currentSeqID, 0) << "the brackets never counted as a press";
}

// Types five keys, each timed to the ideal hit so that it also moves the planet on by a floor,
// then checks the letters left behind by text, place and size.
TEST(PlayServices, TypingModeLeavesWhatWasTypedOnEachFloor) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    GCS::typingMode = true;
    const SDL_Keycode keys[] = {SDLK_v, SDLK_o, SDLK_SPACE, SDLK_r, SDLK_9};  // 0 to 7 never press
    for (SDL_Keycode k : keys) {
        // Taken before the press, because waiting for the sequence number to grow is how the loop
        // knows that the press landed. The next IdealHitTime is then asked of the planet chosen
        // after that move.
        const int before = h.ctrl().currentSeqID;
        h.pressAtSongTime(h.chosen().IdealHitTime(), k);
        ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID > before; }, 2000));
    }
    // Gives the last letter time to finish its pop; the scale check below expects exactly 1.
    h.frames(20);
    std::vector<scrTypedLetter*> shown = letters(h);
    // Has to stop the test on a mismatch, since the loop below uses the letters' indices on arrays
    // of four.
    ASSERT_EQ(shown.size(), 4u) << "a space leaves nothing";
    const char* want[] = {"V", "O", "R", "9"};
    // The space is a press like the others and takes floor 3 without leaving a letter, so R and 9
    // are on floors 4 and 5.
    const int floorOf[] = {1, 2, 4, 5};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->text->text, want[i]) << "upper-cased";
        const engine::Vec2 at = h.floor(floorOf[i]).gameObject().position();
        EXPECT_NEAR(shown[i]->gameObject().position().x, at.x, 1e-4) << "on the floor landed on";
        EXPECT_NEAR(shown[i]->gameObject().position().y, at.y, 1e-4);
        EXPECT_EQ(shown[i]->gameObject().localScale, (engine::Vec2{1, 1})) << "settled after its pop";
    }

    // The four old letters stay on their floors, so an unchanged count after one more landed press
    // means that no letter was added.
    GCS::typingMode = false;
    const int before = h.ctrl().currentSeqID;
    h.pressAtSongTime(h.chosen().IdealHitTime(), SDLK_x);
    ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID > before; }, 2000));
    EXPECT_EQ(letters(h).size(), 4u) << "out of typing mode nothing is spawned";
}

TEST(PlayServices, PictureOfTypingMode) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRRRR", 100));
    ASSERT_TRUE(h.untilScheduled());
    GCS::typingMode = true;
    // The repeated l checks that the same key leaves a letter each time: five presses, five
    // letters.
    for (SDL_Keycode k : {SDLK_h, SDLK_e, SDLK_l, SDLK_l, SDLK_o}) {
        const int before = h.ctrl().currentSeqID;
        h.pressAtSongTime(h.chosen().IdealHitTime(), k);
        ASSERT_TRUE(h.runUntil([&] { return h.ctrl().currentSeqID > before; }, 2000));
    }
    h.frames(14);
    savePicture(h, "typing_mode.png");
    EXPECT_EQ(letters(h).size(), 5u);
}

TEST(PlayServices, TheDebugLineShowsItsMessagesOnlyInDebugModeButAlwaysSaysWhenDebugModeTurns) {
    PlayHarness h;
    h.load(Level("RRRRRRRRRRRRRRRR", 100, "1-1"));
    engine::GameObject* line = h.engine().activeScene()->find("txtDebug");
    ASSERT_NE(line, nullptr);
    engine::UIText* text = line->getComponent<engine::UIText>();
    ASSERT_NE(text, nullptr);

    ASSERT_TRUE(h.runUntil([&] { return h.cond().hasSongStarted; }));
    // One more frame lets the debug line react to the message; an empty text before that would
    // prove nothing.
    h.frame();
    EXPECT_EQ(scrDebugHUDMessage::logtext, "Song started forreal!") << "the conductor logged its message";
    EXPECT_EQ(text->text, "") << "a player outside debug mode is not shown developer messages";

    KrC::setDebug(true);
    scrDebugHUDMessage::Log("Past the limit");
    h.frame();
    EXPECT_EQ(text->text, "Past the limit") << "in debug mode the line shows them";

    // Debug mode goes off before the message is sent, so the text can appear only if Announce gets
    // past the check that holds back Log's messages.
    KrC::setDebug(false);
    scrDebugHUDMessage::Announce("Debug Mode off");
    h.frame();
    EXPECT_EQ(text->text, "Debug Mode off") << "turning debug mode off is still confirmed";
    h.frames(60);
    EXPECT_EQ(text->text, "") << "and fades away";
}
