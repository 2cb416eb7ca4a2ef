#pragma once

#include "ui/painters/scale_painter.h"

#include <QWidget>

#include <functional>

namespace korvell {

// The track of RichSlider over its tick scale: 0 ... 100 without detents, the
// active part coral, the rest dark grey. It keeps no value: it draws the owner's
// value, and a press or drag reports the pointer position (rounded to the
// nearest whole value, halves up) through onChanged.
class SliderTrack : public QWidget {
    Q_OBJECT

public:
    static constexpr double kMinimum = 0.0;
    static constexpr double kMaximum = 100.0;
    static constexpr int kHeight = 46;
    static constexpr int kThumbRadius = 8;
    static constexpr int kOverlayRadius = 12;

    static QColor activeColor() { return QColor::fromRgba(0xFFF5795E); }
    static QColor inactiveColor() { return QColor::fromRgb(0x55, 0x57, 0x5E); }

    explicit SliderTrack(QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return _value; }
    void setOnChanged(std::function<void(double)> onChanged) { _onChanged = std::move(onChanged); }

    // The unrounded value under x (clamped to the range), and the y of the track line.
    double positionToValue(double x) const;
    double valueToPosition(double value) const;
    int trackY() const { return height() - 15; }
    // The step a pointer position reports: nearest whole value, halves rounded up.
    static double snap(double position);

    QSize sizeHint() const override { return {300, kHeight}; }
    QSize minimumSizeHint() const override { return {60, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void reportAt(double x);

    ScalePainter _scale{100};
    double _value = 0.0;
    bool _dragging = false;
    std::function<void(double)> _onChanged;
};

} // namespace korvell
