#pragma once

#include <QLineEdit>

#include <functional>

namespace korvell {

// One channel name of the rename dialog: at most 10 bytes of UTF-8. What is
// typed is never lost without an explicit cancel: Enter and the loss of the
// focus submit a changed text; Escape brings the stored name back (and, with
// nothing to cancel, goes on to the dialog).
class ChannelNameField : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kMaxBytes = 10;

    explicit ChannelNameField(QWidget* parent = nullptr);

    // The owner's redraw with the stored name; a name being typed here stays.
    void showStoredName(const QString& name);
    QString storedName() const { return _stored; }
    // Submits the text when it differs from the stored name, then shows what
    // the owner stored (the old name when it refused the text).
    void submitEdit();
    // Drops what was typed.
    void cancelEdit();

    std::function<void(const QString&)> onSubmitted;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString _stored;
};

} // namespace korvell
