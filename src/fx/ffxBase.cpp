/*
 * Fires effects either at once or after a delay measured on the song's clock. beginEffect() turns
 * beats into a due time that update() polls, while FireAll() ignores beatDelay and calls
 * doEffect() directly.
 */
#include "fx/ffxBase.h"

#include "core/scrConductor.h"
#include "fx/scrCamera.h"
#include "platform/object.h"
#include "platform/time.h"

#include <cmath>

void ffxBase::fetch() {
    if (!cam) cam = scrCamera::instance();
}

void ffxBase::start() { fetch(); }

double ffxBase::songTime() const {
    if (scrConductor* c = conductor()) return c->songposition_minusi();
    return engine::Time::time;
}

void ffxBase::beginEffect() {
    fetch();
    scrConductor* c = conductor();
    const double bpm = c && c->bpm > 0 ? c->bpm : 100;
    // At 120 bpm a beatDelay of 2 gives 2 * 60 / 120 = 1 second; a negative, infinite or NaN delay
    // counts as none.
    const double delay = std::isfinite(beatDelay) && beatDelay > 0 ? beatDelay * 60.0 / bpm : 0;
    if (delay <= 0) {
        pendingAt_ = -1;
        doEffect();
        return;
    }
    pendingAt_ = songTime() + delay;
}

void ffxBase::update() {
    if (pendingAt_ < 0 || songTime() < pendingAt_) return;
    // Cleared before firing, so a doEffect() that calls beginEffect() again keeps its new due
    // time.
    pendingAt_ = -1;
    doEffect();
}

int ffxBase::FireAll(engine::GameObject& floor, bool hifi) {
    int fired = 0;
    // Component order; an effect that adds components while firing does not see them.
    std::vector<ffxBase*> effects = floor.getComponents<ffxBase>();
    for (ffxBase* e : effects) {
        if (!e->enabled || (e->hifiEffect && !hifi)) continue;
        e->fetch();
        e->doEffect();
        ++fired;
    }
    return fired;
}

void ForEachBelow(engine::GameObject& root, const std::function<void(engine::GameObject&)>& fn) {
    fn(root);
    for (engine::GameObject* c : root.children()) ForEachBelow(*c, fn);
}

void ActivateTree(engine::GameObject& root) {
    ForEachBelow(root, [](engine::GameObject& o) { o.setActive(true); });
}
