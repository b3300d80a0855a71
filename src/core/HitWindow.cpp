#include "core/HitWindow.h"

#include "base/scrMisc.h"

#include <algorithm>
#include <cmath>

HitWindow HitWindow::For(float bpmTimesSpeed, float pitch, bool perfectOnly) {
    // The same single-precision expressions as scrMisc::GetHitMargin, so an error
    // inside half a turn gets exactly the judgment that function gives it.
    auto threshold = [&](float margin, scrMisc::Window w) {
        return std::max(margin, scrMisc::TimeToAngle(scrMisc::MinimumSeconds(w), bpmTimesSpeed, pitch) *
                                    scrMisc::RAD2DEG);
    };
    HitWindow h;
    h.counted = threshold(GCS::HITMARGIN_COUNTED, scrMisc::Window::Counted);
    h.perfect = threshold(GCS::HITMARGIN_PERFECT, scrMisc::Window::Perfect);
    h.pure = threshold(GCS::HITMARGIN_PURE, scrMisc::Window::Pure);
    double accept = perfectOnly ? std::min(h.counted, h.perfect) : h.counted;
    h.accept = std::min(accept, kMaxAcceptDegrees);
    return h;
}

float HitWindow::ClampCountedMargin(float degrees) {
    return std::clamp(degrees, kMinCountedDegrees, kMaxCountedDegrees);
}

double HitWindow::SignedErrorDegrees(double angle, double target, bool isCW) {
    return (angle - target) * (isCW ? 1.0 : -1.0) * double(scrMisc::RAD2DEG);
}

bool HitWindow::Accepts(double e) const { return std::fabs(e) < accept; }

HitMargin HitWindow::Judge(double e) const {
    if (!Accepts(e)) return e < 0 ? HitMargin::TooEarly : HitMargin::TooLate;
    // Inside the window the boundaries follow GetHitMargin: an error exactly on a
    // late threshold gets the better judgment, exactly on an early one the worse.
    if (e > perfect) return HitMargin::VeryLate;
    if (e > pure) return HitMargin::LatePerfect;
    if (e > -pure) return HitMargin::Perfect;
    if (e > -perfect) return HitMargin::EarlyPerfect;
    return HitMargin::VeryEarly;
}
