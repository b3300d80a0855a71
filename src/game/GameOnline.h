// Where the game meets its online services: the chat presence learns from here which
// scene the player is in and whether the player allows it, and a play scene's
// controller tells the web portals (switched off on the desktop) about progress.
#pragma once

#include "online/DiscordPresence.h"

#include <optional>

class scrController;
namespace engine {
class Engine;
}

/// The scene of `engine` as the presence describes it; nullopt in the loading scene
/// (the presence stays as it was until the scene it loads is active).
std::optional<PresenceScene> DescribeSceneForPresence(const engine::Engine& engine);

/// Puts the chat presence into the persistent scene of `engine`, told by the scene
/// description above and the "Show what I play in chat" setting.
void InstallChatPresence(engine::Engine& engine);

/// Hooks the portal statistics to a play scene's controller: progress is submitted
/// once its saved data is set up (the song is scheduled), medals checked when it
/// lands on the end portal. Call after the run's own observers are set.
void WireWebPortals(scrController& controller);
