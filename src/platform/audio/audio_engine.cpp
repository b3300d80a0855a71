/*
 * Runs one audio output at a time and connects it to a mixer. Opening an output creates a
 * renderer, a backend and, through begin(), a fresh mixer inside a shared link; offline mode has
 * only the link, and the caller pulls the mix. The main thread changes the mix by sending commands
 * over the link, while the backend's thread pulls blocks through the renderer. Objects the mixer
 * knows by raw pointer stay owned here until they are retired to it, and clocks are read from its
 * snapshot. Losing a device replaces the backend but keeps the mixer.
 */
#include "platform/audio/audio_engine.h"

#include "platform/assert.h"
#include "platform/current_instance.h"
#include "platform/audio/audio_link.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace engine {
namespace {
// The newest live engine; previous_ links each engine to the one that was current when it was
// constructed.
AudioEngine* g_current = nullptr;
// Sizes both generators_ and the mixer's slots, since an index into one is used as the slot number
// in the other.
constexpr int kMaxGenerators = 64;
}  // namespace

// The backend's view of the mixer: silence until the mixer is attached.
class AudioEngine::Renderer : public AudioRenderer {
public:
    Renderer(std::function<double()> clock, int channels) : clock_(std::move(clock)), channels_(channels) {}
    // The release store pairs with the acquire load in render(), so a thread that sees the pointer
    // also sees the finished mixer behind it.
    void attach(Mixer* m) { mixer_.store(m, std::memory_order_release); }
    void render(float* out, int frames) override {
        Mixer* m = mixer_.load(std::memory_order_acquire);
        if (!m) {
            std::fill(out, out + size_t(frames) * size_t(channels_), 0.0f);
            return;
        }
        // The clock must be the one wallNow() reads, because smoothedAudioTime() subtracts the
        // snapshot's stamp from wallNow().
        m->render(out, frames, clock_());
    }

private:
    std::function<double()> clock_;
    int channels_;
    std::atomic<Mixer*> mixer_{nullptr};
};

AudioEngine::AudioEngine() : previous_(g_current) { g_current = this; }

// Closing comes first: once the backend has closed, no render() call can touch members that are
// being destroyed.
AudioEngine::~AudioEngine() {
    close();
    loader_.reset();
    unlinkCurrent(g_current, this, &AudioEngine::previous_);
}

AudioEngine* AudioEngine::current() { return g_current; }

// ---------------------------------------------------------------- output

void AudioEngine::begin(int rate, int channels, int bufferFrames, int maxSources) {
    rate_ = rate;
    channels_ = std::clamp(channels, 1, 2);
    bufferFrames_ = bufferFrames;
    Mixer::Config mc;
    mc.sampleRate = rate_;
    mc.channels = channels_;
    mc.maxSources = maxSources;
    mc.maxGenerators = kMaxGenerators;
    link_ = std::make_shared<AudioLink>();
    link_->mixer = std::make_shared<Mixer>(mc);
    // True while no backend thread pulls the mixer. openDevice and reopen set it to false once a
    // backend is in place; offline mode leaves it true.
    link_->mainRenders = true;
    generators_.assign(kMaxGenerators, nullptr);
    // The new mixer counts from 0. An old value kept here would freeze smoothedAudioTime() until
    // the new clock had passed it.
    lastSmoothed_ = 0;
    // The listener's state outlives the output it was set on.
    MixCommand c;
    c.type = MixCommand::Type::SetMasterVolume;
    c.value = masterVolume_;
    link_->send(c);
    c.type = MixCommand::Type::SetListenerPaused;
    c.flag = paused_;
    link_->send(c);
}

