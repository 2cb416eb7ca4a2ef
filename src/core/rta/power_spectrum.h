#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace korvell {

// Cuts a stream of samples into overlapping Hann-windowed blocks and hands the
// one-sided power spectrum of each block to a callback. The spectrum is scaled
// so that its bins add up to the block's mean square: a sine of amplitude A
// adds up to A²/2 wherever it falls between bins.
class PowerSpectrum {
  public:
    using Sink = std::function<void(std::span<const double> power)>;

    // fftSize is a power of two; hop is the number of new samples per block
    // (1 ... fftSize).
    PowerSpectrum(int fftSize, int hop, Sink sink);
    ~PowerSpectrum();
    PowerSpectrum(const PowerSpectrum&) = delete;
    PowerSpectrum& operator=(const PowerSpectrum&) = delete;

    void push(std::span<const float> samples);
    // Forgets the samples of an unfinished block.
    void reset();

    int fftSize() const { return fftSize_; }
    int hop() const { return hop_; }

  private:
    void transform();

    struct Fft;
    int fftSize_;
    int hop_;
    Sink sink_;
    std::unique_ptr<Fft> fft_;
    std::vector<float> window_;
    std::vector<float> history_;
    std::size_t filled_ = 0;
    std::vector<float> block_;
    std::vector<double> power_;
    double scale_ = 1.0;
};

} // namespace korvell
