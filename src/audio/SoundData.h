// The settings of one sound of a level (its song or a sound effect) as the level
// file stores them, and their preparation for play.
#pragma once

#include "platform/routine.h"

#include <nlohmann/json.hpp>

#include <string>

namespace KrLevelEditor {

class SoundData {
public:
    std::string filename;
    int volume = 100;  ///< percent
    int offset = 0;    ///< milliseconds
    bool externalClip = false;
    bool loadSuccessful = false;
    bool itsASong = false;
    std::string filenameKey, volumeKey, offsetKey;

    SoundData(bool itsASong, std::string filename, std::string filenameKey, std::string volumeKey, std::string offsetKey);

    float volumePercentage() const { return float(volume) * 0.01f; }
    float offsetInSeconds() const { return float(offset) * 0.001f; }
    /// The key under which the audio manager caches this sound: the file's cache key
    /// (AudioManager::ExternalClipKey) for a file beside the level, else the name.
    std::string conductorFilename() const;

    /// Reads the three keys from a level's settings. `version` is the document's
    /// format version: up to 9, the volume of a sound effect file was stored × 0.4.
    void Decode(const nlohmann::ordered_json& dict, int version);
    /// The three members (filename, volume, offset) as level file text; the last one
    /// ends the dictionary when `isLastValue`.
    std::string Encode(bool isLastValue) const;
    void CopyFrom(const SoundData& another);
    /// Finds the sound and loads it when it is a file, over as many frames as it takes.
    /// The object must outlive the routine.
    engine::Routine Prepare();
};

}  // namespace KrLevelEditor
