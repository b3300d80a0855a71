// The mixer: voices, scheduled starts, the audio clock and the mix of one block.
//
// Threading contract
// - The main thread talks to the mixer only through commands (push) and reads what
//   the audio thread publishes (voice status, clock snapshot, output history). Both
//   are lock-free; nothing on the audio side allocates or blocks.
// - render() runs on exactly one thread at a time: the device's callback thread, or
//   the main thread when there is no device (offline rendering, before a device opens).
// - Clips, generators and recorders referenced by a command stay alive on the main
//   side (see retire) until the audio thread has applied every command up to the one
//   that dropped them.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_generator.h"
#include "platform/audio/mixer_voice.h"
#include "platform/audio/peak_limiter.h"
#include "platform/audio/spsc_queue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class AudioRecorder;

/// One instruction from the main thread to the audio thread.
struct MixCommand {
    enum class Type : uint8_t {
        SetClip, Play, Schedule, Stop, Pause, Unpause, SetVolume, SetPitch, SetLoop,
        SetIgnorePause, SetPosition, Release, SetMasterVolume, SetListenerPaused,
        AddGenerator, RemoveGenerator, SetRecorder,
    };
    Type type = Type::Stop;
    bool flag = false;       ///< Schedule: only move a start that is pending or playing
    int32_t slot = -1;       ///< voice or generator slot
    uint32_t seq = 0;        ///< the voice's command number (echoed in VoiceStatus::ackSeq)
    int64_t frame = 0;       ///< start frame, position
    double value = 0;        ///< volume, pitch
    const void* ptr = nullptr;  ///< clip, generator, recorder
};

struct VoiceStatus {
    std::atomic<uint32_t> ackSeq{0};
    std::atomic<VoiceState> state{VoiceState::Stopped};
    std::atomic<double> position{0};    ///< clip frames
    std::atomic<bool> finished{false};  ///< played to the clip's end (not looping)
};

/// A consistent reading of the clock, published once per rendered block.
struct ClockSnapshot {
    uint64_t audioFrames = 0;   ///< game audio mixed (halts while the listener is paused)
    uint64_t deviceFrames = 0;  ///< every frame delivered
    double stamp = 0;           ///< wall clock when the block was rendered
    int lastBlock = 0;          ///< frames of the last callback
    bool paused = false;
};

class Mixer {
public:
    struct Config {
        int sampleRate = 48000;
        int channels = 2;          ///< 1 or 2
        int maxSources = 4096;
        int maxGenerators = 64;
        int commandCapacity = 1 << 16;
    };
    static constexpr int kMaxBlock = 1024;      ///< frames mixed at once (larger requests are split)
    static constexpr int kHistoryFrames = 2048; ///< output kept for the spectrum

    explicit Mixer(const Config& config);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return config_.sampleRate; }
    int channels() const { return config_.channels; }
    int maxSources() const { return config_.maxSources; }

    // --- Main thread
    /// Queues a command; false when the queue is full.
    bool push(const MixCommand& command);
    /// Commands pushed so far, and commands the audio thread has applied.
    uint64_t pushed() const { return pushed_; }
    uint64_t applied() const { return applied_.load(std::memory_order_acquire); }
    /// A free voice slot, or -1 when all are taken. freeSlot is called after Release.
    int allocSlot();
    void freeSlot(int slot);
    /// The next command number of a slot (numbers keep rising across its occupants).
    uint32_t nextSeq(int slot);
    const VoiceStatus& status(int slot) const;
    /// Keeps `object` alive until every command pushed so far has been applied.
    void retire(std::shared_ptr<void> object);
    /// Drops retired objects the audio thread no longer uses.
    void collectRetired();
    /// When set, the mixer is no longer rendered (its engine closed); pushes are ignored.
    void detach() { detached_ = true; }
    bool detached() const { return detached_; }

    // --- Render thread
    /// Applies pending commands without mixing (the main thread calls it when it is
    /// the render thread: offline, or while no device runs).
    void applyPending();
    /// Mixes `frames` interleaved frames into `out` (overwriting it), applying pending
    /// commands first. `now` is the wall clock for the published snapshot.
    void render(float* out, int frames, double now);

    // --- Any thread
    ClockSnapshot snapshot() const;
    /// Copies the last `frames` (<= kHistoryFrames) output frames of `channel`, oldest first.
    void history(float* out, int frames, int channel) const;
    /// Frames rendered so far (device clock), as published after the last block.
    uint64_t framesRendered() const { return deviceFramesPublic_.load(std::memory_order_acquire); }
    /// The largest output magnitude since the last call (after the limiter, so at most 1).
    float takeOutputPeak() { return limiter_.takePeak(); }

private:
    using Voice = MixerVoice;
    class StartHeap;

    void apply(const MixCommand& c);
    void applyVoice(const MixCommand& c, Voice& v);
    void renderBlock(float* out, int frames);
    void startDue(StartHeap& heap, uint64_t blockStart, uint64_t limit);
    void activate(int slot, int offset);
    void deactivate(Voice& v);
    void unschedule(Voice& v);
    void schedule(Voice& v, int64_t frame);
    void finish(Voice& v);
    void publish(double now, int lastBlock);

    Config config_;
    SpscQueue<MixCommand> queue_;
    uint64_t pushed_ = 0;
    std::atomic<uint64_t> applied_{0};
    bool detached_ = false;

    // Main side
    std::vector<int> freeSlots_;
    std::vector<uint32_t> slotSeq_;
    std::vector<std::pair<uint64_t, std::shared_ptr<void>>> retired_;

    // Audio side
    std::vector<Voice> voices_;
    std::unique_ptr<VoiceStatus[]> status_;
    std::unique_ptr<StartHeap> pending_;        ///< scheduled voices that obey the pause
    std::unique_ptr<StartHeap> pendingIgnore_;  ///< scheduled voices that ignore it
    std::vector<int> active_;                   ///< playing voices
    struct Generator {
        AudioGenerator* gen = nullptr;
        bool ignorePause = false;
    };
    std::vector<Generator> generators_;
    AudioRecorder* recorder_ = nullptr;
    uint64_t audioFrames_ = 0;
    uint64_t deviceFrames_ = 0;
    uint64_t scheduleOrder_ = 0;
    float masterVolume_ = 1, masterGain_ = 1;
    PeakLimiter limiter_;
    bool paused_ = false;

    // Published
    mutable std::atomic<uint32_t> clockSeq_{0};
    std::atomic<uint64_t> pubAudioFrames_{0}, pubDeviceFrames_{0};
    std::atomic<double> pubStamp_{0};
    std::atomic<int> pubBlock_{0};
    std::atomic<bool> pubPaused_{false};
    std::atomic<uint64_t> deviceFramesPublic_{0};
    std::unique_ptr<std::atomic<float>[]> history_;  ///< kHistoryFrames × channels ring
};

}  // namespace engine
