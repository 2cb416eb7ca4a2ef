#pragma once

#include <QAbstractButton>

#include <functional>

namespace korvell {

// The arrow between an input card and an output card of the routing screens:
// a 50 x 50 area with a grey upward arrow (ArrowPainter). `checked` does not
// change the drawing; a tap calls onChanged(true).
class ArrowCheckButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ArrowCheckButton(QWidget* parent = nullptr);

    void setOnChanged(std::function<void(bool)> onChanged) { _onChanged = std::move(onChanged); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    std::function<void(bool)> _onChanged;
};

} // namespace korvell
