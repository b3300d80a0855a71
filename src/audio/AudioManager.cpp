#include "audio/AudioManager.h"

#include "audio/KrMP3Stream.h"
#include "base/GameConstants.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <mutex>

namespace {

// The manager's life in one engine. The engine's frame callback list holds the only
// strong reference, so it outlives the manager's object (destroyed with the persistent
// scene) and dies with the engine: a later engine starts with a fresh accessor.
struct ManagerLife {
    engine::Engine* engine = nullptr;
    bool quitting = false;
};
std::weak_ptr<ManagerLife> g_life;
std::mutex g_instanceMutex;
AudioManager* g_instance = nullptr;
engine::Engine* g_instanceEngine = nullptr;

float lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// The file of an internal clip, or "" for a name that is not a plain clip name. Level
// files name internal sounds, so a name must not reach outside the sounds folder.
std::string internalClipFile(const std::string& clipName) {
    std::string_view name = clipName;
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (name.empty() || name.front() == '.') return {};
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return {};
    return AudioManager::resourceFolder + "/" + std::string(name) + ".wav";
}

}  // namespace

AudioManager* AudioManager::Instance() {
    std::lock_guard lock(g_instanceMutex);
    engine::Engine* e = engine::Engine::current();
    if (!e) {
        engine::log::warning("[Singleton] No engine is running; there is no AudioManager.\n");
        return nullptr;
    }
    if (auto life = g_life.lock(); life && life->engine == e && life->quitting) {
        engine::log::warning(
            "[Singleton] Instance 'AudioManager' already destroyed on application quit. Won't create again - "
            "returning null.\n");
        return nullptr;
    }
    if (g_instance && g_instanceEngine == e) return g_instance;

    std::vector<AudioManager*> found = e->persistentScene().findComponents<AudioManager>();
    for (auto& s : e->scenes())
        for (AudioManager* m : s->findComponents<AudioManager>()) found.push_back(m);
    if (found.size() > 1)
        engine::log::error(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopenning the "
            "scene might fix it.\n");
    AudioManager* m = found.empty()
                          ? &e->persistentScene().createObject("(singleton) AudioManager").addComponent<AudioManager>()
                          : found.front();
    g_instance = m;
    g_instanceEngine = e;
    return m;
}

void AudioManager::awake() {
    engine::Engine* e = engine::Engine::current();
    if (e) {
        auto life = g_life.lock();
        if (!life || life->engine != e) {
            life = std::make_shared<ManagerLife>();
            life->engine = e;
            e->addFrameCallback(engine::FramePhase::EndOfFrame, [life] {}, INT_MAX);
            g_life = life;
        }
    }
    // The default source template: one source with the settings of the game's sounds.
    defaultTemplate_ = &gameObject().scene().createObject("Audio Source", &gameObject());
    defaultTemplate_->addComponent<KrAudioSource>();
}

void AudioManager::onDestroy() {
    {
        std::lock_guard lock(g_instanceMutex);
        if (g_instance == this) {
            g_instance = nullptr;
            g_instanceEngine = nullptr;
        }
        if (auto life = g_life.lock(); life && life->engine == engine::Engine::current()) life->quitting = true;
    }
    if (container_) container_->cancelOnGone(containerGoneId_);
    container_ = nullptr;
    for (LeavingVoice& l : leaving_) l.voice->stop();
    leaving_.clear();
}

// ---------------------------------------------------------------- clips

engine::ClipPtr AudioManager::FindOrLoadAudioClip(const std::string& clipName) {
    if (auto it = audioLib.find(clipName); it != audioLib.end() && it->second) return it->second;
    const std::string file = internalClipFile(clipName);
    if (file.empty()) {
        engine::log::warningf("AudioManager: \"{}\" is not a name of an internal sound", clipName);
        return nullptr;
    }
    engine::AudioEngine* audio = engine::AudioEngine::current();
    engine::ClipResult r = audio ? audio->loadClip(file) : engine::decodeAudioFile(file);
    if (!r.ok()) {
        engine::log::warningf("AudioManager: there is no internal sound \"{}\" ({})", clipName, r.message);
        return nullptr;
    }
    ++audioClipsLoaded;
    r.clip->setName(clipName);
    audioLib[clipName] = r.clip;
    return r.clip;
}

std::string AudioManager::ExternalClipKey(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
    if (ec) resolved = fs::absolute(fs::path(path), ec);
    if (ec) return {};
    const auto size = engine::files::size(resolved);
    const auto mtime = engine::files::modifiedTime(resolved);
    if (!size || !mtime) return {};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(mtime->time_since_epoch()).count();
    return fmt::format("{}|{}|{}{}", resolved.string(), *size, ns, GCS::ExternalSoundSuffix);
}

