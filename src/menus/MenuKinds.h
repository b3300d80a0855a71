// Registration of this folder's component kinds: the small display components.
#pragma once

#include "fx/SceneryKinds.h"

#include "platform/object.h"

#include <functional>
#include <string>
#include <vector>

namespace scenery {
void RegisterMenuKinds(ComponentRegistry& registry);
/// The world portals, their texts and the menu conditions (WorldKinds.cpp).
void RegisterWorldKinds(ComponentRegistry& registry);

/// A kind that adds a T and sets it from the values read.
template <class T>
ComponentKind kind(std::string name, std::vector<FieldSpec> fields, std::function<void(T&, const ComponentFields&)> set) {
    ComponentKind k;
    k.name = std::move(name);
    k.fields = std::move(fields);
    k.make = [set](engine::GameObject& o, const ComponentFields& f) -> engine::Component* {
        T& c = o.addComponent<T>();
        if (set) set(c, f);
        return &c;
    };
    return k;
}
}
