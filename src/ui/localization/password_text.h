#pragma once

#include <QString>

namespace korvell {

// The words of the DSP's password rule, the same in the connect prompt and in
// the password change, so both dialogs say one rule.
class PasswordText {
public:
    PasswordText() = delete;

    // The rule beside a password field.
    static QString rule();
    // Said when the typed text is not exactly six digits.
    static QString notSixDigits();
};

} // namespace korvell
