// Input scripts: what each kind of line reads as, each kind of malformed line and
// its message, and the events the headless host delivers from them.
#include "platform/engine.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/input_script.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <tuple>

using namespace engine;
using K = ScriptEvent::Kind;

namespace {

// Parses a script that must hold exactly one event and returns it. The checks are EXPECT and not
// ASSERT because a gtest ASSERT can't be used in a function that returns a value. A failed parse
// therefore goes on to the last line, where the default event keeps an empty list from being
// indexed.
ScriptEvent parseOne(const std::string& line) {
    InputScript s = parseInputScript(line, "s.txt");
    EXPECT_TRUE(s.ok) << line << ": " << s.error;
    EXPECT_EQ(s.events.size(), 1u) << line;
    return s.events.empty() ? ScriptEvent{} : s.events[0];
}

}  // namespace

TEST(InputScriptParse, EveryKindOfEventReadsAsWritten) {
    // The defaults are what a line must leave in the fields it doesn't set, so a row names only
    // what differs. "11 mouseup 1 2" gives no button and so expects the left one, and "1 key D"
    // expects no modifiers, empty text and a zero position. Modifier names stand for the left-hand
    // keys: Ctrl+Shift reads as KMOD_LCTRL | KMOD_LSHIFT.
    struct Case {
        const char* line;
        K kind;
        SDL_Keycode key = SDLK_UNKNOWN;
        uint16_t mods = 0;
        const char* text = "";
        int x = 0, y = 0, button = SDL_BUTTON_LEFT;
        float wheel = 0;
    } cases[] = {
        {"1 key D", K::Key, SDLK_d},
        {"2 key Left", K::Key, SDLK_LEFT},
        {"3 key Return", K::Key, SDLK_RETURN},
        {"3 key escape", K::Key, SDLK_ESCAPE},  // names are SDL's, in any case
        {"4 key F5", K::Key, SDLK_F5},
        {"5 key Ctrl+Shift+S", K::Key, SDLK_s, KMOD_LCTRL | KMOD_LSHIFT},
        {"5 key alt+Return", K::Key, SDLK_RETURN, KMOD_LALT},
        {"6 key \"Left Shift\"", K::Key, SDLK_LSHIFT},
        {"6 key Ctrl+\"Keypad +\"", K::Key, SDLK_KP_PLUS, KMOD_LCTRL},
        {"6 key \"+\"", K::Key, SDLK_PLUS},
        {"7 down Space", K::Down, SDLK_SPACE},
        {"7 up \"Right Ctrl\"", K::Up, SDLK_RCTRL},
        {"8 text hello", K::Text, SDLK_UNKNOWN, 0, "hello"},
        {"8 text \"héllo wörld # not a comment\"", K::Text, SDLK_UNKNOWN, 0, "héllo wörld # not a comment"},
        {R"(8 text "say \"hi\" \\ bye")", K::Text, SDLK_UNKNOWN, 0, R"(say "hi" \ bye)"},
        {"9 compose かな", K::Compose, SDLK_UNKNOWN, 0, "かな"},
        {"9 compose \"\"", K::Compose, SDLK_UNKNOWN, 0, ""},
        {"10 mouse 300 200", K::Mouse, SDLK_UNKNOWN, 0, "", 300, 200},
        {"10 mouse -5 0", K::Mouse, SDLK_UNKNOWN, 0, "", -5, 0},
        {"11 mousedown 1 2 right", K::MouseDown, SDLK_UNKNOWN, 0, "", 1, 2, SDL_BUTTON_RIGHT},
        {"11 mouseup 1 2", K::MouseUp, SDLK_UNKNOWN, 0, "", 1, 2},
        {"12 click 640 360", K::Click, SDLK_UNKNOWN, 0, "", 640, 360},
        {"12 click 640 360 middle", K::Click, SDLK_UNKNOWN, 0, "", 640, 360, SDL_BUTTON_MIDDLE},
        {"13 wheel -1", K::Wheel, SDLK_UNKNOWN, 0, "", 0, 0, SDL_BUTTON_LEFT, -1.f},
        {"13 wheel 0.5", K::Wheel, SDLK_UNKNOWN, 0, "", 0, 0, SDL_BUTTON_LEFT, 0.5f},
        {"14 touch 10 20", K::Touch, SDLK_UNKNOWN, 0, "", 10, 20},
        {"15 close", K::Close},
        {"  16\tkey Space   # trailing comment", K::Key, SDLK_SPACE},
    };
    // All fields are compared for each row, so a value that ends up in the wrong field fails as
    // well. The frame number isn't compared here; the next test does that.
    for (const Case& c : cases) {
        ScriptEvent e = parseOne(c.line);
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.key, c.key) << c.line;
        EXPECT_EQ(e.modifiers, c.mods) << c.line;
        EXPECT_EQ(e.text, c.text) << c.line;
        EXPECT_EQ(e.x, c.x) << c.line;
        EXPECT_EQ(e.y, c.y) << c.line;
        EXPECT_EQ(e.button, c.button) << c.line;
        EXPECT_FLOAT_EQ(e.wheel, c.wheel) << c.line;
    }
}

