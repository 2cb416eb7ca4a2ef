/*
 * Works out the complex factor that one output's settings put on a signal, one value per frequency
 * and in the order of the list given. output() drives the rest: activeBands() picks and converts
 * the mode's equalizer bands, bands() and crossOver() each multiply their filters into a product
 * that starts at 1, and volume, polarity and delay join at the end. Nothing is stored between
 * calls.
 */
#include "core/measurement/output_response.h"

#include "core/filters/filters.h"
#include "core/measurement/dsp_band_limits.h"
#include "core/store/slope_order.h"

#include <algorithm>
#include <cmath>

namespace korvell {

namespace {

// Hz become radians per sample, so half of kSampleRate maps to pi.
ComplexVector angularGrid(const std::vector<double>& frequencies)
{
    ComplexVector w(frequencies.size());
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        w[i] = Complex(filters::kTwoPi * frequencies[i] / filters::kSampleRate, 0.0);
    return w;
}

// Point-by-point product; factor needs at least as many values as product, whose size alone bounds
// the loop.
void multiplyInto(std::vector<Complex>& product, const ComplexVector& factor)
{
    for (std::size_t i = 0; i < product.size(); ++i)
        product[i] *= factor[i];
}

// A digital Butterworth crossover evaluated from its zeros and poles rather
// than from expanded polynomials: at orders 5 … 8 with a low corner the
// polynomial coefficients lose the precision the poles near z = 1 need.
void multiplyButterworth(std::vector<Complex>& product, bool high, int order, double cutoff,
                         const std::vector<double>& frequencies)
{
    const Zpk digital = high ? filters::highpassZpk(order, cutoff) : filters::lowpassZpk(order, cutoff);
    for (std::size_t i = 0; i < product.size(); ++i) {
        // z is the point on the unit circle for this frequency. The response there is the gain
        // times every distance to a zero, divided by every distance to a pole.
        const Complex z = std::polar(1.0, filters::kTwoPi * frequencies[i] / filters::kSampleRate);
        Complex h(digital.gain, 0.0);
        for (const Complex& zero : digital.zeros)
            h *= z - zero;
        for (const Complex& pole : digital.poles)
            h /= z - pole;
        product[i] *= h;
    }
}

} // namespace

int OutputResponse::crossOverOrder(int slope)
{
    // slopeOrder() gives -1 for a slope off its list; raising that to 0 lets crossOver() treat
    // unknown and switched-off slopes alike with one test.
    return std::max(0, slopeOrder(slope));
}

std::vector<Complex> OutputResponse::bands(const std::vector<BandSetting>& bands,
                                           const std::vector<double>& frequencies)
{
    std::vector<Complex> product(frequencies.size(), Complex(1.0, 0.0));
    const ComplexVector w = angularGrid(frequencies);
    for (const BandSetting& band : bands) {
        // A peaking filter with 0 dB of gain has response 1 everywhere, so leaving it out does not
        // change the product.
        if (band.gain == 0.0)
            continue;
        const TransferFunction tf = filters::peakFilter(band.frequency, band.q, band.gain);
        multiplyInto(product, filters::freqz(tf.b, tf.a, w));
    }
    return product;
}

std::vector<Complex> OutputResponse::crossOver(const CrossOverModel& crossOver, const std::vector<double>& frequencies)
{
    std::vector<Complex> product(frequencies.size(), Complex(1.0, 0.0));
    if (const int order = crossOverOrder(crossOver.highSlope); order > 0)
        multiplyButterworth(product, true, order, crossOver.highFrequency, frequencies);
    if (const int order = crossOverOrder(crossOver.lowSlope); order > 0)
        multiplyButterworth(product, false, order, crossOver.lowFrequency, frequencies);
    return product;
}

std::vector<Complex> OutputResponse::output(const ModeModel& mode, int output, const std::vector<double>& frequencies)
{
    // output indexes the mode's arrays directly, so the caller must pass one that exists.
    std::vector<Complex> response = bands(activeBands(mode.equalizers[output]), frequencies);
    const std::vector<Complex> filters = crossOver(mode.crossOvers[output], frequencies);
    // Volumes are held in hundredths of a dB: -600 is -6 dB, a factor of about 0.501. Inverted
    // polarity is a factor of -1.
    const double volume = std::pow(10.0, mode.volumes[output] / 100.0 / 20.0) * (mode.phases[output] ? -1.0 : 1.0);
    // Delays count 0.02 ms steps: 50 steps are 1 ms, or 0.001 s.
    const double delaySeconds = mode.delays[output] * 0.02 / 1000.0;
    // A pure delay keeps the magnitude and turns the phase by -2 pi f t: 1 ms at 250 Hz is a
    // quarter turn back.
    for (std::size_t i = 0; i < response.size(); ++i)
        response[i] *= filters[i] * volume * std::polar(1.0, -filters::kTwoPi * frequencies[i] * delaySeconds);
    return response;
}

std::vector<BandSetting> OutputResponse::activeBands(const ChannelBands& bands)
{
    std::vector<BandSetting> active;
    for (const EqualizerModel& band : bands)
        if (band.valid && band.gain != 0)
            active.push_back(DspBandLimits::fromModel(band));
    return active;
}

} // namespace korvell
