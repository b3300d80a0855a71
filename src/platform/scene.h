// Scenes: lists of objects with lookup by name and tag, messages by tag, cloning
// from templates and deferred destruction.
#pragma once

#include "platform/object.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A component's place in the frame loop's update order: Component::updateOrder(), read
/// once when the component is attached, then creation; and whether it has an update()
/// and a lateUpdate() of its own to call.
struct UpdateSlot {
    int order;
    uint64_t sequence;
    Component* component;
    bool update;
    bool lateUpdate;
};

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    /// New empty object at the origin; awake() of its components runs as they are added.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// Copy of `original` (and its children) with every cloneable component copied.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Marks the object and its children for destruction at the end of the frame.
    void destroy(GameObject& object);
    /// Runs pending destructions now (the frame loop calls it at the end of each frame).
    void flushDestroyed();

    /// First object with this name (active or not), or null.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// First component of type T on any object, or null.
    template <class T> T* findComponent() const {
        for (auto& o : objects_)
            if (!o->destroyed())
                if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> findComponents() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (!o->destroyed())
                for (auto* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }

    /// Calls the handler named `message` on every component of every active object
    /// tagged `tag`. Returns the number of handlers that ran.
    int sendMessage(std::string_view tag, std::string_view message, const std::any& arg = {});

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    /// Incremented whenever a component is added or an object removed; the frame loop
    /// uses it to know when its update order must be rebuilt.
    uint64_t structureVersion() const { return version_; }

    /// Moves an object (and its children) from this scene into `target`.
    void moveObjectTo(GameObject& object, Scene& target);

    /// Replaced during this frame and destroyed at its end (Engine::loadSceneNow).
    bool unloading() const { return unloading_; }

    /// Unique for the life of the process (an address can be reused by a later scene).
    uint64_t serial() const { return serial_; }

private:
    friend class GameObject;
    friend class Engine;
    void componentAdded(Component& c);
    GameObject& adopt(std::unique_ptr<GameObject> object);

    // The components that joined and left this scene since the frame loop last took them,
    // so it can keep its update order without sorting everything again. Left ones are
    // known by sequence only: they are freed. `whole` means the record is not complete
    // (objects moved between scenes, or nobody took it for too long): sort all again.
    struct Changes {
        std::vector<UpdateSlot> joined;
        std::vector<uint64_t> left;
        bool whole = false;
    };
    void recordChange();
    void loseChanges();

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> pendingDestroy_;
    uint64_t version_ = 0;
    uint64_t serial_;
    Changes changes_;
    bool unloading_ = false;
};

/// Process-wide creation counter so the update order is stable across scenes.
uint64_t nextComponentSequence();

}  // namespace engine
