/*
 * Runs the frame loop and owns the scenes it drives. loadScene, unloadScene and loadSceneAsync
 * only queue requests; processSceneChanges carries them out near the start of step(), before the
 * update lists are rebuilt, so a new scene takes part in that same frame. loadSceneNow skips the
 * queue and, during a frame, parks the replaced scenes in retired_ because the frame's lists still
 * point into them. The lists stay sorted between frames and are either patched from the scenes'
 * change logs or sorted afresh.
 */
#include "platform/engine.h"

#include "platform/current_instance.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/tween.h"

#include <algorithm>

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine()
    : tweens_(std::make_unique<TweenManager>()),
      routines_(std::make_unique<RoutineScheduler>()),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    retired_.clear();
    scenes_.clear();
    persistent_.reset();
    unlinkCurrent(g_current, this, &Engine::previous_);
}

Engine* Engine::current() { return g_current; }

void Engine::registerScene(const std::string& name, SceneFactory factory) {
    registry_[name] = Registered{std::move(factory), nullptr};
}

void Engine::registerSteppedScene(const std::string& name, SteppedSceneFactory factory) {
    registry_[name] = Registered{nullptr, std::move(factory)};
}

bool Engine::hasScene(const std::string& name) const { return registry_.count(name) > 0; }

// Only notes the name. One slot holds it, so of two calls before the next frame the later wins; an
// unknown name leaves an earlier request standing.
bool Engine::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        log::errorf("Scene '{}' is not registered", name);
        return false;
    }
    pendingLoad_ = name;
    return true;
}

// The caller shares the returned handle with the build queue. An unknown name gives a handle
// already marked done and failed, so a loop waiting for isDone ends.
std::shared_ptr<AsyncSceneLoad> Engine::loadSceneAsync(const std::string& name) {
    auto load = std::make_shared<AsyncSceneLoad>();
    load->name = name;
    if (!hasScene(name)) {
        log::errorf("Scene '{}' is not registered", name);
        load->failed = true;
        load->isDone = true;
        return load;
    }
    building_.push_back(Building{std::make_unique<Scene>(name), load, 0});
    return load;
}

void Engine::unloadScene(const std::string& name) { pendingUnload_.push_back(name); }

// Calls the factory one time and returns true once the scene is complete. The name must be
// registered, since at() throws otherwise; callers check hasScene before a build begins.
bool Engine::buildStep(Building& b) {
    const Registered& r = registry_.at(b.scene->name());
    ++b.steps;
    if (r.once) {
        r.once(*b.scene);
        return true;
    }
    return r.stepped(*b.scene);
}

Scene& Engine::loadSceneNow(const std::string& name) { return replaceScenes(name, inStep_); }

// Drops every loaded scene and builds the named one to completion before returning. The persistent
// scene is not in scenes_ and so is untouched. An unregistered name still yields a valid, empty,
// active scene.
Scene& Engine::replaceScenes(const std::string& name, bool deferDestruction) {
    for (auto& s : scenes_) {
        if (deferDestruction) {
            // The flag makes runnable() skip these components for the rest of the frame, while
            // retired_ keeps the memory behind the frame's component pointers alive.
            s->unloading_ = true;
            retired_.push_back(std::move(s));
        } else {
            s.reset();
        }
    }
    scenes_.clear();
    active_ = nullptr;
    ++sceneGeneration_;
    auto scene = std::make_unique<Scene>(name);
    Scene& ref = *scene;
    scenes_.push_back(std::move(scene));
    active_ = &ref;
    if (hasScene(name)) {
        Building b{nullptr, nullptr, 0};
        // Only borrowed: scenes_ owns the scene. The release() after the loop gives the pointer up
        // without deleting it, or the scene would be freed twice. A stepped factory runs all its
        // steps here, with no frames between.
        b.scene.reset(&ref);
        while (!buildStep(b)) {
        }
        (void)b.scene.release();
    } else {
        log::errorf("Scene '{}' is not registered", name);
    }
    return ref;
}

Scene& Engine::createEmptyScene(const std::string& name) {
    auto scene = std::make_unique<Scene>(name);
    Scene& ref = *scene;
    scenes_.push_back(std::move(scene));
    active_ = &ref;
    return ref;
}

Scene* Engine::findScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

std::vector<std::string> Engine::loadedSceneNames() const {
    std::vector<std::string> names;
    for (auto& s : scenes_) names.push_back(s->name());
    return names;
}

void Engine::dontDestroyOnLoad(GameObject& object) {
    if (&object.scene() == persistent_.get()) return;
    object.scene().moveObjectTo(object, *persistent_);
}

