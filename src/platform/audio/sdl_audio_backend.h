// The SDL2 audio device.
#pragma once

#include "platform/audio/audio_backend.h"

#include <SDL.h>

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    /// `driver`: an SDL audio driver name ("dummy", "pulseaudio"...) or empty for SDL's
    /// choice (which honours SDL_AUDIODRIVER).
    explicit SdlAudioBackend(std::string driver = {});
    ~SdlAudioBackend() override;

    bool open(const AudioFormat& want, bool exact, AudioRenderer& renderer, AudioFormat& got,
              std::string& error) override;
    void close() override;
    bool lost() override;
    std::string name() const override;

private:
    static void SDLCALL callback(void* self, Uint8* stream, int len);

    std::string driver_;
    std::string opened_;  ///< the driver actually in use
    SDL_AudioDeviceID device_ = 0;
    AudioRenderer* renderer_ = nullptr;
    int channels_ = 2;
    bool initialised_ = false;
};

}  // namespace engine
