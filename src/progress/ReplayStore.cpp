/*
 * Keeps replays as files in a folder, with the file name doing the work of an index. Saving
 * derives a key from the level, adds a UTC time stamp, writes the file and then prunes the oldest
 * with that key; listing finds names by key and reads the files. Different level files can share a
 * key, so listing also compares the level stored inside each replay.
 */
#include "progress/ReplayStore.h"

#include "platform/files.h"
#include "platform/log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace fs = std::filesystem;

namespace ReplayStore {

namespace {

// "_" is left out on purpose: it separates key from stamp in the file name.
bool keyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The names of `dir`'s replays of the level with this key, oldest first (the stamp
// in the name sorts by time).
std::vector<std::string> namesOf(const std::string& key, const fs::path& dir) {
    std::vector<std::string> names;
    auto entries = engine::files::listFolder(dir);
    if (!entries) return names;
    const std::string prefix = key + "_";
    for (const auto& e : *entries) {
        if (e.folder || e.name.rfind(prefix, 0) != 0) continue;
        if (fs::path(e.name).extension() != kExtension) continue;
        // "1-1_…" must not take "1-1_x_…" of a level keyed "1-1_x": stamps hold no "_".
        if (e.name.find('_', prefix.size()) != std::string::npos) continue;
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

fs::path folder() { return engine::files::dataFolder() / "replays"; }

std::string LevelKey(const std::string& level) {
    bool plain = !level.empty() && level.size() <= 64 && level.front() != '.' &&
                 std::all_of(level.begin(), level.end(), keyChar);
    if (plain) return level;
    // "/a/My song.vorlo" becomes "file-My-song". The cut and the replacement work on bytes, so a
    // two-byte UTF-8 letter turns into "--".
    std::string stem = fs::path(level).stem().string().substr(0, 48);
    for (char& c : stem)
        if (!keyChar(c)) c = '-';
    return "file-" + stem;
}

std::optional<fs::path> Save(const Replay& replay, const fs::path& dir, std::string* error) {
    if (!engine::files::createFolders(dir, error)) return std::nullopt;
    const std::string key = LevelKey(replay.level);
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Every field has a fixed width, padded with zeros, so sorting as text is sorting by time:
    // "20261225T120000042" for 42 ms past noon.
    std::string stamp = fmt::format("{:%Y%m%dT%H%M%S}{:03d}", fmt::gmtime(system_clock::to_time_t(now)), int(ms));
    // Two runs in one millisecond (tests) take the next number: names sort by time.
    fs::path path;
    for (int n = 0; n < 1000; ++n) {
        path = dir / fmt::format("{}_{}-{:03d}{}", key, stamp, n, kExtension);
        if (!engine::files::exists(path)) break;
    }
    if (!WriteReplayFile(path.string(), replay, error)) return std::nullopt;
    std::vector<std::string> names = namesOf(key, dir);
    // Runs after the write, so the new file counts. With 52 names it removes indexes 0 and 1.
    // Adding to i, rather than subtracting from the size, avoids unsigned wrap-around below 50
    // names. A failed removal is only logged, as the replay itself is already stored.
    for (size_t i = 0; i + kKeepPerLevel < names.size(); ++i) {
        std::string why;
        if (!engine::files::remove(dir / names[i], &why)) engine::log::warningf("Old replay not removed: {}", why);
    }
    return path;
}

std::vector<Entry> List(const std::string& level, const fs::path& dir) {
    std::vector<Entry> out;
    std::vector<std::string> names = namesOf(LevelKey(level), dir);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        ReplayReadResult r = ReadReplayFile((dir / *it).string());
        if (!r.replay || !SameReplayLevel(r.replay->level, level)) continue;
        out.push_back({dir / *it, std::move(*r.replay)});
    }
    return out;
}

}  // namespace ReplayStore
