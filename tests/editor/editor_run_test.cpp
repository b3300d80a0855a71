// The editor run headless through the game's input path: keys and clicks from an
// input script, file dialogs answered in order. What it writes is compared byte for
// byte and checked as `vorlo check` checks it.
#include "editor_fixture.h"

#include "../audio/AudioFixture.h"

#include "editor/scnEditor.h"
#include "level/LevelFile.h"
#include "game/LevelCommands.h"
#include "share/LevelPack.h"

#include <nlohmann/json.hpp>

namespace {

// The level file reads back and passes the checks of `vorlo check`.
void expectChecks(const fs::path& file) {
    Vorlo::LevelData d;
    Vorlo::LevelFileResult r = Vorlo::CheckLevelFile(file.string(), d);
    EXPECT_TRUE(r.ok) << file << ": " << r.summary;
    for (const auto& p : r.problems)
        EXPECT_NE(p.severity, Vorlo::LevelProblem::Severity::Error) << file << ": " << p.describe();
}

Vorlo::LevelData readLevel(const fs::path& file) {
    Vorlo::LevelData d;
    EXPECT_TRUE(Vorlo::ReadLevelFile(file.string(), d).ok) << file;
    return d;
}

}  // namespace

TEST_F(EditorRunTest, SavesAreExactAndEveryEditUndoesAndRedoesToTheSameBytes) {
    writeFile(dir / "level.vorlo", kEightFloors);
    std::string script =
        "5 key Ctrl+Shift+S\n"
        "8 key Ctrl+Shift+S\n"
        "12 key Ctrl+Right\n"
        "14 key D\n15 key W\n16 key D\n17 key 1\n18 key E\n19 key 2\n20 key D\n"
        "22 key Ctrl+Shift+S\n";
    for (int f = 30; f < 37; ++f) script += std::to_string(f) + " key Ctrl+Z\n";
    script += "38 key Ctrl+Shift+S\n";
    // Redo both ways.
    for (int f = 40; f < 47; ++f) script += std::to_string(f) + (f % 2 ? " key Ctrl+Y\n" : " key Ctrl+Shift+Z\n");
    script += "48 key Ctrl+Shift+S\n";
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"a.vorlo", "b.vorlo", "edited.vorlo", "undone.vorlo", "redone"},
                   52),
              0);

    const std::string a = readFile(dir / "a.vorlo");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, readFile(dir / "b.vorlo")) << "two saves of one level are the same bytes";
    EXPECT_EQ(readFile(dir / "undone.vorlo"), a) << "undoing every edit gives back the level";
    ASSERT_TRUE(fs::exists(dir / "redone.vorlo")) << "a name without .vorlo gets it";
    EXPECT_EQ(readFile(dir / "redone.vorlo"), readFile(dir / "edited.vorlo")) << "redoing every edit gives the edit";

    const Vorlo::LevelData edited = readLevel(dir / "edited.vorlo");
    EXPECT_EQ(edited.pathData, "RRRRRRRRRURER");
    ASSERT_EQ(edited.levelEvents.size(), 3u);
    EXPECT_EQ(edited.levelEvents[0].eventType, LevelEventType::Twirl);
    EXPECT_EQ(edited.levelEvents[0].floor, 3);
    EXPECT_EQ(edited.levelEvents[1].eventType, LevelEventType::SetSpeed);
    EXPECT_EQ(edited.levelEvents[1].floor, 11) << "on the third new floor";
    EXPECT_EQ(edited.levelEvents[2].eventType, LevelEventType::Twirl);
    EXPECT_EQ(edited.levelEvents[2].floor, 12) << "on the fourth new floor";
    for (const char* f : {"a.vorlo", "b.vorlo", "edited.vorlo", "undone.vorlo", "redone.vorlo"}) expectChecks(dir / f);
}

