#include "platform/audio/sdl_audio_backend.h"

#include <algorithm>

namespace engine {

SdlAudioBackend::SdlAudioBackend(std::string driver) : driver_(std::move(driver)) {}

SdlAudioBackend::~SdlAudioBackend() { close(); }

bool SdlAudioBackend::open(const AudioFormat& want, bool exact, AudioRenderer& renderer, AudioFormat& got,
                           std::string& error) {
    close();
    if (!driver_.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver_.c_str());
    const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!driver_.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    if (rc != 0) {
        error = std::string("SDL audio could not start: ") + SDL_GetError();
        return false;
    }
    initialised_ = true;
    const char* current = SDL_GetCurrentAudioDriver();
    opened_ = current ? current : "?";

    SDL_AudioSpec spec{}, have{};
    spec.freq = want.sampleRate;
    spec.format = AUDIO_F32SYS;
    spec.channels = Uint8(std::clamp(want.channels, 1, 2));
    spec.samples = Uint16(std::clamp(want.bufferFrames, 64, 8192));
    spec.callback = &SdlAudioBackend::callback;
    spec.userdata = this;
    // The format, channels and buffer size are always ours (SDL converts); the rate may
    // follow the device unless the mixer is already committed to one. (SDL 2.26 with
    // SDL_AUDIO_ALLOW_SAMPLES_CHANGE and a size that is not a power of two hands the
    // callback a longer length than its buffer, so the size is never left to SDL.)
    const int allowed = exact ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
    renderer_ = &renderer;
    channels_ = spec.channels;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, &have, allowed);
    if (device_ == 0) {
        error = std::string("SDL could not open an audio device (") + opened_ + "): " + SDL_GetError();
        close();
        return false;
    }
    got.sampleRate = have.freq;
    got.channels = have.channels;
    got.bufferFrames = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioBackend::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback to return
        device_ = 0;
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
    }
    renderer_ = nullptr;
}

bool SdlAudioBackend::lost() {
    return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

std::string SdlAudioBackend::name() const { return "SDL " + opened_; }

void SDLCALL SdlAudioBackend::callback(void* self, Uint8* stream, int len) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    const int frames = len / int(sizeof(float) * size_t(b->channels_));
    b->renderer_->render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
