// The level document: path string, song and level settings, and level events, with
// the exact text layout of ".vorlo" files.
#pragma once

#include "level/LevelEvent.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlo {

struct EditorConstants {
    static constexpr int version = 0;
    static constexpr const char* key_eventType = "eventType";
    static constexpr const char* key_floor = "floor";
    static constexpr const char* key_pathData = "pathData";
    static constexpr const char* key_settings = "settings";
    static constexpr const char* key_actions = "actions";
    static constexpr const char* key_version = "version";
    static constexpr const char* key_songFilename = "songFilename";
    static constexpr const char* key_author = "author";
    static constexpr const char* key_song = "song";
    static constexpr const char* key_artist = "artist";
    static constexpr const char* key_bpm = "bpm";
    static constexpr const char* key_volume = "volume";
    static constexpr const char* key_pitch = "pitch";
    static constexpr const char* key_offset = "offset";
};

class LevelData {
public:
    std::string pathData = "RRRRRRRRRR";
    std::string songFilename;
    std::string artist = "Artist";
    std::string song = "Song";
    std::string author = "Author";
    float bpm = 160;
    int32_t volume = 100;  ///< percent
    float pitch = 0;       ///< written, never read
    int32_t offset = 0;    ///< milliseconds
    std::vector<LevelEvent> levelEvents;

    /// The whole file text.
    std::string Encode() const;

    /// Replaces the contents from a parsed file. On any error (a missing key, a value
    /// of the wrong form, a tempo or SetSpeed whose beat lies outside TempoRange, an event kind without a
    /// definition, an unknown Enum value) nothing changes and false is returned;
    /// every problem found, warnings included, is appended to `problems`.
    bool Decode(const nlohmann::ordered_json& tree, std::vector<LevelProblem>* problems = nullptr,
                const EventRegistry& registry = EventRegistry::shared());

    /// A song file name that stays inside the level's folder: no path separator, no
    /// drive, not "." or "..", no NUL. The empty name (no song) is safe.
    static bool IsSafeSongFilename(std::string_view name);
};

}  // namespace Vorlo
