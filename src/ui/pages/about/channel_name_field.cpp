#include "ui/pages/about/channel_name_field.h"

#include "ui/widgets/utf8_byte_limit_validator.h"

namespace korvell {

ChannelNameField::ChannelNameField(QWidget* parent) : QLineEdit(parent)
{
    setFixedSize(80, 20);
    setAlignment(Qt::AlignCenter);
    setValidator(new Utf8ByteLimitValidator(kMaxBytes, this));
    setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid black;"
                                 " border-radius: 2px; font-size: 12px; padding: 0; }"));
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (auto submit = onSubmitted)
            submit(text());
    });
}

void ChannelNameField::showStoredName(const QString& name)
{
    _stored = name;
    setText(name);
}

void ChannelNameField::focusOutEvent(QFocusEvent* event)
{
    setText(_stored);
    QLineEdit::focusOutEvent(event);
}

} // namespace korvell
