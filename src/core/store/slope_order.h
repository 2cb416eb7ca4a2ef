#pragma once

namespace korvell {

// Filter order of a crossover slope in dB/oct: 0 (off) -> 0, -6 -> 1, -12 -> 2,
// -18 -> 3, -24 -> 4, -30 -> 5, -36 -> 6, -48 -> 8, the order the DSP filters
// with. A slope outside that list gives -1, which designs as a flat response.
// The single place of this mapping: the crossover editor and the response curve
// both call it.
int slopeOrder(int slope);

} // namespace korvell
