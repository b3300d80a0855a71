// The editor's document on its own: floor edits through the floor-to-character map,
// events following their floors, the step back, one undo step per action, refused
// values, and saving with a backup and a write that fails.
#include "editor/EditorDocument.h"

#include "level/LevelFile.h"
#include "level/scrLevelMaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;
using Vorlo::EditorDocument;
using Vorlo::LevelData;
using Vorlo::LevelEvent;

namespace {

EditorDocument docWith(const std::string& path, std::vector<std::pair<int, LevelEventType>> events = {}) {
    LevelData d;
    d.pathData = path;
    for (auto [floor, kind] : events) d.levelEvents.emplace_back(floor, kind);
    EditorDocument doc;
    doc.Reset(d, "");
    return doc;
}

std::vector<int> floorsOf(const EditorDocument& doc, LevelEventType kind) {
    std::vector<int> out;
    for (const LevelEvent& e : doc.data().levelEvents)
        if (e.eventType == kind) out.push_back(e.floor);
    return out;
}

// Back angle of a floor made by `c`: it points the opposite way.
float backOf(char c) { return std::fmod(scrLevelMaker::GetAngleFromFloorCharDirection(c) + 180.f, 360.f); }

}  // namespace

TEST(EditorDocument, FloorsMapToTheCharactersThatCreateThemPastModifiers) {
    // 'S' and '/' are modifiers of the floor before them, not floors.
    EditorDocument doc = docWith("RSR/UL", {{2, LevelEventType::Twirl}, {3, LevelEventType::SetSpeed}});
    EXPECT_EQ(doc.floorCount(), 5);
    EXPECT_EQ(doc.charOfFloor(1), 0u);
    EXPECT_EQ(doc.charOfFloor(2), 2u);
    EXPECT_EQ(doc.charOfFloor(3), 4u);
    EXPECT_EQ(doc.endOfFloor(1), 2u) << "floor 1 ends after its modifier";

    // A new floor after floor 2 goes after floor 2's twirl mark, and events after it move on.
    Vorlo::FloorEdit e = doc.CreateFloor(2, 'U', backOf('R'));
    EXPECT_TRUE(e.changed);
    EXPECT_EQ(e.select, 3);
    EXPECT_EQ(doc.data().pathData, "RSR/UUL");
    EXPECT_EQ(floorsOf(doc, LevelEventType::Twirl), std::vector<int>{2});
    EXPECT_EQ(floorsOf(doc, LevelEventType::SetSpeed), std::vector<int>{4});

    // Deleting floor 1 takes its speed mark with it; later events move back a floor.
    EXPECT_TRUE(doc.DeleteFloor(1).changed);
    EXPECT_EQ(doc.data().pathData, "R/UUL");
    EXPECT_EQ(floorsOf(doc, LevelEventType::Twirl), std::vector<int>{1});
    EXPECT_EQ(floorsOf(doc, LevelEventType::SetSpeed), std::vector<int>{3});
}

TEST(EditorDocument, EditsOfAStraightPathKeepEventsOnTheirFloors) {
    EditorDocument doc = docWith("RRRRRRRR", {{3, LevelEventType::Twirl}, {7, LevelEventType::SetSpeed}});
    // A on floor 5 steps back onto floor 4: floor 5 goes, floor 4 is selected.
    Vorlo::FloorEdit back = doc.CreateFloor(5, 'L', backOf('R'));
    EXPECT_EQ(back.select, 4);
    EXPECT_EQ(doc.data().pathData, "RRRRRRR");
    EXPECT_EQ(floorsOf(doc, LevelEventType::SetSpeed), std::vector<int>{6});
    // W on floor 5 puts a U after the fifth character.
    EXPECT_EQ(doc.CreateFloor(5, 'U', backOf('R')).select, 6);
    EXPECT_EQ(doc.data().pathData, "RRRRRURR");
    // Deleting floor 3 removes its twirl; the speed change of floor 7 moves to floor 6.
    EXPECT_TRUE(doc.DeleteFloor(3).changed);
    EXPECT_TRUE(floorsOf(doc, LevelEventType::Twirl).empty());
    EXPECT_EQ(floorsOf(doc, LevelEventType::SetSpeed), std::vector<int>{6});
    // Nothing to delete before floor 1 or after the last floor; floor 0 takes no step back.
    EXPECT_FALSE(doc.DeleteFloor(0).changed);
    EXPECT_FALSE(doc.DeleteFloor(doc.floorCount()).changed);
    EXPECT_FALSE(doc.CreateFloor(0, 'L', 180.f).changed);
}

TEST(EditorDocument, ARunOfFloorsDeletedAtOnceIsOneStep) {
    EditorDocument doc = docWith("RRRRRRRRRR", {{2, LevelEventType::Twirl}, {6, LevelEventType::Twirl}, {8, LevelEventType::SetSpeed}});
    const std::string before = doc.data().Encode();
    // Control+Backspace on floor 6: floors 1 to 5 go, floor 6 becomes floor 1.
    Vorlo::FloorEdit e = doc.DeletePrecedingFloors(6);
    EXPECT_EQ(e.select, 1);
    EXPECT_EQ(doc.data().pathData, "RRRRR");
    EXPECT_EQ(floorsOf(doc, LevelEventType::Twirl), std::vector<int>{1});
    EXPECT_EQ(floorsOf(doc, LevelEventType::SetSpeed), std::vector<int>{3});
    EXPECT_EQ(doc.undoDepth(), 1u);
    // Control+Delete on floor 2: everything after it.
    EXPECT_EQ(doc.DeleteSubsequentFloors(2).select, 2);
    EXPECT_EQ(doc.data().pathData, "RR");
    EXPECT_TRUE(floorsOf(doc, LevelEventType::SetSpeed).empty());
    EXPECT_EQ(doc.undoDepth(), 2u);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.data().Encode(), before);
    EXPECT_FALSE(doc.dirty()) << "undoing back to the opened level leaves nothing unsaved";
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(doc.dirty());
    // A new edit drops what was undone.
    doc.AddEvent(1, LevelEventType::SetSpeed);
    EXPECT_FALSE(doc.canRedo());
}

TEST(EditorDocument, ARunOfFloorsIsCopiedCutAndPastedWithItsEvents) {
    EditorDocument doc = docWith("RUSLDR", {{2, LevelEventType::Twirl}, {3, LevelEventType::SetSpeed}, {5, LevelEventType::Twirl}});
    // Floors 2 and 3: "US" (U with its speed mark) and "L", their twirl and speed change.
    Vorlo::FloorClip clip = doc.CopyFloors(2, 3);
    EXPECT_EQ(clip.path, "USL");
    EXPECT_EQ(clip.floors, 2);
    // Pasted after floor 4: floors 5 and 6 are the copy, the old floor 5 moves to 7.
    Vorlo::FloorEdit paste = doc.PasteFloors(4, clip);
    EXPECT_EQ(paste.select, 6);
    EXPECT_EQ(doc.data().pathData, "RUSLDUSLR");
    EXPECT_EQ(floorsOf(doc, LevelEventType::Twirl), (std::vector<int>{2, 7, 5}));
    EXPECT_EQ(floorsOf(doc, LevelEventType::SetSpeed), (std::vector<int>{3, 6}));
    // Cutting the run again is one step that undo takes back whole.
    const std::string pasted = doc.data().Encode();
    EXPECT_EQ(doc.DeleteFloors(5, 6).select, 4);
    EXPECT_EQ(doc.data().pathData, "RUSLDR");
    EXPECT_EQ(floorsOf(doc, LevelEventType::Twirl), (std::vector<int>{2, 5}));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.data().Encode(), pasted);
    EXPECT_TRUE(doc.CopyFloors(0, 2).empty()) << "floor 0 is the start, never copied";
}

TEST(EditorDocument, EventsAreAddedOncePerKindAndNeverOnFloorZero) {
    EditorDocument doc = docWith("RRRR");
    EXPECT_TRUE(doc.AddEvent(2, LevelEventType::SetSpeed));
    EXPECT_FALSE(doc.AddEvent(2, LevelEventType::SetSpeed));
    EXPECT_FALSE(doc.AddEvent(0, LevelEventType::Twirl));
    EXPECT_FALSE(doc.AddEvent(9, LevelEventType::Twirl));
    EXPECT_EQ(doc.undoDepth(), 1u) << "a refused edit is no step";
    EXPECT_TRUE(doc.RemoveEvents(2, LevelEventType::SetSpeed));
    EXPECT_FALSE(doc.RemoveEvents(2, LevelEventType::SetSpeed));
}

// Every direction against the floor it would step back onto, with the floor's entry
// angle up to four float steps either side of exact: the step back deletes, every other
// direction adds a floor. (Comparing without wrapping at 360 took 359.99998 for a
// direction other than 0 and made a U-turn instead.)
TEST(EditorDocument, TheStepBackIsFoundWhateverTheRoundingOfTheEntryAngle) {
    const std::string directions = "RULDEQZCTGFB";
    for (char made : directions) {
        const float back = std::fmod(scrLevelMaker::GetAngleFromFloorCharDirection(made) + 180.f, 360.f);
        // The entry angle (radians, clockwise from up) whose back angle is `back`.
        const float entry = std::fmod(450.f - back, 360.f) / 57.29578f;
        std::vector<float> entries{entry};
        for (float lo = entry, hi = entry, k = 0; k < 4; ++k)
            entries.insert(entries.end(), {lo = std::nextafter(lo, -10.f), hi = std::nextafter(hi, 10.f)});
        for (float e : entries) {
            const float o = EditorDocument::BackAngleOf(e);
            for (char pressed : directions) {
                EditorDocument doc = docWith(std::string("RR") + made);
                const bool isBack = EditorDocument::SameDirection(
                    back, scrLevelMaker::GetAngleFromFloorCharDirection(pressed));
                Vorlo::FloorEdit edit = doc.CreateFloor(3, pressed, o);
                if (isBack) {
                    EXPECT_EQ(doc.data().pathData, "RR") << made << " then " << pressed << " at entry " << e;
                    EXPECT_EQ(edit.select, 2);
                } else {
                    EXPECT_EQ(doc.data().pathData, std::string("RR") + made + pressed) << made << " then " << pressed;
                }
            }
        }
    }
}

TEST(EditorDocument, NumbersThatNoFileCouldHoldAreRefused) {
    EditorDocument doc = docWith("RRRR", {{1, LevelEventType::SetSpeed}});
    const std::string before = doc.data().Encode();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.f, -5.f}) EXPECT_FALSE(doc.SetBpm(bad)) << bad;
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
        EXPECT_FALSE(doc.SetEventValue(0, "beatsPerMinute", bad)) << bad;
    EXPECT_EQ(doc.data().Encode(), before);
    EXPECT_TRUE(doc.SetEventValue(0, "beatsPerMinute", 500.f));
    // The definition's range holds: 5000 is clamped to its maximum.
    EXPECT_TRUE(doc.SetEventValue(0, "beatsPerMinute", 5000.f));
    EXPECT_EQ(std::get<float>(*doc.data().levelEvents[0].get("beatsPerMinute")), 2000.f);
    EXPECT_FALSE(doc.SetSongFilename("../song.ogg"));
}

TEST(EditorDocument, SavingKeepsTheReplacedFileAsABackupAndAFailedWriteChangesNothing) {
    const fs::path dir = fs::temp_directory_path() / ("vorlo_doc_save_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "a.vorlo").string();
    EditorDocument doc = docWith("RRRR");
    std::string error;
    ASSERT_TRUE(doc.SaveTo(path, &error)) << error;
    const std::string first = doc.data().Encode();
    EXPECT_FALSE(doc.dirty());
    EXPECT_FALSE(fs::exists(EditorDocument::BackupPathOf(path))) << "nothing was replaced";

    doc.AddEvent(2, LevelEventType::Twirl);
    ASSERT_TRUE(doc.SaveTo(path, &error)) << error;
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read(EditorDocument::BackupPathOf(path)), first);
    EXPECT_EQ(read(path), doc.data().Encode());

    // A write that fails (a full disk, a folder turned read-only): the file, the
    // document and its unsaved state stay.
    const std::string saved = read(path);
    doc.AddEvent(3, LevelEventType::Twirl);
    auto keep = EditorDocument::writer();
    EditorDocument::writer() = [](const std::string&, std::string_view, std::string* e) {
        if (e) *e = "Read-only file system";
        return false;
    };
    EXPECT_FALSE(doc.SaveTo((dir / "b.vorlo").string(), &error));
    EXPECT_FALSE(doc.SaveTo(path, &error));
    EditorDocument::writer() = keep;
    EXPECT_EQ(error, "Read-only file system");
    EXPECT_EQ(read(path), saved);
    EXPECT_TRUE(doc.dirty());
    EXPECT_EQ(doc.path(), path);
    EXPECT_FALSE(fs::exists(dir / "b.vorlo"));
    fs::remove_all(dir);
}

