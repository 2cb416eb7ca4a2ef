#pragma once

#include "core/rta/band_averager.h"
#include "core/rta/band_power_mapper.h"
#include "core/rta/fractional_octave_bands.h"
#include "core/rta/microphone_calibration.h"
#include "core/rta/power_spectrum.h"
#include "core/rta/rta_reading.h"
#include "core/rta/rta_settings.h"

#include <memory>
#include <span>
#include <vector>

namespace korvell {

// The real-time analyser: samples in (mono, full scale ±1), fractional-octave
// bands out. Settings are checked before use (RtaSettings::problem); the
// constructor and applySettings throw std::invalid_argument on bad ones.
class RealTimeAnalyzer {
  public:
    explicit RealTimeAnalyzer(const RtaSettings& settings = {});
    // The spectrum hands its blocks back to this object.
    RealTimeAnalyzer(const RealTimeAnalyzer&) = delete;
    RealTimeAnalyzer& operator=(const RealTimeAnalyzer&) = delete;

    const RtaSettings& settings() const { return settings_; }
    // Starts a new average with the new settings.
    void applySettings(const RtaSettings& settings);
    void setCalibration(MicrophoneCalibration calibration);
    const MicrophoneCalibration& calibration() const { return calibration_; }

    void push(std::span<const float> samples);
    // Forgets the average, the peaks and any unfinished block.
    void reset();
    void resetPeaks() { averager_.resetPeaks(); }

    const FractionalOctaveBands& bands() const { return bands_; }
    std::size_t frames() const { return averager_.frames(); }
    RtaReading reading() const;

  private:
    void onSpectrum(std::span<const double> power);
    void updateCorrections();
    std::unique_ptr<PowerSpectrum> makeSpectrum();
    double toDecibels(std::size_t band, double power) const;

    RtaSettings settings_;
    FractionalOctaveBands bands_;
    BandPowerMapper mapper_;
    BandAverager averager_;
    std::unique_ptr<PowerSpectrum> spectrum_;
    MicrophoneCalibration calibration_;
    std::vector<double> bandPower_;
    // Per band, the dB added to its level: calibration and the per-hertz scale.
    std::vector<double> offsets_;
};

} // namespace korvell
