/*
 * Collects samples until a block is full, transforms it, and slides the overlap to the front for
 * the next one. The callback runs inside push, once per completed block, so one call may trigger
 * it several times or not at all. The span it receives points at a buffer that the next block
 * overwrites, so a receiver that needs the values later must copy them.
 */
#include "core/rta/power_spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace korvell {

// Owns the FFT plan, so the plan is freed even if the constructor throws after allocating it.
struct PowerSpectrum::Fft {
    kiss_fftr_cfg config = nullptr;
    std::vector<kiss_fft_cpx> bins;
    ~Fft() { kiss_fftr_free(config); }
};

// The clamp keeps hop at 1 or more, so each block makes room for new samples and push moves on,
// and at fftSize or less, so the slide stays within the history.
PowerSpectrum::PowerSpectrum(int fftSize, int hop, Sink sink)
    : fftSize_(fftSize), hop_(std::clamp(hop, 1, fftSize)), sink_(std::move(sink)), fft_(std::make_unique<Fft>())
{
    fft_->config = kiss_fftr_alloc(fftSize, 0, nullptr, nullptr);
    if (!fft_->config)
        throw std::invalid_argument("no FFT of " + std::to_string(fftSize) + " points");
    fft_->bins.resize(static_cast<std::size_t>(fftSize / 2 + 1));
    const auto n = static_cast<std::size_t>(fftSize);
    window_.resize(n);
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Periodic Hann: overlapping blocks at a quarter of the size add up evenly.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / fftSize);
        window_[i] = static_cast<float>(w);
        sumSquares += w * w;
    }
    history_.assign(n, 0.0f);
    block_.resize(n);
    power_.resize(n / 2 + 1);
    // The squared FFT magnitudes add up to fftSize times the windowed block's sum of squares; this
    // divides out both fftSize and the window. For size 4 the window is 0, 0.5, 1, 0.5, sumSquares
    // is 1.5 and the scale 1/6: a constant 1 gives 4/6 + 2/6 + 0 = 1.
    scale_ = 1.0 / (static_cast<double>(fftSize) * sumSquares);
}

PowerSpectrum::~PowerSpectrum() = default;

void PowerSpectrum::reset()
{
    // Old samples may stay in the history: a transform needs fftSize new ones first, which
    // overwrite them.
    filled_ = 0;
}

void PowerSpectrum::push(std::span<const float> samples)
{
    const auto n = static_cast<std::size_t>(fftSize_);
    std::size_t next = 0;
    while (next < samples.size()) {
        const std::size_t take = std::min(n - filled_, samples.size() - next);
        // A broken sample (NaN, infinity) from a device counts as silence
        // rather than poisoning every reading after it.
        for (std::size_t i = 0; i < take; ++i) {
            const float sample = samples[next + i];
            history_[filled_ + i] = std::isfinite(sample) ? sample : 0.0f;
        }
        filled_ += take;
        next += take;
        if (filled_ == n) {
            transform();
            const auto hop = static_cast<std::size_t>(hop_);
            // The ranges may overlap, which std::copy allows when moving towards the front. With
            // size 8 and hop 2, six samples are kept and two new ones complete the next block.
            std::copy(history_.begin() + static_cast<std::ptrdiff_t>(hop), history_.end(), history_.begin());
            filled_ = n - hop;
        }
    }
}

void PowerSpectrum::transform()
{
    const auto n = static_cast<std::size_t>(fftSize_);
    for (std::size_t i = 0; i < n; ++i)
        block_[i] = history_[i] * window_[i];
    kiss_fftr(fft_->config, block_.data(), fft_->bins.data());
    const std::size_t half = n / 2;
    for (std::size_t k = 0; k <= half; ++k) {
        const double re = fft_->bins[k].r;
        const double im = fft_->bins[k].i;
        // One-sided: every bin but DC and Nyquist also stands for its mirror.
        const double sides = (k == 0 || k == half) ? 1.0 : 2.0;
        power_[k] = sides * (re * re + im * im) * scale_;
    }
    sink_(power_);
}

} // namespace korvell
