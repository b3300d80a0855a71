// The outcome of loading a sound, and the step type of the loading routines.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/routine.h"

#include <optional>
#include <string>
#include <string_view>

enum class KrAudioLoadType {
    SuccessExternalClipLoaded = 0,
    SuccessInternalClipLoaded = 1,
    ErrorFileNotFound = 2,
    ErrorLoadingMP3 = 3,
    ErrorLoadingOggVorbis = 4,
    ErrorFormatNotSupported = 5,
};

/// The enumerator's name ("ErrorFileNotFound").
std::string_view KrAudioLoadTypeName(KrAudioLoadType type);

struct KrAudioLoadResult {
    KrAudioLoadType type = KrAudioLoadType::ErrorFileNotFound;
    engine::ClipPtr clip;

    bool succeeded() const {
        return type == KrAudioLoadType::SuccessExternalClipLoaded || type == KrAudioLoadType::SuccessInternalClipLoaded;
    }
    /// "type: <kind> clip: <clip name>", or "(null)" for the clip when there is none.
    std::string ToString() const;
};

/// One step of a loading routine: a result, or nothing when the routine waits for the
/// next frame before going on.
using KrAudioLoadStep = std::optional<KrAudioLoadResult>;
/// A loading routine: each next() runs one step.
using KrAudioLoadRoutine = engine::Generator<KrAudioLoadStep>;

/// Runs a loading routine to its end inside a routine, one step per frame while it
/// waits, and keeps the last result it produced in `last`.
engine::Routine RunAudioLoad(KrAudioLoadRoutine routine, KrAudioLoadResult& last);

/// Drives a loading routine to its end on this thread (tools and tests): `betweenSteps`
/// runs whenever the routine waits. Returns the last result (ErrorFileNotFound with no
/// clip when it produced none).
template <class F> KrAudioLoadResult RunAudioLoadNow(KrAudioLoadRoutine routine, F&& betweenSteps) {
    KrAudioLoadResult last;
    while (routine.next()) {
        if (routine.value()) last = *routine.value();
        else betweenSteps();
    }
    return last;
}