TEST_F(EditorRunTest, ABrokenOrHostileLevelIsRefusedAndTheOpenDocumentStays) {
    writeFile(dir / "level.vorlo", kEightFloors);
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"notjson.vorlo", "this is not a level"},
        {"array.vorlo", "[1, 2, 3]"},
        {"truncated.vorlo", std::string(kEightFloors).substr(0, 60)},
        {"pathnumber.vorlo", R"({"pathData": 5, "settings": {}, "actions": []})"},
        {"zerotempo.vorlo", R"({"pathData": "RRR", "settings": {"bpm": 0}, "actions": []})"},
        {"escape.vorlo", R"({"pathData": "RRR", "settings": {"songFilename": "../../etc/passwd"}, "actions": []})"},
        {"deep.vorlo", std::string(100000, '[') + std::string(100000, ']')},
        {"badevent.vorlo", R"({"pathData": "RRR", "settings": {}, "actions": [{"floor": 1, "eventType": "SetSpeed", "beatsPerMinute": "fast"}]})"},
    };
    std::vector<std::string> answers = {"before.vorlo"};
    std::string script = "5 key Ctrl+Shift+S\n";
    int frame = 8;
    for (const auto& [name, text] : bad) {
        writeFile(dir / name, text);
        answers.push_back(name);
        script += std::to_string(frame) + " key Ctrl+O\n";
        frame += 3;
    }
    answers.push_back("missing.vorlo");  // a file that is not there
    script += std::to_string(frame) + " key Ctrl+O\n";
    frame += 3;
    answers.push_back("after.vorlo");
    script += std::to_string(frame) + " key Ctrl+Shift+S\n";
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, answers, frame + 5), 0);
    ASSERT_TRUE(fs::exists(dir / "after.vorlo")) << "the editor ran on";
    EXPECT_EQ(readFile(dir / "after.vorlo"), readFile(dir / "before.vorlo"));
    for (const auto& [name, text] : bad) EXPECT_EQ(readFile(dir / name), text) << name << " is never written over";
}

TEST_F(EditorRunTest, AFailedSaveIsReportedAndKeepsTheDocumentForTheNextSave) {
    writeFile(dir / "level.vorlo", kEightFloors);
    // The first write fails as a read-only folder does (the tests may run as root,
    // who can write anywhere, so the failure comes through the writer).
    auto keep = Vorlo::EditorDocument::writer();
    int writes = 0;
    Vorlo::EditorDocument::writer() = [&](const std::string& path, std::string_view content, std::string* error) {
        if (++writes == 1) {
            if (error) *error = "Read-only file system";
            return false;
        }
        return keep(path, content, error);
    };
    const std::string script = "5 key Ctrl+Right\n7 key W\n9 key Ctrl+S\n12 key Ctrl+S\n";
    const int code = edit((dir / "level.vorlo").string(), script, {}, 16);
    Vorlo::EditorDocument::writer() = keep;
    ASSERT_EQ(code, 0);
    EXPECT_GE(writes, 2);
    // The second save wrote the edit the first could not; the old file is the backup.
    EXPECT_EQ(readLevel(dir / "level.vorlo").pathData, "RRRRRRRRU");
    EXPECT_EQ(readFile(dir / "level.vorlo.bak"), kEightFloors);
}

TEST_F(EditorRunTest, AClickTakenByAPanelIsNotSeenByThePlayArea) {
    writeFile(dir / "level.vorlo", kEightFloors);
    // Floors are one unit apart and the camera shows five units above and below the
    // middle of a 720-point frame: floor 2 is 144 points right of the middle.
    const std::string script =
        "5 mousedown 784 360\n6 mouse 786 361\n7 mouseup 787 361\n"  // a jittery click still selects floor 2
        "9 click 30 30\n"                                          // the file panel's toggle: the selection stays
        "11 key W\n"
        "13 click 640 650\n"                                       // nothing there: deselects
        "15 key W\n"
        "17 key Ctrl+Shift+S\n";
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"out.vorlo"}, 20), 0);
    EXPECT_EQ(readLevel(dir / "out.vorlo").pathData, "RRURRRRRR");
}

