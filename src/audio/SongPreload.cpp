#include "audio/SongPreload.h"

#include "audio/AudioManager.h"
#include "platform/audio/audio_engine.h"
#include "platform/host.h"

bool SongPreload::ready(const std::string& path) {
    AudioManager* am = AudioManager::Instance();
    engine::AudioEngine* audio = engine::AudioEngine::current();
    if (path.empty() || !am || !audio || am->FindExternalClip(path)) {
        load_.reset();
        return true;
    }
    if (!load_ || load_->path() != path) load_ = audio->loadClipAsync(path);
    if (!load_->done()) {
        engine::Host* host = engine::Host::current();
        if (!host || !host->headless()) return false;
        load_->wait();
    }
    if (load_->ready()) am->CacheExternalClip(path, load_->clip());
    load_.reset();
    return true;
}
