#pragma once

#include <optional>

namespace korvell {

// The connect password the user typed for the link that is up now (or set
// later on the About page), so the DSP can be greeted again during the same
// session. Kept in memory only: never logged, stored or written anywhere, and
// forgotten when the link goes down.
class SessionPassword {
public:
    SessionPassword() = delete;

    static void remember(int pin) { _pin = pin; }
    static void forget() { _pin.reset(); }
    static std::optional<int> current() { return _pin; }

private:
    static inline std::optional<int> _pin;
};

} // namespace korvell
