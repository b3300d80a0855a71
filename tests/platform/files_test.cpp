// File access: atomic replacement, copies, listing, refusals, and the folders the
// game keeps its data in.
#include "platform/files.h"

#include "env_override.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

using namespace engine;
using testing_support::EnvOverride;
using testing_support::TempFolder;

namespace {

// Passes true to include dot files, which a plain listing hides, so a leftover with a hidden name
// is counted too. The folder must exist, as the result is dereferenced unchecked.
int countTemporaries(const TempFolder& dir) {
    int n = 0;
    auto entries = files::listFolder(dir.path(), true);
    for (auto& e : *entries)
        if (e.name.find(".tmp-") != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(Files, WriteReplacesTheWholeFileAndLeavesNoTemporary) {
    TempFolder dir;
    const auto file = dir / "level.vorlo";
    ASSERT_TRUE(files::writeText(file, std::string(100000, 'x')));
    ASSERT_TRUE(files::writeText(file, "short"));
    EXPECT_EQ(*files::readText(file), "short") << "a shorter write leaves no tail of the longer one";
    EXPECT_EQ(files::size(file), 5u);
    EXPECT_EQ(countTemporaries(dir), 0);
    // Zero bytes at both ends would be lost if the data were handled as a C string at some point.
    std::vector<uint8_t> bytes = {0, 1, 2, 255, 0};
    ASSERT_TRUE(files::writeBytes(dir / "b.bin", bytes));
    EXPECT_EQ(*files::readBytes(dir / "b.bin"), bytes);
}

TEST(Files, WriteKeepsTheModeOfAnExistingFileAndWritesThroughALink) {
    TempFolder dir;
    const auto real = dir / "real.txt";
    ASSERT_TRUE(files::writeText(real, "one"));
    ::chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, dir / "link.txt");
    // Replacing a file by renaming a new one over it would swap the link itself for a plain file,
    // so the write has to follow the link to its target first.
    ASSERT_TRUE(files::writeText(dir / "link.txt", "two"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt")) << "the link stays a link";
    EXPECT_EQ(*files::readText(real), "two");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type bits. A replacement file created with default permissions would
    // normally be readable by others, so 0600 shows that the mode was carried over.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Files, FailuresAreReportedWithThePathAndNeverThrow) {
    TempFolder dir;
    // A regular file that later paths treat as a folder, to provoke that failure.
    ASSERT_TRUE(files::writeText(dir / "plain", "x"));
    ::mkfifo((dir / "pipe").c_str(), 0600);
    files::createFolders(dir / "folder");
    struct Case {
        const char* what;
        files::Path path;
    } reads[] = {
        {"missing", dir / "missing.txt"},
        {"a folder", dir / "folder"},
        {"a pipe (reading it could block forever)", dir / "pipe"},
        {"under a file", dir / "plain" / "x"},
    };
    for (auto& c : reads) {
        // A fresh string for each case, so a message left by the one before can't satisfy the
        // check for the path.
        std::string error;
        EXPECT_FALSE(files::readText(c.path, &error)) << c.what;
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(files::size(c.path)) << c.what;
    }
    std::string error;
    EXPECT_FALSE(files::writeText(dir / "nofolder" / "x.txt", "x", &error));
    EXPECT_NE(error.find("nofolder"), std::string::npos) << error;
    EXPECT_FALSE(files::writeText(dir / "folder", "x", &error)) << "a folder is not replaced by a file";
    EXPECT_TRUE(files::isFolder(dir / "folder"));
    EXPECT_FALSE(files::listFolder(dir / "missing"));
    EXPECT_FALSE(files::createFolders(dir / "plain" / "sub", &error));
    // The refused writes above must also have cleaned up after themselves.
    EXPECT_EQ(countTemporaries(dir), 0);
}

TEST(Files, CopyIsCompleteRefusesItselfAndHonoursOverwrite) {
    TempFolder dir;
    std::string song(300000, '\0');
    // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats. Zeros and line
    // ends are thus among them, and text handling anywhere in the copy would show.
    for (size_t i = 0; i < song.size(); ++i) song[i] = char(i * 7);
    ASSERT_TRUE(files::writeText(dir / "song.ogg", song));
    ASSERT_TRUE(files::copy(dir / "song.ogg", dir / "copy.ogg"));
    EXPECT_EQ(*files::readText(dir / "copy.ogg"), song);

    std::string error;
    // Overwriting is allowed here, so the refusal can only come from source and target being the
    // same file. Opening the target for writing would otherwise empty the source before it was
    // read.
    EXPECT_FALSE(files::copy(dir / "song.ogg", dir / "song.ogg", true, &error)) << "copying onto itself";
    EXPECT_EQ(*files::readText(dir / "song.ogg"), song) << "and the file is untouched";
    ASSERT_TRUE(files::writeText(dir / "other.ogg", "other"));
    EXPECT_FALSE(files::copy(dir / "song.ogg", dir / "other.ogg", false, &error));
    EXPECT_EQ(*files::readText(dir / "other.ogg"), "other");
    EXPECT_TRUE(files::copy(dir / "song.ogg", dir / "other.ogg", true));
    EXPECT_EQ(files::size(dir / "other.ogg"), song.size());
    EXPECT_FALSE(files::copy(dir / "missing.ogg", dir / "x.ogg", true, &error));
    // The source is missing, so the target must not appear even as an empty file.
    EXPECT_FALSE(files::exists(dir / "x.ogg")) << "a failed copy leaves nothing behind";
    EXPECT_EQ(countTemporaries(dir), 0);
}

TEST(Files, ListFolderPutsFoldersFirstSortsByNameAndHidesDotFiles) {
    TempFolder dir;
    for (const char* f : {"b.vorlo", "A.ogg", "c.txt", ".hidden"}) files::writeText(dir / f, "12");
    files::createFolders(dir / "zeta");
    files::createFolders(dir / "Alpha");
    auto list = files::listFolder(dir.path());
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (auto& e : *list) names.push_back(e.name + (e.folder ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha/", "zeta/", "A.ogg", "b.vorlo", "c.txt"}));
    // Index 2 is A.ogg, the first entry after the two folders, and holds the two bytes "12".
    EXPECT_EQ((*list)[2].size, 2u);
    // Four files and two folders: the hidden file is counted now, but "." and ".." are not.
    EXPECT_EQ(files::listFolder(dir.path(), true)->size(), 6u);
}

TEST(Files, ModifiedTimeIsNowForAFreshFile) {
    TempFolder dir;
    files::writeText(dir / "f", "x");
    auto t = files::modifiedTime(dir / "f");
    ASSERT_TRUE(t);
    auto age = std::chrono::system_clock::now() - *t;
    // The absolute value allows for a file clock that runs slightly ahead of or behind the system
    // clock.
    EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(1));
    EXPECT_FALSE(files::modifiedTime(dir / "missing"));
}

TEST(Files, DataFolderFollowsXdgDataHomeOnlyWhenAbsolute) {
    // A fixed HOME makes the fallback path predictable on every machine.
    EnvOverride home("HOME", "/home/ann");
    {
        EnvOverride xdg("XDG_DATA_HOME", "/data/ann");
        EXPECT_EQ(files::dataFolder(), files::Path("/data/ann/vorlo"));
    }
    {
        // The XDG rules tell programs to ignore a relative path here, so the result is the same as
        // with the variable unset.
        EnvOverride xdg("XDG_DATA_HOME", "relative/path");
        EXPECT_EQ(files::dataFolder(), files::Path("/home/ann/.local/share/vorlo"));
    }
    {
        EnvOverride xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(files::dataFolder(), files::Path("/home/ann/.local/share/vorlo"));
        EXPECT_EQ(files::homeFolder(), files::Path("/home/ann"));
    }
    // Hides the outer override. The two are undone in reverse order, so the real HOME is what
    // remains at the end.
    EnvOverride noHome("HOME", nullptr);
    EXPECT_FALSE(files::homeFolder().empty()) << "the password database still knows the home folder";
}
