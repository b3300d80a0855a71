/*
 * Implements the object tree of a scene: parent links, transforms derived through them, and
 * components that react to named messages. World values are not stored but computed by walking up
 * the parents at each call. A message goes from the object to its enabled components, each looking
 * up a handler by name. Callbacks registered with onGone run once, at notifyGone or at the latest
 * in the destructor.
 */
#include "platform/object.h"

#include "platform/assert.h"
#include "platform/scene.h"

#include <algorithm>

namespace engine {

Scene& Component::scene() const { return owner_->scene(); }

bool Component::isActiveAndEnabled() const {
    return enabled && owner_ && !owner_->destroyed() && owner_->activeInHierarchy();
}

void Component::handle(std::string name, std::function<void(const Message&)> handler) {
    // A second handler for the same name replaces the first.
    handlers_[std::move(name)] = std::move(handler);
}

bool Component::receive(const Message& m) {
    auto it = handlers_.find(std::string(m.name));
    if (it == handlers_.end()) return false;
    it->second(m);
    return true;
}

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {}

GameObject::~GameObject() { notifyGone(); }

int GameObject::onGone(std::function<void()> fn) {
    int id = nextGoneId_++;
    if (gone_) {
        fn();  // already going: the caller still gets its callback, at once
        return id;
    }
    goneCallbacks_.emplace_back(id, std::move(fn));
    return id;
}

void GameObject::cancelOnGone(int id) {
    std::erase_if(goneCallbacks_, [id](const auto& c) { return c.first == id; });
}

void GameObject::notifyGone() {
    if (gone_) return;
    // Set before the callbacks run, so one that registers another gets it called at once, and a
    // repeated call does nothing.
    gone_ = true;
    // A callback may cancel others (a routine ending another): take them one at a time.
    while (!goneCallbacks_.empty()) {
        // Moved out and removed before it is called, since the call may change the list. The last
        // registered runs first.
        auto fn = std::move(goneCallbacks_.back().second);
        goneCallbacks_.pop_back();
        fn();
    }
}

void GameObject::addTag(std::string tag) {
    if (!hasTag(tag)) tags_.push_back(std::move(tag));
}

void GameObject::removeTag(std::string_view tag) {
    std::erase_if(tags_, [&](const std::string& t) { return t == tag; });
}

bool GameObject::hasTag(std::string_view tag) const {
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

Vec2 GameObject::transformPoint(Vec2 local) const {
    // Scale, then rotate, then move: (1, 0) with scale 2, rotation 90 and position (5, 0) becomes
    // (5, 2).
    Vec2 p = Vec2{local.x * localScale.x, local.y * localScale.y}.rotated(localRotation) + localPosition;
    return parent_ ? parent_->transformPoint(p) : p;
}

Vec2 GameObject::inverseTransformPoint(Vec2 world) const {
    // Undoes transformPoint in reverse order, outermost parent first. An axis with zero scale
    // cannot be undone and gives 0.
    Vec2 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    p = (p - localPosition).rotated(-localRotation);
    return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0};
}

Vec2 GameObject::position() const { return parent_ ? parent_->transformPoint(localPosition) : localPosition; }

void GameObject::setPosition(Vec2 world) {
    localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

float GameObject::rotation() const { return localRotation + (parent_ ? parent_->rotation() : 0.f); }

void GameObject::setRotation(float worldDegrees) {
    localRotation = worldDegrees - (parent_ ? parent_->rotation() : 0.f);
}

Vec2 GameObject::lossyScale() const {
    Vec2 s = localScale;
    if (parent_) {
        // Multiplies scales per axis and ignores rotation, so it is inexact below a rotated parent
        // with unequal scales.
        Vec2 p = parent_->lossyScale();
        s = {s.x * p.x, s.y * p.y};
    }
    return s;
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    bool cycle = false;
    // Walks up from the new parent; meeting this object means the link would close a loop, and the
    // upward walks would never end.
    for (GameObject* p = parent; p && !cycle; p = p->parent_) cycle = p == this;
    VORLO_ASSERT(!cycle, "GameObject: a parent that would make a cycle (itself or one of its children)");
    if (cycle) return;
    // Must be read while the old parent is still linked. Scale is not preserved, even with
    // keepWorld.
    Vec2 worldPos = position();
    float worldRot = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
}

GameObject* GameObject::findChild(std::string_view n) const {
    for (auto* c : children_)
        if (c->name == n) return c;
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // Owner and sequence are set before the scene and awake() see the component, so both can rely
    // on them.
    c->owner_ = this;
    c->sequence_ = nextComponentSequence();
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_->componentAdded(ref);
    ref.awake();
}

int GameObject::receive(const Message& m) {
    int n = 0;
    // Index loop: a handler may add components.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->enabled && components_[i]->receive(m)) ++n;
    return n;
}

}  // namespace engine
