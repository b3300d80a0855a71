// The level editor's sound-file services: which names are sound or image files,
// choosing a song and copying it beside the level, and loading a level's sound by
// the name the level gives it.
//
// A level names its song by a bare file name; the file lives in the level's folder.
// Names read from a level file are used only as bare names inside that folder.
#pragma once

#include "audio/KrAudioLoadResult.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

/// What these services read from the level editor.
///
/// Thin stand-in: the editor scene (scnEditor) and the string table (KrString) are not
/// built yet. The editor fills this record when it opens a level; until then tests
/// and tools set it.
struct EditorAudioContext {
    /// The level file the editor has open; empty while the level is not saved.
    std::string levelPath;
    /// The editor's prepared sounds by name; null when the editor has none.
    std::map<std::string, engine::ClipPtr>* preparedAudioClips = nullptr;
    /// Format version of the open level document.
    int version = 0;
    /// Localised text for a key; unset: the key itself.
    std::function<std::string(std::string_view key)> localize;

    std::string text(std::string_view key) const { return localize ? localize(key) : std::string(key); }
    static EditorAudioContext& current();
    static void reset() { current() = EditorAudioContext{}; }
};

class KrEditorUtils {
public:
    /// Preference key of the folder the editor's file dialogs start in.
    static constexpr std::string_view keyLastUsedFolder = "lastUsedFolder";
    /// The editor's starting folder; the data folder when absent.
    static std::string GetLastUsedFolder();
    /// No flush.
    static void SetLastUsedFolder(std::string_view folder);

    /// No size limit for ShowFileSelectorForAudio.
    static constexpr int64_t kNoSizeLimit = -1;

    /// The name ends in "." and a supported sound extension (any case).
    static bool HasAudioFileExtension(std::string_view filename);
    /// The same for image extensions.
    static bool HasImageFileExtension(std::string_view filename);
    /// The folder of the level file the editor has open ("" when none).
    static std::string GetCurrentLevelFolderPath();

    /// The local path a file dialog answered with: "file://" addresses lose their
    /// scheme and have their percent escapes decoded; anything else is a path as it
    /// stands (a "%" in a real file name stays). Nothing for an unusable answer.
    static std::optional<std::string> PathFromChosenFile(std::string_view chosen);

    /// Brings the chosen sound file into the level's folder and returns the name the
    /// level should use: the file's own name when it is already there (the same file
    /// or an identical copy), else the name it was copied under — its own, or a free
    /// "name (2).ext" when a different file holds its name. With a size limit
    /// (anything but kNoSizeLimit) a file of at least that many bytes is not copied
    /// and the limit is returned in decimal. Nothing when the copy fails.
    static std::optional<std::string> ImportAudioFile(const std::string& chosenPath, const std::string& levelFolder,
                                                      int64_t maximumSize = kNoSizeLimit);

    /// Shows the open dialog for a song and imports the choice (ImportAudioFile);
    /// `done` gets the level's name for it, or nothing (level not saved, cancelled,
    /// copy failed).
    static void ShowFileSelectorForAudio(const std::string& title, int64_t maximumSize,
                                         std::function<void(const std::optional<std::string>&)> done);

    /// Loads a level's sound: a name with a sound extension is a file in the level's
    /// folder, any other name an internal clip. Produces one final result.
    static KrAudioLoadRoutine AudioClipFromFilename(std::string filename);
    /// Whether a level's sound can be found, without loading it.
    static KrAudioLoadType FindClip(const std::string& filename);

    /// The file of a level's sound in the level's folder, or "" when `filename` is
    /// not a bare file name.
    static std::string LevelSoundPath(const std::string& filename);
};