engine::ClipPtr AudioManager::FindExternalClip(const std::string& path) const {
    const std::string key = ExternalClipKey(path);
    if (key.empty()) return nullptr;
    auto it = audioLib.find(key);
    return it == audioLib.end() ? nullptr : it->second;
}

engine::ClipPtr AudioManager::LoadExternalClipNow(const std::string& path, std::string& error) {
    if (engine::ClipPtr c = FindExternalClip(path)) return c;
    engine::AudioEngine* audio = engine::AudioEngine::current();
    if (!audio) {
        error = "no audio output is open";
        return nullptr;
    }
    engine::ClipResult r = audio->loadClip(path);
    if (!r.ok()) {
        error = r.message;
        return nullptr;
    }
    CacheExternalClip(path, r.clip);
    return r.clip;
}

void AudioManager::CacheExternalClip(const std::string& path, engine::ClipPtr clip) {
    const std::string key = ExternalClipKey(path);
    if (!key.empty() && clip) audioLib[key] = std::move(clip);
}

void AudioManager::FlushData() {
    audioLib.clear();
    krMP3Streams.clear();
    for (auto& r : liveSources)
        if (r.exists()) r.source->setClip(nullptr);
    for (auto& r : musicTracks)
        if (r.exists()) r.source->setClip(nullptr);
}

// ---------------------------------------------------------------- sources

engine::GameObject& AudioManager::container() {
    if (container_) return *container_;
    engine::Engine* e = engine::Engine::current();
    engine::Scene* scene = e && e->activeScene() ? e->activeScene() : &gameObject().scene();
    engine::GameObject* c = scene->find(kContainerName);
    if (!c || c->destroyed()) c = &scene->createObject(kContainerName);
    container_ = c;
    containerGoneId_ = c->onGone([this] {
        container_ = nullptr;
        leaveScene();
    });
    return *c;
}

const engine::GameObject& AudioManager::templateObject() {
    return sourceTemplate ? *sourceTemplate : *defaultTemplate_;
}

KrAudioSource* AudioManager::MakeSource(const std::string& clipName, engine::ClipPtr customClip) {
    engine::GameObject& parent = container();
    engine::GameObject& o = parent.scene().instantiate(templateObject(), &parent);
    o.name = customClip ? std::string("Audio Source (Custom)") : "Audio Source (" + clipName + ")";
    o.localPosition = {};
    o.localRotation = 0;
    o.setActive(true);
    KrAudioSource* src = o.getComponent<KrAudioSource>();
    if (!src) src = &o.addComponent<KrAudioSource>();
    liveSources.push_back({src, src->lifeToken()});
    src->setClip(customClip ? std::move(customClip) : FindOrLoadAudioClip(clipName));
    return src;
}

KrAudioSource* AudioManager::Play(const std::string& snd, double time) {
    AudioManager* m = Instance();
    return m ? m->_Play(snd, time) : nullptr;
}

KrAudioSource* AudioManager::_Play(const std::string& snd, double time) {
    KrAudioSource* src = MakeSource(snd);
    src->setPitch(1);  // sounds keep their pitch whatever the song's
    src->playAt(time);
    return src;
}

KrAudioSource* AudioManager::PlayExternal(engine::ClipPtr customClip, double time, float volume) {
    AudioManager* m = Instance();
    return m ? m->_PlayFromExternalClip(std::move(customClip), time, volume) : nullptr;
}

KrAudioSource* AudioManager::_PlayFromExternalClip(engine::ClipPtr customClip, double time, float volume) {
    KrAudioSource* src = MakeSource("", std::move(customClip));
    src->setVolume(volume);
    src->playAt(time);
    return src;
}

KrAudioSource* AudioManager::_PlayImmediately(const std::string& snd, float volume, bool ignoreListenerPause) {
    KrAudioSource* src = MakeSource(snd);
    src->setVolume(volume);
    src->setIgnoreListenerPause(ignoreListenerPause);
    src->play();
    return src;
}

void AudioManager::destroySource(KrAudioSource& source) {
    source.stop();  // silent now, not only when the object goes at the end of the frame
    source.gameObject().scene().destroy(source.gameObject());
}

void AudioManager::StopAllSounds() {
    // A sound cut mid-wave clicks: what is sounding ramps to silence over one mixing
    // block (the voice's volume ramp) and stops a little later; what is still to come
    // never starts.
    for (auto& r : liveSources) {
        if (!r.exists()) continue;
        rampOut(*r.source);
        destroySource(*r.source);
    }
    liveSources.clear();
}