// Called on the main thread and, through the renderer, on the backend's thread, so a configured
// clock must bear calls from both. The steady clock does not jump when the system time is changed.
double AudioEngine::wallNow() const {
    if (config_.clock) return config_.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Needs renderer_ to exist already. backend_ is set only on success, so a failed attempt leaves it
// as it was and the caller can try the next output.
bool AudioEngine::openBackend(std::shared_ptr<AudioBackend> backend, bool exact, const AudioFormat& want,
                              AudioFormat& got) {
    std::string error;
    if (!backend->open(want, exact, *renderer_, got, error)) {
        log::warningf("audio: {}", error);
        return false;
    }
    // Guards against a backend that reports success at another format: the running mixer and its
    // resampled clips cannot change rate. Without `exact` any format is accepted, as the mixer is
    // built afterwards to match it.
    if (exact && (got.sampleRate != want.sampleRate || got.channels != want.channels)) {
        log::warningf("audio: {} came back at {} Hz, {} channels instead of {} Hz, {} channels", backend->name(),
                      got.sampleRate, got.channels, want.sampleRate, want.channels);
        backend->close();
        return false;
    }
    backend_ = std::move(backend);
    return true;
}

bool AudioEngine::openDevice(const AudioDeviceConfig& config) {
    close();
    config_ = config;
    // A rate of 0 or less becomes 48000, and a buffer of 10 frames becomes 64.
    AudioFormat want{config.sampleRate > 0 ? config.sampleRate : 48000, std::clamp(config.channels, 1, 2),
                     std::max(64, config.bufferFrames)};
    // The backend may call the renderer as soon as it opens, yet the mixer can be built only when
    // the real format is known. Until attach() the renderer fills the gap with silence.
    renderer_ = std::make_unique<Renderer>([this] { return wallNow(); }, want.channels);
    sdlDefault_ = !config.backend;
    AudioFormat got;
    bool ok = openBackend(config.backend ? config.backend : std::make_shared<SdlAudioBackend>(), false, want, got);
    // Only the default choice falls back to the dummy driver. A backend supplied by the caller
    // that fails leads straight to the silent pacer.
    if (!ok && sdlDefault_) {
        ok = openBackend(std::make_shared<SdlAudioBackend>("dummy"), false, want, got);
        if (ok) log::warning("audio: no sound device could be opened; using SDL's dummy driver (no sound is heard)");
        sdlDefault_ = false;
    }
    if (!ok) {
        fallBackToSilent(want);
        begin(want.sampleRate, want.channels, want.bufferFrames, config.maxSources);
        renderer_->attach(link_->mixer.get());
        link_->mainRenders = false;
        mode_ = Mode::Silent;
        return false;
    }
    begin(got.sampleRate, got.channels, got.bufferFrames, config.maxSources);
    renderer_->attach(link_->mixer.get());
    link_->mainRenders = false;
    mode_ = Mode::Device;
    log::infof("audio: {} at {} Hz, {} channels, {} frames per buffer", backend_->name(), rate_, channels_,
               bufferFrames_);
    return true;
}

void AudioEngine::fallBackToSilent(const AudioFormat& format) {
    log::warning("audio: no audio output could be opened; the game goes on silently, timed by the wall clock");
    auto silent = std::make_shared<SilentAudioBackend>();
    AudioFormat got;
    std::string error;
    // Asks for the exact format because reopen() also ends here, with a mixer already running at
    // that rate.
    silent->open(format, true, *renderer_, got, error);
    backend_ = std::move(silent);
    sdlDefault_ = false;
}

void AudioEngine::openOffline(int sampleRate, int channels) {
    close();
    config_ = {};
    // No renderer or backend is made. The buffer size is the largest block renderOffline() mixes
    // in one step.
    begin(sampleRate > 0 ? sampleRate : 48000, channels, Mixer::kMaxBlock, 4096);
    mode_ = Mode::Offline;
}

void AudioEngine::close() {
    // Must precede closing the backend: stopRecording() waits for the rendering thread to take its
    // command.
    if (recorder_) stopRecording();
    if (backend_) {
        backend_->close();
        backend_.reset();
    }
    // With the backend closed no render() call is running, so this thread may take over the mixer.
    // Pending commands are applied before retired objects are collected, because a queued command
    // can still concern one of them.
    if (link_) {
        link_->mainRenders = true;
        link_->mixer->applyPending();
        link_->mixer->collectRetired();
        link_->mixer->detach();
    }
    // Released only now, since the mixer was given raw pointers to these generators.
    generators_.clear();
    renderer_.reset();
    link_.reset();
    mode_ = Mode::Closed;
    bufferFrames_ = 0;
}

std::string AudioEngine::outputName() const {
    switch (mode_) {
        case Mode::Closed: return "closed";
        case Mode::Offline: return "offline";
        default: return backend_ ? backend_->name() : "?";
    }
}

// Swaps the backend under a living mixer, so sources, generators and the audio clock carry on
// where they stopped. The old backend is closed before anything else, which ends its render()
// calls.
void AudioEngine::reopen() {
    log::warningf("audio: the output device ({}) was lost; reopening it", backend_->name());
    backend_->close();
    std::shared_ptr<AudioBackend> old = std::move(backend_);
    link_->mainRenders = true;
    // Asks for the mixer's current format, not the configured one, and opens it as exact.
    const AudioFormat want{rate_, channels_, bufferFrames_ > 0 ? bufferFrames_ : config_.bufferFrames};
    AudioFormat got;
    // SDL's default driver gets a fresh device object (it may pick a new default device).
    bool ok = openBackend(sdlDefault_ ? std::make_shared<SdlAudioBackend>() : old, true, want, got);
    // With sdlDefault_ cleared, a later loss reopens the dummy backend object itself instead of
    // trying the default driver again.
    if (!ok && sdlDefault_) {
        ok = openBackend(std::make_shared<SdlAudioBackend>("dummy"), true, want, got);
        sdlDefault_ = false;
    }
    if (!ok) {
        fallBackToSilent(want);
        // update() looks for a lost output only in Device mode, so the engine stays silent until
        // openDevice() is called again.
        mode_ = Mode::Silent;
        got = want;
    } else {
        log::infof("audio: reopened {} at {} Hz", backend_->name(), rate_);
    }
    bufferFrames_ = got.bufferFrames;
    link_->mainRenders = false;
}

void AudioEngine::update() {
    if (!link_) return;
    if (mode_ == Mode::Device && backend_ && backend_->lost()) reopen();
    link_->mixer->collectRetired();
}

// `untilSeconds` is a position on the output's timeline, not a duration; a time already reached
// renders nothing.
void AudioEngine::renderOffline(double untilSeconds, std::vector<float>* capture) {
    if (mode_ != Mode::Offline) {
        log::warning("audio: renderOffline called while not in offline mode; ignored");
        return;
    }
    if (!std::isfinite(untilSeconds)) return;
    Mixer& m = *link_->mixer;
    // Rounding the absolute time keeps errors from adding up: at 48000 Hz, steps of 1/144 s end at
    // frames 333, 667 and 1000, so the calls mix 333, 334 and 333 frames.
    const int64_t target = std::llround(untilSeconds * rate_);
    int64_t have = int64_t(m.framesRendered());
    offlineBuffer_.resize(size_t(Mixer::kMaxBlock) * size_t(channels_));
    while (have < target) {
        const int n = int(std::min<int64_t>(Mixer::kMaxBlock, target - have));
        // The time passed is that of the block's end on the virtual clock, which keeps the wall
        // clock out of offline mixing.
        m.render(offlineBuffer_.data(), n, double(have + n) / rate_);
        if (capture) capture->insert(capture->end(), offlineBuffer_.begin(), offlineBuffer_.begin() + n * channels_);
        have += n;
    }
}

// ---------------------------------------------------------------- clock

double AudioEngine::audioTime() const { return link_ ? double(audioFrames()) / rate_ : 0.0; }

float AudioEngine::takeOutputPeak() { return link_ ? link_->mixer->takeOutputPeak() : 0.0f; }

uint64_t AudioEngine::audioFrames() const { return link_ ? link_->mixer->snapshot().audioFrames : 0; }

double AudioEngine::outputTime() const {
    return link_ ? double(link_->mixer->snapshot().deviceFrames) / rate_ : 0.0;
}

double AudioEngine::smoothedAudioTime() {
    if (!link_) return 0;
    const ClockSnapshot s = link_->mixer->snapshot();
    double t = double(s.audioFrames) / rate_;
    // Both pause flags count: paused_ changes at once on this thread, the snapshot's only after
    // the mixer has taken the command.
    if (mode_ != Mode::Offline && !s.paused && !paused_ && s.lastBlock > 0) {
        // Between callbacks the output moves on with the wall clock, but never further
        // than the block that was handed over last.
        const double elapsed = wallNow() - s.stamp;
        // At 48000 Hz with a last block of 480 frames at most 0.01 s is added, even if the
        // callback is 0.05 s late.
        t += std::clamp(elapsed, 0.0, double(s.lastBlock) / rate_);
    }
    // An interpolated reading can run ahead of the next exact one, for instance when a pause
    // begins; the maximum holds the value until the clock catches up.
    lastSmoothed_ = std::max(lastSmoothed_, t);
    return lastSmoothed_;
}

// ---------------------------------------------------------------- listener

void AudioEngine::setMasterVolume(float volume) {
    if (!std::isfinite(volume) || volume < 0) {
        log::warningf("audio: ignored the master volume {} (it must be a number of 0 or more)", volume);
        return;
    }
    // Stored even while closed; begin() sends it to the next mixer.
    masterVolume_ = volume;
    if (!link_) return;
    MixCommand c;
    c.type = MixCommand::Type::SetMasterVolume;
    c.value = volume;
    link_->send(c);
}

void AudioEngine::setPaused(bool paused) {
    paused_ = paused;
    if (!link_) return;
    MixCommand c;
    c.type = MixCommand::Type::SetListenerPaused;
    c.flag = paused;
    link_->send(c);
}

// ---------------------------------------------------------------- sources and clips

SourcePtr AudioEngine::createSource(ClipPtr clip) {
    // The result is never null. Without a link or a free voice the source gets slot -1, so callers
    // need no check before using it.
    if (!link_) {
        log::warning("audio: a source was made while no audio output is open; it stays silent");
        return SourcePtr(new AudioSource(nullptr, -1));
    }
    const int slot = link_->mixer->allocSlot();
    if (slot < 0) {
        log::warningf("audio: all {} voices are in use; this sound is dropped", link_->mixer->maxSources());
        return SourcePtr(new AudioSource(link_, -1));
    }
    SourcePtr s(new AudioSource(link_, slot));
    if (clip) s->setClip(std::move(clip));
    return s;
}

ClipResult AudioEngine::loadClip(const std::string& path) {
    DecodeOptions o;
    // With no output open there is no rate to match, so the clip keeps the file's own.
    o.targetRate = link_ ? rate_ : 0;
    return decodeAudioFile(path, o);
}

std::shared_ptr<ClipLoad> AudioEngine::loadClipAsync(const std::string& path) {
    // Made on first use and kept across close(), so it lasts until the engine is destroyed. The
    // target rate is fixed when the load is requested.
    if (!loader_) loader_ = std::make_unique<ClipLoader>();
    return loader_->load(path, link_ ? rate_ : 0);
}

ClipPtr AudioEngine::clipFromSamples(std::vector<float> interleaved, int channels, int sampleRate, std::string name) {
    return AudioClip::fromSamples(std::move(interleaved), channels, sampleRate, std::move(name));
}

// ---------------------------------------------------------------- generators

int AudioEngine::addGenerator(std::shared_ptr<AudioGenerator> generator, bool ignorePause) {
    // Takes the lowest free slot, whose index is the returned id. An id is reused after removal,
    // so it must not be kept beyond removeGenerator().
    if (!link_ || !generator) return -1;
    for (size_t i = 0; i < generators_.size(); ++i) {
        if (generators_[i]) continue;
        MixCommand c;
        c.type = MixCommand::Type::AddGenerator;
        c.slot = int32_t(i);
        c.flag = ignorePause;
        // Read before the move below, which empties `generator`. Ownership is stored before the
        // command is sent, so the mixer never receives a pointer that nobody owns.
        c.ptr = generator.get();
        generators_[i] = std::move(generator);
        link_->send(c);
        return int(i);
    }
    log::warningf("audio: all {} generator slots are taken", generators_.size());
    return -1;
}

void AudioEngine::removeGenerator(int id) {
    if (!link_) return;  // closing let go of every generator
    const bool held = id >= 0 && size_t(id) < generators_.size() && generators_[size_t(id)];
    VORLO_ASSERT(held, "AudioEngine: removing a generator id it does not hold");
    if (!held) return;
    MixCommand c;
    c.type = MixCommand::Type::RemoveGenerator;
    c.slot = id;
    link_->send(c);
    // The command may still be waiting while the audio thread uses the generator, so ownership
    // goes to the mixer instead of being dropped here.
    link_->mixer->retire(std::move(generators_[size_t(id)]));
    // An empty entry is what addGenerator() takes for a free slot.
    generators_[size_t(id)] = nullptr;
}

// ---------------------------------------------------------------- spectrum

bool AudioEngine::sourceSpectrum(std::span<float> in, const AudioSource& source, int channel) {
    // A source made on an earlier output holds a different link, and its slot means nothing to the
    // present mixer.
    if (!source.valid() || source.link_ != link_ || source.state() != VoiceState::Playing) return false;
    if (paused_ && !source.ignoreListenerPause()) return false;
    const AudioClip* clip = source.clip().get();
    if (!clip || clip->frames() == 0) return false;
    // Rebuild what the source put out over the last in.size() output frames: the clip
    // read backwards from the play position at the source's step.
    const double step = source.pitch() * clip->sampleRate() / rate_;
    const double pos = source.pos_;
    const int64_t len = clip->frames();
    const int ch = std::clamp(channel, 0, clip->channels() - 1);
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        // The newest frame goes last: with n = 4 and a step of 0.5 the positions are pos − 1.5,
        // pos − 1, pos − 0.5 and pos.
        double x = pos - double(n - 1 - i) * step;
        // std::fmod keeps the sign of x, so one call is not enough: with 10 frames, −3 stays −3,
        // becomes 7 after adding the length, and the outer call brings 14 back to 4.
        if (source.loop()) x = std::fmod(std::fmod(x, double(len)) + double(len), double(len));
        const auto i0 = int64_t(std::floor(x));
        const float f = float(x - double(i0));
        // A loop blends its last frame into frame 0. Without looping, sample() returns 0 outside
        // the clip, so positions before the start or past the end read as silence.
        const int64_t i1 = source.loop() ? (i0 + 1) % len : i0 + 1;
        in[i] = source.volume() * (clip->sample(i0, ch) * (1 - f) + clip->sample(i1, ch) * f);
    }
    return true;
}

