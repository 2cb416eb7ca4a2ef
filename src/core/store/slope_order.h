#pragma once

namespace korvell {

// Filter order of a crossover slope in dB/oct: 0 (off) -> 0, -6 -> 1, -12 -> 2,
// -18 -> 3, and -24, -30, -36, -48 -> 4 (the curve draws every steeper slope as
// -24). A slope outside that list gives -1, which designs as a flat response.
// The single place of this mapping: the crossover editor and the response curve
// both call it.
int slopeOrder(int slope);

} // namespace korvell
