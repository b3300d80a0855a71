// A sound player: one clip with volume, pitch, loop, position and a start that can be
// scheduled on the audio clock to the sample.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer_voice.h"

#include <cstdint>
#include <memory>

namespace engine {

struct AudioLink;

/// Made by AudioEngine::createSource and held by shared_ptr (SourcePtr); dropping the
/// last reference stops the sound and frees its voice. Main thread only.
///
/// Calls take effect on the audio thread at the next mixed block; what the getters
/// report is always consistent with the calls made so far (a source told to play
/// reports playing at once) and then follows the audio thread (the end of the clip).
class AudioSource {
public:
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    /// False when no voice could be had (source limit reached, or the engine closed):
    /// every call is then ignored.
    bool valid() const { return slot_ >= 0; }

    /// Sets the clip; stops the source and rewinds it. Null plays silence.
    void setClip(ClipPtr clip);
    const ClipPtr& clip() const { return clip_; }

    /// Gain, 0 and up (1 = as recorded). Changes are ramped over one block.
    void setVolume(float volume);
    float volume() const { return volume_; }
    /// Playback rate: 2 plays an octave higher in half the time; 0..8.
    void setPitch(double pitch);
    double pitch() const { return pitch_; }
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    /// Keeps playing while the listener is paused (menu sounds).
    void setIgnoreListenerPause(bool ignore);
    bool ignoreListenerPause() const { return ignorePause_; }

    /// Starts now (from the current position; from the start after it has finished).
    void play();
    /// Starts on the frame round(audioTime × rate) of the audio clock. A time already
    /// past starts at once. Restarts a source that is playing.
    void playAt(double audioTime);
    /// Moves the start of a source that is scheduled or playing to `audioTime`; it then
    /// resumes from its current position at that time. A stopped source is left alone.
    void setScheduledStartTime(double audioTime);
    /// Stops and rewinds; a scheduled start is cancelled.
    void stop();
    /// Holds the position (a scheduled start is cancelled); unpause resumes now.
    void pause();
    void unpause();

    VoiceState state() const;
    /// Playing or scheduled to play (a listener pause does not change it).
    bool isPlaying() const;
    /// Played to the clip's end (not looping) and not started again since.
    bool finished() const;
    /// The pending start as audio-clock seconds, or -1 when none.
    double scheduledStartTime() const;

    /// Position in the clip, seconds (at the end after finishing).
    double time() const;
    void setTime(double seconds);
    /// Position in clip frames.
    int64_t timeSamples() const;
    void setTimeSamples(int64_t frame);

private:
    friend class AudioEngine;
    AudioSource(std::shared_ptr<AudioLink> link, int slot);
    void sync() const;
    void send(uint8_t type, int64_t frame = 0, double value = 0, bool flag = false, const void* ptr = nullptr);
    int64_t clipFrames() const { return clip_ ? clip_->frames() : 0; }

    std::shared_ptr<AudioLink> link_;
    int slot_ = -1;
    uint32_t seq_ = 0;
    ClipPtr clip_;
    float volume_ = 1;
    double pitch_ = 1;
    bool loop_ = false;
    bool ignorePause_ = false;
    int64_t startFrame_ = -1;
    // What the source is known to be doing (refreshed from the audio thread once it has
    // caught up with every call).
    mutable VoiceState state_ = VoiceState::Stopped;
    mutable double pos_ = 0;
    mutable bool finished_ = false;
};

using SourcePtr = std::shared_ptr<AudioSource>;

}  // namespace engine
