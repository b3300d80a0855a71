#include "platform/audio/spectrum.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

double windowAt(SpectrumWindow w, size_t i, size_t n) {
    const double x = 2 * kPi * double(i) / double(n - 1);
    switch (w) {
        case SpectrumWindow::Rectangular: return 1;
        case SpectrumWindow::Hamming: return 0.54 - 0.46 * std::cos(x);
        case SpectrumWindow::Hann: return 0.5 - 0.5 * std::cos(x);
        case SpectrumWindow::Blackman: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
        case SpectrumWindow::BlackmanHarris:
            return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
    return 1;
}

}  // namespace

void SpectrumAnalyzer::prepare(size_t n, SpectrumWindow window) {
    if (n == n_ && window == window_) return;
    if (n != n_) {
        n_ = n;
        buf_.assign(n, {});
        twiddle_.resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k)
            twiddle_[k] = std::polar(1.0f, float(-2 * kPi * double(k) / double(n)));
        bitrev_.resize(n);
        int bits = 0;
        while ((size_t(1) << bits) < n) ++bits;
        for (size_t i = 0; i < n; ++i) {
            uint32_t r = 0;
            for (int b = 0; b < bits; ++b)
                if (i & (size_t(1) << b)) r |= 1u << (bits - 1 - b);
            bitrev_[i] = r;
        }
    }
    window_ = window;
    coeffs_.resize(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        coeffs_[i] = float(windowAt(window, i, n));
        sum += coeffs_[i];
    }
    windowSum_ = float(sum);
}

bool SpectrumAnalyzer::analyze(std::span<const float> in, std::span<float> out, SpectrumWindow window) {
    std::fill(out.begin(), out.end(), 0.0f);
    const size_t bins = out.size();
    if (bins < 16 || bins > 8192 || (bins & (bins - 1)) != 0 || in.size() != 2 * bins) return false;
    const size_t n = 2 * bins;
    prepare(n, window);

    for (size_t i = 0; i < n; ++i) buf_[bitrev_[i]] = {in[i] * coeffs_[i], 0.0f};
    // Iterative radix-2 decimation in time.
    for (size_t len = 2; len <= n; len *= 2) {
        const size_t half = len / 2, stride = n / len;
        for (size_t start = 0; start < n; start += len) {
            for (size_t k = 0; k < half; ++k) {
                const std::complex<float> t = twiddle_[k * stride] * buf_[start + k + half];
                const std::complex<float> u = buf_[start + k];
                buf_[start + k] = u + t;
                buf_[start + k + half] = u - t;
            }
        }
    }
    const float scale = windowSum_ > 0 ? 2.0f / windowSum_ : 0.0f;
    for (size_t k = 0; k < bins; ++k) out[k] = std::abs(buf_[k]) * scale;
    out[0] *= 0.5f;  // DC has no mirror image to fold in
    return true;
}

}  // namespace engine
