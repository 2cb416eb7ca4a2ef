#pragma once

#include <QPointer>
#include <QWidget>

#include <cmath>
#include <functional>
#include <optional>

class QLabel;

namespace korvell {

class EntryField;
class IconButton;
class RangeHint;

// The shared design of the eight numeric entry boxes: a one-line field that
// shows the owner's value with a fixed number of decimals and reports the
// user's wish through onChanged. A box never keeps a value of its own: the owner
// stores what it is told and calls setValue again (its "redraw").
//
// No keystroke, wheel turn or focus change may surprise the speakers, so:
// - setValue shows the value as it is (also one outside the range, as a device
//   may hold it) with `decimals` decimals and selects all of it, so typing
//   replaces it; an edit in progress is lost.
// - Focus gained selects all. Focus lost commits: an empty text or one that is
//   not a number reports nothing and shows the value again. A number is rounded
//   to a multiple of `step` and clamped to min..max (the range is shown for a
//   moment when it was outside), and reported only when it differs from the
//   value (in hundredths unless the member says otherwise). A text the user did
//   not change therefore never reports.
// - A keystroke the field cannot take is refused as a whole (the text stays) and
//   the range is shown; no character is silently dropped so that a different
//   number would commit.
// - Enter normalises the text and moves the focus to the next entry field, whose
//   focus change commits. Up / Down step by one `step`, Left / Right move the
//   focus to the previous / next control.
// - The wheel (no focus needed): a notch away from the user raises by one step,
//   towards the user lowers by one step; a horizontal scroll does nothing.
// - A step never leaves the range: it is clamped, and one that cannot move the
//   value in its direction reports nothing.
// - Held, the minus and plus buttons repeat after a short delay.
// - Tab visits only the fields: step buttons take no focus.
// - A disabled box (QWidget::setEnabled(false)) is grey, not editable and
//   ignores the wheel and its buttons.
class NumericEntryBox : public QWidget {
    Q_OBJECT

public:
    struct Range {
        double min;
        double max;
        double step;
        int decimals;
    };

    ~NumericEntryBox() override;

    // The owner's redraw with its current value.
    void setValue(double value);
    double value() const { return _value; }
    void setOnChanged(std::function<void(double)> onChanged) { _onChanged = std::move(onChanged); }

    // Names the box for assistive technology by what it sets and for which
    // (e.g. "Gain, band 12, Tweeter L"): the field carries the name, its value
    // stays the value, and the step buttons say which way they step.
    void setPurpose(const QString& what);

    const Range& range() const { return _range; }
    EntryField* field() const { return _field; }
    QString text() const;
    // The range as the hint shows it, e.g. "0 … 100 %".
    virtual QString rangeText() const;
    // The range as the hint writes it beside one of the box's fields.
    virtual QString rangeTextOf(const EntryField*) const { return rangeText(); }
    // The hint while it is shown, otherwise null.
    QLabel* shownRangeHint() const;

    // Whether the unit is written beside or below the field (a table that
    // names the unit once per row hides it); a unit inside the field stays.
    void setUnitShown(bool shown);

    // True for the text field of any entry box (Enter moves between these).
    static bool isEntryField(const QWidget* widget);

    // Number reading shared by the boxes. A decimal is an optional sign, digits
    // and at most one point (at least one digit); anything else reads as nothing.
    static std::optional<double> parseDecimal(const QString& text);
    // Digits with an optional sign that fit a 64-bit integer.
    static std::optional<long long> parseInteger(const QString& text);
    // x / step rounded to an integer (halves away from zero) times step. A typed
    // decimal that lands a hair off a half in binary (7.01 / 0.02) counts as the half.
    static double roundToStep(double x, double step);
    // trunc(x * scale), robust against binary noise (0.29 * 100 counts as 29).
    static long long truncScaled(double x, double scale);
    // A bound as the range hint writes it: no trailing zeros ("0.1", "20").
    static QString formatBound(double bound);