// Whatever would drop the level asks first when it has unsaved changes, and only then;
// cancelling keeps everything as it was.
TEST_F(EditorRunTest, NothingUnsavedIsLostWithoutAQuestion) {
    writeFile(dir / "level.vorlo", kEightFloors);
    std::string other = kEightFloors;
    other.replace(other.find("RRRRRRRR"), 8, "RU");
    writeFile(dir / "other.vorlo", other);
    struct Case {
        const char* action;
        const char* script;  // at frame 10
    } actions[] = {
        {"New", "10 key Ctrl+N\n"},
        {"Open", "10 key Ctrl+O\n"},
        {"Exit", "10 click 800 33\n"},  // the toolbar's exit button
        {"close window", "10 close\n"},
    };
    for (const Case& c : actions)
        for (bool dirty : {false, true}) {
            SCOPED_TRACE(std::string(c.action) + (dirty ? " with unsaved changes" : " with nothing unsaved"));
            fs::remove(dir / "out.vorlo");
            const int before = Vorlo::scnEditor::unsavedQuestions;
            std::string script = dirty ? "5 key Ctrl+Right\n6 key W\n" : "";
            script += c.script;
            script += "14 key Escape\n";  // cancels the question, if there is one
            script += "18 key Ctrl+Shift+S\n";
            const bool opens = std::string(c.action) == "Open" && !dirty;
            std::vector<std::string> answers = opens ? std::vector<std::string>{"other.vorlo", "out.vorlo"}
                                                     : std::vector<std::string>{"out.vorlo"};
            ASSERT_EQ(edit((dir / "level.vorlo").string(), script, answers, 24), 0);
            EXPECT_EQ(Vorlo::scnEditor::unsavedQuestions - before, dirty ? 1 : 0);
            if (dirty) {
                // Cancelled: still editing the same level, edit and all.
                ASSERT_TRUE(fs::exists(dir / "out.vorlo"));
                EXPECT_EQ(readLevel(dir / "out.vorlo").pathData, "RRRRRRRRU");
            }
        }
    EXPECT_EQ(readFile(dir / "level.vorlo"), kEightFloors) << "nothing was written over the level";
}

TEST_F(EditorRunTest, APlaytestFromAFloorReturnsToThatFloorOnEscape) {
    std::string level = kEightFloors;
    level.replace(level.find("RRRRRRRR"), 8, "RRRRRRRRRRRRRR");
    writeFile(dir / "level.vorlo", level);
    std::string script = "5 key R\n";
    for (int k = 0; k < 10; ++k) script += std::to_string(6 + k) + " key Right\n";
    script += "20 key P\n"      // from floor 10
              "80 key Escape\n" // back to editing, floor 10 selected
              "84 key W\n"
              "88 key Ctrl+Shift+S\n";
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"out.vorlo"}, 92), 0);
    EXPECT_EQ(readLevel(dir / "out.vorlo").pathData, "RRRRRRRRRRURRRR");
}

TEST_F(EditorRunTest, TheLevelSelectOpensTheEditorWithE) {
    // The splash, the world map's pause menu, its Editor button (after Continue,
    // Settings and Levels): the editor, which saves a new level.
    GameOptions o;
    engine::InputScript s = engine::parseInputScript(
        "30 key Space\n200 key Escape\n215 key Right\n218 key Right\n221 key Right\n224 key Return\n"
        "400 key Ctrl+Shift+S\n",
        "script.txt");
    ASSERT_TRUE(s.ok) << s.error;
    o.headless = true;
    o.frames = 420;
    o.inputScript = s.events;
    o.dialogAnswers.push_back((dir / "new.vorlo").string());
    ASSERT_EQ(runGame(o), 0);
    ASSERT_TRUE(fs::exists(dir / "new.vorlo"));
    EXPECT_EQ(readLevel(dir / "new.vorlo").pathData, Vorlo::LevelData{}.pathData);
}

