/*
 * Steps the audio manager's load routine from frame to frame and keeps its outcome. The caller
 * repeats ready() with the same path until it returns true; a different path replaces the load in
 * progress.
 */
#include "audio/SongPreload.h"

#include "audio/AudioManager.h"
#include "platform/audio/audio_engine.h"
#include "platform/host.h"

#include <chrono>
#include <thread>

bool SongPreload::ready(const std::string& path) {
    AudioManager* am = AudioManager::Instance();
    engine::AudioEngine* audio = engine::AudioEngine::current();
    // Clearing result_ here keeps an earlier load's outcome from being taken for this song's.
    if (path.empty() || !am || !audio || am->FindExternalClip(path)) {
        routine_.reset();
        result_.reset();
        return true;
    }
    if (!routine_ || path_ != path) {
        routine_.emplace(am->FindOrLoadAudioClipExternal(path));
        path_ = path;
        last_ = {};
    }
    engine::Host* host = engine::Host::current();
    const bool wait = waitWhenHeadless && host && host->headless();
    // Resumed past its result, the loader caches a clip it decoded.
    while (routine_->next()) {
        // An empty value means the load is still pending.
        if (routine_->value()) last_ = *routine_->value();
        else if (!wait) return false;  // on the worker: look again next frame
        else std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    routine_.reset();
    result_ = last_;
    return true;
}
