#pragma once

#include <QAbstractButton>

#include <functional>

namespace korvell {

// The phase toggle of an input or slot card: "0°" on grey, or "180°" on amber
// when the phase is inverted. A tap reports the opposite state when the card is
// active; on an inactive card it does nothing (the text is grey then).
class PhaseToggle : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 20;

    explicit PhaseToggle(QWidget* parent = nullptr);

    void setState(bool inverted, bool active);
    bool inverted() const { return _inverted; }
    bool active() const { return _active; }

    // Called with the wanted state; absent on a label that only shows the phase.
    std::function<void(bool)> onToggled;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Checked shows the inverted phase; only the owner's setState changes it.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    bool _inverted = false;
    bool _active = false;
};

} // namespace korvell
