/*
 * Checks that typed text becomes a password number only if it is exactly six ASCII digits.
 */
#include "core/session/device_password.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace korvell {
namespace {

struct PasswordCase {
    std::string_view typed;
    // No value means refused, which keeps it apart from 0, the number of "000000".
    std::optional<int> number;
};

TEST(DevicePasswordTest, OnlyExactlySixDigitsAreAPassword)
{
    // The Arabic-Indic text is three characters but six bytes, so its length alone does not rule
    // it out.
    const PasswordCase cases[] = {
        {"000012", 12},       {"123456", 123456}, {"999999", 999999}, {"000000", 0},
        {"", std::nullopt},   {"12", std::nullopt}, {"12345", std::nullopt}, {"1234567", std::nullopt},
        {"12345a", std::nullopt}, {" 12345", std::nullopt}, {"-12345", std::nullopt}, {"+12345", std::nullopt},
        {"\xd9\xa1\xd9\xa2\xd9\xa3", std::nullopt}, // Arabic-Indic digits are not the DSP's digits
    };
    for (const PasswordCase& c : cases)
        EXPECT_EQ(DevicePassword::parse(c.typed), c.number) << "typed \"" << c.typed << "\"";
}

} // namespace
} // namespace korvell
