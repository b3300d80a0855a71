// Level packs: what a pack holds, the content hash, installing one, and the table of
// hostile zips that must be refused without writing anything.
#include "pack_fixture.h"

#include "platform/log.h"
#include "share/ContentHash.h"
#include "share/LevelPack.h"
#include "share/PackInstall.h"

#include <nlohmann/json.hpp>

#include <random>
#include <unistd.h>

namespace {

using namespace packtest;
using namespace LevelShare;
using Status = ImportResult::Status;

// Each test starts from one good pack, built from a level and song written under dir_/maker.
// Imports go to dir_/levels, so whatever an import leaves behind can be told apart from the files
// it was made from.
class LevelPacks : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("vorlo_pack_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        level_ = WriteLevelWithSong(dir_ / "maker");
        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a pack
        // that was not built.
        ASSERT_TRUE(BuildLevelPack(level_.string(), pack_, manifest_, error)) << error;
        // Read back from disk rather than rebuilt, since the content hash and the comparisons
        // below work on the exact bytes of the files.
        levelText_ = ReadFile(level_);
        song_ = ReadFile(dir_ / "maker" / "tune.wav");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The file name matters: an import without a name option calls the installed folder after it,
    // without the extension. Writing the same name again replaces the earlier pack.
    fs::path writePack(const std::string& bytes, const std::string& name = "shared.vorlopack") {
        fs::path p = dir_ / name;
        WriteFile(p, bytes);
        return p;
    }
    // Uses the default size limits; a test that needs others calls ImportLevelPack itself.
    ImportResult import(const fs::path& pack, ImportOptions options = {}) {
        return ImportLevelPack(pack.string(), dir_ / "levels", options);
    }

    fs::path dir_, level_;
    // pack_ holds the bytes of the zip, not a path; writePack puts them on disk.
    std::string pack_, levelText_, song_;
    PackManifest manifest_;
};

TEST(LevelContentHash, IsSha256OfTheTaggedLengthPrefixedParts) {
    // Pinned: packs and replays made by earlier versions must keep matching.
    EXPECT_EQ(LevelContentHash("level", "song!"), "9615396a6706ccca425dd3b1458834503ca277c40cbffac113f2fb425c629722");
    // An empty song is hashed too and gives a fixed value of its own.
    EXPECT_EQ(LevelContentHash("level", ""), "aa03834480812ce3e052b429fa32b0d54e0161af2c6e775bdc2ead627c620efa");
    // The same bytes split elsewhere between level and song are other content.
    EXPECT_NE(LevelContentHash("levels", "ong!"), LevelContentHash("level", "song!"));
    // Even two empty parts give a well-formed hash.
    EXPECT_TRUE(IsContentHashText(LevelContentHash("", "")));
    // The first pinned hash with one digit in upper case. Only lower case is accepted, so equal
    // hashes are also equal as text.
    EXPECT_FALSE(IsContentHashText("9615396A6706ccca425dd3b1458834503ca277c40cbffac113f2fb425c629722"));
}

// Reads the pack from memory and compares it with the files on disk, then builds it a second time.
// Equal bytes mean that nothing which differs between the two builds may go into the pack.
TEST_F(LevelPacks, APackHoldsTheLevelAndSongByteForByteAndIsTheSameEachTime) {
    PackReadResult r = ReadLevelPack(pack_);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.contents.levelText, levelText_);
    EXPECT_EQ(r.contents.songBytes, song_);
    const PackManifest& m = r.contents.manifest;
    EXPECT_EQ(m.level, "song level.vorlo");
    EXPECT_EQ(m.song, "tune.wav");
    EXPECT_EQ(m.title, "Tuning Fork");
    EXPECT_EQ(m.artist, "The Testers");
    EXPECT_EQ(m.author, "A Level Maker");
    EXPECT_EQ(m.contentHash, LevelContentHash(levelText_, song_));
    // Hashing the loose level file must find the song beside it and give the same value as the
    // pack, or an installed level could not be matched to its pack.
    EXPECT_EQ(LevelContentHashOfFile(level_.string()), m.contentHash);

    std::string again;
    PackManifest m2;
    std::string error;
    ASSERT_TRUE(BuildLevelPack(level_.string(), again, m2, error));
    EXPECT_EQ(again, pack_) << "the same level makes the same pack";
}

