#pragma once

#include "ui/widgets/numeric_entry_box.h"

#include <functional>

class QLabel;

namespace korvell {

// The delay of one output on the delay and phase page: 0 ... 20 ms shown with
// two decimals and "ms", a minus and a plus button around the field and under
// it a grey read-only line with the distance (34 cm per ms).
// - Typing: digits and points only, and an edit is kept only when the text is
//   empty, or at most 4 characters long and reads as 0 ... 20.
// - Commit (focus lost): clamped to 0 ... 20, rounded to 0.02, always reported;
//   the text is left to the owner's redraw.
// - Minus / plus, Down / Up and the wheel call onStep(-0.02 / +0.02) without a
//   range check (the owner checks). Enter only moves the focus, which commits.
class DelayBox : public NumericEntryBox {
    Q_OBJECT

public:
    static constexpr double kStepMs = 0.02;
    static constexpr double kCentimetresPerMs = 34.0;

    explicit DelayBox(QWidget* parent = nullptr);

    void setOnStep(std::function<void(double)> onStep) { _onStep = std::move(onStep); }
    QString distanceText() const;

protected:
    void commit() override;
    void submit() override;
    void step(int direction, StepOrigin origin) override;
    void valueShown() override;

private:
    std::function<void(double)> _onStep;
    QLabel* _distance = nullptr;
};

} // namespace korvell