bool AudioEngine::spectrum(std::span<float> out, const AudioSource* source, int channel, SpectrumWindow window) {
    // Clearing first means that every early return leaves zeros.
    std::fill(out.begin(), out.end(), 0.0f);
    const size_t bins = out.size();
    // The analysis takes two frames per bin, so half the mixer's history is the limit. The last
    // test admits powers of two: 1024 & 1023 is 0, but 24 & 23 is 16.
    if (!link_ || bins < 16 || bins > size_t(Mixer::kHistoryFrames / 2) || (bins & (bins - 1)) != 0) return false;
    spectrumInput_.resize(bins * 2);
    if (source) {
        if (!sourceSpectrum(spectrumInput_, *source, channel)) return false;
    } else {
        link_->mixer->history(spectrumInput_.data(), int(bins * 2), channel);
    }
    return analyzer_.analyze(spectrumInput_, out, window);
}

// ---------------------------------------------------------------- recording

bool AudioEngine::startRecording(const std::string& wavPath) {
    if (!link_) {
        log::error("audio: cannot record: no audio output is open");
        return false;
    }
    // The old recording stops before the new file is opened, so it is over even if that open
    // fails.
    if (recorder_) stopRecording();
    std::string error;
    std::unique_ptr<AudioRecorder> r = AudioRecorder::open(wavPath, rate_, channels_, mode_ != Mode::Offline, error);
    if (!r) {
        log::errorf("audio: {}", error);
        return false;
    }
    // Shared ownership is needed because stopRecording() may have to hand the recorder to the
    // mixer.
    recorder_ = std::shared_ptr<AudioRecorder>(std::move(r));
    MixCommand c;
    c.type = MixCommand::Type::SetRecorder;
    c.ptr = recorder_.get();
    link_->send(c);
    return true;
}

bool AudioEngine::stopRecording() {
    if (!recorder_) return false;
    Mixer& m = *link_->mixer;
    MixCommand c;
    c.type = MixCommand::Type::SetRecorder;
    c.ptr = nullptr;
    link_->send(c);
    // Waits until every command sent so far, including the one that clears the recorder, has been
    // applied. After 200 sleeps of at least 1 ms it gives up, so a stalled device cannot block the
    // main thread for good.
    for (int i = 0; i < 200 && m.applied() < m.pushed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Emptied on both paths, so recording() is false at once and a new recording can start.
    std::shared_ptr<AudioRecorder> r = std::move(recorder_);
    // Only when the mixer has applied the command may this thread finish the file, because until
    // then a callback could still be writing to the recorder.
    if (m.applied() >= m.pushed()) return r->finish();
    log::warningf("audio: the device is not responding; {} will be finished when it lets go", r->path());
    m.retire(std::move(r));
    // Here true says only that the recorder was handed over; how the file ends is not known yet.
    return true;
}

}  // namespace engine
