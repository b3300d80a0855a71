/*
 * Feeds the chat presence and the web portals from the running game. The presence gets two
 * callbacks that read the active scene, its controller and the saved setting when they are called,
 * so it holds no copy of its own here. The portal hooks wrap the callbacks already on a
 * controller's observer, which is why they go in last.
 */
#include "game/GameOnline.h"

#include "base/GameConstants.h"
#include "core/scrController.h"
#include "online/DiscordController.h"
#include "online/WebPortalStats.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "progress/Persistence.h"

std::optional<PresenceScene> DescribeSceneForPresence(const engine::Engine& engine) {
    const engine::Scene* active = engine.activeScene();
    const std::string name = active ? active->name() : std::string();
    if (name == GCNS::sceneLoading) return std::nullopt;
    PresenceScene p;
    if (name == GCNS::sceneEditor) {
        p.kind = PresenceScene::Kind::Editor;
        return p;
    }
    const scrController* c = scrController::instance();
    // The controller must belong to the active scene, or a controller from another scene would
    // lend its level's name to this one.
    if (c && c->gameworld && &c->scene() == active) {
        // A level file's scene is named by its path: the presence shows its song instead.
        p.kind = c->customLevel ? PresenceScene::Kind::CustomLevel : PresenceScene::Kind::Level;
        if (c->customLevel) p.songName = c->songTitle;
        else p.levelName = c->levelName;
        p.speedTrial = GCS::speedTrialMode;
        p.speedMultiplier = GCS::currentSpeedRun;
        return p;
    }
    p.progressStage = Persistence::GetOverallProgressStage();
    return p;
}

void InstallChatPresence(engine::Engine& engine) {
    DiscordController& presence = DiscordController::Install(engine);
    // The callback keeps this pointer, so the engine must outlive its last call.
    engine::Engine* e = &engine;
    presence.describeScene = [e] { return DescribeSceneForPresence(*e); };
    presence.presenceAllowed = [] { return Persistence::GetChatPresence(); };
}

void WireWebPortals(scrController& controller) {
    if (!GCS::d_kong && !GCS::d_newgrounds) return;
    // The earlier observer is moved out and called after the portal's step; a plain assignment
    // would drop it. Wiring the same controller twice would submit twice.
    auto scheduled = std::move(controller.observer.onSongScheduled);
    controller.observer.onSongScheduled = [scheduled] {
        scrKongAPI::SubmitProgress();
        if (scheduled) scheduled();
    };
    auto ended = std::move(controller.observer.onRunEnded);
    controller.observer.onRunEnded = [ended](bool won) {
        if (won) scrNewgroundsAPIManager::StaticCheckMedals();
        if (ended) ended(won);
    };
}
