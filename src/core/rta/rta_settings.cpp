/*
 * Tests the fields one after another and returns at the first fault, so several bad values still
 * give one message.
 */
#include "core/rta/rta_settings.h"

#include <cmath>

namespace korvell {

std::string RtaSettings::problem() const
{
    if (sampleRate < 8000 || sampleRate > 384000)
        return "the sample rate must be 8000 ... 384000 Hz, not " + std::to_string(sampleRate);
    // A power of two shares no bit with the number below it: 8192 & 8191 is 0, 6000 & 5999 leaves
    // 5984.
    if (fftSize < 256 || fftSize > 65536 || (fftSize & (fftSize - 1)) != 0)
        return "the FFT size must be a power of two from 256 to 65536, not " + std::to_string(fftSize);
    // Negated so that NaN is refused too.
    if (!(overlap >= 0.0 && overlap <= 0.9375))
        return "the overlap must be 0 ... 93.75 %";
    if (bandsPerOctave != 3 && bandsPerOctave != 6 && bandsPerOctave != 12 && bandsPerOctave != 24)
        return "the bands must be 1/3, 1/6, 1/12 or 1/24 octave, not 1/" + std::to_string(bandsPerOctave);
    if (!(averagingSeconds > 0.0 && averagingSeconds <= 60.0))
        return "the averaging time must be above 0 and at most 60 s";
    return {};
}

} // namespace korvell
