// "The most recently constructed live one", as the process-wide services (engine, host,
// input, audio, preferences) define current(): each instance remembers the one made
// before it. One that goes away is taken out of that chain wherever it stands, so
// instances destroyed out of order (a new one made before the old one goes) never
// leave current() pointing at a destroyed one.
#pragma once

namespace engine {

/// Unlinks `self` from the chain that starts at `current`; `previous` names the link.
template <class T>
void unlinkCurrent(T*& current, T* self, T* T::*previous) {
    if (current == self) {
        current = self->*previous;
        return;
    }
    for (T* p = current; p; p = p->*previous)
        if (p->*previous == self) {
            p->*previous = self->*previous;
            return;
        }
}

}  // namespace engine
