// An audio source on a game object: the clip and playback settings the object
// carries, and the engine voice that plays them.
//
// The voice is made on first use from the process's audio engine, so objects can be
// built (and cloned from templates) before any audio output is open. Cloning copies
// the settings and the clip, never the voice: a copy starts silent. Destroying the
// object (or the component) releases the voice, which silences it at once, a
// scheduled start included. Main thread only.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/object.h"

#include <memory>
#include <span>
#include <vector>

class KrAudioSource : public engine::Cloneable<KrAudioSource> {
public:
    KrAudioSource() = default;
    /// Copies the settings and clip; the copy has no voice of its own yet.
    KrAudioSource(const KrAudioSource& other);
    KrAudioSource& operator=(const KrAudioSource&) = delete;
    ~KrAudioSource() override;

    /// Sets the clip; stops and rewinds the source. Null plays silence.
    void setClip(engine::ClipPtr clip);
    const engine::ClipPtr& clip() const { return clip_; }
    void setVolume(float volume);
    float volume() const { return volume_; }
    void setPitch(double pitch);
    double pitch() const { return pitch_; }
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    void setIgnoreListenerPause(bool ignore);
    bool ignoreListenerPause() const { return ignorePause_; }

    /// Starts now.
    void play();
    /// Starts at audio-clock time `audioTime` (seconds), on its sample.
    void playAt(double audioTime);
    /// Moves a pending or running start to `audioTime`.
    void setScheduledStartTime(double audioTime);
    void stop();
    void pause();
    void unpause();
    /// Plays `clip` once on a voice of its own, at this source's volume × `volumeScale`,
    /// pitch and pause behaviour; any number of one-shots overlap.
    void PlayOneShot(engine::ClipPtr clip, float volumeScale = 1);

    /// Playing or scheduled.
    bool isPlaying() const;
    /// Played its clip to the end (and not started again since).
    bool finished() const;
    /// Has a voice that can sound (false before the first use, or when the engine had
    /// no voice to give).
    bool hasVoice() const { return source_ && source_->valid(); }
    /// Position in the clip, seconds.
    double time() const;
    void setTime(double seconds);
    /// The pending start as audio-clock seconds, or -1.
    double scheduledStartTime() const;

    /// The engine voice, made now if there is none (null without an audio engine).
    engine::AudioSource* voice();
    /// The voice if it exists, without making one.
    const engine::AudioSource* existingVoice() const { return source_.get(); }
    /// Fills `out` with the spectrum of what this source plays (its first channel,
    /// Blackman-Harris window); false, `out` untouched, without a voice or an engine.
    bool spectrum(std::span<float> out) const;

    /// Hands over the voices that are sounding now (the caller fades them out) and
    /// stops the rest (a start still to come, a paused voice); the source is left
    /// with no voice, so its going away no longer cuts them.
    std::vector<engine::SourcePtr> TakeSoundingVoices();
    /// Expires when this component goes away; owners of plain pointers to it check it.
    std::weak_ptr<const int> lifeToken() const { return token_; }

    void onDestroy() override;

private:
    void releaseVoices();
    void pruneOneShots();

    engine::ClipPtr clip_;
    float volume_ = 1;
    double pitch_ = 1;
    bool loop_ = false;
    bool ignorePause_ = false;
    engine::SourcePtr source_;
    std::vector<engine::SourcePtr> oneShots_;
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};
