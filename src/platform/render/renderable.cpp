/*
 * Keeps the global list of live renderers and the version number that tells a renderer its sorted
 * copy is stale. Constructors enroll the object, the destructor takes it out, and changed sorting
 * keys raise the version. Layer ranks are looked up lazily and cached.
 */
#include "platform/render/renderable.h"

#include "platform/render/sorting_layers.h"

namespace engine {
namespace {

struct Registry {
    std::vector<Renderable*> items;
    uint64_t version = 1;
    uint64_t nextCreation = 1;
};

Registry& reg() {
    static auto* r = new Registry;  // never destroyed: renderers may outlive static teardown
    return *r;
}

}  // namespace

Affine2 worldMatrixOf(const GameObject& object) {
    Affine2 m = Affine2::trs(object.localPosition, object.localRotation, object.localScale);
    for (const GameObject* p = object.parent(); p; p = p->parent())
        m = Affine2::trs(p->localPosition, p->localRotation, p->localScale) * m;
    return m;
}

Renderable::Renderable() { enroll(); }

// Takes over the sorting keys but not the slot, creation number or attached state; a copied slot
// would make the destructor remove another renderer's entry.
Renderable::Renderable(const Renderable& o)
    : Component(o), layer(o.layer), layerName_(o.layerName_), order_(o.order_) {
    enroll();
}

void Renderable::enroll() {
    Registry& r = reg();
    creation_ = r.nextCreation++;
    slot_ = r.items.size();
    r.items.push_back(this);
    ++r.version;
}

Renderable::~Renderable() {
    Registry& r = reg();
    // Swap-remove; the renderer sorts by keys, not by registry position.
    Renderable* last = r.items.back();
    // Keeps items[slot_] == this for the ones left: removing A from [A, B, C] gives [C, B] with C
    // in slot 0.
    r.items[slot_] = last;
    last->slot_ = slot_;
    r.items.pop_back();
    ++r.version;
}

void Renderable::setSortingLayer(std::string_view name) {
    if (name == layerName_) return;
    layerName_ = std::string(name);
    // Makes sortingRank() look the new name up.
    rankVersion_ = 0;
    ++reg().version;
}

void Renderable::setOrderInLayer(int order) {
    if (order == order_) return;
    order_ = order;
    ++reg().version;
}

int Renderable::sortingRank() const {
    if (rankVersion_ != SortingLayers::version()) {
        rank_ = SortingLayers::rank(layerName_);
        rankVersion_ = SortingLayers::version();
    }
    return rank_;
}

const std::vector<Renderable*>& Renderable::registry() { return reg().items; }
uint64_t Renderable::registryVersion() { return reg().version; }

}  // namespace engine