// The level still names tune.wav after the file is gone. The build has to fail before the output
// file is created, so no half-made pack is left.
TEST_F(LevelPacks, MakingAPackNeedsTheSongBesideTheLevel) {
    fs::remove(dir_ / "maker" / "tune.wav");
    std::string bytes, error;
    PackManifest m;
    EXPECT_FALSE(WriteLevelPack(level_.string(), (dir_ / "out.vorlopack").string(), m, error));
    EXPECT_NE(error.find("is not beside it"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "out.vorlopack"));
}

// The steps build on each other: first light is installed, found again, defended against another
// level, and at last replaced. Their order matters, because each one checks the folders left by
// those before it.
TEST_F(LevelPacks, ImportInstallsOneFolderAndNeverOverwritesADifferentLevelUnasked) {
    fs::path pack = writePack(pack_, "first light.vorlopack");
    ImportResult r = import(pack);
    ASSERT_EQ(r.status, Status::Installed) << r.message;
    const fs::path folder = dir_ / "levels" / "first light";
    EXPECT_EQ(r.levelFile, folder / "song level.vorlo");
    EXPECT_EQ(ReadFile(r.levelFile), levelText_);
    EXPECT_EQ(ReadFile(folder / "tune.wav"), song_);
    // Nothing else is left in the levels folder: no staging folder, no temporary file.
    std::vector<std::string> tree = TreeOf(dir_ / "levels");
    // Directory iteration has no fixed order, so the list is sorted before it is compared.
    std::sort(tree.begin(), tree.end());
    EXPECT_EQ(tree, (std::vector<std::string>{"first light", "first light/manifest.json",
                                               "first light/song level.vorlo", "first light/tune.wav"}));

    // The same content under the same name is reported as already there, not as a name conflict.
    EXPECT_EQ(import(pack).status, Status::AlreadyInstalled);

    // Another level under the same name is refused, and the installed one is untouched.
    fs::path other = WriteLevelWithSong(dir_ / "other", "song level", "RRRRRRRR");
    std::string otherPack, error;
    PackManifest m;
    ASSERT_TRUE(BuildLevelPack(other.string(), otherPack, m, error));
    // This is the same path as pack, so from here on both variables lead to the other level's
    // bytes.
    fs::path otherFile = writePack(otherPack, "first light.vorlopack");
    ImportResult taken = import(otherFile);
    EXPECT_EQ(taken.status, Status::NameTaken);
    // The message has to name both ways out, since a player who is refused learns of them here.
    EXPECT_NE(taken.message.find("--name"), std::string::npos) << taken.message;
    EXPECT_NE(taken.message.find("--replace"), std::string::npos) << taken.message;
    EXPECT_EQ(ReadFile(folder / "song level.vorlo"), levelText_);

    // The player may choose another name...
    ImportResult renamed = import(otherFile, {.name = "first light 2", .replace = false});
    EXPECT_EQ(renamed.status, Status::Installed) << renamed.message;
    EXPECT_EQ(ReadFile(dir_ / "levels" / "first light 2" / "song level.vorlo"), ReadFile(other));
    // ...or replace the installed level, which leaves only the new one.
    ImportResult replaced = import(otherFile, {.name = "", .replace = true});
    // With an empty name the folder again comes from the pack's file name, so first light is the
    // one replaced and first light 2 stays.
    EXPECT_EQ(replaced.status, Status::Installed) << replaced.message;
    EXPECT_EQ(ReadFile(folder / "song level.vorlo"), ReadFile(other));
    EXPECT_EQ(TreeOf(dir_ / "levels").size(), 8u) << "two level folders of three files, nothing beside them";

    // A folder name that would leave the levels folder is refused.
    EXPECT_EQ(import(pack, {.name = "../outside", .replace = false}).status, Status::Refused);
    // The name ../outside would resolve to dir_/outside, one step above the levels folder.
    EXPECT_FALSE(fs::exists(dir_ / "outside"));
}

