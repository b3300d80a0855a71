// The audio engine: one output (device, silent pacer or offline), the mixer, the
// audio clock, sources, clips, generators, the spectrum and recording.
//
// The audio clock
//   audioTime() counts the seconds of game audio mixed and handed to the output. It
//   stops while the listener is paused, and scheduled starts are kept on it (a start
//   at time t plays the frame round(t × rate) of the clock). Sources that ignore the
//   pause keep playing through it. The clock survives a device being lost and
//   reopened; it restarts from 0 only when the engine is closed and opened again.
//   smoothedAudioTime() is the same clock read on the main thread, interpolated from
//   the last callback by the wall clock (never more than one callback's worth), so it
//   moves every frame and never goes backwards.
//
// Threading
//   Every member function is for the main thread, except audioTime(), sampleRate()
//   and channels(), which any thread may call. The device callback never takes a lock
//   the main thread holds and never allocates; the main thread never waits for the
//   callback except when the command queue is full or a recording is stopped.
//
// Handles
//   Sources are shared_ptr<AudioSource> (SourcePtr); clips are shared_ptr<AudioClip>
//   (ClipPtr), shared by any number of sources; background loads are
//   shared_ptr<ClipLoad>. Generators are registered by shared_ptr and removed by id.
#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_generator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_loader.h"
#include "platform/audio/spectrum.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AudioLink;
class AudioRecorder;
class Mixer;

/// What openDevice asks for.
struct AudioDeviceConfig {
    int sampleRate = 48000;   ///< wished; the device's own rate is taken if it differs
    int channels = 2;         ///< 1 or 2
    int bufferFrames = 480;   ///< callback size (10 ms at 48 kHz); the device may change it
    int maxSources = 4096;    ///< voices available at once
    /// The output to use; null: SDL's default driver, then SDL's dummy driver.
    std::shared_ptr<AudioBackend> backend;
    /// Wall clock in seconds for the smoothed reading (tests pass a fake one); null:
    /// the steady clock.
    std::function<double()> clock;
};

class AudioEngine {
public:
    enum class Mode {
        Closed,   ///< nothing open: sources are inert
        Device,   ///< a device (or the simulated one) pulls the mix
        Silent,   ///< no device could be opened: a wall-clock thread drives the mix
        Offline,  ///< the host renders the mix itself (renderOffline)
    };

    AudioEngine();
    /// Closes the output.
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// The engine of this process (the most recently constructed live one), or null.
    static AudioEngine* current();

    // --- Output
    /// Opens the output: the configured backend, or SDL (default driver, then "dummy").
    /// If nothing opens, the mix runs silently on the wall clock, with a warning.
    /// Returns true when a device opened. Closes whatever was open before.
    bool openDevice(const AudioDeviceConfig& config = {});
    /// No device: the caller renders the mix with renderOffline (the headless host).
    void openOffline(int sampleRate = 48000, int channels = 2);
    /// Closes the output; sources made so far become inert.
    void close();
    Mode mode() const { return mode_; }
    /// The backend in use ("SDL pulseaudio", "silent", "offline", "closed").
    std::string outputName() const;

    /// Offline only: mixes, on this thread, every frame up to round(untilSeconds × rate)
    /// of the output (the host's virtual clock). If `capture` is given the rendered
    /// interleaved samples are appended to it.
    void renderOffline(double untilSeconds, std::vector<float>* capture = nullptr);

    /// Once per frame on the main thread: reopens a lost device, frees what the audio
    /// thread has let go of.
    void update();

    // --- Clock
    /// The audio clock in seconds (see above); exact, steps once per callback.
    double audioTime() const;
    /// Frames of the audio clock.
    uint64_t audioFrames() const;
    /// The audio clock interpolated for this moment; monotonic.
    double smoothedAudioTime();
    /// Seconds of output delivered, pauses included (the device's own clock).
    double outputTime() const;
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    /// Frames per callback (0 when closed).
    int bufferFrames() const { return bufferFrames_; }

    // --- Listener
    /// Gain applied to the whole mix (0 and up; ramped over one block).
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }
    /// Pauses every source that does not ignore the pause, and the audio clock.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // --- Sources and clips
    /// A new source (inert, with a warning, when closed or out of voices).
    SourcePtr createSource(ClipPtr clip = nullptr);
    /// Decodes a file now, resampled to the output rate.
    ClipResult loadClip(const std::string& path);
    /// Decodes a file on the worker thread, resampled to the output rate.
    std::shared_ptr<ClipLoad> loadClipAsync(const std::string& path);
    /// A clip made from samples (generated sounds); null on bad arguments.
    static ClipPtr clipFromSamples(std::vector<float> interleaved, int channels, int sampleRate,
                                   std::string name = "clip");

    // --- Generators
    /// Installs a per-block generator; it runs after the sources are mixed and before
    /// the master volume. Returns its id, or -1 when closed or all slots are taken.
    int addGenerator(std::shared_ptr<AudioGenerator> generator, bool ignorePause = false);
    void removeGenerator(int id);

    // --- Spectrum
    /// Fills `out` (a power of two, 16..1024 bins; 1024 is the usual) with the amplitude
    /// spectrum of the last 2 × out.size() frames of the mix, or of `source`'s output
    /// (before the master volume) when given. Returns false, with zeros, when there is
    /// nothing to analyse (closed, bad size, source silent).
    bool spectrum(std::span<float> out, const AudioSource* source = nullptr, int channel = 0,
                  SpectrumWindow window = SpectrumWindow::BlackmanHarris);

    // --- Level
    /// The largest sample magnitude of the mix since the last call (0: silence since);
    /// the output is limited to full scale, so it is at most 1.
    float takeOutputPeak();

    // --- Recording
    /// Writes everything mixed from now on to a 32-bit float WAV file (exact in offline
    /// mode). Replaces a recording in progress. False, with an error logged, when the
    /// file cannot be created or nothing is open.
    bool startRecording(const std::string& wavPath);
    /// Finishes the file. False when frames were lost or the disk refused a write.
    /// With a device, waits up to 0.2 s for the audio thread to let go of the recorder;
    /// if it does not, the file is finished by a later update() (or close()).
    bool stopRecording();
    bool recording() const { return recorder_ != nullptr; }

private:
    class Renderer;
    void begin(int rate, int channels, int bufferFrames, int maxSources);
    bool openBackend(std::shared_ptr<AudioBackend> backend, bool exact, const AudioFormat& want, AudioFormat& got);
    void fallBackToSilent(const AudioFormat& format);
    void reopen();
    double wallNow() const;
    bool sourceSpectrum(std::span<float> in, const AudioSource& source, int channel);

    Mode mode_ = Mode::Closed;
    std::shared_ptr<AudioLink> link_;
    std::unique_ptr<Renderer> renderer_;
    std::shared_ptr<AudioBackend> backend_;
    bool sdlDefault_ = false;  ///< the backend is SDL's default driver (dummy may follow)
    AudioDeviceConfig config_;
    int rate_ = 48000, channels_ = 2, bufferFrames_ = 0;
    float masterVolume_ = 1;
    bool paused_ = false;
    double lastSmoothed_ = 0;
    std::vector<std::shared_ptr<AudioGenerator>> generators_;
    std::shared_ptr<AudioRecorder> recorder_;
    SpectrumAnalyzer analyzer_;
    std::vector<float> spectrumInput_;
    std::vector<float> offlineBuffer_;
    std::unique_ptr<ClipLoader> loader_;
    AudioEngine* previous_ = nullptr;
};

}  // namespace engine
