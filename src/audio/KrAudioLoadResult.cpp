/*
 * Turns load outcomes into text and drives a loading routine from inside another routine.
 */
#include "audio/KrAudioLoadResult.h"

std::string_view KrAudioLoadTypeName(KrAudioLoadType type) {
    switch (type) {
        case KrAudioLoadType::SuccessExternalClipLoaded: return "SuccessExternalClipLoaded";
        case KrAudioLoadType::SuccessInternalClipLoaded: return "SuccessInternalClipLoaded";
        case KrAudioLoadType::ErrorFileNotFound: return "ErrorFileNotFound";
        case KrAudioLoadType::ErrorLoadingMP3: return "ErrorLoadingMP3";
        case KrAudioLoadType::ErrorLoadingOggVorbis: return "ErrorLoadingOggVorbis";
        case KrAudioLoadType::ErrorFormatNotSupported: return "ErrorFormatNotSupported";
    }
    return "?";
}

std::string KrAudioLoadResult::ToString() const {
    std::string s = "type: ";
    s += KrAudioLoadTypeName(type);
    s += " clip: ";
    s += clip ? clip->name() : std::string("(null)");
    return s;
}

// `last` is written across frames, so it must outlive the returned routine.
engine::Routine RunAudioLoad(KrAudioLoadRoutine routine, KrAudioLoadResult& last) {
    while (routine.next()) {
        // A result costs no frame: the loop resumes the routine at once, so code after its final
        // yield, such as caching the clip, still runs.
        if (routine.value()) last = *routine.value();
        else co_await engine::nextFrame();
    }
}
