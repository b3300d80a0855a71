// Ease curves: the usual Penner set, looked up by enumerator or by name.
//
// Names are matched without regard to case, spaces, hyphens or underscores, and
// the long family names are accepted too, so "OutQuad", "out-quad",
// "out-quadratic" and "Out Quadratic" all name Ease::OutQuad; "linear" is Linear.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

/// Number of enumerators of Ease.
inline constexpr int kEaseCount = int(Ease::InOutBounce) + 1;

/// The eased progress for linear progress `t` (clamped to 0..1). Every curve gives
/// 0 at 0 and 1 at 1; back and elastic curves overshoot in between.
float evaluate(Ease ease, float t);

/// The ease named `name`, or nothing when no curve has that name.
std::optional<Ease> easeFromName(std::string_view name);

/// The canonical name ("InOutQuad").
std::string_view easeName(Ease ease);

}  // namespace engine