TEST(InputScriptParse, CommentsBlankLinesAndLineEndingsKeepLineNumbers) {
    InputScript s = parseInputScript("\xEF\xBB\xBF# a script\r\n\r\n   \n5 key A\r\n5 key B\n# end", "s.txt");
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].line, 4);
    EXPECT_EQ(s.events[0].frame, 5u);
    EXPECT_EQ(s.events[1].line, 5);
    EXPECT_EQ(s.events[1].key, SDLK_b);
    EXPECT_TRUE(parseInputScript("", "s.txt").ok);
}

TEST(InputScriptParse, EachMalformedLineStopsWithFileLineAndWhy) {
    // Messages are compared whole, with the given file name and a line number that counts from 1.
    // Similar input can fail at different steps: 99999999999999999999 doesn't fit in 64 bits and
    // is refused as no number, while 2000000000000 is read and then found over the limit. "down"
    // takes no modifiers, so it looks up "Ctrl+S" as one key name. An SDL editing event holds 32
    // bytes with its closing zero, hence at most 31 for compose. A control character in a name is
    // shown as '?' in the message.
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"key A", "s.txt:1: a line starts with its frame number, not \"key\""},
        {"0 key A", "s.txt:1: frames count from 1"},
        {"-3 key A", "s.txt:1: a line starts with its frame number, not \"-3\""},
        {"99999999999999999999 key A", "s.txt:1: a line starts with its frame number, not \"99999999999999999999\""},
        {"2000000000000 key A", "s.txt:1: frame 2000000000000 is too far away (at most 1000000000000)"},
        {"5 key A\n3 key B", "s.txt:2: frame 3 comes after frame 5: lines go in frame order"},
        {"\n7", "s.txt:2: frame 7 has no event"},
        {"7 press A", "s.txt:1: unknown event \"press\" (key, down, up, text, compose, mouse, mousedown, mouseup, click, "
                      "wheel, touch, close)"},
        {"7 key", "s.txt:1: key needs one key, such as Return, Ctrl+S or \"Left Shift\""},
        {"7 key A B", "s.txt:1: key needs one key, such as Return, Ctrl+S or \"Left Shift\""},
        {"7 key Lefty", "s.txt:1: unknown key \"Lefty\" (SDL key names: D, Left, Return, F5, \"Left Shift\")"},
        {"7 key Left Shift", "s.txt:1: key needs one key, such as Return, Ctrl+S or \"Left Shift\""},
        {"7 key Hyper+S", "s.txt:1: unknown modifier \"Hyper\" (Ctrl, Shift, Alt or Gui; quote a key name holding '+')"},
        {"7 key Ctrl+", "s.txt:1: a key name is empty"},
        {"7 key \"Left Shift", "s.txt:1: a quote is not closed"},
        {"7 down Ctrl+S", "s.txt:1: unknown key \"Ctrl+S\" (SDL key names: D, Left, Return, F5, \"Left Shift\")"},
        {"7 up", "s.txt:1: up needs one key name, such as Space or \"Left Shift\""},
        {"7 text", "s.txt:1: text needs one word or one quoted text"},
        {"7 text two words", "s.txt:1: text needs one word or one quoted text"},
        {"7 text \"\"", "s.txt:1: text needs some text (it is empty)"},
        {"7 text \"a\\nb\"", "s.txt:1: unknown escape \\n in quotes (only \\\" and \\\\ are known)"},
        {"7 text \"\xff\xfe\"", "s.txt:1: the text of text is not valid UTF-8"},
        {"7 compose \"\xed\xa0\x80\"", "s.txt:1: the text of compose is not valid UTF-8"},  // a surrogate
        {"7 compose \"0123456789012345678901234567890123\"",
         "s.txt:1: compose text is 34 bytes; an input method sends at most 31"},
        {"7 mouse 10", "s.txt:1: mouse needs X Y in window points"},
        {"7 mouse 10.5 3", "s.txt:1: X of mouse must be a whole number of points, not \"10.5\""},
        {"7 touch 1 200000", "s.txt:1: Y of touch must be a whole number of points, not \"200000\""},
        {"7 click 1 2 side", "s.txt:1: the button of click is left, middle or right, not \"side\""},
        {"7 click 1 2 right 4",
         "s.txt:1: click needs X Y in window points, then left, middle or right (left when left out)"},
        {"7 wheel", "s.txt:1: wheel needs DY, the wheel's movement (positive: away from the user)"},
        {"7 wheel 0", "s.txt:1: wheel needs a number from -1000 to 1000 other than 0, not \"0\""},
        {"7 wheel up", "s.txt:1: wheel needs a number from -1000 to 1000 other than 0, not \"up\""},
        {"7 close now", "s.txt:1: close needs nothing after it"},
        {"7 key \"\x1b[31m\"", "s.txt:1: unknown key \"?[31m\" (SDL key names: D, Left, Return, F5, \"Left Shift\")"},
    };
    for (const Case& c : cases) {
        InputScript s = parseInputScript(c.script, "s.txt");
        EXPECT_FALSE(s.ok) << c.script;
        EXPECT_EQ(s.error, c.message) << c.script;
        EXPECT_TRUE(s.events.empty()) << c.script;
    }
}