// The menu over the editor (its toolbar's settings button) closes back to editing with
// Escape, Continue and the settings list's Escape, keeps the document when the visual
// quality changes, and leaves only through the question about unsaved changes: Quit
// for the level select, C for calibration, which comes back to the level as its file
// holds it.
TEST_F(EditorRunTest, TheEditorsMenuClosesBackToEditingAndLeavesOnlyThroughTheQuestion) {
    writeFile(dir / "level.vorlo", kEightFloors);
    const std::string menu = " click 754 33\n";  // the toolbar's settings button
    {
        SCOPED_TRACE("closing");
        const std::string script = "5 key Ctrl+Right\n6 key W\n"
                                   "8" + menu + "12 key Escape\n14 key W\n"          // Escape closes it
                                   "16" + menu + "18 key D\n20 key Return\n32 key W\n"  // D is not the editor's; Continue
                                   "34" + menu + "38 key Right\n39 key Return\n"       // the settings list
                                   "50 key Down\n51 key Down\n52 key Down\n53 key Down\n54 key Right\n"  // visual quality
                                   "60 key Escape\n64 key W\n66 key Ctrl+Shift+S\n";
        ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"closed.vorlo"}, 70), 0);
        EXPECT_EQ(readLevel(dir / "closed.vorlo").pathData, "RRRRRRRRUUUU") << "every edit made around the menu is kept";
        EXPECT_NE(readFile(dir / "data" / "vorlo" / "prefs.txt").find("visualQuality\t10"), std::string::npos)
            << "the quality did change, and the scene was not reloaded for it";
    }
    {
        SCOPED_TRACE("Quit");
        const int asked = Vorlo::scnEditor::unsavedQuestions;
        const std::string script = "5 key Ctrl+Right\n6 key W\n"
                                   "8" + menu + "12 key Q\n30 key Escape\n32 key Ctrl+S\n"  // asked, cancelled: still here
                                   "36 key W\n38" + menu + "42 key Q\n60 key N\n"        // asked, discarded: gone
                                   "120 key Ctrl+Shift+S\n";
        ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"after.vorlo"}, 130, {{128, (dir / "select.png").string()}}), 0);
        EXPECT_EQ(Vorlo::scnEditor::unsavedQuestions - asked, 2);
        EXPECT_EQ(readLevel(dir / "level.vorlo").pathData, "RRRRRRRRU") << "the save after the cancelled question";
        EXPECT_FALSE(fs::exists(dir / "after.vorlo")) << "the editor was left";
        EXPECT_TRUE(fs::exists(dir / "select.png")) << "for the level select, not out of the game";
    }
    {
        SCOPED_TRACE("calibration");
        writeFile(dir / "level.vorlo", kEightFloors);
        const std::string script = "5 key Ctrl+Right\n6 key W\n"
                                   "8" + menu + "12 key C\n20 key N\n"  // asked, discarded
                                   "100 key Escape\n"                   // calibration ends
                                   "220 key Ctrl+Shift+S\n";
        ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"back.vorlo"}, 224), 0);
        ASSERT_TRUE(fs::exists(dir / "back.vorlo")) << "back in the editor";
        EXPECT_EQ(readLevel(dir / "back.vorlo").Encode(), readLevel(dir / "level.vorlo").Encode())
            << "with the level reopened from its file";
    }
}

// A song is imported beside the level from another folder in each format the game
// plays, whatever the case of its name; a different song under a name the level's
// folder already holds comes in under a free name; each one loads.
TEST_F(EditorRunTest, SongsAreImportedBesideTheLevelInEachFormatAndLoad) {
    writeFile(dir / "level.vorlo", kEightFloors);
    fs::create_directories(dir / "songs");
    fs::create_directories(dir / "more");
    const fs::path data = fs::path(VORLO_TEST_DATA) / "audio";
    fs::copy_file(data / "tone44k.ogg", dir / "songs" / "TONE.OGG");
    fs::copy_file(data / "tone48k.flac", dir / "songs" / "Tone.Flac");
    fs::copy_file(data / "tone44k_untagged.mp3", dir / "songs" / "tone.MP3");
    fs::copy_file(data / "tone48k.aiff", dir / "songs" / "tone.aiff");
    auto writeBytes = [](const fs::path& p, const std::vector<uint8_t>& b) {
        writeFile(p, std::string(b.begin(), b.end()));
    };
    writeBytes(dir / "songs" / "Song.WAV", audiotest::wavBytes(2, 48000, 24000));
    writeBytes(dir / "more" / "Song.WAV", audiotest::wavBytes(2, 48000, 24000, 0.25f, 660));
    const std::vector<std::pair<std::string, std::string>> imports = {
        {"songs/TONE.OGG", "TONE.OGG"}, {"songs/Tone.Flac", "Tone.Flac"}, {"songs/tone.MP3", "tone.MP3"},
        {"songs/tone.aiff", "tone.aiff"}, {"songs/Song.WAV", "Song.WAV"}, {"more/Song.WAV", "Song (2).WAV"},
    };
    std::string script;
    std::vector<std::string> answers;
    int frame = 5;
    for (size_t i = 0; i < imports.size(); ++i) {
        script += std::to_string(frame) + " click 265 150\n";  // the Song page's browse button
        script += std::to_string(frame + 3) + " key Ctrl+Shift+S\n";
        answers.push_back(imports[i].first);
        answers.push_back("saved" + std::to_string(i) + ".vorlo");
        frame += 6;
    }
    engine::log::Capture log;
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, answers, frame + 2), 0);
    for (size_t i = 0; i < imports.size(); ++i) {
        SCOPED_TRACE(imports[i].first);
        EXPECT_EQ(readLevel(dir / ("saved" + std::to_string(i) + ".vorlo")).songFilename, imports[i].second);
        EXPECT_EQ(readFile(dir / imports[i].second), readFile(dir / imports[i].first)) << "copied beside the level";
    }
    EXPECT_EQ(readFile(dir / "Song.WAV"), readFile(dir / "songs" / "Song.WAV")) << "the song of that name stays";
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "could not be loaded"), 0) << "every song loaded";
}

