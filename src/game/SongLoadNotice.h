// The notice a level shows before its run when its song could not be loaded: which
// file, why (in the player's language), and the choice to go back or to play on in
// silence. The run waits (no song, no countdown) until the player chooses.
#pragma once

#include "audio/KrAudioLoadResult.h"
#include "core/VorloBase.h"

#include <functional>
#include <string>

namespace engine {
class Scene;
class UIText;
class RectTransform;
}  // namespace engine

class SongLoadNotice : public VorloBase {
public:
    /// The song's bare file name and why it did not load.
    std::string songFile;
    KrAudioLoadType failure = KrAudioLoadType::ErrorFileNotFound;
    /// Called once when the player chooses to play without the song.
    std::function<void()> onPlayOn;

    /// The localized reason for a failed load of `type` ("" for a success).
    static std::string Reason(KrAudioLoadType type);

    /// Builds the notice over `scene` and holds the controller's start until it is
    /// answered. `unattended` (no player: autoplay or scripted presses) plays on at once.
    static SongLoadNotice& Show(engine::Scene& scene, std::string songFile, KrAudioLoadType failure, bool unattended,
                                std::function<void()> onPlayOn = {});

    /// The player's two answers.
    void PlayOn();
    void Back();

    bool answered() const { return answered_; }

    void update() override;

    engine::RectTransform* playOnButton = nullptr;
    engine::RectTransform* backButton = nullptr;

private:
    bool answered_ = false;
};
