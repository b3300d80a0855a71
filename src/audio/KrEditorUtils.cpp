/*
 * Connects the level editor's file choices to sounds kept beside the level. A chosen file passes
 * from the dialog through PathFromChosenFile to ImportAudioFile, which makes sure the level's
 * folder holds it and answers with its bare name. LevelSoundPath later turns such a name back into
 * a path for FindClip and AudioClipFromFilename, while names without an audio extension are looked
 * up through the audio manager. The folder comes from the level path in the shared
 * EditorAudioContext, so that must be set first.
 */
#include "audio/KrEditorUtils.h"

#include "audio/AudioManager.h"
#include "base/GameConstants.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Entries of `list` must be lowercase and have no dot, since only the name's side is lowered. With
// "Song.OGG" and an entry "ogg", index 8 - 3 - 1 = 4 holds the dot and the tail "OGG" matches.
template <size_t N> bool hasExtension(std::string_view name, const std::array<std::string_view, N>& list) {
    for (std::string_view ext : list) {
        // The size test comes first because the unsigned subtraction after it would wrap for a
        // short name.
        if (name.size() < ext.size() + 1 || name[name.size() - ext.size() - 1] != '.') continue;
        const std::string_view tail = name.substr(name.size() - ext.size());
        if (std::equal(tail.begin(), tail.end(), ext.begin(), [](char a, char b) { return lower(a) == b; })) return true;
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Same size and same bytes.
bool sameContent(const fs::path& a, const fs::path& b) {
    // Comparing sizes first avoids reading files that cannot match. A size that cannot be read
    // counts as different.
    const auto sa = engine::files::size(a), sb = engine::files::size(b);
    if (!sa || !sb || *sa != *sb) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    // The final short read ends the loop, but its bytes are still compared because the check
    // follows the read.
    while (fa && fb) {
        fa.read(ba.data(), std::streamsize(ba.size()));
        fb.read(bb.data(), std::streamsize(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
    }
    // A read error stops the loop without end-of-file, so it counts as different content.
    return fa.eof() && fb.eof();
}

// Compares the folders themselves, not their spelling, so a relative path or a symbolic link still
// matches. An error, such as a missing folder, gives false.
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

EditorAudioContext& EditorAudioContext::current() {
    static EditorAudioContext context;
    return context;
}

bool KrEditorUtils::HasAudioFileExtension(std::string_view filename) {
    return hasExtension(filename, GCS::SupportedAudioFiles);
}

bool KrEditorUtils::HasImageFileExtension(std::string_view filename) {
    return hasExtension(filename, GCS::SupportedImageFiles);
}

std::string KrEditorUtils::GetCurrentLevelFolderPath() {
    const std::string& level = EditorAudioContext::current().levelPath;
    return level.empty() ? std::string() : fs::path(level).parent_path().string();
}

std::optional<std::string> KrEditorUtils::PathFromChosenFile(std::string_view chosen) {
    std::string out;
    constexpr std::string_view kScheme = "file://";
    if (chosen.size() >= kScheme.size() &&
        std::equal(kScheme.begin(), kScheme.end(), chosen.begin(), [](char a, char b) { return a == lower(b); })) {
        std::string_view rest = chosen.substr(kScheme.size());
        // Removes the host but keeps its slash, so "localhost/x" becomes "/x" and passes the next
        // test.
        if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
        if (!rest.starts_with('/')) return std::nullopt;  // another host's file
        for (size_t i = 0; i < rest.size(); ++i) {
            // An incomplete or non-hex escape is copied as it stands: "100%" and "%zz" stay
            // unchanged.
            if (rest[i] == '%' && i + 2 < rest.size()) {
                const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
                if (hi >= 0 && lo >= 0) {
                    out += char(hi * 16 + lo);
                    i += 2;
                    continue;
                }
            }
            out += rest[i];
        }
    } else {
        // No decoding here: in a plain path a '%' is part of the file's name.
        out = std::string(chosen);
    }
    // Tested after decoding, because "%00" can put a NUL into the path, where system calls would
    // cut it short.
    if (out.empty() || out.find('\0') != std::string::npos) return std::nullopt;
    return out;
}

// Gives the file's name within the level's folder, or nullopt on failure. A file refused for its
// size gives the limit in digits instead, so callers must tell that from a name.
std::optional<std::string> KrEditorUtils::ImportAudioFile(const std::string& chosenPath, const std::string& levelFolder,
                                                          int64_t maximumSize) {
    const fs::path source(chosenPath);
    const std::string name = source.filename().string();
    if (name.empty()) return std::nullopt;
    if (sameFolder(source.parent_path(), levelFolder)) return name;

    const fs::path folder(levelFolder);
    fs::path target = folder / name;
    if (engine::files::exists(target)) {
        if (sameContent(source, target)) return name;
        // Another song holds the name: keep it, and bring this one in under a free name
        // (or find the identical copy made by an earlier import).
        const std::string stem = source.stem().string(), ext = source.extension().string();
        bool found = false;
        // For "song.ogg" this tries "song (2).ogg" up to "song (999).ogg". The first unused name
        // stays in `target` for the copy; an identical file met on the way ends the import without
        // one.
        for (int n = 2; n < 1000 && !found; ++n) {
            target = folder / fmt::format("{} ({}){}", stem, n, ext);
            if (!engine::files::exists(target)) found = true;
            else if (sameContent(source, target)) return target.filename().string();
        }
        if (!found) {
            engine::log::warningf("The level's folder has no free name left for {}", name);
            return std::nullopt;
        }
    }
    // Checked only once a copy is needed, so a file already in the folder is accepted at any size.
    if (maximumSize != kNoSizeLimit) {
        const auto size = engine::files::size(source);
        // A file of exactly `maximumSize` bytes is refused too. An unreadable size passes, leaving
        // the copy to report the error.
        if (size && int64_t(*size) >= maximumSize) return std::to_string(maximumSize);
    }
    std::string error;
    if (!engine::files::copy(source, target, false, &error)) {
        engine::log::warningf("The song could not be copied into the level's folder: {}", error);
        return std::nullopt;
    }
    if (target.filename().string() != name)
        engine::log::infof("The level's folder already holds a different {}; the chosen song was copied as {}", name,
                           target.filename().string());
    return target.filename().string();
}

std::string KrEditorUtils::GetLastUsedFolder() {
    return engine::Preferences::instance().getString(keyLastUsedFolder, engine::files::dataFolder().string());
}

void KrEditorUtils::SetLastUsedFolder(std::string_view folder) {
    engine::Preferences::instance().setString(keyLastUsedFolder, folder);
}

void KrEditorUtils::ShowFileSelectorForAudio(const std::string& title, int64_t maximumSize,
                                             std::function<void(const std::optional<std::string>&)> done) {
    const EditorAudioContext& ctx = EditorAudioContext::current();
    // Without a level there is no folder to import into, so `done` runs before this call returns
    // and no dialog opens.
    if (ctx.levelPath.empty()) {
        done(std::nullopt);
        return;
    }
    engine::FileDialogRequest request;
    request.kind = engine::FileDialogRequest::Kind::Open;
    request.title = title;
    request.extensions.assign(GCS::SupportedAudioFiles.begin(), GCS::SupportedAudioFiles.end());
    request.filterName = ctx.text("editor.dialog.audioFileFormat");
    request.startFolder = GetLastUsedFolder();
    // The folder is captured when the dialog opens, so changing the level meanwhile does not
    // redirect the import.
    engine::FileDialogs::show(request, [done = std::move(done), folder = GetCurrentLevelFolderPath(),
                                        maximumSize](const engine::FileDialogResult& answer) {
        if (!answer || answer->empty()) return done(std::nullopt);
        const std::optional<std::string> path = PathFromChosenFile(*answer);
        if (!path) return done(std::nullopt);
        done(ImportAudioFile(*path, folder, maximumSize));
    });
}

std::string KrEditorUtils::LevelSoundPath(const std::string& filename) {
    // Accepts only a bare name, so the result lies directly in the level's folder. The explicit
    // length 3 keeps the NUL in the search set; a plain literal would end before it.
    if (filename.empty() || filename == "." || filename == ".." ||
        filename.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        return {};
    const std::string folder = GetCurrentLevelFolderPath();
    return folder.empty() ? std::string() : folder + char(fs::path::preferred_separator) + filename;
}

KrAudioLoadRoutine KrEditorUtils::AudioClipFromFilename(std::string filename) {
    if (HasAudioFileExtension(filename)) {
        const std::string path = LevelSoundPath(filename);
        AudioManager* manager = AudioManager::Instance();
        if (!path.empty() && manager && engine::files::isFile(path)) {
            KrAudioLoadResult last;
            KrAudioLoadRoutine inner = manager->FindOrLoadAudioClipExternal(path);
            // The result is held back until the inner routine ends. Calling next() after it
            // arrives lets the manager cache the clip, which it does only when resumed.
            while (inner.next()) {
                if (inner.value()) last = *inner.value();
                else co_yield std::nullopt;
            }
            co_yield last;
            co_return;
        }
    } else if (AudioManager* manager = AudioManager::Instance()) {
        if (engine::ClipPtr clip = manager->FindOrLoadAudioClip("/" + filename)) {
            {
                // A named step: GCC 12 destroys a temporary in a co_yield operand twice.
                KrAudioLoadStep step = KrAudioLoadResult{KrAudioLoadType::SuccessInternalClipLoaded, clip};
                co_yield step;
            }
            co_return;
        }
    }
    // Reached when the name is refused, the file is missing, there is no manager or its lookup
    // finds nothing. A file that exists but fails to decode has already returned its own error
    // type above.
    engine::log::warning("AudioClip doesn't exist: " + filename);
    {
        // A named step: GCC 12 destroys a temporary in a co_yield operand twice.
        KrAudioLoadStep step = KrAudioLoadResult{KrAudioLoadType::ErrorFileNotFound, nullptr};
        co_yield step;
    }
}

// For an audio file name this checks only that the file exists; nothing is decoded, so
// AudioClipFromFilename can still fail after a success here. Other names go through the manager's
// lookup, which may load the clip.
KrAudioLoadType KrEditorUtils::FindClip(const std::string& filename) {
    if (HasAudioFileExtension(filename)) {
        const std::string path = LevelSoundPath(filename);
        if (!path.empty() && engine::files::isFile(path)) return KrAudioLoadType::SuccessExternalClipLoaded;
    } else if (AudioManager* manager = AudioManager::Instance()) {
        if (manager->FindOrLoadAudioClip("/" + filename)) return KrAudioLoadType::SuccessInternalClipLoaded;
    }
    engine::log::warning("KrEditorUtils - Audio not found: " + filename);
    return KrAudioLoadType::ErrorFileNotFound;
}
