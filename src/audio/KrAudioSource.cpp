/*
 * Keeps the playback settings in the component and mirrors them to one main voice once that
 * exists. Starting playback or seeking goes through voice(), which makes it on demand; the setters
 * store their value either way, while the remaining controls do nothing without a voice. One-shots
 * get separate voices, held in a list, and releaseVoices() ends both kinds.
 */
#include "audio/KrAudioSource.h"

#include "platform/audio/audio_engine.h"

#include <algorithm>

// token_ is left to its initialiser, so the copy has its own life token and does not keep the
// original's alive.
KrAudioSource::KrAudioSource(const KrAudioSource& other)
    : engine::Cloneable<KrAudioSource>(other),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      ignorePause_(other.ignorePause_) {}

KrAudioSource::~KrAudioSource() { releaseVoices(); }

void KrAudioSource::onDestroy() { releaseVoices(); }

// May run twice, from onDestroy() and then the destructor; the first pass leaves nothing for the
// second to stop.
void KrAudioSource::releaseVoices() {
    if (source_) source_->stop();
    source_.reset();
    for (auto& s : oneShots_) s->stop();
    oneShots_.clear();
}

std::vector<engine::SourcePtr> KrAudioSource::TakeSoundingVoices() {
    const engine::AudioEngine* audio = engine::AudioEngine::current();
    std::vector<engine::SourcePtr> sounding;
    // Moves `v` to the result or stops it, and leaves it null either way.
    auto take = [&](engine::SourcePtr& v) {
        if (!v) return;
        const engine::VoiceState s = v->state();
        // A Scheduled voice whose start has been reached counts as heard: with the clock at 10.2,
        // a start of 10.0 is handed over and one of 10.5 is stopped. Without an engine nothing
        // counts as heard.
        const bool heard = audio && (!audio->paused() || v->ignoreListenerPause()) &&
                           (s == engine::VoiceState::Playing ||
                            (s == engine::VoiceState::Scheduled && v->scheduledStartTime() <= audio->audioTime()));
        if (heard) sounding.push_back(std::move(v));
        else v->stop();
        v.reset();
    };
    take(source_);
    for (auto& s : oneShots_) take(s);
    // The entries are null by now, and the other loops over this list dereference them unchecked.
    oneShots_.clear();
    return sounding;
}

engine::AudioSource* KrAudioSource::voice() {
    if (source_) return source_.get();
    engine::AudioEngine* audio = engine::AudioEngine::current();
    if (!audio) return nullptr;
    source_ = audio->createSource(clip_);
    // Settings made before the voice existed reach it here.
    source_->setVolume(volume_);
    source_->setPitch(pitch_);
    source_->setLoop(loop_);
    source_->setIgnoreListenerPause(ignorePause_);
    return source_.get();
}

void KrAudioSource::setClip(engine::ClipPtr clip) {
    clip_ = std::move(clip);
    if (source_) source_->setClip(clip_);
}

void KrAudioSource::setVolume(float volume) {
    volume_ = volume;
    if (source_) source_->setVolume(volume);
}

void KrAudioSource::setPitch(double pitch) {
    pitch_ = pitch;
    if (source_) source_->setPitch(pitch);
}

void KrAudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (source_) source_->setLoop(loop);
}

void KrAudioSource::setIgnoreListenerPause(bool ignore) {
    ignorePause_ = ignore;
    if (source_) source_->setIgnoreListenerPause(ignore);
}

void KrAudioSource::play() {
    if (auto* v = voice()) v->play();
}

void KrAudioSource::playAt(double audioTime) {
    if (auto* v = voice()) v->playAt(audioTime);
}

void KrAudioSource::setScheduledStartTime(double audioTime) {
    // Without a voice the time is dropped, not remembered for a later start.
    if (source_) source_->setScheduledStartTime(audioTime);
}

void KrAudioSource::stop() {
    if (source_) source_->stop();
}

void KrAudioSource::pause() {
    if (source_) source_->pause();
}

void KrAudioSource::unpause() {
    if (source_) source_->unpause();
}

void KrAudioSource::pruneOneShots() {
    // Runs only when another one-shot starts, so ended voices stay in the list until then.
    std::erase_if(oneShots_, [](const engine::SourcePtr& s) { return !s->isPlaying(); });
}

void KrAudioSource::PlayOneShot(engine::ClipPtr clip, float volumeScale) {
    engine::AudioEngine* audio = engine::AudioEngine::current();
    if (!audio || !clip) return;
    pruneOneShots();
    engine::SourcePtr s = audio->createSource(std::move(clip));
    // Fixed at the start: later setVolume() calls reach only source_. A negative product becomes
    // 0, but 0.8 × 1.5 passes on as 1.2.
    s->setVolume(std::max(0.f, volume_ * volumeScale));
    s->setPitch(pitch_);
    s->setIgnoreListenerPause(ignorePause_);
    s->play();
    oneShots_.push_back(std::move(s));
}

bool KrAudioSource::isPlaying() const { return source_ && source_->isPlaying(); }

bool KrAudioSource::finished() const { return source_ && source_->finished(); }

double KrAudioSource::time() const { return source_ ? source_->time() : 0.0; }

void KrAudioSource::setTime(double seconds) {
    // Position is not a stored setting, so a voice is made to hold it.
    if (auto* v = voice()) v->setTime(seconds);
}

double KrAudioSource::scheduledStartTime() const { return source_ ? source_->scheduledStartTime() : -1.0; }

bool KrAudioSource::spectrum(std::span<float> out) const {
    engine::AudioEngine* audio = engine::AudioEngine::current();
    if (!audio || !existingVoice()) return false;
    return audio->spectrum(out, existingVoice(), 0, engine::SpectrumWindow::BlackmanHarris);
}
