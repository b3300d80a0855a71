/*
 * Switches time scale and sound together; with no audio engine running, only the time scale
 * changes.
 */
#include "core/Pausing.h"

#include "input/KrInput.h"
#include "platform/audio/audio_engine.h"
#include "platform/time.h"

void Pausing::Set(bool paused) {
    engine::Time::timeScale = paused ? 0 : 1;
    if (auto* audio = engine::AudioEngine::current()) audio->setPaused(paused);
    if (!paused) KrInput::pauseMenuShowing = false;
}
