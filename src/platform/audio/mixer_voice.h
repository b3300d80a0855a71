// One voice of the mixer (the audio-thread side of a source) and how it is rendered.
#pragma once

#include "platform/audio/audio_clip.h"

#include <cstdint>

namespace engine {

/// What the audio thread reports about one voice.
enum class VoiceState : uint8_t { Stopped, Scheduled, Playing, Paused };

/// Audio-thread state of one source. Only the render thread touches it.
struct MixerVoice {
    const AudioClip* clip = nullptr;
    double pos = 0;          ///< read position in clip frames
    double pitch = 1;
    float volume = 1;        ///< wanted gain
    float gain = 1;          ///< gain reached at the end of the last block (ramps to volume)
    bool loop = false;
    bool ignorePause = false;
    VoiceState state = VoiceState::Stopped;
    int64_t startFrame = 0;  ///< audio-clock frame of a pending start
    uint64_t order = 0;      ///< schedule order, breaks ties between equal starts
    int heapIndex = -1;      ///< place in a start heap, -1 when not scheduled
    bool inIgnoreHeap = false;
    int activeIndex = -1;    ///< place in the active list, -1 when not playing
    int blockOffset = 0;     ///< first frame of this block to fill (a start mid-block)
};

/// Mixes the voice into frames [v.blockOffset, frames) of `out` (interleaved,
/// `outChannels` of 1 or 2) and advances it. At a step of exactly 1 from a whole frame
/// the samples are copied; otherwise they are interpolated with the band-limited kernel.
/// The gain ramps linearly from v.gain to v.volume over the block.
/// Returns true when a non-looping voice has played its clip's last frame.
bool renderVoice(MixerVoice& v, float* out, int frames, int outChannels, int mixRate);

}  // namespace engine
