#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace korvell {

class EntryField;
class IconButton;

// The shared design of the eight numeric entry boxes: a one-line field that
// shows the owner's value with a fixed number of decimals and reports the
// user's wish through onChanged. A box never keeps a value of its own: the owner
// stores what it is told and calls setValue again (its "redraw").
//
// Common rules, which a member overrides where it differs:
// - setValue shows the value with `decimals` decimals and selects all of it, so
//   typing replaces it; an edit in progress is lost.
// - Focus gained selects all. Focus lost commits: the text is read (empty = 0),
//   rounded to a multiple of `step`, clamped to min..max, shown, and reported
//   when it differs from the value in hundredths. A text that does not read as
//   a number reports nothing and shows the value again.
// - Enter normalises the text and moves the focus to the next entry box, whose
//   focus change commits. Up / Down report value +/- step when that stays in
//   range. Left / Right move the focus to the previous / next control.
// - The wheel (no focus needed): scrolling down raises by one step, scrolling up
//   (or sideways) lowers by one step, clamped, and always reports.
// - Tab visits only the fields: step buttons and read-only parts take no focus.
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

    const Range& range() const { return _range; }
    EntryField* field() const { return _field; }
    QString text() const;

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

    // Input filters. Keeps only the part of the text that an optional minus and
    // then digits and points match from its start.
    static std::optional<QString> keepSignedDecimalPrefix(const QString& text, int& cursor);
    // Drops every character that is not a digit (or a point, with points).
    static std::optional<QString> keepDigits(const QString& text, int& cursor, bool points);

protected:
    enum class StepOrigin { Key, Wheel, Button };
    enum class UnitPlacement { Inside, Below, Right };

    NumericEntryBox(const Range& range, QWidget* parent);

    // Builds the field with the unit as given; with step buttons, a minus left
    // and a plus right of the field (the unit label, if Right, sits before the plus).
    void buildField(UnitPlacement placement, const QString& unit, bool stepButtons, int pixelSize,
                    int unitPixelSize = 10);

    virtual QString format(double value) const;
    // Focus lost: reads, aligns and reports as the member's rules say.
    virtual void commit();
    // Enter pressed in the field.
    virtual void submit();
    // A step of +1 or -1 from a key, the wheel or a step button.
    virtual void step(int direction, StepOrigin origin);
    // Called with every value the owner gives, after the text was set.
    virtual void valueShown() {}

    // Rounded to step and clamped (the family's alignment).
    virtual double alignValue(double x) const;
    // A commit reports only when trunc(x * scale) changes (hundredths by default).
    void setCompareScale(double scale) { _compareScale = scale; }
    double clampValue(double x) const;
    bool inRange(double x) const;
    // The value the current text reads as: empty reads as 0, no number as nothing.
    std::optional<double> readText() const;
    // Shows text and selects all of it.
    void showText(const QString& text);
    // Shows the owner's value again (after a commit that reported nothing).
    void showValue() { showText(format(_value)); }
    void report(double value);
    // Moves the focus to the next entry box; commits here when there is none.
    void focusNextBox();

    QLabel* unitLabel() const { return _unitLabel; }
    IconButton* minusButton() const { return _minus; }
    IconButton* plusButton() const { return _plus; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void handleWheel(QWheelEvent* event);

    Range _range;
    double _value = 0.0;
    double _compareScale = 100.0;
    std::function<void(double)> _onChanged;
    EntryField* _field = nullptr;
    QLabel* _unitLabel = nullptr;
    IconButton* _minus = nullptr;
    IconButton* _plus = nullptr;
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
    // Focus lost: the text read as an integer (empty = 0), clamped; reported when it differs.
    void commit() override;
    std::optional<long long> readInteger() const;
};

} // namespace korvell
