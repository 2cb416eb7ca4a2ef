#pragma once

#include <string>

namespace korvell {

enum class RtaAveraging {
    // Each new spectrum moves the reading by a share set by the time constant.
    Exponential,
    // The reading is the plain mean of the spectra of the last averaging time.
    Linear,
};

// How the real-time analyser turns samples into bands.
struct RtaSettings {
    int sampleRate = 48000;
    // Samples per FFT (a power of two); 8192 at 48 kHz resolves 5.9 Hz.
    int fftSize = 8192;
    // Share of each FFT block that the next one repeats (0 ... 0.9375): 0.75 at
    // 8192 samples and 48 kHz gives a new spectrum 23 times a second.
    double overlap = 0.75;
    // 3, 6, 12 or 24 bands per octave.
    int bandsPerOctave = 3;
    RtaAveraging averaging = RtaAveraging::Exponential;
    // The exponential time constant or the linear window, in seconds.
    double averagingSeconds = 1.0;
    // On: each band shows the power within it, so pink noise reads flat (the
    // usual analyser display). Off: power per hertz, so white noise reads flat.
    bool pinkReference = true;

    // Empty when the settings can be used, else what is wrong with them.
    std::string problem() const;

    bool operator==(const RtaSettings&) const = default;
};

} // namespace korvell