    // Input filters: the edit's text when the field may take it, nothing to
    // refuse the edit. An optional leading minus, then digits and points:
    static std::optional<QString> acceptSignedDecimal(const QString& text, int& cursor);
    // Digits only (and points, with points):
    static std::optional<QString> acceptDigits(const QString& text, int& cursor, bool points);

protected:
    enum class StepOrigin { Key, Wheel, Button };
    enum class UnitPlacement { Inside, Below, Right };

    NumericEntryBox(const Range& range, QWidget* parent);

    // Builds the field with the unit as given; with step buttons, a minus left
    // and a plus right of the field (the unit label, if Right, sits before the plus).
    void buildField(UnitPlacement placement, const QString& unit, bool stepButtons, int pixelSize,
                    int unitPixelSize = 10);
    // The unit the range hint names (the shown unit unless a member says otherwise).
    void setHintUnit(const QString& unit) { _hintUnit = unit; }
    const QString& hintUnit() const { return _hintUnit; }

    virtual QString format(double value) const;
    // Focus lost: reads, aligns and reports as the member's rules say.
    virtual void commit();
    // Enter pressed in the field.
    virtual void submit();
    // steps (signed) from a key, the wheel or a step button.
    virtual void step(int steps, StepOrigin origin);
    // Called with every value the owner gives, after the text was set.
    virtual void valueShown() {}
    // The value a text reads as: empty and no number read as nothing.
    virtual std::optional<double> read(const QString& text) const;

    // Rounded to step and clamped (the family's alignment).
    virtual double alignValue(double x) const;
    // A commit reports only when trunc(x * scale) changes (hundredths by default).
    void setCompareScale(double scale) { _compareScale = scale; }
    bool sameAsValue(double x) const;
    double clampValue(double x) const;
    bool inRange(double x) const;
    // What a commit of the field's text reports: nothing for a text that is
    // empty, not a number, or equal to the value after alignment. Shows the
    // range hint when the text reads outside the range.
    std::optional<double> resolveTyped();
    // Shows text and selects all of it.
    static void showText(EntryField* field, const QString& text);
    void showText(const QString& text) { showText(_field, text); }
    // Shows the owner's value again (after a commit that reported nothing).
    void showValue() { showText(format(_value)); }
    void report(double value);
    // Moves the focus from `from` to the next entry field; false when there is none.
    static bool focusNextEntry(QWidget* from);
    // Moves the focus to the next entry field; commits here when there is none.
    void focusNextBox();
    // Shows the hint beside a field of this box.
    void showRangeHint(QWidget* anchor, const QString& text);
    void showRangeHint();
    // Marks a field of this box as an entry field with the box's input routing:
    // keys, wheel, focus gained (select all) and lost (commit).
    void adoptField(EntryField* field);
    // Handles the keys of a field; Enter calls enter.
    bool handleKey(QKeyEvent* event, EntryField* field, const std::function<void()>& enter);
    void handleWheel(QWheelEvent* event);

    QLabel* unitLabel() const { return _unitLabel; }
    IconButton* minusButton() const { return _minus; }
    IconButton* plusButton() const { return _plus; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Events of a further field adopted by a member (the delay box's distance).
    virtual bool filterOtherField(EntryField*, QEvent*) { return false; }

private:
    Range _range;
    double _value = 0.0;
    double _compareScale = 100.0;
    int _wheelRemainder = 0;
    QString _hintUnit;
    std::function<void(double)> _onChanged;
    EntryField* _field = nullptr;
    QLabel* _unitLabel = nullptr;
    IconButton* _minus = nullptr;
    IconButton* _plus = nullptr;
    QPointer<RangeHint> _hint;
};

// A box whose value is a whole number (frequencies, percentages).
class IntegerEntryBox : public NumericEntryBox {
    Q_OBJECT

public:
    void setValue(int value) { NumericEntryBox::setValue(value); }
    int intValue() const { return static_cast<int>(value()); }
    void setOnChanged(std::function<void(int)> onChanged);

protected:
    using NumericEntryBox::NumericEntryBox;
    // Digits with an optional sign; a number too long for 64 bits still reads
    // (as a huge value, clamped on commit).
    std::optional<double> read(const QString& text) const override;
    double alignValue(double x) const override { return clampValue(std::round(x)); }
};

} // namespace korvell
