// The audio manager: the clip cache, a fresh source for every sound it plays (so any
// number of sounds can be scheduled ahead on the audio clock), the clean-up of
// finished sources, the music tracks that fade in and out, and the loading of sound
// files from disk into the cache.
//
// One manager lives for the whole run on an object of the engine's persistent scene
// ("(singleton) AudioManager"), reached through Instance(). The sources it makes are
// objects under "AudioSource Container" in the active scene, so a scene load silences
// the sounds of the scene that goes: what is sounding then fades out over
// kLeavingSceneFade seconds of real time (a cut would click), what is still to come
// never starts.
//
// Cache keys: an internal clip is cached under the name the caller gave ("sndKick");
// a file loaded from disk under ExternalClipKey(path), which names the resolved path,
// the file's size and its modification time and ends in "*external" — two songs of
// the same name in different folders, or a song replaced on disk, never share an
// entry. The clip's own name is set to that key.
//
// Main thread only.
#pragma once

#include "audio/KrAudioLoadResult.h"
#include "base/DataFolders.h"
#include "audio/KrAudioSource.h"
#include "platform/object.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KrMP3Stream;

class AudioManager : public engine::Component {
public:
    /// Where internal clips are read from: the clip named N is the file N + ".wav" here.
    static inline std::string resourceFolder = (DataFolders::content() / "sounds").string();
    /// Seconds over which the sounds of a scene being left fade out.
    static constexpr double kLeavingSceneFade = 0.08;
    /// Seconds after StopAllSounds before a sounding voice, already ramped to silence
    /// over one mixing block, is stopped.
    static constexpr double kStopFade = 0.012;
    /// The name of the object that holds the sources.
    static constexpr const char* kContainerName = "AudioSource Container";

    /// A plain pointer to a source with a way to tell whether it still exists.
    struct SourceRef {
        KrAudioSource* source = nullptr;
        std::weak_ptr<const int> life;
        bool exists() const { return source && !life.expired(); }
    };

    /// Clip cache: internal clip names and external keys.
    std::map<std::string, engine::ClipPtr> audioLib;
    /// Streamed decoders whose clips may still be playing.
    std::vector<std::shared_ptr<KrMP3Stream>> krMP3Streams;
    /// Sources made here and not yet cleaned up.
    std::vector<SourceRef> liveSources;
    /// Copied for every source; null: the manager's own default template.
    const engine::GameObject* sourceTemplate = nullptr;
    /// Music tracks and whether each should be heard (true: fading in or playing).
    std::vector<SourceRef> musicTracks;
    std::vector<bool> tracksActive;
    /// Full volume of a music track, and what UnmuteAllSounds restores.
    float maxMusicVol = 0.4f;
    /// Internal clips loaded into the cache so far.
    int audioClipsLoaded = 0;

    /// The run's manager: the one found, else a new one in the persistent scene. Null
    /// (with a log line) when no engine runs or the manager was destroyed on quit.
    static AudioManager* Instance();

    void awake() override;
    /// Cleans up finished sources and tracks, fades the tracks and the sounds of the
    /// scene left.
    void update() override;
    void onDestroy() override;

    // --- Clips
    /// The cached clip, else the internal clip loaded and cached; null when there is none
    /// (nothing is cached then, so a later call tries again).
    engine::ClipPtr FindOrLoadAudioClip(const std::string& clipName);
    /// The cache key of the sound file at `path`, or "" when it cannot be read.
    static std::string ExternalClipKey(const std::string& path);
    /// The cached clip of the sound file at `path`, or null.
    engine::ClipPtr FindExternalClip(const std::string& path) const;
    /// The cached clip of the sound file at `path`, else the file decoded now (at the
    /// output rate) and cached. Null, with the reason in `error`, when it cannot be had.
    engine::ClipPtr LoadExternalClipNow(const std::string& path, std::string& error);
    /// Caches an already decoded clip of the sound file at `path`.
    void CacheExternalClip(const std::string& path, engine::ClipPtr clip);
    /// Loads a sound file into the cache, one step per frame (see AudioManagerExternal.cpp).
    KrAudioLoadRoutine FindOrLoadAudioClipExternal(std::string path);
    /// Empties the cache and the stream list; live and track sources lose their clip.
    void FlushData();

    // --- Sources
    /// A new source for `customClip`, or for the internal clip `clipName`.
    KrAudioSource* MakeSource(const std::string& clipName, engine::ClipPtr customClip = nullptr);
    /// Plays the internal clip `snd` at audio-clock time `time`, always at pitch 1.
    static KrAudioSource* Play(const std::string& snd, double time);
    KrAudioSource* _Play(const std::string& snd, double time);
    /// Plays `customClip` at `time` with `volume`.
    static KrAudioSource* PlayExternal(engine::ClipPtr customClip, double time, float volume);
    KrAudioSource* _PlayFromExternalClip(engine::ClipPtr customClip, double time, float volume);
    /// Plays the internal clip now.
    KrAudioSource* _PlayImmediately(const std::string& snd, float volume, bool ignoreListenerPause);
    /// Silences and removes every live source, scheduled ones included (what is
    /// sounding ramps down over one mixing block rather than being cut).
    void StopAllSounds();
    /// Stops `source` without a click: what it sounds ramps down over one mixing block.
    void StopWithoutClick(KrAudioSource& source);
    void MuteAllSounds();
    void UnmuteAllSounds();

    // --- Music tracks
    void AddMusicTrack(KrAudioSource* audioSource, bool playing);
    void SetTrackActivity(int trackNum, bool newState);
    /// One fade step of a track over this frame's time.
    void CrossFadeAudioSource(KrAudioSource* audioSource, bool fadingIn);

private:
    engine::GameObject& container();
    const engine::GameObject& templateObject();
    void destroySource(KrAudioSource& source);
    /// Ramps the source's sounding voices to silence (they stop a little later); its
    /// scheduled ones never start.
    void rampOut(KrAudioSource& source);
    /// The container's scene is going: its sounding voices start their fade.
    void leaveScene();
    void fadeLeavingVoices();

    engine::GameObject* container_ = nullptr;
    int containerGoneId_ = 0;
    engine::GameObject* defaultTemplate_ = nullptr;
    struct DelayedDestroy {
        SourceRef ref;
        double at = 0;
    };
    std::vector<DelayedDestroy> delayedDestroy_;
    struct LeavingVoice {
        engine::SourcePtr voice;
        float volume = 1;  ///< when the fade began
        double from = 0;   ///< unscaled time the fade began
        double fade = kLeavingSceneFade;  ///< seconds
        bool silent = false;  ///< faded out; stops on the next update
    };
    std::vector<LeavingVoice> leaving_;
};
