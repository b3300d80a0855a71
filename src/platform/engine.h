// The engine: loaded scenes, the scene registry, and the frame loop.
//
// One frame (Engine::step) runs, in this order:
//   1. time advances (scaled by Time::timeScale);
//   2. FramePhase::Early callbacks (input state, audio polling);
//   3. pending scene loads and background scene builds progress;
//   4. start() of components that have not started;
//   5. update() of every enabled component of every active object, sorted by
//      Component::updateOrder() and then by creation (conductor < planets < controller);
//   6. tweens advance, then routines whose wait is over resume; then
//      FramePhase::AfterUpdate callbacks;
//   7. lateUpdate() in the same order;
//   8. FramePhase::Late callbacks, then deferred destruction;
//   9. FramePhase::Render callbacks (the host draws and takes screenshots);
//  10. FramePhase::EndOfFrame callbacks (per-frame input state is cleared).
#pragma once

#include "platform/scene.h"
#include "platform/time.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RoutineScheduler;
class TweenManager;

enum class FramePhase { Early, AfterUpdate, Late, Render, EndOfFrame };

/// Progress of a scene built in the background (Engine::loadSceneAsync).
struct AsyncSceneLoad {
    std::string name;
    float progress = 0;      ///< 0..1
    bool isDone = false;     ///< built and (if allowed) made active
    bool failed = false;     ///< the name was not registered
    bool allowActivation = true;  ///< when false, the built scene waits at progress 0.9
};

class Engine {
public:
    /// Builds a scene in one call.
    using SceneFactory = std::function<void(Scene&)>;
    /// Builds a scene a step at a time, one call per frame, until it returns true.
    using SteppedSceneFactory = std::function<bool(Scene&)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process (the most recently constructed live one), or null.
    static Engine* current();

    // --- Scene registry
    void registerScene(const std::string& name, SceneFactory factory);
    void registerSteppedScene(const std::string& name, SteppedSceneFactory factory);
    bool hasScene(const std::string& name) const;

    /// Unloads every loaded scene (persistent objects stay) and builds `name` at the
    /// start of the next frame. Returns false (and logs an error) when unknown.
    bool loadScene(const std::string& name);
    /// Builds `name` beside the loaded scenes over the following frames and makes it
    /// active when done (and allowed).
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(const std::string& name);
    /// Unloads one loaded scene at the end of the frame.
    void unloadScene(const std::string& name);
    /// Builds and activates a scene immediately (tests and start-up). Called during a
    /// frame, the scenes it replaces stop running at once and are destroyed at the end
    /// of that frame, so the code that called it is not pulled from under itself.
    Scene& loadSceneNow(const std::string& name);

    Scene* activeScene() const { return active_; }
    void setActiveScene(Scene& scene) { active_ = &scene; }
    Scene* findScene(const std::string& name) const;
    std::vector<std::string> loadedSceneNames() const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    /// Objects here survive scene loads (audio manager, online services).
    Scene& persistentScene() { return *persistent_; }
    const Scene& persistentScene() const { return *persistent_; }
    void dontDestroyOnLoad(GameObject& object);

    /// An empty scene made active (for tests and tools).
    Scene& createEmptyScene(const std::string& name);

    // --- Frame loop
    /// Runs one frame that lasted `unscaledDeltaSeconds`.
    void step(double unscaledDeltaSeconds);
    /// Registers a callback for a phase; lower `order` runs first. Returns an id.
    int addFrameCallback(FramePhase phase, std::function<void()> fn, int order = 0);
    void removeFrameCallback(int id);

    /// Asks the host to stop after this frame with `code`.
    void quit(int code = 0) { quitRequested_ = true; exitCode_ = code; }
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

    /// Finds the first component of type T in the active scene, then any loaded scene,
    /// then the persistent scene.
    template <class T> T* findComponent() const {
        if (active_)
            if (T* t = active_->findComponent<T>()) return t;
        for (auto& s : scenes_)
            if (T* t = s->findComponent<T>()) return t;
        return persistent_->findComponent<T>();
    }

    /// The tweens of this engine (also TweenManager::current() while it is the newest).
    TweenManager& tweens() { return *tweens_; }
    /// The routines of this engine (also RoutineScheduler::current()).
    RoutineScheduler& routines() { return *routines_; }

    /// Number of scene loads completed so far (managers use it to drop cached
    /// `instance` pointers that belonged to an unloaded scene).
    uint64_t sceneGeneration() const { return sceneGeneration_; }

private:
    struct Registered {
        SceneFactory once;
        SteppedSceneFactory stepped;
    };
    struct Building {
        std::unique_ptr<Scene> scene;
        std::shared_ptr<AsyncSceneLoad> load;
        int steps = 0;
    };
    struct Callback {
        int id;
        int order;
        std::function<void()> fn;
    };

    Scene& replaceScenes(const std::string& name, bool deferDestruction);
    void runCallbacks(FramePhase phase);
    void processSceneChanges();
    bool buildStep(Building& b);
    struct FrameLists {
        std::vector<Component*> start, update, lateUpdate;
    };

    void rebuildUpdateList();
    void sortUpdateListsWhole();
    void mergeUpdateListChanges();

    // Declared first so they outlive the scenes: objects going away unregister from them.
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::map<std::string, Registered> registry_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::string pendingLoad_;
    std::vector<std::string> pendingUnload_;
    std::vector<Building> building_;
    std::map<FramePhase, std::vector<Callback>> callbacks_;
    int nextCallbackId_ = 1;
    // The listed scenes' components in update order: those not started yet, those with
    // an update() and those with a lateUpdate() of their own.
    std::vector<UpdateSlot> toStart_, toUpdate_, toLateUpdate_;
    std::vector<UpdateSlot> mergeScratch_;
    std::vector<UpdateSlot> joinedScratch_;
    std::vector<uint64_t> leftScratch_;
    FrameLists frameLists_;               ///< this frame's copies of the lists
    std::vector<uint64_t> listedScenes_;  ///< what the lists were built from
    std::vector<uint64_t> listVersions_;
    std::vector<uint64_t> versionScratch_;
    bool inStep_ = false;
    std::vector<std::unique_ptr<Scene>> retired_;  ///< replaced mid-frame; freed at its end
    bool quitRequested_ = false;
    int exitCode_ = 0;
    uint64_t sceneGeneration_ = 0;
    Engine* previous_ = nullptr;
};

}  // namespace engine
