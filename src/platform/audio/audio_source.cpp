/*
 * Turns calls on a sound player into numbered commands for one mixer slot, while keeping a local
 * prediction of what the voice is doing. A call that changes playback refreshes the prediction
 * with sync(), alters it as the command should, then sends. Getters read the prediction, which
 * sync() replaces with the mixer's status only once the last number sent has been acknowledged.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_link.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

namespace engine {

using T = MixCommand::Type;

AudioSource::AudioSource(std::shared_ptr<AudioLink> link, int slot) : link_(std::move(link)), slot_(slot) {
    // Starts from the slot's current acknowledgement, so sync() can match before this source has
    // sent anything.
    if (slot_ >= 0) seq_ = link_->mixer->status(slot_).ackSeq.load(std::memory_order_acquire);
}

AudioSource::~AudioSource() {
    if (slot_ < 0) return;
    send(uint8_t(T::Release));
    Mixer& m = *link_->mixer;
    // The clip is handed to the mixer after Release is sent, not simply dropped here, because
    // SetClip gave the mixer only a raw pointer.
    m.retire(std::move(clip_));
    m.freeSlot(slot_);
}

void AudioSource::sync() const {
    if (slot_ < 0) return;
    const VoiceStatus& st = link_->mixer->status(slot_);
    // If the last command was number 7 and the mixer has acknowledged 6, its status predates that
    // call and would undo the prediction, so the local values stand.
    if (st.ackSeq.load(std::memory_order_acquire) != seq_) return;  // calls still on their way
    state_ = st.state.load(std::memory_order_acquire);
    pos_ = st.position.load(std::memory_order_relaxed);
    finished_ = st.finished.load(std::memory_order_relaxed);
}

void AudioSource::send(uint8_t type, int64_t frame, double value, bool flag, const void* ptr) {
    if (slot_ < 0) return;
    Mixer& m = *link_->mixer;
    MixCommand c;
    c.type = T(type);
    c.slot = slot_;
    c.seq = m.nextSeq(slot_);
    c.frame = frame;
    c.value = value;
    c.flag = flag;
    c.ptr = ptr;
    seq_ = c.seq;
    link_->send(c);
}

void AudioSource::setClip(ClipPtr clip) {
    if (slot_ < 0) return;
    sync();
    ClipPtr old = std::move(clip_);
    clip_ = std::move(clip);
    state_ = VoiceState::Stopped;
    pos_ = 0;
    finished_ = false;
    startFrame_ = -1;
    send(uint8_t(T::SetClip), 0, 0, false, clip_.get());
    // Retired only after SetClip is sent, so the command that replaces the old pointer is queued
    // before this source gives up its reference.
    link_->mixer->retire(std::move(old));
}

void AudioSource::setVolume(float volume) {
    if (!std::isfinite(volume) || volume < 0) {
        log::warningf("audio: ignored the volume {} (it must be a number of 0 or more)", volume);
        return;
    }
    volume_ = volume;
    // Must come before send(): the new number makes sync() return early until it is acknowledged,
    // so the latest position is picked up first.
    sync();
    send(uint8_t(T::SetVolume), 0, volume);
}

void AudioSource::setPitch(double pitch) {
    if (!std::isfinite(pitch) || pitch < 0 || pitch > 8) {
        log::warningf("audio: ignored the pitch {} (it must lie between 0 and 8)", pitch);
        return;
    }
    pitch_ = pitch;
    sync();
    send(uint8_t(T::SetPitch), 0, pitch);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    sync();
    send(uint8_t(T::SetLoop), 0, 0, loop);
}

void AudioSource::setIgnoreListenerPause(bool ignore) {
    ignorePause_ = ignore;
    sync();
    send(uint8_t(T::SetIgnorePause), 0, 0, ignore);
}

void AudioSource::play() {
    if (slot_ < 0) return;
    sync();
    // With no clip, or one of zero frames, there is nothing to play, so the source counts as
    // finished at once.
    finished_ = clipFrames() == 0;
    state_ = finished_ ? VoiceState::Stopped : VoiceState::Playing;
    // A finished source rests at the clip's end, so it starts over; a paused or repositioned one
    // keeps its place.
    if (pos_ >= double(clipFrames())) pos_ = 0;
    startFrame_ = -1;
    send(uint8_t(T::Play));
}

void AudioSource::playAt(double audioTime) {
    if (!std::isfinite(audioTime)) {
        log::warning("audio: ignored a start time that is not a finite number");
        return;
    }
    if (slot_ < 0) return;
    sync();
    // Uses the mixer's rate, not the clip's: 1.5 s at 48000 Hz is frame 72000.
    const int64_t frame = std::llround(audioTime * link_->mixer->sampleRate());
    finished_ = clipFrames() == 0;
    state_ = finished_ ? VoiceState::Stopped : VoiceState::Scheduled;
    if (pos_ >= double(clipFrames())) pos_ = 0;
    startFrame_ = finished_ ? -1 : frame;
    send(uint8_t(T::Schedule), frame);
}

void AudioSource::setScheduledStartTime(double audioTime) {
    if (!std::isfinite(audioTime)) {
        log::warning("audio: ignored a start time that is not a finite number");
        return;
    }
    if (slot_ < 0) return;
    sync();
    const int64_t frame = std::llround(audioTime * link_->mixer->sampleRate());
    // A paused source is also rescheduled here; only a stopped one keeps its state.
    if (state_ != VoiceState::Stopped) {
        state_ = VoiceState::Scheduled;
        startFrame_ = frame;
    }
    // The true flag tells this apart from playAt(), which sends the same command type with false.
    send(uint8_t(T::Schedule), frame, 0, true);
}

void AudioSource::stop() {
    if (slot_ < 0) return;
    sync();
    state_ = VoiceState::Stopped;
    pos_ = 0;
    finished_ = false;
    startFrame_ = -1;
    send(uint8_t(T::Stop));
}

void AudioSource::pause() {
    if (slot_ < 0) return;
    sync();
    if (state_ == VoiceState::Playing || state_ == VoiceState::Scheduled) state_ = VoiceState::Paused;
    startFrame_ = -1;
    send(uint8_t(T::Pause));
}

void AudioSource::unpause() {
    if (slot_ < 0) return;
    sync();
    if (state_ == VoiceState::Paused) state_ = VoiceState::Playing;
    send(uint8_t(T::Unpause));
}

VoiceState AudioSource::state() const {
    sync();
    return state_;
}

bool AudioSource::isPlaying() const {
    const VoiceState s = state();
    return s == VoiceState::Playing || s == VoiceState::Scheduled;
}

bool AudioSource::finished() const {
    sync();
    return finished_;
}

double AudioSource::scheduledStartTime() const {
    // startFrame_ is not cleared when the voice begins to play, so the state is checked first to
    // hide a start already past.
    if (state() != VoiceState::Scheduled || startFrame_ < 0) return -1;
    return double(startFrame_) / link_->mixer->sampleRate();
}

double AudioSource::time() const {
    sync();
    // pos_ counts clip frames, so it is divided by the clip's own rate rather than the mixer's.
    return clip_ && clip_->sampleRate() > 0 ? pos_ / clip_->sampleRate() : 0.0;
}

void AudioSource::setTime(double seconds) {
    if (!std::isfinite(seconds)) {
        log::warning("audio: ignored a playback position that is not a finite number");
        return;
    }
    setTimeSamples(clip_ ? std::llround(seconds * clip_->sampleRate()) : 0);
}

int64_t AudioSource::timeSamples() const {
    sync();
    return int64_t(std::floor(pos_));
}

void AudioSource::setTimeSamples(int64_t frame) {
    if (slot_ < 0) return;
    sync();
    // The end itself is allowed: in a 1000-frame clip, 5000 becomes 1000, and a later play() then
    // rewinds to 0. Without a clip the result is 0.
    frame = std::clamp<int64_t>(frame, 0, clipFrames());
    pos_ = double(frame);
    finished_ = false;
    send(uint8_t(T::SetPosition), frame);
}

}  // namespace engine