TEST(InputScriptParse, FileThatCannotBeReadSaysSo) {
    testing_support::TempFolder dir;
    InputScript missing = readInputScript((dir / "none.txt").string());
    EXPECT_FALSE(missing.ok);
    // The message has the path but no line number, because no line was reached.
    EXPECT_EQ(missing.error, (dir / "none.txt").string() + ": not a readable file");
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before readInputScript opens it.
    std::ofstream(dir / "ok.txt") << "3 key Space\n";
    InputScript ok = readInputScript((dir / "ok.txt").string());
    ASSERT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.events.size(), 1u);
}

namespace {

// The headless host playing a script; records what Input reports in each frame.
class ScriptedHost : public ::testing::Test {
protected:
    struct Seen {
        bool down = false, held = false, up = false;
    };
    // Time is static state shared by the tests of this program, so it goes back to its start
    // before the host is made; otherwise frame numbers and stamps would depend on the tests run
    // earlier.
    void SetUp() override {
        Time::reset();
        HostConfig c;
        c.headless = true;
        // 50 frames a second make each frame 0.02 seconds long, and the expected stamp of frame 3
        // is computed from that.
        c.fps = 50;
        c.width = 400;
        c.height = 200;
        std::string error;
        host = Host::create(c, error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use host
        // without checking it.
        ASSERT_TRUE(host) << error;
        engine.createEmptyScene("s");
    }
    void TearDown() override { Time::reset(); }

    // Schedules the whole script before the first frame, then runs the given number of frames and
    // calls eachFrame once in each. The events of a frame have reached Input by the time of that
    // call. An ASSERT that fails here only leaves this helper: the calling test goes on, with
    // nothing recorded.
    void play(const std::string& script, int frames, const std::function<void(uint64_t frame)>& eachFrame) {
        InputScript s = parseInputScript(script, "s.txt");
        ASSERT_TRUE(s.ok) << s.error;
        host->scheduleInputScript(s.events);
        // Time::frameCount is still 0 during the first frame while scripts count from 1, hence the
        // + 1: an event written for frame 3 is seen with frameCount at 2. eachFrame is captured by
        // value because the parameter refers to a temporary made from the caller's lambda, which
        // is gone once play returns.
        engine.addFrameCallback(FramePhase::Early, [&, eachFrame] { eachFrame(Time::frameCount + 1); });
        for (int i = 0; i < frames; ++i) host->runFrame(engine, input);
    }

    // Members are destroyed in reverse order, so the host goes last, after input and engine.
    std::unique_ptr<Host> host;
    Engine engine;
    Input input;
};

}  // namespace

TEST_F(ScriptedHost, KeyGoesDownAndUpInItsFrameAndStillCountsAsAPress) {
    std::vector<uint64_t> pressFrames;
    std::vector<double> stamps;
    // Starts as true so that the final check fails if the callback never sees the press.
    bool heldAfter = true;
    play("3 key Space\n", 5, [&](uint64_t f) {
        if (input.getKeyDown(SDLK_SPACE)) {
            pressFrames.push_back(f);
            EXPECT_TRUE(input.getKeyUp(SDLK_SPACE)) << "released in the same frame";
            // Inside the lambda a failed ASSERT ends only this call, not the test; the size check
            // on stamps further down catches that case.
            ASSERT_EQ(input.presses().size(), 1u);
            stamps.push_back(input.presses()[0].stamp);
            heldAfter = input.getKey(SDLK_SPACE);
        }
    });
    EXPECT_EQ(pressFrames, std::vector<uint64_t>{3});
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_DOUBLE_EQ(stamps[0], 2 * 0.02) << "stamped at the start of frame 3";
    EXPECT_FALSE(heldAfter);
}

TEST_F(ScriptedHost, ModifiersAreHeldWithTheKeyAndReleasedAtTheNextFrame) {
    std::map<uint64_t, std::tuple<bool, bool, bool, uint16_t>> seen;  // ctrl held, shift held, S down, S's mods
    // Two ways of holding Shift: in frame 2 it belongs to the key line and is let go by the host,
    // while from frame 4 it is pressed by a down line and stays until the up line of frame 6.
    play("2 key Ctrl+Shift+S\n4 down \"Left Shift\"\n5 key A\n6 up \"Left Shift\"\n", 7, [&](uint64_t f) {
        uint16_t mods = 0;
        // Only the presses of S and A are looked at, so a press of a modifier key itself can't set
        // mods.
        for (auto& p : input.presses())
            if (p.key == SDLK_s || p.key == SDLK_a) mods = p.modifiers;
        seen[f] = {input.getKey(SDLK_LCTRL), input.getKey(SDLK_LSHIFT),
                   input.getKeyDown(SDLK_s) || input.getKeyDown(SDLK_a), mods};
    });
    EXPECT_EQ(seen[2], std::make_tuple(true, true, true, uint16_t(KMOD_LCTRL | KMOD_LSHIFT)));
    EXPECT_EQ(seen[3], std::make_tuple(false, false, false, uint16_t(0))) << "both released at frame 3's start";
    // The line "5 key A" names no modifier, so KMOD_LSHIFT can only come from the Shift that the
    // down line left held since frame 4.
    EXPECT_EQ(seen[5], std::make_tuple(false, true, true, uint16_t(KMOD_LSHIFT))) << "a held Shift shows in A";
    EXPECT_FALSE(std::get<1>(seen[6]));
}

TEST_F(ScriptedHost, TheScriptsFirstPointerMoveIsAMove) {
    std::vector<uint64_t> moved;
    // Input alone takes the first motion as learning where the pointer is, not as a move, yet the
    // script's first mouse line must count as one. Frame 3 repeats the position and is no move;
    // the click in frame 4 is one point further right and is.
    play("2 mouse 30 40\n3 mouse 30 40\n4 click 31 40\n", 5, [&](uint64_t f) {
        if (input.mouseMoved()) moved.push_back(f);
    });
    EXPECT_EQ(moved, (std::vector<uint64_t>{2, 4}));
    EXPECT_FLOAT_EQ(input.mousePosition().x, 31);
}

TEST_F(ScriptedHost, TextCompositionPointerWheelAndTap) {
    // The composition is taken in frame 2, when the compose line plays, whatever the 3 in the
    // variable's name suggests.
    std::string text, composing3;
    std::vector<std::pair<uint64_t, Vec2>> clicks;
    float wheel = 0;
    std::vector<std::pair<uint64_t, TouchPhase>> touches;
    // The text is 55 characters and 57 bytes long, as Ü and ß take two bytes each. An SDL text
    // event carries at most 31 bytes and a closing zero, so it needs at least two events within
    // one frame.
    const std::string longText = "Über eine lange Zeile mit mehr als zweiunddreißig Bytes";
    play("2 compose かな\n3 text \"" + longText + "\"\n4 click 100 50 right\n5 wheel -2\n6 touch 200 100\n", 8,
         [&](uint64_t f) {
             // Text and wheel are added up over all eight frames, so an event delivered twice or
             // in a wrong frame again would change the total.
             text += input.textInput();
             if (f == 2) composing3 = input.composition();
             if (f == 3) {
                 EXPECT_EQ(input.composition(), "") << "committing ends the composition";
             }
             if (input.getMouseButtonDown(SDL_BUTTON_RIGHT)) clicks.emplace_back(f, input.mousePosition());
             wheel += input.mouseWheel().y;
             for (auto& t : input.touches()) {
                 touches.emplace_back(f, t.phase);
                 EXPECT_FLOAT_EQ(t.position.x, 200);
                 EXPECT_FLOAT_EQ(t.position.y, 100);
             }
         });
    EXPECT_EQ(composing3, "かな");
    EXPECT_EQ(text, longText) << "long text arrives whole, split between characters";
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, 4u);
    EXPECT_FLOAT_EQ(clicks[0].second.x, 100) << "the pointer moved before the click";
    EXPECT_FLOAT_EQ(wheel, -2);
    // The run lasts until frame 8, so this also shows that the touch is no longer listed after the
    // frame in which it ended.
    std::vector<std::pair<uint64_t, TouchPhase>> tap{{6, TouchPhase::Began}, {7, TouchPhase::Ended}};
    EXPECT_EQ(touches, tap) << "a tap begins in its frame and ends at the next";
}

TEST_F(ScriptedHost, CloseEndsTheRunAfterItsFrame) {
    // The second line lies after the close on purpose: it must still be waiting when the run is
    // over.
    InputScript s = parseInputScript("4 close\n9 key A\n", "s.txt");
    ASSERT_TRUE(s.ok);
    host->scheduleInputScript(s.events);
    // run gets no number of frames, so the close line is what ends it. Frame 4 is still finished,
    // which makes the count 4 and not 3, and the exit code is 0.
    EXPECT_EQ(host->run(engine, input), 0);
    EXPECT_EQ(host->framesRun(), 4u);
    EXPECT_EQ(host->pendingScriptFrame(), 9u) << "the rest of the script was never played";
}