// Export pack from the file panel: the level's unsaved changes are saved first, then the
// level and its song go into one pack that reads back as that level.
TEST_F(EditorRunTest, ExportPackSavesTheLevelFirstAndWritesAPackThatReadsBack) {
    std::string level = kEightFloors;
    level.replace(level.find("\"songFilename\": \"\""), 18, "\"songFilename\": \"song.wav\"");
    writeFile(dir / "level.vorlo", level);
    const std::vector<uint8_t> wav = audiotest::wavBytes(2, 48000, 24000);
    writeFile(dir / "song.wav", std::string(wav.begin(), wav.end()));
    const std::string script = "5 key Ctrl+Right\n6 key W\n"
                               "8 click 30 30\n"     // the file panel
                               "11 click 151 212\n";  // Export pack
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"shared"}, 16), 0);
    EXPECT_EQ(readLevel(dir / "level.vorlo").pathData, "RRRRRRRRU") << "saved before packing";
    const LevelShare::PackReadResult pack = LevelShare::ReadLevelPackFile((dir / "shared.vorlopack").string());
    ASSERT_TRUE(pack.ok) << pack.error;
    EXPECT_EQ(pack.contents.levelText, readFile(dir / "level.vorlo"));
    EXPECT_EQ(pack.contents.songBytes, readFile(dir / "song.wav"));
}

// Tap tempo plays the song and places each tap on it: tapped along a song of 128 bpm
// whose beats begin 310 ms in, a little late as the input offset says and never on an
// exact beat (the frames fall where they fall), it gives the level both, as one step.
TEST_F(EditorRunTest, TapTempoTappedAlongASongGivesItsTempoAndOffsetAsOneStep) {
    std::string level = kEightFloors;
    level.replace(level.find("\"songFilename\": \"\""), 18, "\"songFilename\": \"song.wav\"");
    writeFile(dir / "level.vorlo", level);
    const std::vector<uint8_t> wav = audiotest::wavBytes(2, 48000, 48000 * 9);
    writeFile(dir / "song.wav", std::string(wav.begin(), wav.end()));
    offsetMs = 50;
    const double bpm = 128, offset = 0.31, late = 0.05;
    // The Tap tempo button is clicked at frame 10; the panels see the release in frame
    // 11 (whose time is 10/60 s), when the song starts.
    std::string script = "10 click 52 399\n";
    for (int k = 1; k < 14; ++k) {
        if (k == 7) continue;  // a missed beat
        const double songTime = offset + k * 60.0 / bpm + late;
        script += std::to_string(11 + int(std::lround(songTime * 60))) + " key T\n";
    }
    script += "440 click 164 473\n"  // Apply
              "443 key Ctrl+Shift+S\n"
              "446 key Ctrl+Z\n"
              "448 key Ctrl+Shift+S\n";
    engine::log::Capture log;
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"tapped.vorlo", "undone.vorlo"}, 452), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "Tap tempo: the song plays from 0.000 s"), 1);
    const Vorlo::LevelData tapped = readLevel(dir / "tapped.vorlo");
    EXPECT_NEAR(tapped.bpm, bpm, 0.3);
    EXPECT_NEAR(tapped.offset, offset * 1000, 9) << "the input offset taken off each tap";
    const Vorlo::LevelData undone = readLevel(dir / "undone.vorlo");
    EXPECT_EQ(undone.bpm, 120);
    EXPECT_EQ(undone.offset, 0) << "one undo takes back both";
    expectChecks(dir / "tapped.vorlo");
}

