#pragma once

#include <optional>
#include <string_view>

namespace korvell {

// The DSP's connect password: exactly six digits, "000000" to "999999". The
// connect prompt and the password change both check typed text with this one
// rule, so a password the console lets the installer set is one it lets the
// installer type back.
class DevicePassword {
public:
    static constexpr int kDigits = 6;

    DevicePassword() = delete;

    // The number to send when the text is exactly six ASCII digits; nothing
    // otherwise (empty, shorter, longer, or anything but a digit).
    static std::optional<int> parse(std::string_view typed);
};

} // namespace korvell
