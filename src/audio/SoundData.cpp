/*
 * Carries one sound's settings between the level's JSON and its text form, and gets the sound
 * ready for play. Decode and CopyFrom change the settings but leave externalClip and
 * loadSuccessful alone; Prepare sets those from where the sound is found and whether it loads.
 * conductorFilename chooses its key by externalClip, so it depends on that flag matching the
 * current filename.
 */
#include "audio/SoundData.h"

#include "audio/AudioManager.h"
#include "audio/KrEditorUtils.h"
#include "base/GameConstants.h"
#include "level/LevelTextFormat.h"
#include "platform/log.h"

#include <cmath>

namespace KrLevelEditor {

namespace {

// An integer member; `value` is kept (with a warning) when the member is missing or
// not a number.
void readInt(const nlohmann::ordered_json& dict, const std::string& key, int& value) {
    auto it = dict.find(key);
    if (it == dict.end()) return;
    if (it->is_number()) {
        const double d = it->get<double>();
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined. A fraction is cut toward zero: 12.9 gives 12.
        if (std::isfinite(d) && d >= double(INT32_MIN) && d <= double(INT32_MAX)) {
            value = int(d);
            return;
        }
    }
    engine::log::warningf("The sound setting \"{}\" is not a whole number; it stays {}", key, value);
}

}  // namespace

SoundData::SoundData(bool itsASong, std::string filename, std::string filenameKey, std::string volumeKey,
                     std::string offsetKey)
    : filename(std::move(filename)),
      itsASong(itsASong),
      filenameKey(std::move(filenameKey)),
      volumeKey(std::move(volumeKey)),
      offsetKey(std::move(offsetKey)) {}

std::string SoundData::conductorFilename() const {
    if (!externalClip) return filename;
    const std::string key = AudioManager::ExternalClipKey(KrEditorUtils::LevelSoundPath(filename));
    // An empty cache key falls back to the name plus the external suffix, the second form Prepare
    // looks up among the prepared clips.
    return key.empty() ? filename + std::string(GCS::ExternalSoundSuffix) : key;
}

void SoundData::Decode(const nlohmann::ordered_json& dict, int version) {
    if (!dict.is_object()) return;
    auto it = dict.find(filenameKey);
    // A missing or non-text name becomes empty, unlike the numbers, which keep their earlier
    // values.
    filename = it != dict.end() && it->is_string() ? it->get<std::string>() : std::string();
    if (dict.contains(offsetKey)) {
        readInt(dict, offsetKey, offset);
        readInt(dict, volumeKey, volume);
    }
    // Undoes the old × 0.4 scale after the volume is read: a stored 40 becomes 100, and 25 becomes
    // 62 because 62.5 is floored.
    if (version <= 9 && !itsASong && KrEditorUtils::HasAudioFileExtension(filename))
        volume = int(std::floor(float(volume) / 0.4f));
}

// The volume is written unscaled, so a sound effect file reads back unchanged through Decode only
// with a version above 9. The offset comes last because it alone receives isLastValue.
std::string SoundData::Encode(bool isLastValue) const {
    using Vorlo::LevelText::AppendMember;
    std::string out;
    AppendMember(out, 2, filenameKey, Vorlo::LevelText::QuoteText(filename), false);
    out += '\n';
    AppendMember(out, 2, volumeKey, std::to_string(volume), false);
    out += '\n';
    AppendMember(out, 2, offsetKey, std::to_string(offset), isLastValue);
    out += '\n';
    return out;
}

// The keys, itsASong and the two load flags stay as they were, so the flags still describe the
// previous sound until Prepare runs.
void SoundData::CopyFrom(const SoundData& another) {
    filename = another.filename;
    offset = another.offset;
    volume = another.volume;
}

engine::Routine SoundData::Prepare() {
    loadSuccessful = false;
    const EditorAudioContext& ctx = EditorAudioContext::current();
    if (!ctx.preparedAudioClips) engine::log::error("preparedaudioclips is null");
    if (filename.empty()) engine::log::error("filename is null or empty");
    if (ctx.preparedAudioClips && (ctx.preparedAudioClips->count(filename) ||
                                   ctx.preparedAudioClips->count(filename + std::string(GCS::ExternalSoundSuffix)))) {
        engine::log::info("sound was already on preparedAudioClips");
        co_return;
    }
    // FindClip tells the kind without loading: an internal clip is finished here, and a file goes
    // on to the load below.
    switch (KrEditorUtils::FindClip(filename)) {
        case KrAudioLoadType::SuccessInternalClipLoaded:
            externalClip = false;
            loadSuccessful = true;
            co_return;
        case KrAudioLoadType::SuccessExternalClipLoaded: break;
        default:
            externalClip = false;
            co_return;
    }
    KrAudioLoadResult result;
    // Suspends this routine until the load ends; the outcome arrives in result.
    co_await RunAudioLoad(KrEditorUtils::AudioClipFromFilename(filename), result);
    // Must be set before conductorFilename() below, which otherwise returns the bare name instead
    // of the file's key.
    externalClip = true;
    // Only a clip that did load counts as loaded.
    loadSuccessful = result.succeeded();
    AudioManager* manager = AudioManager::Instance();
    const std::string key = conductorFilename();
    if (!manager || !manager->audioLib.count(key))
        engine::log::warning("Trying to find sound in library but was not found! " + key);
}

}  // namespace KrLevelEditor
