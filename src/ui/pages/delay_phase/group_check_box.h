#pragma once

#include <QAbstractButton>

namespace korvell {

// The tick that puts an output into the delay group: an amber box with a black
// tick when set, a light box with a 2-pixel dark slate border when not. It
// takes no keyboard focus. It toggles itself when clicked.
class GroupCheckBox : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSize = 18;

    explicit GroupCheckBox(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvell
