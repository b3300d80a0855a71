// The editor's sound-file services: importing a song beside the level without ever
// replacing a file there, reading dialog answers, and finding and loading a level's
// sounds by name; and the level's sound settings.
#include "AudioFixture.h"

#include "audio/SoundData.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using audiotest::OfflineRun;
using audiotest::TempFolder;
using audiotest::readBytes;
using audiotest::wavBytes;
using audiotest::writeBytes;
namespace fs = std::filesystem;

using audiotest::waitABit;

// Each test gets a fresh temporary folder with two subfolders, one standing for the level's folder
// and one for the place songs are chosen from. The level file "my.vorlo" is not written here; just
// its path is set, which is enough to tell the editor where the level lives.
class EditorSounds : public OfflineRun {
protected:
    // Runs after the base class has set up and after `tmp` exists, so the folders can be made here
    // and the path stored in the current audio context.
    EditorSounds() {
        level = tmp.folder("level");
        downloads = tmp.folder("downloads");
        EditorAudioContext::current().levelPath = (level / "my.vorlo").string();
    }
    // Scripted dialog answers are held statically, so any left over would be handed to the next
    // test that opens a dialog.
    ~EditorSounds() override { engine::FileDialogs::clearScripted(); }
    // Writes a one-channel WAV file and returns its full path. Different `frames` or `hz` values
    // give files of different content, which the import tests rely on to tell two songs of one
    // name apart.
    std::string put(const fs::path& folder, const std::string& name, uint32_t frames, double hz = 440) {
        const std::string p = (folder / name).string();
        writeBytes(p, wavBytes(1, kRate, frames, 0.25f, hz));
        return p;
    }
    // Directory iteration has no fixed order, so the names are sorted to make them comparable with
    // a literal list.
    std::vector<std::string> levelFiles() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(level)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempFolder tmp;
    fs::path level, downloads;
};

TEST(EditorSoundNames, ExtensionsAreMatchedWithoutRegardToCase) {
    struct Case {
        const char* name;
        bool audio, image;
    };
    // The rows probe the edges of the match: a bare ".ogg" counts, "mp3" and "amp3" fail for want
    // of a dot, and "a.ogg.bak" fails because just the last extension matters.
    const Case cases[] = {
        {"a.mp3", true, false},  {"a.MP3", true, false},  {"b.Wav", true, false},   {"c.aif", true, false},
        {"c.AIFF", true, false}, {"d.ogg", true, false},  {".ogg", true, false},    {"a.ogg.bak", false, false},
        {"mp3", false, false},   {"a.flac", true, false}, {"amp3", false, false},  {"x.PNG", false, true},
        {"x.jpeg", false, true}, {"x.Jpg", false, true},  {"x.gif", false, true},   {"x.bmp", false, false},
    };
    for (const Case& c : cases) {
        // Both questions are put to each name, so a sound name that also passed as an image, or
        // the reverse, would fail here.
        EXPECT_EQ(KrEditorUtils::HasAudioFileExtension(c.name), c.audio) << c.name;
        EXPECT_EQ(KrEditorUtils::HasImageFileExtension(c.name), c.image) << c.name;
    }
}

TEST(EditorSoundNames, OnlyFileAddressesLoseTheirSchemeAndEscapes) {
    struct Case {
        const char* chosen;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/home/ann/My%20Song.ogg", "/home/ann/My%20Song.ogg"},  // a real "%" in a file name stays
        {"/home/ann/100%.ogg", "/home/ann/100%.ogg"},
        {"file:///home/ann/My%20Song.ogg", "/home/ann/My Song.ogg"},
        {"FILE:///x/%41%c3%a9.ogg", "/x/A\xc3\xa9.ogg"},
        {"file://localhost/x/y.ogg", "/x/y.ogg"},
        {"file:///x/bad%zz%4.ogg", "/x/bad%zz%4.ogg"},
        {"file://otherhost/x.ogg", std::nullopt},
        {"file:///x/%00.ogg", std::nullopt},
        {"file:song.ogg", "file:song.ogg"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KrEditorUtils::PathFromChosenFile(c.chosen), c.path) << c.chosen;
}

TEST_F(EditorSounds, ImportingNeverReplacesAFileInTheLevelsFolder) {
    // The chosen file lies outside the level's folder, so the first import has to make a copy.
    const std::string chosen = put(downloads, "song.wav", 4800, 440);

    // First import: copied under its own name.
    EXPECT_EQ(KrEditorUtils::ImportAudioFile(chosen, level.string()), "song.wav");
    // The comparison is byte for byte, so a truncated or converted copy would fail even though the
    // returned name is right.
    EXPECT_EQ(readBytes((level / "song.wav").string()), readBytes(chosen));
    // The same file again: nothing new.
    EXPECT_EQ(KrEditorUtils::ImportAudioFile(chosen, level.string()), "song.wav");
    // A file already in the level's folder is used where it is.
    EXPECT_EQ(KrEditorUtils::ImportAudioFile((level / "song.wav").string(), level.string()), "song.wav");
    // Three imports have left one file: neither the repeat nor the file already in place produced
    // a numbered copy.
    EXPECT_EQ(levelFiles(), (std::vector<std::string>{"song.wav"}));

    // A different song of the same name: the level's file stays, the new one gets a free name.
    const std::vector<uint8_t> original = readBytes((level / "song.wav").string());
    // The second song differs in length as well as pitch, so its bytes cannot match the level's
    // "song.wav".
    const std::string other = put(tmp.folder("elsewhere"), "song.wav", 9600, 880);
    // Numbering starts at 2, since the unnumbered file counts as the first. The returned name is
    // the one the level must store, not the name that was chosen.
    EXPECT_EQ(KrEditorUtils::ImportAudioFile(other, level.string()), "song (2).wav");
    EXPECT_EQ(readBytes((level / "song.wav").string()), original);
    EXPECT_EQ(readBytes((level / "song (2).wav").string()), readBytes(other));
    // Importing it again finds its copy; a third song takes the next name.
    EXPECT_EQ(KrEditorUtils::ImportAudioFile(other, level.string()), "song (2).wav");
    // For this song both "song.wav" and "song (2).wav" are taken by other content, so the search
    // has to go on past the first numbered name.
    const std::string third = put(tmp.folder("third"), "song.wav", 2400, 220);
    EXPECT_EQ(KrEditorUtils::ImportAudioFile(third, level.string()), "song (3).wav");
    // "song.wav" comes last because a space sorts before a dot. Three files after seven imports
    // also shows that the repeats added nothing.
    EXPECT_EQ(levelFiles(), (std::vector<std::string>{"song (2).wav", "song (3).wav", "song.wav"}));
}

TEST_F(EditorSounds, ASizeLimitStopsBigFilesAndAFailedCopyIsNoSuccess) {
    const std::string chosen = put(downloads, "big.wav", 4800);  // 9 644 bytes
    // The limit is exclusive: a file of exactly 9644 bytes is refused at 9644 and accepted at
    // 9645. A refusal returns the file's size as text, not an empty result, so a caller must not
    // take every non-empty answer for a file name.
    EXPECT_EQ(KrEditorUtils::ImportAudioFile(chosen, level.string(), 9644), "9644");
    // The size is judged before anything is written, so a refused file leaves no trace in the
    // level's folder.
    EXPECT_FALSE(fs::exists(level / "big.wav"));
    EXPECT_EQ(KrEditorUtils::ImportAudioFile(chosen, level.string(), 9645), "big.wav");

    // Capturing starts after the size checks, so the count below belongs to the failed copy alone.
    engine::log::Capture log;
    // A missing target folder makes the copy fail. The result is then empty, unlike the size text
    // of a refusal, and one warning is logged.
    EXPECT_EQ(KrEditorUtils::ImportAudioFile(chosen, (tmp.path() / "no such folder").string()), std::nullopt);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "could not be copied"), 1);
}

TEST_F(EditorSounds, TheSongDialogAsksForSoundFilesAndImportsTheAnswer) {
    put(downloads, "My Song.wav", 4800);
    EditorAudioContext::current().localize = [](std::string_view key) { return "[" + std::string(key) + "]"; };
    // The file on disk has a space in its name while the address has "%20", so the import can
    // succeed just when the dialog's answer is decoded first.
    const std::string address = "file://" + (downloads / "My%20Song.wav").string();
    // Two answers are queued for three calls: a choice, then a cancelled dialog. The third call
    // must not ask for one.
    engine::FileDialogs::setScriptedAnswers({address, std::nullopt});
    std::vector<std::optional<std::string>> answers;
    // The callback records each answer in order, so a cancelled or refused request that never
    // called back would leave `answers` too short.
    auto keep = [&](const std::optional<std::string>& a) { answers.push_back(a); };
    KrEditorUtils::ShowFileSelectorForAudio("Import Song", KrEditorUtils::kNoSizeLimit, keep);
    KrEditorUtils::ShowFileSelectorForAudio("Import Song", KrEditorUtils::kNoSizeLimit, keep);  // cancelled
    // An empty level path stands for a level that has no folder yet, so there is nowhere to copy a
    // song to.
    EditorAudioContext::current().levelPath.clear();
    KrEditorUtils::ShowFileSelectorForAudio("Import Song", KrEditorUtils::kNoSizeLimit, keep);  // not saved yet

    // This has to stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "My Song.wav");
    EXPECT_TRUE(fs::exists(level / "My Song.wav"));
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_EQ(answers[2], std::nullopt);
    const auto& requests = engine::FileDialogs::scriptedRequests();
    ASSERT_EQ(requests.size(), 2u) << "no dialog for a level that is not saved";
    EXPECT_EQ(requests[0].title, "Import Song");
    EXPECT_EQ(requests[0].filterName, "[editor.dialog.audioFileFormat]");
    // The list is compared in order, and its entries carry no leading dot.
    EXPECT_EQ(requests[0].extensions, (std::vector<std::string>{"mp3", "wav", "ogg", "aiff", "aif", "flac"}));
    EXPECT_EQ(requests[0].kind, engine::FileDialogRequest::Kind::Open);
}

TEST_F(EditorSounds, ALevelsSoundsAreFoundInItsFolderOrAmongTheInternalClips) {
    put(level, "song.wav", 4800);
    // This file does exist, one folder above the level. "../outside.wav" is therefore turned down
    // for leaving the level's folder and not for want of a file.
    put(tmp.path(), "outside.wav", 4800);
    struct Case {
        std::string name;
        KrAudioLoadType type;
        const char* loadWarning;
        const char* findWarning;
    };
    // A name with a sound extension is looked for in the level's folder, and one without, such as
    // "sndKick", among the internal clips. Both kinds of miss end in the same result type. A null
    // warning means that no count is checked for that row.
    const Case cases[] = {
        {"song.wav", KrAudioLoadType::SuccessExternalClipLoaded, nullptr, nullptr},
        {"sndKick", KrAudioLoadType::SuccessInternalClipLoaded, nullptr, nullptr},
        {"gone.ogg", KrAudioLoadType::ErrorFileNotFound, "AudioClip doesn't exist: gone.ogg",
         "KrEditorUtils - Audio not found: gone.ogg"},
        {"../outside.wav", KrAudioLoadType::ErrorFileNotFound, "AudioClip doesn't exist: ../outside.wav",
         "KrEditorUtils - Audio not found: ../outside.wav"},
        {"noSuchClip", KrAudioLoadType::ErrorFileNotFound, "AudioClip doesn't exist: noSuchClip",
         "KrEditorUtils - Audio not found: noSuchClip"},
    };
    for (const Case& c : cases) {
        // A new capture for each name keeps the counts of 1 below from adding up over the rows.
        engine::log::Capture log;
        EXPECT_EQ(KrEditorUtils::FindClip(c.name), c.type) << c.name;
        if (c.findWarning) {
            EXPECT_EQ(log.count(engine::LogLevel::Warning, c.findWarning), 1) << c.name;
        }
        // The load is a routine, so it is driven to its end here, with a short real wait passed in
        // for the work that goes on outside the frame loop.
        const KrAudioLoadResult r = RunAudioLoadNow(KrEditorUtils::AudioClipFromFilename(c.name), waitABit);
        EXPECT_EQ(r.type, c.type) << c.name;
        // A clip must be present exactly when the result reports success, so callers may test
        // either.
        EXPECT_EQ(r.clip != nullptr, r.succeeded()) << c.name;
        if (c.loadWarning) {
            EXPECT_EQ(log.count(engine::LogLevel::Warning, c.loadWarning), 1) << c.name;
        }
    }
    EXPECT_NE(AudioManager::Instance()->FindExternalClip((level / "song.wav").string()), nullptr)
        << "a level's file is loaded to completion, into the cache";
}

// --- SoundData

KrLevelEditor::SoundData effect(const std::string& name = "hit.wav") {
    // Builds settings for an effect, not a song: the first argument is the song flag, which
    // decides whether old volumes are rescaled. The last three are the JSON keys for file name,
    // volume and offset.
    return KrLevelEditor::SoundData(false, name, "hitsound", "hitsoundVolume", "hitsoundOffset");
}

TEST(SoundDataFile, DecodeReadsTheKeysAndRescalesOldEffectVolumes) {
    struct Case {
        const char* json;
        bool song;
        int version;
        std::string filename;
        int volume, offset;
    };
    // Effect volumes from versions below 10 are scaled by 2.5: 40 becomes 100, and 41 becomes 102
    // from 102.5. Version 10 keeps 40, and so do a song and the internal clip "sndKick" at version
    // 0. Members of the wrong type fall back one by one: a numeric file name becomes empty and a
    // textual volume becomes 100, while the others are still read.
    const Case cases[] = {
        {R"({"hitsound": "hit.wav", "hitsoundVolume": 40, "hitsoundOffset": -20})", false, 9, "hit.wav", 100, -20},
        {R"({"hitsound": "hit.wav", "hitsoundVolume": 41, "hitsoundOffset": 0})", false, 0, "hit.wav", 102, 0},
        {R"({"hitsound": "hit.wav", "hitsoundVolume": 40, "hitsoundOffset": 5})", false, 10, "hit.wav", 40, 5},
        {R"({"hitsound": "hit.wav", "hitsoundVolume": 40, "hitsoundOffset": 5})", true, 0, "hit.wav", 40, 5},
        {R"({"hitsound": "sndKick", "hitsoundVolume": 40, "hitsoundOffset": 5})", false, 0, "sndKick", 40, 5},
        {R"({"hitsound": "x.ogg", "hitsoundVolume": 70})", false, 12, "x.ogg", 100, 0},  // no offset: volume not read
        {R"({"hitsound": 12, "hitsoundVolume": 40, "hitsoundOffset": 1})", false, 12, "", 40, 1},
        {R"({"hitsound": "x.ogg", "hitsoundVolume": "loud", "hitsoundOffset": 1})", false, 12, "x.ogg", 100, 1},
    };
    for (const Case& c : cases) {
        // Starting from "before.ogg" makes it visible that decoding replaces the old name, even
        // when the stored one is unusable and the result is empty.
        KrLevelEditor::SoundData d(c.song, "before.ogg", "hitsound", "hitsoundVolume", "hitsoundOffset");
        d.Decode(nlohmann::ordered_json::parse(c.json), c.version);
        EXPECT_EQ(d.filename, c.filename) << c.json;
        EXPECT_EQ(d.volume, c.volume) << c.json;
        EXPECT_EQ(d.offset, c.offset) << c.json;
    }
}