// A playtest from floor 0 judges presses as the game does: the floors' press times,
// some early and some late, played in the editor after an edit give the judgments that
// `--level FILE --press-times` gives for the saved file.
TEST_F(EditorRunTest, APlaytestFromFloorZeroJudgesPressTimesAsPlayingTheSavedFileDoes) {
    std::string level = kEightFloors;
    level.replace(level.find("\"actions\": ["), 12,
                  "\"actions\": [ { \"floor\": 6, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 180 },");
    writeFile(dir / "level.vorlo", level);
    std::string edited = level;
    edited.replace(edited.find("RRRRRRRR"), 8, "RRRRRRRRRUR");
    writeFile(dir / "expected.vorlo", edited);
    // The presses: each floor's time, a few off by up to 90 ms either way.
    std::ostringstream floors, err;
    ASSERT_EQ(runFloorsCommand({(dir / "expected.vorlo").string()}, floors, err), 0) << err.str();
    const double off[] = {0, 0.03, -0.02, 0.06, 0, -0.05, 0.01, 0.09, -0.08, 0, 0.02};
    std::ostringstream presses;
    std::istringstream lines(floors.str());
    size_t k = 0;
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json f = nlohmann::json::parse(line);
        if (f["seqID"].get<int>() > 0) presses << f["entryTime"].get<double>() + off[k++ % 11] << "\n";
    }
    writeFile(dir / "presses.txt", presses.str());
    pressTimesFile = (dir / "presses.txt").string();

    std::ostringstream inEditor;
    summaryOut = &inEditor;
    const std::string script = "5 key Ctrl+Right\n6 key D\n7 key W\n8 key D\n10 key Ctrl+Shift+S\n"
                               "14 key R\n16 key P\n";
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {"saved.vorlo"}, 720), 0);
    ASSERT_EQ(readLevel(dir / "saved.vorlo").pathData, "RRRRRRRRRUR");

    std::ostringstream played;
    GameOptions o;
    o.headless = true;
    o.level = (dir / "saved.vorlo").string();
    o.pressTimesFile = pressTimesFile;
    o.summaryOut = &played;
    resetProcess();
    ASSERT_EQ(runGame(o), 0);

    ASSERT_FALSE(inEditor.str().empty()) << "the playtest ended and said how it went";
    const nlohmann::json a = nlohmann::json::parse(inEditor.str()), b = nlohmann::json::parse(played.str());
    EXPECT_EQ(a["result"], "won");
    for (const char* key : {"result", "floors", "floorsReached", "judgments", "accuracy"})
        EXPECT_EQ(a[key], b[key]) << key;
    EXPECT_LT(a["judgments"]["Perfect"].get<int>(), int(k)) << "the presses were not all perfect";
}

// The song is the file's: changed under the editor (same name, another length), the
// next look at it loads it again; unchanged, it is not loaded twice.
TEST_F(EditorRunTest, AChangedSongFileOfTheSameNameIsLoadedAgain) {
    std::string level = kEightFloors;
    level.replace(level.find("\"songFilename\": \"\""), 18, "\"songFilename\": \"song.wav\"");
    writeFile(dir / "level.vorlo", level);
    auto song = [&](uint32_t frames) {
        const std::vector<uint8_t> wav = audiotest::wavBytes(2, 48000, frames);
        writeFile(dir / "song.wav", std::string(wav.begin(), wav.end()));
    };
    song(48000);
    beforeFrame = [&](uint64_t frame) {
        if (frame == 9) song(96000);
    };
    // Edits before and after the change: each makes the editor look at the song.
    const std::string script = "5 key Ctrl+Right\n6 key W\n12 key W\n16 key Ctrl+S\n";
    engine::log::Capture log;
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {}, 20), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "is loaded"), 2);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "is loaded (1.00 s)"), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "is loaded (2.00 s)"), 1) << "the changed file";
}

// A slower playtest says its speed in the caption once, on every playtest; a speed
// trial chosen elsewhere in the game does not add its own multiplier in the editor.
TEST_F(EditorRunTest, ASlowPlaytestsCaptionNamesItsSpeedOnceEachTime) {
    writeFile(dir / "level.vorlo", kEightFloors);
    GCS::speedTrialMode = true;
    GCS::currentSpeedRun = GCS::nextSpeedRun = 1.5f;
    const std::string script = "10 click 630 33\n13 click 620 91\n"  // the speed list: 0.75×
                               "16 key P\n60 key Escape\n64 key P\n100 key Escape\n";
    engine::log::Capture log;
    ASSERT_EQ(edit((dir / "level.vorlo").string(), script, {}, 104), 0);
    GCS::speedTrialMode = false;
    EXPECT_EQ(log.count(engine::LogLevel::Info, "Playtest from floor"), 2);
    EXPECT_EQ(log.count(engine::LogLevel::Info, "at 0.75x: \"Me - Test (Speed 0.75x)\""), 2);
}