int Engine::addFrameCallback(FramePhase phase, std::function<void()> fn, int order) {
    int id = nextCallbackId_++;
    auto& list = callbacks_[phase];
    list.push_back(Callback{id, order, std::move(fn)});
    // Stable, so callbacks with equal order keep their registration order: orders 0, 5, 0 with ids
    // 1, 2, 3 run as 1, 3, 2.
    std::stable_sort(list.begin(), list.end(), [](const Callback& a, const Callback& b) { return a.order < b.order; });
    return id;
}

void Engine::removeFrameCallback(int id) {
    for (auto& [phase, list] : callbacks_)
        std::erase_if(list, [id](const Callback& c) { return c.id == id; });
}

void Engine::runCallbacks(FramePhase phase) {
    auto it = callbacks_.find(phase);
    if (it == callbacks_.end()) return;
    // Copy: a callback may add or remove callbacks.
    auto list = it->second;
    for (auto& c : list) c.fn();
}

void Engine::processSceneChanges() {
    for (const std::string& name : pendingUnload_) {
        auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s->name() == name; });
        if (it == scenes_.end()) continue;
        // Cleared before the erase so that active_ does not point at a freed scene. The latest
        // loaded scene left then takes over: with A, B, C loaded and C active, unloading C
        // activates B.
        if (active_ == it->get()) active_ = nullptr;
        scenes_.erase(it);
        if (!active_ && !scenes_.empty()) active_ = scenes_.back().get();
    }
    pendingUnload_.clear();

    if (!pendingLoad_.empty()) {
        // Taken out before the build, so a factory that calls loadScene itself queues a request
        // for the next frame instead of having it wiped.
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        building_.clear();
        replaceScenes(name, false);  // nothing of this frame has run yet
    }

    for (size_t i = 0; i < building_.size();) {
        Building& b = building_[i];
        // Progress below 0.9 means still building. Each unfinished step adds 0.1 but stops at
        // 0.89, so a factory needing ten or more calls shows 0.8, then 0.89, and stays there until
        // it returns true.
        if (!b.load->isDone && b.load->progress < 0.9f) {
            if (buildStep(b))
                b.load->progress = 0.9f;
            else
                b.load->progress = std::min(0.89f, b.load->progress + 0.1f);
        }
        if (b.load->progress >= 0.9f && b.load->allowActivation) {
            b.load->progress = 1;
            b.load->isDone = true;
            Scene& ref = *b.scene;
            scenes_.push_back(std::move(b.scene));
            active_ = &ref;
            ++sceneGeneration_;
            building_.erase(building_.begin() + long(i));
            continue;
        }
        ++i;
    }
}

namespace {
// Sequence settles equal orders, so whole sorting and merging agree on one order even though
// std::sort is not stable.
bool runsBefore(const UpdateSlot& a, const UpdateSlot& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
}

// A component of a scene replaced during this frame does not run any more.
bool runnable(const Component& c) { return c.isActiveAndEnabled() && !c.scene().unloading(); }
}  // namespace

// Returns early when neither the set of scenes nor their structure versions moved since the last
// call. Change logs are usable only while the lists cover the same scenes; otherwise everything is
// sorted again.
void Engine::rebuildUpdateList() {
    // Built in kept buffers and compared: an unchanged frame allocates nothing.
    std::vector<uint64_t>& listed = versionScratch_;
    listed.clear();
    listed.push_back(persistent_->serial());
    listed.push_back(sceneGeneration_);
    for (auto& s : scenes_) listed.push_back(s->serial());
    const bool sameScenes = listed == listedScenes_;
    if (!sameScenes) listedScenes_.swap(listed);
    listed.clear();
    listed.push_back(persistent_->structureVersion());
    for (auto& s : scenes_) listed.push_back(s->structureVersion());
    if (sameScenes && listed == listVersions_) return;
    listVersions_.swap(listed);

    bool whole = !sameScenes || persistent_->changes_.whole;
    for (auto& s : scenes_) whole = whole || s->changes_.whole;
    if (whole) sortUpdateListsWhole();
    else mergeUpdateListChanges();
    // Both paths have taken in the logged changes by now; keeping the logs would add the same
    // components again at the next merge.
    auto forget = [](Scene& s) {
        s.changes_.joined.clear();
        s.changes_.left.clear();
        s.changes_.whole = false;
    };
    forget(*persistent_);
    for (auto& s : scenes_) forget(*s);
}

void Engine::sortUpdateListsWhole() {
    for (auto* list : {&toStart_, &toUpdate_, &toLateUpdate_}) list->clear();
    auto collect = [&](Scene& s) {
        for (auto& o : s.objects())
            for (auto& c : o->components()) {
                const UpdateSlot slot{c->updateOrder(), c->sequence_, c.get(), c->hasUpdate_, c->hasLateUpdate_};
                if (!c->started_) toStart_.push_back(slot);
                if (slot.update) toUpdate_.push_back(slot);
                if (slot.lateUpdate) toLateUpdate_.push_back(slot);
            }
    };
    collect(*persistent_);
    for (auto& s : scenes_) collect(*s);
    for (auto* list : {&toStart_, &toUpdate_, &toLateUpdate_}) std::sort(list->begin(), list->end(), runsBefore);
}

