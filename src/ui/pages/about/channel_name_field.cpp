/*
 * Keeps the owner's name in _stored apart from the text being edited. A submit offers the text to
 * onSubmitted, and the owner answers by calling showStoredName(); the field then displays _stored,
 * whatever the outcome.
 */
#include "ui/pages/about/channel_name_field.h"

#include "ui/shell/theme.h"
#include "ui/widgets/utf8_byte_limit_validator.h"

#include <QKeyEvent>

namespace korvell {

ChannelNameField::ChannelNameField(QWidget* parent) : QLineEdit(parent)
{
    setFixedSize(80, 20);
    setAlignment(Qt::AlignCenter);
    setValidator(new Utf8ByteLimitValidator(kMaxBytes, this));
    setStyleSheet(theme::dialogFieldStyleSheet(12) + QStringLiteral("QLineEdit { padding: 0; border-radius: 2px; }"));
    connect(this, &QLineEdit::returnPressed, this, [this] { submitEdit(); });
}

void ChannelNameField::showStoredName(const QString& name)
{
    // Updated even when the typed text stays, so a later Escape brings back the newest name.
    _stored = name;
    // Another field's name arriving must not wipe out what the user is typing here.
    if (hasFocus() && isModified())
        return;
    setText(name);
}

void ChannelNameField::submitEdit()
{
    const QString typed = text();
    if (typed != _stored) {
        // Without this, showStoredName() called from within the callback would take the focused
        // field for one still being edited and return early.
        setModified(false);
        if (auto submit = onSubmitted)
            submit(typed);
    }
    setText(_stored);
}

void ChannelNameField::cancelEdit() { setText(_stored); }

void ChannelNameField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && text() != _stored) {
        cancelEdit();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ChannelNameField::focusOutEvent(QFocusEvent* event)
{
    submitEdit();
    QLineEdit::focusOutEvent(event);
}

} // namespace korvell
