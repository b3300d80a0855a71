#include "platform/scene.h"

#include <algorithm>
#include <atomic>

namespace engine {

uint64_t nextComponentSequence() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

namespace {
uint64_t nextSceneSerial() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)), serial_(nextSceneSerial()) {}

Scene::~Scene() {
    // Children go with their parents; destroy everything, calling onDestroy once.
    // Routines and tweens tied to any object stop before the first onDestroy runs.
    // Objects still listed have not had onDestroy yet, marked for destruction or not.
    // A snapshot: an onDestroy handler may still create or destroy objects.
    std::vector<GameObject*> all;
    for (auto& o : objects_) all.push_back(o.get());
    for (GameObject* o : all) o->notifyGone();
    for (GameObject* o : all)
        for (size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->onDestroy();
    objects_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    GameObject& o = adopt(std::make_unique<GameObject>(*this, std::move(name)));
    if (parent) o.setParent(parent, false);
    return o;
}

GameObject& Scene::adopt(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    GameObject& ref = *object;
    objects_.push_back(std::move(object));
    ++version_;
    return ref;
}

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
    GameObject& copy = createObject(original.name, parent);
    copy.localPosition = original.localPosition;
    copy.localRotation = original.localRotation;
    copy.localScale = original.localScale;
    copy.tags_ = original.tags_;
    copy.active_ = original.active_;
    for (auto& c : original.components_) {
        auto cloned = c->clone();
        if (!cloned) continue;
        cloned->started_ = false;
        cloned->hasUpdate_ = c->hasUpdate_;
        cloned->hasLateUpdate_ = c->hasLateUpdate_;
        copy.attach(std::move(cloned));
    }
    for (auto* child : original.children_) instantiate(*child, &copy);
    return copy;
}

void Scene::destroy(GameObject& object) {
    if (object.scene_ != this) return object.scene_->destroy(object);  // the owning scene flushes it
    if (object.destroyed_) return;
    object.destroyed_ = true;
    pendingDestroy_.push_back(&object);
    for (auto* child : object.children_) destroy(*child);
}

void Scene::flushDestroyed() {
    if (pendingDestroy_.empty()) return;
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // Children added to an object after it was marked go with it too.
    for (size_t i = 0; i < pending.size(); ++i)
        for (GameObject* child : pending[i]->children_)
            if (!child->destroyed_) {
                child->destroyed_ = true;
                pending.push_back(child);
            }
    for (GameObject* o : pending) o->notifyGone();
    for (GameObject* o : pending)
        for (size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->onDestroy();
    for (GameObject* o : pending) {
        if (o->parent_ && !o->parent_->destroyed_) std::erase(o->parent_->children_, o);
    }
    // Only this batch: objects destroyed by an onDestroy handler wait for the next flush.
    std::erase_if(objects_, [this](const std::unique_ptr<GameObject>& o) {
        if (!o->gone_) return false;
        for (auto& c : o->components_) changes_.left.push_back(c->sequence_);
        return true;
    });
    recordChange();
}

GameObject* Scene::find(std::string_view n) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name == n) return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->hasTag(tag)) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->hasTag(tag)) out.push_back(o.get());
    return out;
}

int Scene::sendMessage(std::string_view tag, std::string_view message, const std::any& arg) {
    Message m{message, &arg};
    int n = 0;
    // Collect first: a handler may create objects.
    for (GameObject* o : findAllWithTag(tag))
        if (!o->destroyed_ && o->activeInHierarchy()) n += o->receive(m);
    return n;
}

void Scene::componentAdded(Component& c) {
    changes_.joined.push_back({c.updateOrder(), c.sequence_, &c, c.hasUpdate_, c.hasLateUpdate_});
    recordChange();
}

void Scene::recordChange() {
    ++version_;
    // A scene outside the frame loop (a tool's, a test's) is never taken from: past a
    // bound its record is dropped and the order sorted whole should the loop take it.
    if (changes_.joined.size() + changes_.left.size() > 4096 + 16 * objects_.size()) loseChanges();
}

void Scene::loseChanges() {
    changes_.joined.clear();
    changes_.left.clear();
    changes_.whole = true;
}

void Scene::moveObjectTo(GameObject& object, Scene& target) {
    if (&target == this || object.destroyed_) return;
    if (object.parent_) object.setParent(nullptr, true);
    std::vector<GameObject*> stack{&object}, all;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        all.push_back(o);
        for (auto* c : o->children_) stack.push_back(c);
    }
    for (GameObject* o : all) {
        auto it = std::find_if(objects_.begin(), objects_.end(),
                               [&](const std::unique_ptr<GameObject>& p) { return p.get() == o; });
        if (it == objects_.end()) continue;
        std::unique_ptr<GameObject> owned = std::move(*it);
        objects_.erase(it);
        target.adopt(std::move(owned));
    }
    loseChanges();
    target.loseChanges();
    ++version_;
}

}  // namespace engine
