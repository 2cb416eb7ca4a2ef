#pragma once

#include "core/filters/complex_vector.h"
#include "core/measurement/sampled_response.h"

#include <string>
#include <vector>

namespace korvell {

// One speaker's part in an acoustic sum: its measurement with phase and the
// complex response of its output's processing (bands, crossovers, volume,
// polarity and delay) on the same grid.
struct SumContributor {
    int output = 0;
    const SampledResponse* measured = nullptr;
    std::vector<Complex> processing;
};

// The predicted acoustic sum of several outputs: the complex sum of every
// contributor's measured pressure times its processing. Only measurements with
// phase can be summed; a point is known where every contributor was measured.
class SummedResponse {
  public:
    enum class Error { None, NoContributors, MissingPhase, SizeMismatch };

    struct Result {
        Error error = Error::None;
        int output = -1; // the contributor that caused the error
        SampledResponse sum;

        explicit operator bool() const { return error == Error::None; }
    };

    SummedResponse() = delete;

    static Result sum(const std::vector<SumContributor>& contributors);
    // The English reason for an error, naming the output by its label ("1L").
    static std::string describe(const Result& result);
};

} // namespace korvell
