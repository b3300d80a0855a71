/*
 * Computes a windowed real FFT and scales its magnitudes to amplitudes. analyze() checks the
 * sizes, has prepare() bring the cached plan, window coefficients and buffers up to date, then
 * transforms and scales. That cache is changed by each call, so one analyzer must not be used by
 * two threads at once.
 */
#include "platform/audio/spectrum.h"

#include <kiss_fftr.h>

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

void SpectrumAnalyzer::PlanFree::operator()(kiss_fftr_state* plan) const { kiss_fftr_free(plan); }


void SpectrumAnalyzer::prepare(size_t n, SpectrumWindow window) {
    if (n == n_ && window == window_) return;
    // The plan and buffers depend only on the size, so a new window at the same size recomputes
    // just the coefficients and their sum.
    if (n != n_) {
        n_ = n;
        plan_.reset(kiss_fftr_alloc(int(n), 0, nullptr, nullptr));
        windowed_.assign(n, 0.0f);
        freq_.assign(n / 2 + 1, {});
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
    // A power of two shares no bit with the number below it: 16 & 15 is 0, 24 & 23 is 16.
    if (bins < 16 || bins > 8192 || (bins & (bins - 1)) != 0 || in.size() != 2 * bins) return false;
    const size_t n = 2 * bins;
    prepare(n, window);
    if (!plan_) return false;

    for (size_t i = 0; i < n; ++i) windowed_[i] = in[i] * coeffs_[i];
    // std::complex<float> has the layout of kiss_fft_cpx (two floats, real first).
    kiss_fftr(plan_.get(), windowed_.data(), reinterpret_cast<kiss_fft_cpx*>(freq_.data()));
    // A bin-centred sine of amplitude A has magnitude A × windowSum_ / 2. With a rectangular
    // window, n = 32 and A = 0.5, that is 8, and 8 × 2 / 32 gives 0.5 back.
    const float scale = windowSum_ > 0 ? 2.0f / windowSum_ : 0.0f;
    // The transform yields bins + 1 values; the last, at Nyquist, is dropped.
    for (size_t k = 0; k < bins; ++k) out[k] = std::abs(freq_[k]) * scale;
    out[0] *= 0.5f;  // DC has no mirror image to fold in
    return true;
}

}  // namespace engine
