#pragma once

#include <QLineEdit>

#include <functional>

namespace korvell {

// One channel name of the rename dialog: at most 10 bytes of UTF-8; Enter
// submits the text, and losing the focus brings the stored name back, so an
// edit that was not confirmed with Enter is discarded.
class ChannelNameField : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kMaxBytes = 10;

    explicit ChannelNameField(QWidget* parent = nullptr);

    // The owner's redraw with the stored name.
    void showStoredName(const QString& name);
    QString storedName() const { return _stored; }

    std::function<void(const QString&)> onSubmitted;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString _stored;
};

} // namespace korvell
