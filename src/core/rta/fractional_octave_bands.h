#pragma once

#include <cstddef>
#include <vector>

namespace korvell {

// The fractional-octave bands of the analyser: base-two centres around 1 kHz
// (1000 * 2^(k/n)), every band whose centre lies within 20 Hz ... 20 kHz, and
// edges half a band either side of the centre.
class FractionalOctaveBands {
  public:
    explicit FractionalOctaveBands(int bandsPerOctave);

    int bandsPerOctave() const { return bandsPerOctave_; }
    std::size_t size() const { return centres_.size(); }
    const std::vector<double>& centres() const { return centres_; }
    double lowerEdge(std::size_t band) const;
    double upperEdge(std::size_t band) const;

  private:
    int bandsPerOctave_;
    std::vector<double> centres_;
};

} // namespace korvell
