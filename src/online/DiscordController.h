// The chat presence of the game: one object that outlives scene loads, tells the
// chat client what the player is doing and keeps the connection going.
//
// The game describes the scene through `describeScene` (set where the game is put
// together); the presence is sent at start, when a scene becomes active and when
// the speed multiplier changes. Presence is off when the application identifier is
// empty (the constants record's `discordApplicationId`, overridden by the
// environment variable VORLO_DISCORD_CLIENT_ID) or when `presenceAllowed` (the
// player's setting) says no; switching it off closes the connection.
//
// The game has no join or spectate feature, so it does not ask for those events,
// and it never registers itself as a launcher with the chat client.
#pragma once

#include "online/DiscordIpcClient.h"
#include "online/DiscordPresence.h"
#include "platform/object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

class DiscordController : public engine::Component {
public:
    static constexpr const char* kObjectName = "DiscordController";
    static constexpr const char* kClientIdVariable = "VORLO_DISCORD_CLIENT_ID";

    /// The scene now; nullopt keeps the presence as it is (the loading scene).
    std::function<std::optional<PresenceScene>()> describeScene;
    /// The player's setting; unset counts as allowed.
    std::function<bool()> presenceAllowed;
    /// Seconds of a steady clock (the connection's timeouts are in real time);
    /// unset: std::chrono::steady_clock.
    std::function<double()> clock;
    /// The transport of the connection; unset: the chat client's Unix socket.
    std::function<std::unique_ptr<IpcTransport>()> makeTransport;

    /// The application identifier in use (empty: presence off).
    std::string applicationId;
    /// The record last built.
    DiscordActivity presence;
    /// The presence must be built and sent again.
    bool shouldUpdatePresence = true;

    /// The active controller, or null.
    static DiscordController* instance() { return instance_; }
    /// The controller of `engine`'s persistent scene, created when missing.
    static DiscordController& Install(engine::Engine& engine);
    /// The identifier from the record unless the variable is set (even to nothing:
    /// that switches presence off). An identifier that is not all digits is refused.
    static std::string ResolveApplicationId(const std::string& fromRecord, const char* fromEnvironment);

    void awake() override;
    void update() override;
    void onDestroy() override;

    /// Builds the presence of the scene now and hands it to the connection.
    void UpdatePresence();
    /// The connection (null for a copy that did not become the active controller).
    DiscordIpcClient* client() { return client_.get(); }

private:
    bool watchChanged();

    static inline DiscordController* instance_ = nullptr;
    std::unique_ptr<DiscordIpcClient> client_;
    uint64_t sceneGeneration_ = 0;
    bool speedTrial_ = false;
    int speedTenths_ = 10;
};
