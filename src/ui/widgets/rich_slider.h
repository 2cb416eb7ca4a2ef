#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace korvell {

class IconButton;
class SliderTrack;

// A 0 ... 100 slider with a circled minus before and a circled plus after it, a
// tick scale with the labels "0" ... "100" over the track, and under it a white
// box with the value (no decimals). It keeps no value: dragging reports the
// nearest whole step on every movement, minus reports value - 1 when that is at
// least 0, plus value + 1 when that is at most 100; the owner stores and calls
// setValue. (The range, step, labels and decimals are the same for every use.)
class RichSlider : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 72;

    explicit RichSlider(QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return _value; }
    void setOnChanged(std::function<void(double)> onChanged) { _onChanged = std::move(onChanged); }

    SliderTrack* track() const { return _track; }
    IconButton* minusButton() const { return _minus; }
    IconButton* plusButton() const { return _plus; }
    QString valueText() const;

private:
    void report(double value);

    double _value = 0.0;
    std::function<void(double)> _onChanged;
    SliderTrack* _track = nullptr;
    IconButton* _minus = nullptr;
    IconButton* _plus = nullptr;
    QLabel* _valueBox = nullptr;
};

} // namespace korvell
