// Loads a song file into the audio manager's cache before a scene is built, on the
// audio engine's worker thread, one check per frame: a scene that needs a song waits
// for it without a long frame on the main thread. The headless host waits for the
// load instead, so its runs take the same frames every time.
#pragma once

#include <memory>
#include <string>

namespace engine {
class ClipLoad;
}

class SongPreload {
public:
    /// One step for the song at `path`: true once it is cached, its load has ended
    /// (a failed load is left for the scene build to report when it asks the cache),
    /// or there is nothing to load (no path, no audio engine or manager).
    bool ready(const std::string& path);

private:
    std::shared_ptr<engine::ClipLoad> load_;
};
