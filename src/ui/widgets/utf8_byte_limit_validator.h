#pragma once

#include <QValidator>

namespace korvell {

// Refuses, as a whole, any edit that would make the text longer than a number
// of UTF-8 bytes (channel names: 10 bytes, so 10 ASCII letters or 3 Chinese
// characters). A refused edit leaves the text as it was.
class Utf8ByteLimitValidator : public QValidator {
    Q_OBJECT

public:
    explicit Utf8ByteLimitValidator(int maxBytes, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;
    int maxBytes() const { return _maxBytes; }

private:
    int _maxBytes;
};

} // namespace korvell
