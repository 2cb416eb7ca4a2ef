/*
 * Measures the text in UTF-8 bytes and answers Acceptable up to and including the limit, Invalid
 * beyond it.
 */
#include "ui/widgets/utf8_byte_limit_validator.h"

namespace korvell {

Utf8ByteLimitValidator::Utf8ByteLimitValidator(int maxBytes, QObject* parent)
    : QValidator(parent), _maxBytes(maxBytes)
{
}

QValidator::State Utf8ByteLimitValidator::validate(QString& input, int&) const
{
    return input.toUtf8().size() > _maxBytes ? Invalid : Acceptable;
}

} // namespace korvell
