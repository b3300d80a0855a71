// The scene's effect player: one-shot effects from a fixed list, played by index.
//
// Indexes the game uses (content/sounds/README.md has the whole list): 0 speed-up
// floor, 1 slow-down floor, 2 every move and confirmation in the pause and settings
// menu, 3 a failed boss run with a new best after a long time.
#pragma once

#include "audio/KrAudioSource.h"
#include "platform/object.h"

namespace engine {
class Scene;
}

#include <array>
#include <string_view>
#include <vector>

class scrSfx : public engine::Component {
public:
    /// The effect clips of the game, in index order (internal clip names).
    static constexpr std::array<std::string_view, 11> kDefaultEffects{
        "sfxSpeedUp", "sfxSpeedDown", "sfxMenuMove", "sfxNewBest",   "sfxMenuSelect", "sfxMenuBack",
        "sfxFail",    "sfxWin",       "sfxCheckpoint", "sfxPortal", "sfxCountdownGo"};

    /// The scene's effect player (set when it is created), or null.
    static scrSfx* instance;

    std::vector<engine::ClipPtr> arrSfx;
    /// The source that plays them: the object's first audio source.
    KrAudioSource* src = nullptr;
    /// The source's configured volume, read when the object is created.
    float baseVolume = 1;

    /// Gives `scene` its effect player: an object "Sfx" with a source at volume 1 and
    /// the game's effect list. Every scene that plays effects (play scenes with their
    /// pause menu, calibration, the menus) makes one.
    static scrSfx& AddTo(engine::Scene& scene);

    void awake() override;
    void onDestroy() override;

    /// Fills arrSfx with kDefaultEffects from the audio manager's cache.
    void LoadDefaultEffects();
    /// Plays effect `num` once at baseVolume × `volume`; an index outside the list is
    /// logged and nothing plays.
    void Play(int num, bool ignoreListenerPause = false, float volume = 1);
};