// The same order as sorting everything again, without a pass over the components that
// stayed: a big scene (a level of ten thousand floors and their views) changes with every
// edit in the editor, and its floors have nothing to do each frame.
void Engine::mergeUpdateListChanges() {
    std::vector<UpdateSlot>& joined = joinedScratch_;
    std::vector<uint64_t>& left = leftScratch_;
    joined.clear();
    left.clear();
    auto take = [&](Scene& s) {
        joined.insert(joined.end(), s.changes_.joined.begin(), s.changes_.joined.end());
        left.insert(left.end(), s.changes_.left.begin(), s.changes_.left.end());
    };
    take(*persistent_);
    for (auto& s : scenes_) take(*s);
    if (!left.empty()) {
        // Those that left are freed: known by sequence, never touched.
        std::sort(left.begin(), left.end());
        auto gone = [&](const UpdateSlot& k) { return std::binary_search(left.begin(), left.end(), k.sequence); };
        // joined is filtered as well: a component that came and went between two rebuilds is in
        // both logs, and its pointer is already dead.
        for (auto* list : {&toStart_, &toUpdate_, &toLateUpdate_, &joined}) std::erase_if(*list, gone);
    }
    if (joined.empty()) return;
    std::sort(joined.begin(), joined.end(), runsBefore);
    // A component joins unstarted (attached just now, or cloned without its state).
    auto mergeInto = [&](std::vector<UpdateSlot>& list, bool (*wanted)(const UpdateSlot&)) {
        std::vector<UpdateSlot>& merged = mergeScratch_;
        merged.clear();
        merged.reserve(list.size() + joined.size());
        auto from = list.begin();
        for (const UpdateSlot& k : joined) {
            if (!wanted(k)) continue;
            auto to = std::upper_bound(from, list.end(), k, runsBefore);
            merged.insert(merged.end(), from, to);
            merged.push_back(k);
            from = to;
        }
        merged.insert(merged.end(), from, list.end());
        list.swap(merged);
    };
    mergeInto(toStart_, [](const UpdateSlot&) { return true; });
    mergeInto(toUpdate_, [](const UpdateSlot& k) { return k.update; });
    mergeInto(toLateUpdate_, [](const UpdateSlot& k) { return k.lateUpdate; });
}

void Engine::step(double dt) {
    if (dt < 0) dt = 0;
    const bool nested = inStep_;
    inStep_ = true;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::unscaledTime += dt;
    Time::time += Time::deltaTime;

    routines_->beginFrame();
    runCallbacks(FramePhase::Early);
    processSceneChanges();
    rebuildUpdateList();
    // Those that started wait no more; the rest (inactive so far) are asked again.
    std::erase_if(toStart_, [](const UpdateSlot& k) { return k.component->started_; });

    // A component added during this frame waits for the next one: the lists are fixed
    // here, in buffers kept from frame to frame (a step run from inside a step, which
    // rebuilds the lists, takes its own copies). Components without update() or
    // lateUpdate() of their own are on no list but the one to start.
    FrameLists nestedLists;
    FrameLists& fixed = nested ? nestedLists : frameLists_;
    auto fix = [](std::vector<Component*>& to, const std::vector<UpdateSlot>& from) {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) to[i] = from[i].component;
    };
    fix(fixed.start, toStart_);
    fix(fixed.update, toUpdate_);
    fix(fixed.lateUpdate, toLateUpdate_);
    for (Component* c : fixed.start)
        if (!c->started_ && runnable(*c)) {
            // Set before the call, so a step run from inside start() does not start the component
            // a second time.
            c->started_ = true;
            c->start();
        }
    // started_ is tested again because a component can become active after the start pass; its
    // first update then waits until start() has run in a later frame.
    for (Component* c : fixed.update)
        if (c->started_ && runnable(*c)) c->update();
    tweens_->update(Time::deltaTime, Time::unscaledDeltaTime);
    routines_->tick();
    runCallbacks(FramePhase::AfterUpdate);
    for (Component* c : fixed.lateUpdate)
        if (c->started_ && runnable(*c)) c->lateUpdate();
    runCallbacks(FramePhase::Late);

    persistent_->flushDestroyed();
    for (auto& s : scenes_) s->flushDestroyed();
    retired_.clear();

    runCallbacks(FramePhase::Render);
    runCallbacks(FramePhase::EndOfFrame);
    // Render and EndOfFrame callbacks still count as inside the step, so a loadSceneNow from one
    // of them may have filled retired_ again.
    retired_.clear();
    inStep_ = false;
    ++Time::frameCount;
}

}  // namespace engine
