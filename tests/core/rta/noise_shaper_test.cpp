#include "core/rta/noise_shaper.h"
#include "core/rta/periodic_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace korvell {
namespace {

// Through a flat response the shaper plays the pink loop of the same seed; a
// gain moves every bin by it, and a bin without a number is silent.
TEST(NoiseShaper, PlaysThePinkLoopThroughAResponse)
{
    const NoiseShaper shaper(4096, 48000, 0.1, 7);
    ASSERT_EQ(shaper.binCount(), 2049u);
    EXPECT_DOUBLE_EQ(shaper.frequency(2048), 24000.0);
    const std::vector<float> pink = PeriodicNoise::pink(4096, 0.1, 7);
    const std::vector<float> flat = shaper.through(std::vector<double>(shaper.binCount(), 0.0));
    const std::vector<float> louder = shaper.through(std::vector<double>(shaper.binCount(), 6.0206));
    ASSERT_EQ(flat.size(), pink.size());
    for (std::size_t i = 0; i < pink.size(); ++i) {
        ASSERT_NEAR(flat[i], pink[i], 1e-6) << i;
        ASSERT_NEAR(louder[i], 2.0f * pink[i], 2e-6) << i;
    }
    std::vector<double> silent(shaper.binCount(), std::numeric_limits<double>::quiet_NaN());
    for (const float s : shaper.through(silent))
        ASSERT_EQ(s, 0.0f);
    EXPECT_THROW(shaper.through(std::vector<double>(10, 0.0)), std::invalid_argument);
    EXPECT_THROW(NoiseShaper(3, 48000, 0.1, 1), std::invalid_argument);
}

} // namespace
} // namespace korvell
