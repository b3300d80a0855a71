// Loads a song file into the audio manager's cache before a scene is built, through
// the manager's external loader (every kind of file it takes, and the kind of a
// failure): decoding runs on the audio engine's worker thread, one check per frame, so
// a scene that needs a song waits for it without a long frame on the main thread. The
// headless host waits for the load instead, so its runs take the same frames every time.
#pragma once

#include "audio/KrAudioLoadResult.h"

#include <optional>
#include <string>

class SongPreload {
public:
    /// Whether the headless host waits for a load within the frame (so its runs take
    /// the same frames every time). Tests of the frames during a load switch it off.
    static inline bool waitWhenHeadless = true;

    /// One step for the song at `path`: true once it is cached, its load has ended
    /// (a failed load is left for the scene build to report; see result), or there is
    /// nothing to load (no path, no audio engine or manager).
    bool ready(const std::string& path);

    /// How the load that ready() last finished went; unset when the song was cached
    /// already or there was nothing to load.
    const std::optional<KrAudioLoadResult>& result() const { return result_; }

private:
    std::optional<KrAudioLoadRoutine> routine_;
    std::string path_;
    KrAudioLoadResult last_;
    std::optional<KrAudioLoadResult> result_;
};