TEST(SoundDataFile, EncodeWritesTheThreeMembersInOrderAndReadsBack) {
    // Quotes in the name force the encoder to escape them; written raw, they would end the JSON
    // string early.
    KrLevelEditor::SoundData d = effect("a \"b\".wav");
    d.volume = 55;
    d.offset = -120;
    // The text is a fragment of a larger object: two tabs of indent, and a comma and a space
    // before each line break so that more members can follow.
    EXPECT_EQ(d.Encode(false), "\t\t\"hitsound\": \"a \\\"b\\\".wav\", \n\t\t\"hitsoundVolume\": 55, \n"
                               "\t\t\"hitsoundOffset\": -120, \n");
    // With `true` the last comma is left out, as needed when nothing follows in the object.
    EXPECT_TRUE(d.Encode(true).ends_with("\"hitsoundOffset\": -120 \n"));
    KrLevelEditor::SoundData back = effect("");
    // The fragment becomes valid JSON once braces surround it, which works because `Encode(true)`
    // ends without a comma. Version 12 is past the old volume scale, so 55 comes back as 55.
    back.Decode(nlohmann::ordered_json::parse("{" + d.Encode(true) + "}"), 12);
    EXPECT_EQ(back.filename, d.filename);
    EXPECT_EQ(back.volume, 55);
    EXPECT_EQ(back.offset, -120);
    // Volume is stored in percent and offset in milliseconds, so 55 gives 0.55 and -120 gives
    // -0.12 s.
    EXPECT_FLOAT_EQ(back.volumePercentage(), 0.55f);
    EXPECT_FLOAT_EQ(back.offsetInSeconds(), -0.12f);
}

TEST_F(EditorSounds, PreparingASoundLoadsItAndTellsWhetherItDid) {
    std::map<std::string, engine::ClipPtr> prepared;
    EditorAudioContext::current().preparedAudioClips = &prepared;
    put(level, "hit.wav", 4800);
    // Twelve bytes without a WAV header: the file is found in the level's folder but cannot be
    // decoded.
    writeBytes((level / "broken.wav").string(), {'n', 'o', 'p', 'e', '!', '!', '!', '!', '!', '!', '!', '!'});
    struct Case {
        const char* name;
        bool loaded, external;
    };
    // `external` tells where the sound was found and `loaded` whether it can be played. They
    // differ for "broken.wav", which is a file of the level yet yields no clip.
    const Case cases[] = {{"hit.wav", true, true}, {"sndHat", true, false}, {"gone.wav", false, false},
                          {"broken.wav", false, true}};
    for (const Case& c : cases) {
        KrLevelEditor::SoundData d = effect(c.name);
        bool done = false;
        // The routine captures `d` and `done` by reference, and `run` itself must outlive it, so
        // all three stay in scope while the loop below steps frames.
        auto run = [&]() -> engine::Routine {
            co_await d.Prepare();
            done = true;
        };
        engine::startRoutine(scene->createObject("editor"), run());
        // Loading takes several frames and some real time, so each pass does both. The bound of
        // 600 turns a load that never ends into a failure instead of a hang.
        for (int i = 0; i < 600 && !done; ++i) {
            frame();
            waitABit();
        }
        ASSERT_TRUE(done) << c.name;
        EXPECT_EQ(d.loadSuccessful, c.loaded) << c.name;
        EXPECT_EQ(d.externalClip, c.external) << c.name;
    }
    KrLevelEditor::SoundData hit = effect("hit.wav");
    // The flag is set by hand because `Prepare` is not run on this object. It makes
    // `conductorFilename` return the full-path key of the cache instead of the bare name.
    hit.externalClip = true;
    EXPECT_EQ(hit.conductorFilename(), AudioManager::ExternalClipKey((level / "hit.wav").string()));
    // The clip is in the library under that key because the first row of the loop above loaded it.
    EXPECT_NE(AudioManager::Instance()->audioLib.count(hit.conductorFilename()), 0u);

    // A null clip is stored on purpose: it is the presence of the name in the map that makes
    // `Prepare` stop early, not a usable clip.
    prepared["hit.wav"] = nullptr;
    engine::log::Capture log;
    KrLevelEditor::SoundData again = effect("hit.wav");
    // No frame is stepped before the check, so the routine must reach its log line during
    // `startRoutine` itself.
    engine::startRoutine(scene->createObject("editor"), again.Prepare());
    EXPECT_EQ(log.count(engine::LogLevel::Info, "sound was already on preparedAudioClips"), 1);
    EXPECT_FALSE(again.loadSuccessful);
}

}  // namespace
