#pragma once

#include <QAbstractButton>

#include <functional>

namespace korvell {

// A round ON/OFF toggle (diameter `size`, 60 by default): green with "ON" when
// checked, grey with "OFF" otherwise, black 15-pixel text in the interface
// language. Pressing calls onChanged(!isChecked()); the owner calls setChecked.
class RoundedCheckButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit RoundedCheckButton(qreal size = 60, QWidget* parent = nullptr);

    void setOnChanged(std::function<void(bool)> onChanged) { _onChanged = std::move(onChanged); }
    // The text shown for the current state, in the interface language.
    QString stateText() const;
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    std::function<void(bool)> _onChanged;
};

} // namespace korvell
