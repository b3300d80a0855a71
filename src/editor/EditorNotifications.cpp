/*
 * Runs a first-in, first-out queue of which only the front entry shows. One clock, t_, belongs to
 * that front entry: Advance moves it, and x() turns it into the label's place.
 */
#include "editor/EditorNotifications.h"

#include "platform/ease.h"

#include <algorithm>

namespace Vorlo {

// Compares with the newest entry only, so A, B, A queues three.
void EditorNotifications::Show(std::string text, Kind kind) {
    // Asking again for what is already on its way shows it once.
    if (!queue_.empty() && queue_.back().text == text) return;
    queue_.push_back({std::move(text), kind});
}

void EditorNotifications::Advance(double dt, bool focused) {
    if (queue_.empty() || !focused) return;
    t_ += dt;
    if (t_ >= kIn + kStand + kOut) {
        queue_.pop_front();
        // The next entry starts its slide from zero.
        t_ = 0;
    }
}

const std::string& EditorNotifications::text() const {
    // Gives the returned reference a string that outlives the call.
    static const std::string none;
    return queue_.empty() ? none : queue_.front().text;
}

EditorNotifications::Kind EditorNotifications::kind() const {
    return queue_.empty() ? Kind::Info : queue_.front().kind;
}

float EditorNotifications::x() const {
    if (queue_.empty()) return kHiddenX;
    const float span = kShownX - kHiddenX;
    if (t_ < kIn) return kHiddenX + span * engine::evaluate(engine::Ease::OutBack, float(t_ / kIn));
    if (t_ < kIn + kStand) return kShownX;
    const float k = float(std::min(1.0, (t_ - kIn - kStand) / kOut));
    return kShownX - span * engine::evaluate(engine::Ease::InQuad, k);
}

}  // namespace Vorlo
