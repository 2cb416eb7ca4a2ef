#pragma once

#include "ui/widgets/numeric_entry_box.h"

namespace korvell {

// The delay of one output on the delay and phase page: 0 ... 20 ms shown with
// two decimals and "ms", a minus and a plus button around the field and under
// it a second, smaller field with the distance (34 cm per ms) in "cm".
// - Typing: digits and points only, into either field. A distance is turned
//   into milliseconds; both commit like the other boxes (rounded to 0.02 ms,
//   clamped to 0 ... 20 ms with the range shown, reported only when changed).
// - Minus / plus, Down / Up and the wheel call onStep(-0.02 / +0.02 per step)
//   without a range check (the owner checks, for a whole group of outputs).
class DelayBox : public NumericEntryBox {
    Q_OBJECT

public:
    static constexpr double kStepMs = 0.02;
    static constexpr double kCentimetresPerMs = 34.0;

    explicit DelayBox(QWidget* parent = nullptr);

    void setOnStep(std::function<void(double)> onStep) { _onStep = std::move(onStep); }
    EntryField* distanceField() const { return _distance; }
    // The distance as shown, e.g. "34.00".
    QString distanceText() const;
    QString rangeTextOf(const EntryField* field) const override;

protected:
    void step(int steps, StepOrigin origin) override;
    void valueShown() override;
    bool filterOtherField(EntryField* field, QEvent* event) override;

private:
    void _commitDistance();
    void _showDistance();

    std::function<void(double)> _onStep;
    EntryField* _distance = nullptr;
};

} // namespace korvell
