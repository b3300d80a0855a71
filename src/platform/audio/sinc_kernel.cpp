/*
 * Builds a windowed-sinc table on first use and reads it with linear interpolation. The kernel is
 * symmetric, so only distances from 0 upwards are stored.
 */
#include "platform/audio/sinc_kernel.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

// 16 × 512 + 2 = 8194 entries, so interpolation can read entry i + 1 at the very edge.
constexpr int kEntries = SincKernel::kZeroCrossings * SincKernel::kResolution + 2;
constexpr double kBeta = 8.0;  // Kaiser shape: about 80 dB stop band

// Zeroth-order modified Bessel function of the first kind (series; converges fast).
double besselI0(double x) {
    double sum = 1, term = 1;
    const double q = x * x / 4;
    for (int k = 1; k < 40; ++k) {
        term *= q / (double(k) * k);
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

std::array<float, kEntries> makeTable() {
    std::array<float, kEntries> t{};
    const double pi = 3.14159265358979323846;
    const double w = SincKernel::kZeroCrossings;
    const double norm = besselI0(kBeta);
    for (int i = 0; i < kEntries; ++i) {
        const double u = double(i) / SincKernel::kResolution;
        // Past the edge r would exceed 1 and the square root below would be of a negative number.
        // At the edge itself the window is still slightly above 0, so the zero is set explicitly.
        if (u >= w) {
            t[i] = 0;
            continue;
        }
        const double x = u * SincKernel::kRolloff;
        const double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
        const double r = u / w;
        const double window = besselI0(kBeta * std::sqrt(1 - r * r)) / norm;
        t[i] = float(sinc * window);
    }
    return t;
}

}  // namespace

const float* SincKernel::table() {
    static const std::array<float, kEntries> t = makeTable();
    return t.data();
}

float SincKernel::at(double u) {
    u = std::fabs(u) * kResolution;
    const int i = int(u);
    // Index 8192 is the last one allowed through, which keeps t[i + 1] inside the table.
    if (i >= kEntries - 1) return 0.0f;
    const float* t = table();
    const float f = float(u - i);
    return t[i] + (t[i + 1] - t[i]) * f;
}

}  // namespace engine
