/*
 * Keeps one process-wide ordered list of layer names, where a name's index is its draw rank.
 * Redefining the list also bumps a version number that callers can compare to notice that ranks
 * may have moved.
 */
#include "platform/render/sorting_layers.h"

#include "platform/log.h"

#include <algorithm>
#include <set>

namespace engine {
namespace {

struct State {
    std::vector<std::string> names{"Default"};
    std::set<std::string, std::less<>> warned;
    uint64_t version = 1;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void SortingLayers::define(const std::vector<std::string>& backToFront) {
    State& s = state();
    s.names.clear();
    for (const auto& n : backToFront)
        if (std::find(s.names.begin(), s.names.end(), n) == s.names.end()) s.names.push_back(n);
    // Keeps "Default" in the list at all times; rank() falls back to it and would recurse without
    // end otherwise.
    if (std::find(s.names.begin(), s.names.end(), "Default") == s.names.end()) s.names.insert(s.names.begin(), "Default");
    // Names that were unknown before may warn again under the new list.
    s.warned.clear();
    ++s.version;
}

const std::vector<std::string>& SortingLayers::names() { return state().names; }

int SortingLayers::rank(std::string_view name) {
    State& s = state();
    for (size_t i = 0; i < s.names.size(); ++i)
        if (s.names[i] == name) return int(i);
    if (s.warned.insert(std::string(name)).second)
        log::warningf("Unknown sorting layer '{}'; drawing it in 'Default'", name);
    return rank("Default");
}

uint64_t SortingLayers::version() { return state().version; }

void SortingLayers::reset() { define({"Default"}); }

}  // namespace engine