// The unpacked files live as long as the UnpackedPack object. The inner block ends that life, and
// the folder path is kept outside it so that the removal can be checked.
TEST_F(LevelPacks, APackPlayedWithoutInstallingIsUnpackedAndRemovedAfterwards) {
    fs::path pack = writePack(pack_);
    std::string error;
    fs::path folder;
    {
        auto unpacked = UnpackedPack::unpack(pack.string(), error);
        ASSERT_TRUE(unpacked) << error;
        folder = unpacked->levelFile().parent_path();
        EXPECT_EQ(ReadFile(unpacked->levelFile()), levelText_);
        EXPECT_EQ(ReadFile(folder / "tune.wav"), song_);
    }
    EXPECT_FALSE(fs::exists(folder));
}

// One hostile or broken pack per row; each is refused, says why, and writes nothing.
struct CraftedPack {
    // Labels the row in a failure message; the check itself uses only why.
    const char* name;
    const char* why;  // a part of the message
};

// Each row changes the good pack in one respect and states a part of the message it must cause.
// Matching the message matters, because a pack refused for some other reason would otherwise pass
// unnoticed.
TEST_F(LevelPacks, CraftedPacksAreRefusedAndWriteNothing) {
    const std::string manifest = manifest_.toJson();
    // Changes one manifest field and keeps the rest, the content hash included. An ordered JSON
    // object keeps the other keys in their places.
    auto manifestWith = [&](const char* key, nlohmann::json value) {
        nlohmann::ordered_json m = nlohmann::ordered_json::parse(manifest);
        m[key] = value;
        return m.dump();
    };
    const ZipEntry man{kManifestName, manifest}, lvl{manifest_.level, levelText_}, song{"tune.wav", song_};
    // Takes the entry by value, so a row changes its own copy and man, lvl and song stay good for
    // the next row.
    auto with = [](ZipEntry e, auto change) {
        change(e);
        return e;
    };
    // One MiB of random bytes hardly compresses, so the size-limit row is refused for its size and
    // not as a zip bomb. The fixed seed gives the same bytes on each run.
    std::string noise(1 << 20, '\0');
    std::mt19937 rng(7);
    for (char& c : noise) c = char(rng());

    // A row that leaves out limits gets the default ones; only the size-limit row sets its own,
    // 512 << 10 = 524288 bytes.
    struct Row {
        CraftedPack expect;
        std::vector<ZipEntry> entries;
        PackLimits limits = {};
    };
    // Some rows need care to reach their own fault. Nine entries are one over the limit of 8. The
    // bomb is 16 MiB of zeros, which deflate shrinks about a thousandfold. The manifest that names
    // other.wav comes with an entry of that name, so the song is not simply missing. The changed
    // song flips a bit at byte 100, past the 44-byte WAV header, so it is still a well-formed WAV
    // and the hash is what gives it away.
    std::vector<Row> rows = {
        {{"zip-slip", "leads outside its folder"},
         {man, lvl, with(song, [](ZipEntry& e) { e.name = "../../tune.wav"; })}},
        {{"absolute path", "leads outside its folder"},
         {man, lvl, with(song, [](ZipEntry& e) { e.name = "/tmp/tune.wav"; })}},
        {{"folder inside", "with folders"}, {man, lvl, with(song, [](ZipEntry& e) { e.name = "songs/tune.wav"; })}},
        {{"dot-dot name", "not a safe file name"}, {man, lvl, with(song, [](ZipEntry& e) { e.name = ".."; })}},
        {{"device name", "not a safe file name"}, {man, lvl, with(song, [](ZipEntry& e) { e.name = "CON.wav"; })}},
        {{"link entry", "is a link"},
         {man, lvl, with(song, [](ZipEntry& e) { e.data = "/etc/passwd", e.unixMode = S_IFLNK | 0777; })}},
        {{"device entry", "not a plain file"}, {man, lvl, with(song, [](ZipEntry& e) { e.unixMode = S_IFCHR | 0644; })}},
        {{"too many entries", "at most 8"},
         {man, lvl, song, {"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}}},
        {{"zip bomb", "zip bomb"}, {man, lvl, with(song, [](ZipEntry& e) { e.data.assign(16 << 20, '\0'); })}},
        {{"over the size limit", "more than 512 KB"},
         {man, lvl, with(song, [&](ZipEntry& e) { e.data = noise; })},
         [] { PackLimits l; l.maxTotalBytes = 512 << 10; return l; }()},
        {{"missing song", "no song file \"tune.wav\""}, {man, lvl}},
        {{"manifest naming another song", "names the song \"other.wav\" but its level plays \"tune.wav\""},
         {{kManifestName, manifestWith("song", "other.wav")}, lvl, with(song, [](ZipEntry& e) { e.name = "other.wav"; })}},
        {{"manifest naming a missing level", "no level file \"elsewhere.vorlo\""},
         {{kManifestName, manifestWith("level", "elsewhere.vorlo")}, lvl, song}},
        {{"manifest naming itself as the song", "not a song file"},
         {{kManifestName, manifestWith("song", kManifestName)}, lvl, song}},
        {{"a file the manifest does not name", "does not name"}, {man, lvl, song, {"readme.txt", "hello"}}},
        {{"changed song", "content hash"}, {man, lvl, with(song, [](ZipEntry& e) { e.data[100] ^= 1; })}},
        {{"newer format", "newer version"}, {{kManifestName, manifestWith("format", 2)}, lvl, song}},
        {{"no manifest", "no manifest.json"}, {lvl, song}},
        {{"manifest not JSON", "not a JSON object"}, {{kManifestName, "format: 1"}, lvl, song}},
        {{"level that does not read", "level does not read"},
         {man, with(lvl, [](ZipEntry& e) { e.data = "{\"pathData\": 12}"; }), song}},
    };
    // The same helper with nothing wrong makes a pack that is accepted: each row fails
    // for its own fault only.
    ASSERT_TRUE(ReadLevelPack(MakeZip({man, lvl, song})).ok) << ReadLevelPack(MakeZip({man, lvl, song})).error;

    for (const Row& row : rows) {
        SCOPED_TRACE(row.expect.name);
        fs::path pack = writePack(MakeZip(row.entries));
        // Called directly because the import helper has no way to pass the row's limits.
        ImportResult r = ImportLevelPack(pack.string(), dir_ / "levels", {}, row.limits);
        EXPECT_EQ(r.status, Status::Refused);
        EXPECT_NE(r.message.find(row.expect.why), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("nothing was installed"), std::string::npos) << r.message;
        // TreeOf gives an empty list both for a missing folder and for an empty one, so creating
        // the levels folder itself is allowed. Checking inside the loop ties a leftover file to
        // the row that wrote it.
        EXPECT_EQ(TreeOf(dir_ / "levels"), std::vector<std::string>{});
    }
    // Not a zip at all, and an empty file.
    for (auto [bytes, why] : {std::pair{"{\"format\": 1}", "not a readable zip"}, std::pair{"", "the pack is empty"}}) {
        // Neither input has any zip entries, so these cases are written as raw bytes instead of
        // going through MakeZip.
        ImportResult r = import(writePack(bytes));
        EXPECT_EQ(r.status, Status::Refused);
        EXPECT_NE(r.message.find(why), std::string::npos) << r.message;
    }
    EXPECT_EQ(TreeOf(dir_ / "levels"), std::vector<std::string>{});
}

TEST(SafeEntryNames, RefuseEverythingThatIsNotAHarmlessBareName) {
    // Near misses that must stay allowed: two dots inside a name are not a parent folder, and
    // console.wav only begins like the device name CON.
    for (const char* good : {"tune.wav", "My Level (2).vorlo", "ütf-8 名前.ogg", "a..b.mp3", "console.wav"})
        EXPECT_TRUE(IsSafeEntryName(good)) << good;
    // Windows rules hold on every platform, since a pack may be opened on another system than it
    // was made on. Device names are refused in any case and with any extension, even with a space
    // before the dot as in "aux .ogg", and so are names ending in a dot or space, which Windows
    // strips.
    for (const char* bad : {"", ".", "..", ".hidden", "a/b", "a\\b", "C:tune.wav", "tune.wav:stream", "nul",
                            "NUL.txt", "com1.wav", "Lpt9", "aux .ogg", "trailing.", "trailing ", "tab\there",
                            "a|b", "a*b"})
        EXPECT_FALSE(IsSafeEntryName(bad)) << bad;
    // 256 bytes is one more than the 255 that common file systems allow for a single name.
    EXPECT_FALSE(IsSafeEntryName(std::string(256, 'a')));
}

}  // namespace