// A step keeps only what its action changed; played back and forth it gives exactly
// the documents before and after, in any order of undos and redos, and tells the
// chain the first floor whose path changed.
TEST(EditorDocument, EveryEditUndoesAndRedoesToTheSameDocumentFromItsRecordedChange) {
    using Edit = std::function<bool(EditorDocument&)>;
    struct Case {
        const char* name;
        Edit edit;
        int firstFloor;  // the first floor whose path changed; kNoPathChange: none
    } cases[] = {
        {"a floor in the middle", [](EditorDocument& d) { return d.CreateFloor(3, 'U', backOf('R')).changed; }, 4},
        {"a floor at the end", [](EditorDocument& d) { return d.CreateFloor(9, 'D', backOf('X')).changed; }, 9},
        {"a floor with modifiers deleted", [](EditorDocument& d) { return d.DeleteFloor(5).changed; }, 5},
        {"a run deleted", [](EditorDocument& d) { return d.DeleteFloors(2, 6).changed; }, 2},
        {"all after", [](EditorDocument& d) { return d.DeleteSubsequentFloors(4).changed; }, 5},
        {"all before", [](EditorDocument& d) { return d.DeletePrecedingFloors(7).changed; }, 1},
        {"a run pasted", [](EditorDocument& d) { return d.PasteFloors(2, d.CopyFloors(4, 7)).changed; }, 3},
        {"an event added", [](EditorDocument& d) { return d.AddEvent(2, LevelEventType::SetSpeed); }, EditorDocument::kNoPathChange},
        {"events removed", [](EditorDocument& d) { return d.RemoveEvents(5, LevelEventType::Twirl); }, EditorDocument::kNoPathChange},
        {"a value", [](EditorDocument& d) { return d.SetEventValue(2, "beatsPerMinute", 240.f); }, EditorDocument::kNoPathChange},
        {"the tempo", [](EditorDocument& d) { return d.SetBpm(97.5f); }, EditorDocument::kNoPathChange},
        {"the artist", [](EditorDocument& d) { return d.SetText(&LevelData::artist, "Ünïcode 名前"); }, EditorDocument::kNoPathChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Floor 5 ('E' with a twirl and a speed modifier) carries modifiers; events sit
        // before, on and after the edits.
        EditorDocument doc = docWith("RRRRE/XRRRR",
                                     {{5, LevelEventType::Twirl}, {3, LevelEventType::Twirl}, {9, LevelEventType::SetSpeed},
                                      {5, LevelEventType::SetSpeed}, {2, LevelEventType::Twirl}});
        doc.ChainBuilt();
        const std::string before = doc.data().Encode();
        ASSERT_TRUE(c.edit(doc));
        EXPECT_EQ(doc.pathChangedFrom(), c.firstFloor);
        const std::string after = doc.data().Encode();
        EXPECT_NE(after, before);
        for (int round = 0; round < 2; ++round) {
            doc.ChainBuilt();
            ASSERT_TRUE(doc.Undo());
            EXPECT_EQ(doc.data().Encode(), before);
            // Undoing an insertion at the end reports the floor that goes, one past it.
            if (c.firstFloor != EditorDocument::kNoPathChange) {
                EXPECT_LE(doc.pathChangedFrom(), c.firstFloor + 1);
            } else {
                EXPECT_EQ(doc.pathChangedFrom(), EditorDocument::kNoPathChange);
            }
            EXPECT_FALSE(doc.dirty());
            ASSERT_TRUE(doc.Redo());
            EXPECT_EQ(doc.data().Encode(), after);
        }
    }
}