void AudioManager::rampOut(KrAudioSource& source) {
    for (engine::SourcePtr& v : source.TakeSoundingVoices()) {
        v->setVolume(0);
        leaving_.push_back({v, 0, engine::Time::unscaledTime, kStopFade});
    }
}

void AudioManager::StopWithoutClick(KrAudioSource& source) {
    rampOut(source);
    source.stop();
}

void AudioManager::MuteAllSounds() {
    std::erase_if(liveSources, [](const SourceRef& r) { return !r.exists(); });
    for (auto& r : liveSources) r.source->setVolume(0);
}

void AudioManager::UnmuteAllSounds() {
    std::erase_if(liveSources, [](const SourceRef& r) { return !r.exists(); });
    for (auto& r : liveSources) r.source->setVolume(maxMusicVol);
}

// ---------------------------------------------------------------- tracks

void AudioManager::AddMusicTrack(KrAudioSource* audioSource, bool playing) {
    if (!audioSource) return;
    musicTracks.push_back({audioSource, audioSource->lifeToken()});
    tracksActive.push_back(playing);
}

void AudioManager::SetTrackActivity(int trackNum, bool newState) {
    if (trackNum < 0 || size_t(trackNum) >= musicTracks.size()) {
        engine::log::warning("[AudioManager]\n\tTried to alter a track that does not exist.\n");
        return;
    }
    tracksActive[size_t(trackNum)] = newState;
}

void AudioManager::CrossFadeAudioSource(KrAudioSource* audioSource, bool fadingIn) {
    if (!audioSource) return;
    const float v = audioSource->volume();
    // Real time: a fade keeps its length whatever the game's speed, and goes on while
    // the game is paused.
    const float dt = float(engine::Time::unscaledDeltaTime);
    if (fadingIn)
        audioSource->setVolume(v < maxMusicVol - 0.1f ? lerp01(v, maxMusicVol, dt * 0.75f) : maxMusicVol);
    else
        audioSource->setVolume(v > 0.05f ? lerp01(v, 0.f, dt) : 0.f);
}

// ---------------------------------------------------------------- clean-up

void AudioManager::leaveScene() {
    // Called before the sources' own onDestroy, which would stop their voices at once.
    for (auto& r : liveSources) {
        if (!r.exists()) continue;
        for (engine::SourcePtr& v : r.source->TakeSoundingVoices())
            leaving_.push_back({v, v->volume(), engine::Time::unscaledTime, kLeavingSceneFade});
    }
    liveSources.clear();
}

void AudioManager::fadeLeavingVoices() {
    // Real time: a scene left from the pause menu fades as fast as any other.
    std::erase_if(leaving_, [](LeavingVoice& l) {
        const double t = (engine::Time::unscaledTime - l.from) / l.fade;
        if (l.silent || !l.voice->isPlaying()) {
            l.voice->stop();
            return true;
        }
        // The voice ramps to each new volume over one block; silent for a frame before
        // it stops, so the stop itself is never heard.
        l.silent = t >= 1;
        l.voice->setVolume(l.silent ? 0.f : l.volume * float(1 - t));
        return false;
    });
}

void AudioManager::update() {
    fadeLeavingVoices();
    std::erase_if(liveSources, [this](const SourceRef& r) {
        if (!r.exists()) return true;
        KrAudioSource& s = *r.source;
        if (s.isPlaying()) return false;
        // Played to its end, or nothing to play, or no voice to play it on: it will
        // never sound again. A source that waits (paused, or never started) stays.
        const bool over = !s.clip() || s.finished() || (s.existingVoice() && !s.hasVoice());
        if (!over) return false;
        destroySource(s);
        return true;
    });

    for (size_t i = 0; i < musicTracks.size();) {
        const SourceRef& r = musicTracks[i];
        const bool gone = !r.exists();
        if (gone || !r.source->isPlaying()) {
            // Real time: a track that stops while the game is paused still goes.
            if (!gone) delayedDestroy_.push_back({r, engine::Time::unscaledTime + 3.5});
            musicTracks.erase(musicTracks.begin() + long(i));
            tracksActive.erase(tracksActive.begin() + long(i));
            continue;
        }
        ++i;
    }
    for (size_t i = 0; i < musicTracks.size(); ++i) CrossFadeAudioSource(musicTracks[i].source, tracksActive[i]);

    std::erase_if(delayedDestroy_, [](const DelayedDestroy& d) {
        if (!d.ref.exists()) return true;
        if (engine::Time::unscaledTime < d.at) return false;
        d.ref.source->gameObject().scene().destroy(d.ref.source->gameObject());
        return true;
    });
}
