/*
 * Keeps the process's single chat presence up to date. Each update makes the connection if needed,
 * passes it the identifier or an empty one when presence is off, rebuilds the presence if
 * something relevant changed, and then polls the connection. Copies that did not become the active
 * instance do nothing in update.
 */
#include "online/DiscordController.h"

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include <unistd.h>

namespace {

bool allDigits(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// A variable set to an empty string still overrides the record and returns empty without a
// warning, while a null pointer means the record is used.
std::string DiscordController::ResolveApplicationId(const std::string& fromRecord, const char* fromEnvironment) {
    const bool overridden = fromEnvironment != nullptr;
    std::string id = overridden ? std::string(fromEnvironment) : fromRecord;
    if (id.empty() || allDigits(id)) return id;
    // The value itself is not repeated: it may be anything.
    engine::log::warningf("Chat presence is off: the application identifier from {} is not a number",
                          overridden ? kClientIdVariable : "the constants record");
    return {};
}

DiscordController& DiscordController::Install(engine::Engine& engine) {
    for (DiscordController* c : engine.persistentScene().findComponents<DiscordController>()) return *c;
    engine::GameObject& object = engine.persistentScene().createObject(kObjectName);
    return object.addComponent<DiscordController>();
}

void DiscordController::awake() {
    // Only the first controller of the process speaks to the chat client.
    if (instance_) return;
    instance_ = this;
    applicationId = ResolveApplicationId(KrConstants::data().discordApplicationId, std::getenv(kClientIdVariable));
}

void DiscordController::onDestroy() {
    // A copy that never became the active one must not clear the pointer to the one that did.
    if (instance_ != this) return;
    client_.reset();  // closes the connection: the chat client clears the activity
    instance_ = nullptr;
}

// Both checks run on every call, so a scene change and a speed change seen together cause one
// rebuild. Speed is compared in rounded tenths: going from 1.1 to 1.12 stays at 11 and sends
// nothing.
bool DiscordController::watchChanged() {
    bool changed = false;
    if (engine::Engine* e = engine::Engine::current(); e && e->sceneGeneration() != sceneGeneration_) {
        sceneGeneration_ = e->sceneGeneration();
        changed = true;
    }
    const int tenths = int(std::lround(double(GCS::currentSpeedRun) * 10.0));
    if (GCS::speedTrialMode != speedTrial_ || tenths != speedTenths_) {
        speedTrial_ = GCS::speedTrialMode;
        speedTenths_ = tenths;
        changed = true;
    }
    return changed;
}

void DiscordController::update() {
    if (instance_ != this) return;
    // Made on the first update rather than in awake, so a makeTransport assigned after Install is
    // still used.
    if (!client_)
        client_ = std::make_unique<DiscordIpcClient>(makeTransport ? makeTransport() : std::make_unique<UnixIpcTransport>(),
                                                     long(::getpid()));
    const bool on = !applicationId.empty() && (!presenceAllowed || presenceAllowed());
    client_->setClientId(on ? applicationId : std::string());
    // While presence is off the stored values are left alone, so a difference that remains is
    // noticed when it comes back on.
    if (on) {
        if (watchChanged()) shouldUpdatePresence = true;
        if (shouldUpdatePresence) UpdatePresence();
    }
    client_->poll(clock ? clock() : steadySeconds());
}

void DiscordController::UpdatePresence() {
    // Cleared before the scene is described: when describeScene returns nullopt, nothing is
    // retried until the next change raises the flag again.
    shouldUpdatePresence = false;
    std::optional<PresenceScene> scene = describeScene ? describeScene() : std::optional<PresenceScene>(PresenceScene{});
    if (!scene) return;
    presence = BuildPresence(*scene);
    if (client_) client_->setActivity(presence);
}
