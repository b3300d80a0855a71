// What the chat client shows about the player: the activity record and the texts
// it gets for each kind of scene.
#pragma once

#include <string>
#include <string_view>

/// The rich-presence record (the fields this game fills).
struct DiscordActivity {
    std::string details, state, largeImageKey, largeImageText;
    bool operator==(const DiscordActivity&) const = default;
};

/// The scene the player is in, as the game describes it to the presence.
struct PresenceScene {
    enum class Kind {
        Menu,         ///< level select, splash, calibration: anything that is not a level
        Level,        ///< one of the game's levels (`levelName` is its scene name)
        CustomLevel,  ///< a level file of the player's (`songName` is its song's title)
        Editor,       ///< the level editor
    };
    Kind kind = Kind::Menu;
    std::string levelName;
    std::string songName;
    bool speedTrial = false;
    float speedMultiplier = 1;
    int progressStage = 0;  ///< overall progress stage of the saved game
};

/// The image shown beside the activity (a key of the chat application's art).
inline constexpr std::string_view kPresenceImageKey = "planets_icon_stars";

/// The activity for `scene`, in the player's language: "Orbiting" and the level's
/// localized title (with the speed multiplier in a speed trial) in a level, the song's
/// title in a custom level, "Level Select" and how far the game is completed
/// elsewhere, "Editing a level" in the editor.
DiscordActivity BuildPresence(const PresenceScene& scene);

/// The SET_ACTIVITY command for `activity` (empty fields are left out).
std::string EncodeSetActivity(const DiscordActivity& activity, long pid, std::string_view nonce);

/// The handshake payload.
std::string EncodeHandshake(std::string_view clientId);
