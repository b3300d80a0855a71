// Game objects, their transform and their components.
//
// An object has a name, tags, an active flag, a transform (local position, rotation
// in degrees counter-clockwise, scale, parent) and components. Components receive
// awake/start/update/lateUpdate/onDestroy in the order the frame loop defines
// (see engine.h) and may handle named messages sent by tag (Scene::sendMessage).
#pragma once

#include "platform/math.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class Scene;

/// A named message with an optional argument, as delivered by Scene::sendMessage.
struct Message {
    std::string_view name;
    const std::any* arg = nullptr;
    template <class T> const T* argAs() const { return arg ? std::any_cast<T>(arg) : nullptr; }
};

class Component {
public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Scene& scene() const;
    /// Disabled components get no update/lateUpdate and no messages.
    bool enabled = true;
    /// True when enabled and the owner is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDestroy() {}

    /// Lower runs first within a frame; equal orders run in creation order.
    /// The game fixes conductor < planets < controller with this. Read once, when the
    /// component is attached: it is a property of the kind of component.
    virtual int updateOrder() const { return 0; }

    /// Copy of this component for Scene::instantiate; null when it cannot be cloned.
    /// Derive from `Cloneable<T>` to get it from the copy constructor.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }

    /// Registers a handler for a message name sent with Scene::sendMessage.
    void handle(std::string name, std::function<void(const Message&)> handler);
    /// Calls the handler for `m`, if any; returns whether one ran.
    bool receive(const Message& m);

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool started_ = false;
    uint64_t sequence_ = 0;  // creation order, for stable update order
    // Whether the class has an update() or lateUpdate() of its own (set by addComponent,
    // copied by Scene::instantiate): the frame loop calls no others each frame.
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
    std::unordered_map<std::string, std::function<void(const Message&)>> handlers_;
};

/// Components that can be cloned by copy construction.
template <class Derived> class Cloneable : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    Scene& scene() const { return *scene_; }

    // --- Tags
    void addTag(std::string tag);
    void removeTag(std::string_view tag);
    bool hasTag(std::string_view tag) const;
    const std::vector<std::string>& tags() const { return tags_; }

    // --- Activity
    void setActive(bool active) { active_ = active; }
    bool activeSelf() const { return active_; }
    /// Active and every parent active.
    bool activeInHierarchy() const;
    bool destroyed() const { return destroyed_; }

    // --- Transform (local values are relative to the parent)
    Vec2 localPosition{};
    float localRotation = 0;  ///< degrees, counter-clockwise
    Vec2 localScale{1, 1};

    Vec2 position() const;
    void setPosition(Vec2 world);
    float rotation() const;
    void setRotation(float worldDegrees);
    Vec2 lossyScale() const;
    /// Local point to world point.
    Vec2 transformPoint(Vec2 local) const;
    Vec2 inverseTransformPoint(Vec2 world) const;

    GameObject* parent() const { return parent_; }
    /// Re-parents; keeps the world position when `keepWorld`.
    void setParent(GameObject* parent, bool keepWorld = true);
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* findChild(std::string_view name) const;

    // --- Components
    template <class T, class... Args> T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        // `&T::update` names the member of the class that declares it.
        c->hasUpdate_ = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        c->hasLateUpdate_ = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
        attach(std::move(c));
        return ref;
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Searches this object and its children, depth first.
    template <class T> T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Delivers a message to every enabled component (used by Scene::sendMessage).
    int receive(const Message& m);

    // --- Lifetime
    /// Calls `fn` once when the object goes away (destroyed, or its scene unloaded),
    /// before any of its components' onDestroy. Tweens and routines tied to the object
    /// use it. Returns an id for cancelOnGone.
    int onGone(std::function<void()> fn);
    /// Forgets a callback registered with onGone (no effect when already run).
    void cancelOnGone(int id);

private:
    friend class Scene;
    void attach(std::unique_ptr<Component> c);
    void notifyGone();

    Scene* scene_;
    std::vector<std::string> tags_;
    bool active_ = true;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::pair<int, std::function<void()>>> goneCallbacks_;
    int nextGoneId_ = 1;
    bool gone_ = false;
};

}  // namespace engine
