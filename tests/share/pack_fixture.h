// A custom level with a short song in a folder of its own, and zips made entry by
// entry, for the level-pack tests.
#pragma once

#include "level/LevelData.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace packtest {

namespace fs = std::filesystem;

/// A mono 16-bit WAV file of `samples` samples of a quiet tone.
inline std::string ToneWav(size_t samples = 24000) {
    std::ostringstream w;
    auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
    w.write("RIFF", 4), u32(36 + uint32_t(samples * 2)), w.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(48000), u32(96000), u16(2), u16(16), w.write("data", 4), u32(uint32_t(samples * 2));
    for (size_t i = 0; i < samples; ++i) {
        int16_t s = int16_t(3000 * std::sin(double(i) * 0.05));
        w.write(reinterpret_cast<const char*>(&s), 2);
    }
    return w.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Writes `folder/name.vorlo` playing "tune.wav" beside it; returns the level's path.
inline fs::path WriteLevelWithSong(const fs::path& folder, const std::string& name = "song level",
                                   const std::string& path = "RRRRUURRRRDDRR") {
    fs::create_directories(folder);
    Vorlo::LevelData doc;
    doc.pathData = path;
    doc.bpm = 120;
    doc.songFilename = "tune.wav";
    doc.song = "Tuning Fork";
    doc.artist = "The Testers";
    doc.author = "A Level Maker";
    fs::path level = folder / (name + ".vorlo");
    EXPECT_TRUE(Vorlo::WriteLevelFile(level.string(), doc));
    WriteFile(folder / "tune.wav", ToneWav());
    return level;
}

struct ZipEntry {
    std::string name;
    std::string data;
    uint32_t unixMode = S_IFREG | 0644;
    bool deflate = true;
};

/// A zip of exactly these entries, made in memory.
inline std::string MakeZip(const std::vector<ZipEntry>& entries) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_source_keep(buffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
    EXPECT_NE(zip, nullptr);
    for (const ZipEntry& e : entries) {
        zip_source_t* s = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
        zip_int64_t i = zip_file_add(zip, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(i, 0) << e.name;
        zip_file_set_external_attributes(zip, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
        zip_set_file_compression(zip, zip_uint64_t(i), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(zip), 0);
    zip_stat_t st;
    zip_source_stat(buffer, &st);
    std::string out(st.size, '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

/// Every path below `root` (empty when it does not exist).
inline std::vector<std::string> TreeOf(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::exists(root, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
    return out;
}

}  // namespace packtest
